// Picture decoding: BMP here, JPEG through libjpeg-turbo, GIF through giflib.
#include "plat/gdi/picture.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include <gif_lib.h>
#include <jpeglib.h>

#include "plat/gdi/objects.h"
#include "plat/kernel/error.h"

namespace {

// Larger pictures are refused rather than allocated.
constexpr uint32_t kMaxSide = 16384;
// At 4 bytes a pixel this caps a canvas at 268,435,456 bytes, which fits a 32-bit LONG. The side
// limit alone would not: 16384 x 16384 is four times as many pixels.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// The sides are tested before the product, so the multiplication sees at most 16384 x 16384 and
// cannot wrap even for huge 64-bit arguments.
bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Both readers build little-endian values byte by byte, so `p` needs no alignment. They check no
// bounds; callers must have done so.
uint16_t Read16(const BYTE* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Read32(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// A canvas of top-first B, G, R, 0 pixels that becomes the bitmap.
struct Canvas {
  uint32_t width = 0;
  uint32_t height = 0;
  BYTE* bits = nullptr;

  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() { delete[] bits; }

  // Call once per canvas, because `bits` is overwritten without freeing an earlier buffer. The
  // trailing () zeroes the buffer, so pixels a decoder never writes stay black. The size is stored
  // only on success.
  bool Allocate(uint32_t w, uint32_t h) {
    if (!SizeAllowed(w, h)) return false;
    bits = new (std::nothrow) BYTE[size_t(w) * h * 4]();
    if (!bits) return false;
    width = w;
    height = h;
    return true;
  }
  BYTE* Pixel(uint32_t x, uint32_t y) { return bits + (size_t(y) * width + x) * 4; }
  void Put(uint32_t x, uint32_t y, BYTE r, BYTE g, BYTE b) {
    BYTE* p = Pixel(x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 0;
  }
  // Copies the pixels into a new 32-bit bitmap that the caller must delete. The canvas keeps its
  // own buffer and frees it in the destructor.
  HBITMAP Finish() {
    HBITMAP bitmap = CreateBitmap(int(width), int(height), 1, 32, nullptr);
    if (!bitmap) return nullptr;
    LONG total = LONG(size_t(width) * height * 4);
    // A short copy counts as failure, and the bitmap is deleted here since nobody else has its
    // handle yet.
    if (SetBitmapBits(bitmap, DWORD(total), bits) != total) {
      DeleteObject(bitmap);
      return nullptr;
    }
    return bitmap;
  }
};

// Sets the error code and returns null, so a decoder can give up with a single return statement.
HBITMAP Refuse() {
  SetLastError(ERROR_INVALID_DATA);
  return nullptr;
}

// One channel of a bit-field mask, widened to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Finds the lowest set bit, then the length of the run above it: 0x03E0 gives shift 5 and bits
  // 5. A zero mask must leave early, because the first loop would find no set bit to stop at.
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // The mask must be one run of set bits.
  bool Valid() const { return mask == 0 || (((uint64_t(1) << bits) - 1) << shift) == mask; }
  // Scales so that full intensity becomes 255. The 5-bit value 22 is repeated to the 10-bit value
  // 726, and dropping the 2 lowest bits gives 181; 31 becomes 255. Channels of 8 bits or more keep
  // their top 8, and an absent channel reads 0.
  BYTE Get(uint32_t pixel) const {
    if (!bits) return 0;
    uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return BYTE(v >> (bits - 8));
    // Repeat the top bits to fill the byte.
    uint32_t out = 0;
    int have = 0;
    while (have < 8) {
      out = (out << bits) | v;
      have += bits;
    }
    return BYTE(out >> (have - 8));
  }
};

// Decodes the DIB whose information header starts at `info`; the bits start
// at `bitsOffset` bytes from `base` (0: right after the colour table).
HBITMAP DecodeDib(const BYTE* base, size_t size, size_t info, size_t bitsOffset) {
  if (info + 4 > size) return Refuse();
  uint32_t headerSize = Read32(base + info);
  // Compared by subtraction, which cannot wrap because the check above has shown that `info` lies
  // within `size`.
  if (headerSize > size - info) return Refuse();
  int64_t width, height;
  uint32_t planes, bpp, compression = BI_RGB, colorsUsed = 0;
  size_t paletteEntry;
  // The 12-byte header has 16-bit dimensions and 3-byte colour table entries. Headers of 40 bytes
  // or more share the field offsets read in the next branch, and sizes in between are refused.
  if (headerSize == 12) {
    width = Read16(base + info + 4);
    height = int16_t(Read16(base + info + 6));
    planes = Read16(base + info + 8);
    bpp = Read16(base + info + 10);
    paletteEntry = 3;
  } else if (headerSize >= 40) {
    width = int32_t(Read32(base + info + 4));
    height = int32_t(Read32(base + info + 8));
    planes = Read16(base + info + 12);
    bpp = Read16(base + info + 14);
    compression = Read32(base + info + 16);
    colorsUsed = Read32(base + info + 32);
    paletteEntry = 4;
  } else {
    return Refuse();
  }
  bool topDown = height < 0;
  // The height is held in 64 bits, so even -2147483648 can be negated; SizeAllowed then rejects it
  // as too large.
  if (topDown) height = -height;
  // A negative width is turned into 0, which SizeAllowed refuses, instead of becoming a huge
  // unsigned number.
  if (planes != 1 || !SizeAllowed(uint64_t(width < 0 ? 0 : width), uint64_t(height))) return Refuse();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Refuse();

  size_t cursor = info + headerSize;
  uint32_t masks[3] = {0, 0, 0};
  if (compression == BI_BITFIELDS) {
    if (bpp != 16 && bpp != 32) return Refuse();
    // With a 40-byte header the three masks follow it and push the colour table 12 bytes further
    // on. Longer headers hold them inside, at offset 40, so those need at least 52 bytes.
    if (headerSize == 40) {
      if (cursor + 12 > size) return Refuse();
      for (int i = 0; i < 3; ++i) masks[i] = Read32(base + cursor + 4 * size_t(i));
      cursor += 12;
    } else {
      if (headerSize < 52) return Refuse();
      for (int i = 0; i < 3; ++i) masks[i] = Read32(base + info + 40 + 4 * size_t(i));
    }
  } else if (compression != BI_RGB) {
    return Refuse();
  } else if (bpp == 16) {
    // Uncompressed 16-bit pixels use 5 bits per channel, with the top bit ignored.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }

  uint32_t paletteCount = 0;
  if (bpp <= 8) {
    // A count of zero means a full table, for example 16 entries at 4 bits per pixel.
    paletteCount = colorsUsed ? colorsUsed : (1u << bpp);
    if (paletteCount > 256) return Refuse();
  } else if (colorsUsed > 256) {
    return Refuse();
  } else {
    paletteCount = colorsUsed;  // an optional table, skipped
  }
  size_t palette = cursor;
  // At most 256 entries of 4 bytes, so the product stays small, and `cursor` is already known to
  // be no greater than `size`.
  if (paletteCount * paletteEntry > size - cursor) return Refuse();
  cursor += paletteCount * paletteEntry;

  // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, which round up to
  // 256 bits, or 32 bytes.
  size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
  size_t start = bitsOffset ? bitsOffset : cursor;
  // The bits may not begin inside the header, masks or table, and all rows must fit before the
  // end. The pixel loop relies on this and checks no bounds itself.
  if (start < cursor || start > size || stride * size_t(height) > size - start) return Refuse();

  Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  if (!red.Valid() || !green.Valid() || !blue.Valid()) return Refuse();

  Canvas canvas;
  if (!canvas.Allocate(uint32_t(width), uint32_t(height))) return Refuse();
  for (uint32_t y = 0; y < canvas.height; ++y) {
    // Canvas row 0 is the top of the picture, which a bottom-up DIB stores last.
    const BYTE* row = base + start + stride * (topDown ? y : canvas.height - 1 - y);
    for (uint32_t x = 0; x < canvas.width; ++x) {
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          uint32_t bit = x * bpp;
          // The leftmost pixel sits in the highest bits of a byte. At 4 bits per pixel, x = 3
          // gives bit 12: byte 1, shift 0, the low half.
          uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          if (index < paletteCount) {
            const BYTE* c = base + palette + index * paletteEntry;
            canvas.Put(x, y, c[2], c[1], c[0]);
          }  // an index past the table reads black
          break;
        }
        case 16: {
          uint32_t p = Read16(row + 2 * size_t(x));
          canvas.Put(x, y, red.Get(p), green.Get(p), blue.Get(p));
          break;
        }
        case 24: {
          const BYTE* p = row + 3 * size_t(x);
          canvas.Put(x, y, p[2], p[1], p[0]);
          break;
        }
        default: {
          uint32_t p = Read32(row + 4 * size_t(x));
          canvas.Put(x, y, red.Get(p), green.Get(p), blue.Get(p));
          break;
        }
      }
    }
  }
  return canvas.Finish();
}

HBITMAP DecodeBmp(const BYTE* data, size_t size) {
  if (size < 14 + 12) return Refuse();
  uint32_t offBits = Read32(data + 10);
  // Zero must not reach DecodeDib, where it would mean that the bits follow the colour table.
  if (offBits < 14 + 12) return Refuse();
  return DecodeDib(data, size, 14, offBits);
}

// JPEG. libjpeg reports errors by longjmp; nothing between the setjmp and
// the library calls has a destructor, and the buffers live in the state.
struct JpegState {
  // Must stay the first member: the callbacks get only a pointer to `err` and cast it back to the
  // whole JpegState.
  jpeg_error_mgr err;
  jmp_buf jump;
  bool warned;
  // Kept here so that the jump branch can free it as well as the normal exit.
  BYTE* row;
};

// libjpeg requires that its error_exit handler never returns, hence the jump back into
// DecodeJpegInto.
void JpegError(j_common_ptr cinfo) {
  JpegState* state = reinterpret_cast<JpegState*>(cinfo->err);
  longjmp(state->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level) {
  // A warning (level -1) means damaged data, e.g. a truncated file.
  if (level < 0) reinterpret_cast<JpegState*>(cinfo->err)->warned = true;
}

// Replaces the default handler, which prints messages to stderr.
void JpegOutput(j_common_ptr) {}

// The canvas belongs to the caller, so its destructor runs outside the range that a longjmp can
// skip.
bool DecodeJpegInto(const BYTE* data, size_t size, Canvas& canvas) {
  jpeg_decompress_struct cinfo;
  JpegState state;
  // With a zeroed struct, the destroy call in the jump branch has nothing to release if creation
  // itself fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  state.warned = false;
  state.row = nullptr;
  cinfo.err = jpeg_std_error(&state.err);
  state.err.error_exit = JpegError;
  state.err.emit_message = JpegMessage;
  state.err.output_message = JpegOutput;
  if (setjmp(state.jump)) {
    jpeg_destroy_decompress(&cinfo);
    delete[] state.row;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || state.warned) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Has to come after jpeg_read_header, which sets a default, and before decompression starts. An
  // unsupported conversion ends in the jump branch.
  cinfo.out_color_space = JCS_RGB;
  if (!SizeAllowed(cinfo.image_width, cinfo.image_height) || !canvas.Allocate(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  // The copy loop below takes 3 bytes a pixel and writes through Put, which checks no bounds, so
  // the output must match the canvas exactly.
  if (cinfo.output_components != 3 || cinfo.output_width != canvas.width || cinfo.output_height != canvas.height) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  state.row = new (std::nothrow) BYTE[size_t(cinfo.output_width) * 3];
  if (!state.row) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    // Saved first because reading a scanline advances output_scanline.
    uint32_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {state.row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    for (uint32_t x = 0; x < canvas.width; ++x) {
      const BYTE* p = state.row + 3 * size_t(x);
      canvas.Put(x, y, p[0], p[1], p[2]);
    }
  }
  bool complete = cinfo.output_scanline == cinfo.output_height;
  // Finishing before all rows are read is an error in libjpeg. The call can still raise a warning,
  // so `warned` is tested after it.
  if (complete) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  delete[] state.row;
  return complete && !state.warned;
}

HBITMAP DecodeJpeg(const BYTE* data, size_t size) {
  Canvas canvas;
  if (!DecodeJpegInto(data, size, canvas)) return Refuse();
  return canvas.Finish();
}

// GIF: the first image on a canvas of the logical screen, filled with the
// background colour; transparent pixels show it.
struct GifSource {
  const BYTE* data;
  size_t size;
  // Offset of the next unread byte; it never passes `size`, so the subtraction in GifRead cannot
  // wrap.
  size_t at;
};

// Near the end of the data it returns fewer bytes than asked, which giflib takes as a read error.
int GifRead(GifFileType* gif, GifByteType* out, int count) {
  GifSource* src = static_cast<GifSource*>(gif->UserData);
  if (count <= 0) return 0;
  size_t n = src->size - src->at < size_t(count) ? src->size - src->at : size_t(count);
  std::memcpy(out, src->data + src->at, n);
  src->at += n;
  return int(n);
}

HBITMAP DecodeGif(const BYTE* data, size_t size) {
  GifSource src{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &error);
  if (!gif) return Refuse();
  HBITMAP result = nullptr;
  // The whole file is parsed although only the first image is drawn, so damage in a later image
  // also refuses the picture.
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    // This value is -1, which no raster index from 0 to 255 equals, so without a control block
    // every pixel is drawn.
    int transparent = NO_TRANSPARENT_COLOR;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    Canvas canvas;
    // The image must lie wholly on the logical screen, because Put does no clipping.
    bool fits = d.Left >= 0 && d.Top >= 0 && d.Width > 0 && d.Height > 0 &&
                int64_t(d.Left) + d.Width <= gif->SWidth && int64_t(d.Top) + d.Height <= gif->SHeight;
    if (map && map->Colors && image.RasterBits && fits && canvas.Allocate(uint32_t(gif->SWidth), uint32_t(gif->SHeight))) {
      // Without a usable global background the canvas keeps the black from Allocate.
      if (gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        for (uint32_t y = 0; y < canvas.height; ++y)
          for (uint32_t x = 0; x < canvas.width; ++x) canvas.Put(x, y, c.Red, c.Green, c.Blue);
      }
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          int index = image.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
          if (index == transparent) continue;
          if (index < map->ColorCount) {
            const GifColorType& c = map->Colors[index];
            canvas.Put(uint32_t(d.Left + x), uint32_t(d.Top + y), c.Red, c.Green, c.Blue);
          } else {
            canvas.Put(uint32_t(d.Left + x), uint32_t(d.Top + y), 0, 0, 0);
          }
        }
      }
      result = canvas.Finish();
    }
  }
  // The bitmap holds its own pixels by now, so giflib's images can go. Refuse comes after the
  // close, so the cleanup cannot replace its error code.
  DGifCloseFile(gif, &error);
  return result ? result : Refuse();
}

}  // namespace

HBITMAP PlatLoadPicture(const void* data, DWORD size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  // Four bytes cover the longest signature compared below.
  if (!p || size < 4) return Refuse();
  if (p[0] == 'B' && p[1] == 'M') return DecodeBmp(p, size);
  if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return DecodeJpeg(p, size);
  if (std::memcmp(p, "GIF8", 4) == 0) return DecodeGif(p, size);
  return Refuse();
}

// A packed DIB has no file header: the information header is at offset 0, and the zero bits offset
// places the pixels right after the colour table.
HBITMAP PlatLoadPackedDib(const void* data, DWORD size) {
  if (!data) return Refuse();
  return DecodeDib(static_cast<const BYTE*>(data), size, 0, 0);
}
