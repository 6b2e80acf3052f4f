/*
 * Loads a picture from a file or a module's bitmap resource and gives out its size, colour format
 * and pixels. Both Load forms drop the old bitmap, get a new handle and pass it to TakeBitmap,
 * which keeps or deletes it. The base loader reads the pixels from that bitmap on request and
 * reports a negative height, matching its top-down rows. The DC loader also copies the bitmap into
 * mDcBitmap, serves handle and pixels from the copy and reports the height as positive.
 */
#include "zksystem/BitmapLoader.h"

#include <cstdio>
#include <new>

#include "plat/gdi/picture.h"
#include "plat/kernel/module.h"
#include "plat/user/resource.h"

namespace {

struct DibHeader {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

// Describes `bitmap` through a display DC; false when the query fails.
bool Describe(HBITMAP bitmap, DibHeader& info)
{
    info = DibHeader{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    // With a zero bit count and no pixel pointer, GetDIBits fills in the header instead of copying
    // rows, which is why the structure is cleared first.
    int lines = GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return lines != 0;
}

}  // namespace

CBitmapLoader::CBitmapLoader() : mBitmap(nullptr) {}

CBitmapLoader::~CBitmapLoader()
{
    CBitmapLoader::Detach();
}

// Takes ownership of the handle: it is either kept or, when it is not a bitmap, deleted. An
// earlier mBitmap is not freed here, so callers run Detach first.
bool CBitmapLoader::TakeBitmap(HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    if (GetObjectType(bitmap) != OBJ_BITMAP) {
        DeleteObject(bitmap);
        return false;
    }
    mBitmap = bitmap;
    return true;
}

bool CBitmapLoader::Load(const char* filePath)
{
    Detach();
    if (!filePath)
        return false;
    std::FILE* file = std::fopen(filePath, "rb");
    if (!file)
        return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // Refuses an empty file, a failed size query (-1) and a size that would not fit the DWORD
    // passed on below.
    if (size <= 0 || static_cast<unsigned long>(size) > 0xFFFFFFFFul || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    BYTE* data = new (std::nothrow) BYTE[static_cast<size_t>(size)];
    // A short read counts as a failure, so a partly read picture is never decoded.
    bool read = data && std::fread(data, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    HBITMAP bitmap = read ? PlatLoadPicture(data, static_cast<DWORD>(size)) : nullptr;
    delete[] data;
    return TakeBitmap(bitmap);
}

bool CBitmapLoader::Load(const char* moduleName, USHORT resourceId)
{
    Detach();
    HMODULE module = nullptr;
    if (moduleName) {
        // Finds only a module that is already loaded into the process. Without a name the handle
        // stays null, which means the program's own executable.
        module = GetModuleHandleA(moduleName);
        if (!module)
            return false;
    }
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), RT_BITMAP);
    if (!found)
        return false;
    HGLOBAL block = LoadResource(module, found);
    const void* data = block ? LockResource(block) : nullptr;
    if (!data)
        return false;
    return TakeBitmap(PlatLoadPackedDib(data, SizeofResource(module, found)));
}

void CBitmapLoader::Detach()
{
    if (mBitmap)
        DeleteObject(mBitmap);
    mBitmap = nullptr;
}

int CBitmapLoader::GetWidth()
{
    BITMAP bm{};
    if (!mBitmap || !GetObjectA(mBitmap, sizeof bm, &bm))
        return 0;
    return bm.bmWidth;
}

int CBitmapLoader::GetHeight()
{
    BITMAP bm{};
    if (!mBitmap || !GetObjectA(mBitmap, sizeof bm, &bm))
        return 0;
    // Negative for an ordinary bitmap: 48 rows give -48, the DIB convention for top-down rows,
    // which is how GetData lays them out.
    return -bm.bmHeight;
}

HBITMAP CBitmapLoader::GetBitmap() { return mBitmap; }

EColorFormat CBitmapLoader::GetColor()
{
    DibHeader info;
    if (!mBitmap || !Describe(mBitmap, info))
        return kColorNone;
    switch (info.header.biBitCount) {
    case 8: return kColorPalette8;
    case 16: return info.masks[0] == 0xF800 ? kColorRgb565 : kColorRgb555;
    case 24: return kColorRgb24;
    case 32: return kColorRgb32;
    default: return kColorNone;
    }
}

// Returns a new array that the loader does not keep, so the caller must release it with delete[].
// Rows run from top to bottom in the bitmap's own depth; for 8-bit bitmaps these are palette
// indexes, and the colour table is not returned.
BYTE* CBitmapLoader::GetData()
{
    DibHeader info;
    if (!mBitmap || !Describe(mBitmap, info))
        return nullptr;
    LONG width = info.header.biWidth;
    LONG height = info.header.biHeight < 0 ? -info.header.biHeight : info.header.biHeight;
    WORD depth = info.header.biBitCount;
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return nullptr;
    // Room for a colour table after the header, for 8-bit bitmaps.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } request{};
    request.header.biSize = sizeof(BITMAPINFOHEADER);
    request.header.biWidth = width;
    // Asks for top-down rows whichever way the bitmap itself is stored.
    request.header.biHeight = -height;
    request.header.biPlanes = 1;
    request.header.biBitCount = depth;
    request.header.biCompression = BI_RGB;
    if (depth == 16) {
        request.header.biCompression = BI_BITFIELDS;
        // For 16-bit pixels the three channel masks take the place of the colour table.
        DWORD* masks = reinterpret_cast<DWORD*>(request.colors);
        bool is565 = info.masks[0] == 0xF800;
        masks[0] = is565 ? 0xF800 : 0x7C00;
        masks[1] = is565 ? 0x07E0 : 0x03E0;
        masks[2] = 0x001F;
    }
    // Each row is padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, so 16 bytes. The product is done in size_t so that large pictures do not
    // overflow LONG.
    size_t size = ((size_t(width) * depth + 31) / 32) * 4 * size_t(height);
    BYTE* data = new (std::nothrow) BYTE[size];
    if (!data)
        return nullptr;
    HDC dc = GetDC(nullptr);
    int lines = dc ? GetDIBits(dc, mBitmap, 0, UINT(height), data, reinterpret_cast<BITMAPINFO*>(&request),
                               DIB_RGB_COLORS)
                   : 0;
    if (dc)
        ReleaseDC(nullptr, dc);
    // Fewer rows than asked for would leave part of the array unset, so the whole result is
    // dropped.
    if (lines != height) {
        delete[] data;
        return nullptr;
    }
    return data;
}

CDcBitmapLoader::CDcBitmapLoader() = default;

CDcBitmapLoader::~CDcBitmapLoader()
{
    CDcBitmapLoader::Detach();
}

void CDcBitmapLoader::CopyLoaded()
{
    // GetHeight is this class's own version, so the copy gets a positive height. The original
    // stays in mBitmap because width and height are still read from it.
    mDcBitmap.CopyBitmap(mBitmap, CBitmapLoader::GetWidth(), GetHeight());
}

bool CDcBitmapLoader::Load(const char* filePath)
{
    Detach();
    bool loaded = CBitmapLoader::Load(filePath);
    if (loaded)
        CopyLoaded();
    return loaded;
}

bool CDcBitmapLoader::Load(const char* moduleName, USHORT resourceId)
{
    Detach();
    bool loaded = CBitmapLoader::Load(moduleName, resourceId);
    if (loaded)
        CopyLoaded();
    return loaded;
}

void CDcBitmapLoader::Detach()
{
    // Releases the copy as well as the original, so neither can outlast the other after a failed
    // load.
    mDcBitmap.ResetBuffer();
    CBitmapLoader::Detach();
}

int CDcBitmapLoader::GetHeight()
{
    // Undoes the base's sign: a bitmap of 48 rows gives -48 there and 48 here.
    return -CBitmapLoader::GetHeight();
}

HBITMAP CDcBitmapLoader::GetBitmap() { return mDcBitmap.GetBitmap(); }
// Does not depend on the loaded picture's depth, since the pixels handed out are those of
// mDcBitmap and not of mBitmap.
EColorFormat CDcBitmapLoader::GetColor() { return kColorRgb32; }
BYTE* CDcBitmapLoader::GetData() { return mDcBitmap.GetBuffer(); }
