// Image lists: equally sized images kept as 32-bit colour with an optional
// transparency mask, drawn through platgdi with the mask (AND) and image
// (OR) blits.
#include "CommonControlsInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

// Keeps lists of equally sized images in plain memory and adds, replaces, removes, draws and
// exports them. Incoming bitmaps and icons are read into 32-bit arrays, cut into cells by
// StoreCell and held in two parallel arrays, one for colour and one for the mask; drawing turns
// them back into temporary DIBs for the blits. Functions that take a list handle first look it up
// in a shared, mutex-guarded set, so a handle works only between ImageList_Create and
// ImageList_Destroy. Changes to the images or their count also drop the cached GetImageInfo
// strips, which are rebuilt on the next request.
struct PlatImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    // Both arrays below hold count * cx * cy entries, so code that changes the count has to change
    // them with it.
    int count = 0;
    // CLR_NONE means no background colour: a list with a mask is then drawn with the destination
    // showing through.
    COLORREF bk = CLR_NONE;
    std::vector<uint32_t> pixels;    // 0x00RRGGBB, image after image, rows top first
    std::vector<uint8_t> transparent; // 1 where the mask lets the background through
    // Null until first asked for and owned by the list; DropInfoBitmaps frees it as soon as the
    // images change.
    HBITMAP infoImage = nullptr;     // the strips GetImageInfo hands out
    // Stays null for a list without ILC_MASK.
    HBITMAP infoMask = nullptr;
};

namespace {

// Live lists, so a destroyed or made-up handle is refused.
std::mutex& ListLock()
{
    // A function-local static is built on first use, so lists can be created even while other
    // files' static objects are still being initialised.
    static std::mutex m;
    return m;
}
std::set<HIMAGELIST>& Lists()
{
    static std::set<HIMAGELIST> s;
    return s;
}

// Turns a handle into its list, or null if it is not in the live set. The set compares the pointer
// value and does not read through it, so a stale handle can be looked up without touching freed
// memory.
PlatImageList* Get(HIMAGELIST himl)
{
    std::lock_guard<std::mutex> lock(ListLock());
    return Lists().count(himl) ? himl : nullptr;
}

bool HasMask(const PlatImageList& l) { return (l.flags & ILC_MASK) != 0; }
size_t ImageSize(const PlatImageList& l) { return static_cast<size_t>(l.cx) * static_cast<size_t>(l.cy); }

// Swaps a COLORREF (0x00BBGGRR) into the pixel order of the arrays (0x00RRGGBB): pure red,
// 0x000000FF, becomes 0x00FF0000. Colours must pass through here before they are compared with or
// stored as pixels.
uint32_t Rgb(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Frees the cached strips and nulls them, so the next ImageList_GetImageInfo builds new ones.
// Handles that a caller got from an earlier call are dead after this.
void DropInfoBitmaps(PlatImageList& l)
{
    if (l.infoImage)
        DeleteObject(l.infoImage);
    if (l.infoMask)
        DeleteObject(l.infoMask);
    l.infoImage = nullptr;
    l.infoMask = nullptr;
}

// The pixels of a bitmap, 0xAARRGGBB, rows top first.
bool ReadBitmap(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* out)
{
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return false;
    int w = bm.bmWidth;
    // The height may be negative for a top-down bitmap; only its size matters here.
    int h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height asks GetDIBits for top-down rows, which is what the y * w + x indexing
    // relies on. At 32 bits a pixel the rows need no padding.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    out->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), out->data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (lines <= 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

// Writes image `index` from the cell at column `cell` of a source picture
// (w x h pixels; mask 1 where transparent, or null for none).
void StoreCell(PlatImageList& l, int index, const std::vector<uint32_t>& src, int w, int h, int cell,
               const std::vector<uint8_t>* mask)
{
    // Image `index` starts after index whole images: with 16 x 16 images, image 3 starts at entry
    // 3 * 256 = 768.
    size_t base = static_cast<size_t>(index) * ImageSize(l);
    for (int y = 0; y < l.cy; ++y) {
        for (int x = 0; x < l.cx; ++x) {
            size_t at = base + static_cast<size_t>(y) * static_cast<size_t>(l.cx) + static_cast<size_t>(x);
            int sx = cell * l.cx + x;
            // The source may be smaller than a cell. The part it doesn't cover turns black, and
            // transparent if the list has a mask, so nothing is read past the end of src.
            if (y >= h || sx >= w) {
                l.pixels[at] = 0;
                l.transparent[at] = HasMask(l) ? 1 : 0;
                continue;
            }
            size_t from = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(sx);
            // The top byte is cleared: stored pixels carry no alpha, and transparency lives only
            // in the mask array.
            l.pixels[at] = src[from] & 0xFFFFFF;
            l.transparent[at] = (HasMask(l) && mask && (*mask)[from]) ? 1 : 0;
        }
    }
    DropInfoBitmaps(l);
}

// Sets the image count, keeping the images that still fit. New ones start black, and fully
// transparent in a list with a mask. The strips go too, because their width depends on the count.
void Resize(PlatImageList& l, int count)
{
    l.count = count;
    l.pixels.resize(static_cast<size_t>(count) * ImageSize(l), 0);
    l.transparent.resize(static_cast<size_t>(count) * ImageSize(l), HasMask(l) ? 1 : 0);
    DropInfoBitmaps(l);
}

// A mask bitmap read as "white is transparent".
bool ReadMask(HBITMAP bitmap, int w, int h, std::vector<uint8_t>* mask)
{
    int mw = 0;
    int mh = 0;
    std::vector<uint32_t> bits;
    if (!ReadBitmap(bitmap, &mw, &mh, &bits))
        return false;
    mask->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < std::min(h, mh); ++y)
        for (int x = 0; x < std::min(w, mw); ++x)
            (*mask)[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                (bits[static_cast<size_t>(y) * static_cast<size_t>(mw) + static_cast<size_t>(x)] & 0xFFFFFF) != 0;
    return true;
}

// A picture to add to a list: its pixels and how many images it holds
// (false for none).
bool ReadCells(const PlatImageList* l, HBITMAP image, int* w, int* h, int* cells, std::vector<uint32_t>* src)
{
    if (!l || !ReadBitmap(image, w, h, src))
        return false;
    *cells = *w / l->cx;
    return *cells > 0;
}

// Stores `cells` images from a picture, from image `first` on.
int AddPicture(PlatImageList& l, int first, const std::vector<uint32_t>& src, int w, int h,
               const std::vector<uint8_t>* mask, int cells)
{
    if (first + cells > l.count)
        Resize(l, first + cells);
    for (int c = 0; c < cells; ++c)
        StoreCell(l, first + c, src, w, h, c, mask);
    return first;
}

// A 32-bit top-down DIB section filled by `fill(x, y)`.
template <class Fill>
HBITMAP MakeDib(int w, int h, Fill fill)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = fill(x, y);
    return bitmap;
}

// Mixes `percent` of fg into p, one colour channel at a time, and leaves the top byte 0. A channel
// of 200 blended with 100 at 25 percent gives (200 * 75 + 100 * 25) / 100 = 175.
uint32_t Blend(uint32_t p, uint32_t fg, int percent)
{
    auto mix = [&](int shift) {
        int a = static_cast<int>((p >> shift) & 0xFF);
        int b = static_cast<int>((fg >> shift) & 0xFF);
        return static_cast<uint32_t>((a * (100 - percent) + b * percent) / 100) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

// Blits a w x h DIB (from makeDib) at (x, y) with `rop`.
void Put(HDC hdc, int x, int y, int w, int h, HBITMAP bitmap, DWORD rop)
{
    // A null bitmap is accepted, so callers can pass on the result of MakeDib unchecked.
    if (!bitmap)
        return;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(hdc, x, y, w, h, mem, 0, 0, rop);
    // The bitmap must be out of the memory DC before the caller deletes it, as GDI does not delete
    // a bitmap that is still selected.
    SelectObject(mem, old);
    DeleteDC(mem);
}

} // namespace

extern "C" {

// Makes an empty list. cInitial and cGrow are only checked for being negative: the count starts at
// 0 whatever they say, and the arrays grow as images are added.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
    if (cx <= 0 || cy <= 0 || cInitial < 0 || cGrow < 0)
        return nullptr;
    auto* l = new (std::nothrow) PlatImageList();
    if (!l)
        return nullptr;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    std::lock_guard<std::mutex> lock(ListLock());
    Lists().insert(l);
    return l;
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    {
        std::lock_guard<std::mutex> lock(ListLock());
        // Erasing under the lock makes the handle invalid before its memory goes, and a second
        // destroy of the same handle finds nothing and returns FALSE.
        if (!himl || !Lists().erase(himl))
            return FALSE;
    }
    DropInfoBitmaps(*himl);
    delete himl;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    PlatImageList* l = Get(himl);
    return l ? l->count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT count)
{
    PlatImageList* l = Get(himl);
    // The count is kept as an int, so larger values are refused before the cast.
    if (!l || count > 0x7FFFFFFF)
        return FALSE;
    Resize(*l, static_cast<int>(count));
    return TRUE;
}

// Appends as many images as fit side by side in the bitmap and returns the index of the first, or
// -1. A mask that can't be read is treated as no mask, which leaves the new images opaque.
int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask)
{
    PlatImageList* l = Get(himl);
    int w = 0;
    int h = 0;
    int cells = 0;
    std::vector<uint32_t> src;
    if (!ReadCells(l, image, &w, &h, &cells, &src))
        return -1;
    std::vector<uint8_t> bits;
    bool haveMask = mask && HasMask(*l) && ReadMask(mask, w, h, &bits);
    return AddPicture(*l, l->count, src, w, h, haveMask ? &bits : nullptr, cells);
}

// Like ImageList_Add, but the mask comes from the picture itself: pixels equal to maskColor become
// transparent. In a list without a mask nothing matches, so the key colour stays visible as an
// ordinary colour.
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF maskColor)
{
    PlatImageList* l = Get(himl);
    int w = 0;
    int h = 0;
    int cells = 0;
    std::vector<uint32_t> src;
    if (!ReadCells(l, image, &w, &h, &cells, &src))
        return -1;
    std::vector<uint8_t> bits(src.size(), 0);
    uint32_t key = Rgb(maskColor);
    for (size_t i = 0; i < src.size(); ++i) {
        // The alpha byte is ignored in the comparison, because ReadBitmap may deliver one.
        if ((src[i] & 0xFFFFFF) == key && HasMask(*l)) {
            bits[i] = 1;
            src[i] = 0; // masked pixels are black in the image
        }
    }
    return AddPicture(*l, l->count, src, w, h, &bits, cells);
}

// Overwrites one existing image with the top left cell of the bitmap; further cells in a wider
// picture are not used.
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP image, HBITMAP mask)
{
    PlatImageList* l = Get(himl);
    int w = 0;
    int h = 0;
    std::vector<uint32_t> src;
    if (!l || i < 0 || i >= l->count || !ReadBitmap(image, &w, &h, &src))
        return FALSE;
    std::vector<uint8_t> bits;
    bool haveMask = mask && HasMask(*l) && ReadMask(mask, w, h, &bits);
    StoreCell(*l, i, src, w, h, 0, haveMask ? &bits : nullptr);
    return TRUE;
}

// Stores an icon over image i, or appends it when i is -1, and returns the index used or -1. The
// icon is read into colour and mask arrays, scaled if its size differs, and then stored like a
// one-cell picture.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon)
{
    PlatImageList* l = Get(himl);
    if (!l || !icon || i < -1 || i >= l->count)
        return -1;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return -1;
    int w = 0;
    int h = 0;
    std::vector<uint32_t> src;
    std::vector<uint8_t> bits;
    bool ok;
    if (info.hbmColor) {
        ok = ReadBitmap(info.hbmColor, &w, &h, &src) && ReadMask(info.hbmMask, w, h, &bits);
        // A colour bitmap with alpha says by itself what is transparent.
        bool alpha = std::any_of(src.begin(), src.end(), [](uint32_t p) { return (p >> 24) != 0; });
        // The ok test must come first: if a read failed, bits may be empty and can't be indexed.
        // Alpha below 128 counts as transparent and replaces what the mask bitmap said.
        if (ok && alpha)
            for (size_t k = 0; k < src.size(); ++k)
                bits[k] = (src[k] >> 24) < 128;
    } else {
        // A monochrome icon: the mask over the image, twice as high.
        std::vector<uint32_t> both;
        int bh = 0;
        ok = ReadBitmap(info.hbmMask, &w, &bh, &both);
        // A 32 x 64 bitmap holds a 32 x 32 mask in rows 0 to 31 and the image in rows 32 to 63, so
        // src starts at entry 32 * 32.
        h = bh / 2;
        if (ok) {
            src.assign(both.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(w) * static_cast<size_t>(h)),
                       both.end());
            bits.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (size_t k = 0; k < bits.size(); ++k)
                bits[k] = (both[k] & 0xFFFFFF) != 0;
        }
    }
    // GetIconInfo hands out copies that the caller owns, so both bitmaps are deleted before any of
    // the later returns.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (!ok || w <= 0 || h <= 0)
        return -1;
    // Icons of another size are scaled to the list's by the nearest pixel.
    if (w != l->cx || h != l->cy) {
        std::vector<uint32_t> scaled(ImageSize(*l));
        std::vector<uint8_t> scaledMask(ImageSize(*l));
        for (int y = 0; y < l->cy; ++y)
            for (int x = 0; x < l->cx; ++x) {
                // Integer division picks the source row and column: shrinking 32 rows to 16,
                // target row 5 reads source row 5 * 32 / 16 = 10.
                size_t from = static_cast<size_t>(y * h / l->cy) * static_cast<size_t>(w) +
                              static_cast<size_t>(x * w / l->cx);
                size_t to = static_cast<size_t>(y) * static_cast<size_t>(l->cx) + static_cast<size_t>(x);
                scaled[to] = src[from];
                scaledMask[to] = bits[from];
            }
        src.swap(scaled);
        bits.swap(scaledMask);
        w = l->cx;
        h = l->cy;
    }
    if (!HasMask(*l)) {
        // Without a mask the transparent part takes the background colour.
        uint32_t back = l->bk == CLR_NONE ? Rgb(GetSysColor(COLOR_WINDOW)) : Rgb(l->bk);
        for (size_t k = 0; k < src.size(); ++k)
            if (bits[k])
                src[k] = back;
    }
    int index = i == -1 ? l->count : i;
    // The slot must exist before StoreCell writes to it, and index was taken before the count
    // grew.
    if (i == -1)
        Resize(*l, l->count + 1);
    StoreCell(*l, index, src, w, h, 0, &bits);
    return index;
}

// Removes one image, or empties the list when i is -1. Later images move down by one, so indexes
// above i that a caller has kept now name other images.
BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    PlatImageList* l = Get(himl);
    if (!l || i < -1 || i >= l->count)
        return FALSE;
    if (i == -1) {
        Resize(*l, 0);
        return TRUE;
    }
    size_t n = ImageSize(*l);
    auto at = static_cast<std::ptrdiff_t>(static_cast<size_t>(i) * n);
    l->pixels.erase(l->pixels.begin() + at, l->pixels.begin() + at + static_cast<std::ptrdiff_t>(n));
    l->transparent.erase(l->transparent.begin() + at, l->transparent.begin() + at + static_cast<std::ptrdiff_t>(n));
    --l->count;
    DropInfoBitmaps(*l);
    return TRUE;
}

// Returns the previous colour; CLR_NONE can mean either that none was set or that the handle is
// unknown.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF color)
{
    PlatImageList* l = Get(himl);
    if (!l)
        return CLR_NONE;
    COLORREF old = l->bk;
    l->bk = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    PlatImageList* l = Get(himl);
    return l ? l->bk : CLR_NONE;
}

// Draws one image by one of three routes: the mask alone in black and white, an opaque copy, or a
// masked draw in two blits that keeps the destination under transparent pixels.
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT style)
{
    PlatImageList* l = Get(himl);
    if (!l || !hdc || i < 0 || i >= l->count)
        return FALSE;
    // dx and dy can only crop the image: zero or less means full size, and larger values are cut
    // to it, so the fills below stay inside the image.
    int w = dx > 0 ? std::min(dx, l->cx) : l->cx;
    int h = dy > 0 ? std::min(dy, l->cy) : l->cy;
    const uint32_t* px = l->pixels.data() + static_cast<size_t>(i) * ImageSize(*l);
    const uint8_t* clear = l->transparent.data() + static_cast<size_t>(i) * ImageSize(*l);
    auto at = [&](int cx, int cy) { return static_cast<size_t>(cy) * static_cast<size_t>(l->cx) + static_cast<size_t>(cx); };

    if (style & ILD_MASK) {
        HBITMAP m = MakeDib(w, h, [&](int cx, int cy) { return clear[at(cx, cy)] ? 0xFFFFFFFFu : 0xFF000000u; });
        Put(hdc, x, y, w, h, m, SRCCOPY);
        if (m)
            DeleteObject(m);
        return TRUE;
    }
    int blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
    uint32_t fg = Rgb(rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg);
    auto colour = [&](int cx, int cy) {
        uint32_t p = px[at(cx, cy)];
        return blend ? Blend(p, fg, blend) : p;
    };
    COLORREF back = rgbBk == CLR_DEFAULT ? l->bk : rgbBk;
    // The background shows through only if the list has a mask, the caller did not ask for the
    // bare image, and either transparency was requested or there is no background colour to fill
    // with.
    bool masked = HasMask(*l) && !(style & ILD_IMAGE) && ((style & ILD_TRANSPARENT) || back == CLR_NONE);
    if (!masked) {
        // The transparent part, if any, in the background colour.
        bool fillBack = HasMask(*l) && !(style & ILD_IMAGE) && back != CLR_NONE;
        uint32_t b = Rgb(back);
        HBITMAP c = MakeDib(w, h, [&](int cx, int cy) {
            return 0xFF000000u | ((fillBack && clear[at(cx, cy)]) ? b : colour(cx, cy));
        });
        Put(hdc, x, y, w, h, c, SRCCOPY);
        if (c)
            DeleteObject(c);
        return TRUE;
    }
    // The AND mask keeps the destination where it is white and blackens it where it is 0; the OR
    // then adds the image, which is black in the transparent part. So a transparent pixel stays D
    // (D & 1s, then D | 0) and an opaque one becomes the image colour (0 | c). The AND has to come
    // first.
    HBITMAP m = MakeDib(w, h, [&](int cx, int cy) { return clear[at(cx, cy)] ? 0xFFFFFFFFu : 0u; });
    HBITMAP c = MakeDib(w, h, [&](int cx, int cy) { return clear[at(cx, cy)] ? 0u : 0xFF000000u | colour(cx, cy); });
    Put(hdc, x, y, w, h, m, SRCAND);
    Put(hdc, x, y, w, h, c, SRCPAINT);
    if (m)
        DeleteObject(m);
    if (c)
        DeleteObject(c);
    return TRUE;
}

// The zero sizes ask for the full image, and CLR_DEFAULT picks the list's own background and the
// highlight colour for blending.
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT style)
{
    return ImageList_DrawEx(himl, i, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

// Builds an icon from one image, with the hotspot at its centre. The caller owns the icon;
// CreateIconIndirect copies both bitmaps, so the temporary ones are deleted here whether it
// succeeds or not.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags)
{
    PlatImageList* l = Get(himl);
    if (!l || i < 0 || i >= l->count)
        return nullptr;
    const uint32_t* px = l->pixels.data() + static_cast<size_t>(i) * ImageSize(*l);
    const uint8_t* clear = l->transparent.data() + static_cast<size_t>(i) * ImageSize(*l);
    auto at = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(l->cx) + static_cast<size_t>(x); };
    // The mask: one bit a pixel, rows padded to 16 bits, 1 where transparent.
    size_t stride = static_cast<size_t>((l->cx + 15) / 16 * 2);
    std::vector<BYTE> maskBits(stride * static_cast<size_t>(l->cy), 0);
    bool useMask = HasMask(*l) && !(flags & ILD_IMAGE);
    for (int y = 0; y < l->cy; ++y)
        for (int x = 0; x < l->cx; ++x)
            if (useMask && clear[at(x, y)])
                maskBits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(l->cx, l->cy, 1, 1, maskBits.data());
    HBITMAP colour = MakeDib(l->cx, l->cy, [&](int x, int y) {
        return (useMask && clear[at(x, y)]) ? 0u : px[at(x, y)];
    });
    HICON icon = nullptr;
    if (mask && colour) {
        ICONINFO info{TRUE, static_cast<DWORD>(l->cx / 2), static_cast<DWORD>(l->cy / 2), mask, colour};
        icon = CreateIconIndirect(&info);
    }
    if (mask)
        DeleteObject(mask);
    if (colour)
        DeleteObject(colour);
    return icon;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    PlatImageList* l = Get(himl);
    if (!l || !cx || !cy)
        return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

// Empties the list as well, because the stored pixels are laid out for the old size.
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy)
{
    PlatImageList* l = Get(himl);
    if (!l || cx <= 0 || cy <= 0)
        return FALSE;
    Resize(*l, 0);
    l->cx = cx;
    l->cy = cy;
    return TRUE;
}

// Hands out two strips with the images side by side, and in rcImage the place of image i in them.
// The strips are shared by later calls and still belong to the list: callers must not delete them,
// and they last only until the list changes or is destroyed.
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info)
{
    PlatImageList* l = Get(himl);
    if (!l || !info || i < 0 || i >= l->count)
        return FALSE;
    if (!l->infoImage) {
        int w = l->cx * l->count;
        // Maps a strip position to the arrays, where each image is stored whole: with cx 16, x =
        // 20 is column 4 of image 1.
        auto at = [&](int x, int y) {
            int cell = x / l->cx;
            return static_cast<size_t>(cell) * ImageSize(*l) + static_cast<size_t>(y) * static_cast<size_t>(l->cx) +
                   static_cast<size_t>(x % l->cx);
        };
        l->infoImage = MakeDib(w, l->cy, [&](int x, int y) { return l->pixels[at(x, y)]; });
        if (HasMask(*l))
            l->infoMask = MakeDib(w, l->cy, [&](int x, int y) { return l->transparent[at(x, y)] ? 0xFFFFFFu : 0u; });
    }
    info->hbmImage = l->infoImage;
    info->hbmMask = l->infoMask;
    info->Unused1 = 0;
    info->Unused2 = 0;
    info->rcImage = RECT{i * l->cx, 0, (i + 1) * l->cx, l->cy};
    return TRUE;
}

// Loads a bitmap and cuts it into a new list as high as the picture. With cx zero or less the
// images are square: a 64 x 16 bitmap gives four of 16 x 16. The list gets a mask only if crMask
// names a colour.
HIMAGELIST ImageList_LoadImageA(HINSTANCE hinst, LPCSTR name, int cx, int cGrow, COLORREF crMask, UINT type,
                                UINT flags)
{
    if (type != IMAGE_BITMAP)
        return nullptr;
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(hinst, name, IMAGE_BITMAP, 0, 0, flags));
    if (!bitmap)
        return nullptr;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    int height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    int width = cx > 0 ? cx : height;
    HIMAGELIST himl = nullptr;
    if (width > 0 && height > 0) {
        himl = ImageList_Create(width, height, ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0), bm.bmWidth / width,
                                cGrow);
        if (himl) {
            int first = crMask != CLR_NONE ? ImageList_AddMasked(himl, bitmap, crMask)
                                           : ImageList_Add(himl, bitmap, nullptr);
            // Nothing could be added, for instance because the bitmap is narrower than one image,
            // so the caller gets null and not an empty list.
            if (first < 0) {
                ImageList_Destroy(himl);
                himl = nullptr;
            }
        }
    }
    DeleteObject(bitmap);
    return himl;
}

} // extern "C"
