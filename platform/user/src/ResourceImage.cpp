// Bitmaps, icons and cursors from module resources and files.
#include "plat/gdi.h"
#include "plat/user/resource.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Sides of at most 32768 keep negating a height and the stride arithmetic in ParseDib far from
// overflow.
constexpr LONG kMaxSide = 1 << 15;

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p)
{
    return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16;
}

// A packed DIB: the header, its masks and colours, and where its pixels
// start. `height` may be given for icon images, whose header counts the
// mask's rows too.
struct PackedDib {
    std::vector<uint8_t> info; // BITMAPINFOHEADER (biSize 40), masks, colours
    // Points into the caller's buffer, which must outlive this struct, whereas info is a copy of
    // its own.
    const uint8_t* bits = nullptr;
    LONG width = 0, height = 0; // rows; negative height: top row first
    WORD bitCount = 0;
    size_t stride = 0;

    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    size_t Rows() const { return static_cast<size_t>(height < 0 ? -height : height); }
};

// Checks the header and the sizes it implies before any pixel is used, then rewrites it as a plain
// 40-byte header with masks and colours right behind, so that later code meets a single layout. On
// false, dib may be partly filled and must not be used; setting the error is left to the caller.
bool ParseDib(const uint8_t* p, size_t size, bool iconImage, PackedDib& dib)
{
    if (size < 40)
        return false;
    BITMAPINFOHEADER h;
    memcpy(&h, p, sizeof h);
    if (h.biSize < 40 || h.biSize > size || h.biPlanes != 1)
        return false;
    if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight > kMaxSide || h.biHeight < -kMaxSide)
        return false;
    switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    // A biClrUsed of 0 means a full table at 8 bits or less: 256 colours at 8 bits, so after a
    // 40-byte header the pixels start at 40 + 4 * 256 = 1064. Deeper images may carry a table too,
    // which has to be skipped to find the pixels.
    uint32_t colors = h.biClrUsed;
    if (h.biBitCount <= 8) {
        uint32_t most = 1u << h.biBitCount;
        if (colors > most)
            return false;
        if (colors == 0)
            colors = most;
    } else if (colors > 256) {
        return false;
    }
    size_t masks = h.biCompression == BI_BITFIELDS ? 12 : 0;
    // Masks sit after a 40-byte header, inside a longer one.
    size_t masksAt = h.biSize >= 52 ? 40 : h.biSize;
    size_t colorsAt = h.biSize >= 52 ? h.biSize : h.biSize + masks;
    size_t start = colorsAt + 4 * static_cast<size_t>(colors);
    if (start > size)
        return false;
    LONG rows = h.biHeight;
    // An icon header counts colour and mask rows together, so 64 means 32 rows of colour; an odd
    // or negative count can't be split that way.
    if (iconImage) {
        if (rows < 0 || rows % 2)
            return false;
        rows /= 2;
    }
    dib.width = h.biWidth;
    dib.height = rows;
    dib.bitCount = h.biBitCount;
    // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 * 4 = 32
    // bytes.
    dib.stride = (static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    // start is at most size by now, so the subtraction can't wrap.
    if (dib.stride * dib.Rows() > size - start)
        return false;
    dib.bits = p + start;
    // The last 4 bytes are spare; without masks or colours they bring the buffer to the size of a
    // BITMAPINFO, which ends in one colour.
    dib.info.assign(40 + masks + 4 * static_cast<size_t>(colors) + 4, 0);
    BITMAPINFOHEADER out = h;
    // The header must describe the rebuilt copy: 40 bytes long, without the mask's rows, and with
    // the colour count written out.
    out.biSize = 40;
    out.biHeight = rows;
    out.biClrUsed = colors;
    out.biSizeImage = 0;
    memcpy(dib.info.data(), &out, sizeof out);
    memcpy(dib.info.data() + 40, p + masksAt, masks);
    memcpy(dib.info.data() + 40 + masks, p + colorsAt, 4 * static_cast<size_t>(colors));
    return true;
}

HBITMAP BitmapFromDib(const PackedDib& dib, bool dibSection)
{
    // The section is made from the same header, so its rows have the same stride and order and the
    // pixels can be copied in one go. In the other case SetDIBits converts them into a 32-bit
    // bitmap.
    if (dibSection) {
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits)
            memcpy(bits, dib.bits, dib.stride * dib.Rows());
        return bitmap;
    }
    HBITMAP bitmap = CreateBitmap(dib.width, static_cast<int>(dib.Rows()), 1, 32, nullptr);
    // SetDIBits returns the number of rows set; 0 means failure, and the unfilled bitmap has to
    // go.
    if (bitmap &&
        SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(dib.Rows()), dib.bits, dib.Info(), DIB_RGB_COLORS) <= 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

HBITMAP BitmapFromPacked(const uint8_t* p, size_t size, bool dibSection)
{
    PackedDib dib;
    if (!ParseDib(p, size, false, dib)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HBITMAP bitmap = BitmapFromDib(dib, dibSection);
    if (!bitmap)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return bitmap;
}

// An icon or cursor image: the colour rows, then the AND mask rows (one
// bit a pixel, rows padded to 32 bits, bottom row first).
HICON IconFromImage(const uint8_t* p, size_t size, bool icon, DWORD hotX, DWORD hotY)
{
    // PNG images, which icon files may hold for large sizes, are refused, as ParseDib reads only
    // DIBs.
    if (size >= 8 && memcmp(p, "\x89PNG", 4) == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    PackedDib dib;
    if (!ParseDib(p, size, true, dib)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    size_t rows = dib.Rows();
    size_t maskStride = (static_cast<size_t>(dib.width) + 31) / 32 * 4;
    const uint8_t* andBits = dib.bits + dib.stride * rows;
    size_t used = static_cast<size_t>(andBits - p);
    // Some files leave the mask out; then every pixel is opaque.
    bool haveMask = size - used >= maskStride * rows;
    size_t maskRow = (static_cast<size_t>(dib.width) + 15) / 16 * 2; // device bitmaps pad to 16 bits
    std::vector<uint8_t> mask(maskRow * rows, 0);
    if (haveMask) {
        // The last file row becomes the first device row. At a width of 48 a file row takes 8
        // bytes and a device row 6, so just the first 6 are copied.
        for (size_t y = 0; y < rows; ++y)
            memcpy(&mask[y * maskRow], andBits + (rows - 1 - y) * maskStride, maskRow);
    }
    HBITMAP maskBitmap = CreateBitmap(dib.width, static_cast<int>(rows), 1, 1, mask.data());
    HBITMAP color = BitmapFromDib(dib, true);
    HICON result = nullptr;
    if (maskBitmap && color) {
        ICONINFO info{};
        info.fIcon = icon ? TRUE : FALSE;
        info.xHotspot = hotX;
        info.yHotspot = hotY;
        info.hbmMask = maskBitmap;
        info.hbmColor = color;
        result = CreateIconIndirect(&info);
    }
    // CreateIconIndirect makes its own copies of both bitmaps, so these are deleted whether it
    // worked or not.
    if (maskBitmap)
        DeleteObject(maskBitmap);
    if (color)
        DeleteObject(color);
    if (!result)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return result;
}

struct DirEntry {
    int width, height, bitCount;
    uint32_t bytes;
    uint32_t idOrOffset;
    // Filled just for cursor files; in a module the hotspot comes with the image itself and is
    // read by CreateIconFromResourceEx.
    DWORD hotX, hotY;
};

// The entries of a group resource (14-byte entries ending in an id) or of
// an .ico/.cur file (16-byte entries ending in an offset).
bool ReadDirectory(const uint8_t* p, size_t size, bool icon, bool file, std::vector<DirEntry>& entries)
{
    if (size < 6 || Get16(p) != 0 || Get16(p + 2) != (icon ? 1 : 2))
        return false;
    size_t count = Get16(p + 4), step = file ? 16 : 14;
    // A count of 0 is refused, so on success entries is not empty, and callers use the index from
    // Best without a check.
    if (count == 0 || 6 + step * count > size)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + step * i;
        DirEntry d{};
        if (file || icon) {
            d.width = e[0] ? e[0] : 256;
            d.height = e[1] ? e[1] : 256;
            d.bitCount = icon ? Get16(e + 6) : 0;
            // Cursor files keep the hotspot where icon files keep planes and bit depth, so a
            // cursor's bitCount stays 0 here.
            if (!icon) {
                d.hotX = Get16(e + 4);
                d.hotY = Get16(e + 6);
            }
        } else {
            // Cursor groups store 16-bit sides, and the height counts the mask's rows too: 64
            // means 32.
            d.width = Get16(e);
            d.height = Get16(e + 2) / 2;
            d.bitCount = Get16(e + 6);
        }
        d.bytes = Get32(e + 8);
        d.idOrOffset = file ? Get32(e + 12) : Get16(e + 12);
        entries.push_back(d);
    }
    return true;
}

// The entry nearest in size, the deeper of equal ones.
int Best(const std::vector<DirEntry>& entries, bool icon, int cx, int cy)
{
    if (cx <= 0)
        cx = GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR);
    if (cy <= 0)
        cy = GetSystemMetrics(icon ? SM_CYICON : SM_CYCURSOR);
    int best = -1;
    long bestDistance = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The distance is the sum of the differences in width and height. For 32x32, both 16x16
        // and 48x48 are 32 away, so bitCount decides; if that is equal as well, the earlier entry
        // stays. The result is -1 only for an empty list.
        long distance = labs(entries[i].width - cx) + labs(entries[i].height - cy);
        if (best < 0 || distance < bestDistance ||
            (distance == bestDistance && entries[i].bitCount > entries[static_cast<size_t>(best)].bitCount)) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

bool ReadWholeFile(const char* path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    data = s.str();
    return true;
}

HANDLE LoadFromFile(LPCSTR path, UINT type, int cx, int cy, UINT flags)
{
    std::string data;
    if (IS_INTRESOURCE(path) || !ReadWholeFile(path, data))
        return nullptr;
    auto p = reinterpret_cast<const uint8_t*>(data.data());
    if (type == IMAGE_BITMAP) {
        if (data.size() < 14 || p[0] != 'B' || p[1] != 'M') {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return BitmapFromPacked(p + 14, data.size() - 14, (flags & LR_CREATEDIBSECTION) != 0);
    }
    bool icon = type == IMAGE_ICON;
    std::vector<DirEntry> entries;
    if (!ReadDirectory(p, data.size(), icon, true, entries)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const DirEntry& e = entries[static_cast<size_t>(Best(entries, icon, cx, cy))];
    // The offset is tested first, then the length against what remains, so no sum can overflow.
    if (e.idOrOffset > data.size() || e.bytes > data.size() - e.idOrOffset) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return IconFromImage(p + e.idOrOffset, e.bytes, icon, e.hotX, e.hotY);
}

// The data of a resource; null with the error set.
const uint8_t* ResourceData(HINSTANCE module, LPCSTR name, LPCSTR type, DWORD& size)
{
    HRSRC r = FindResourceA(module, name, type);
    if (!r)
        return nullptr;
    size = SizeofResource(module, r);
    // The pointer leads into the module's own data, so callers don't free it.
    return static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
}

HANDLE LoadFromModule(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    DWORD size = 0;
    if (type == IMAGE_BITMAP) {
        const uint8_t* p = ResourceData(module, name, RT_BITMAP, size);
        return p ? BitmapFromPacked(p, size, (flags & LR_CREATEDIBSECTION) != 0) : nullptr;
    }
    bool icon = type == IMAGE_ICON;
    const uint8_t* group = ResourceData(module, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, size);
    if (!group)
        return nullptr;
    std::vector<DirEntry> entries;
    if (!ReadDirectory(group, size, icon, false, entries)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The group only lists the sizes; the chosen entry's id leads to the image, which is a
    // resource of its own.
    const DirEntry& e = entries[static_cast<size_t>(Best(entries, icon, cx, cy))];
    DWORD imageSize = 0;
    const uint8_t* image = ResourceData(module, MAKEINTRESOURCEA(e.idOrOffset), icon ? RT_ICON : RT_CURSOR, imageSize);
    if (!image)
        return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(image), imageSize, icon, 0x00030000, cx, cy, flags);
}

// Shared images: one handle per module, type, name and size, kept for the
// life of the process.
struct SharedKey {
    HINSTANCE module;
    UINT type;
    // KeyOf sets either id or name; the other keeps 0 or an empty text.
    uint32_t id;
    std::string name;
    int cx, cy;
    bool operator<(const SharedKey& o) const
    {
        return std::tie(module, type, id, name, cx, cy) < std::tie(o.module, o.type, o.id, o.name, o.cx, o.cy);
    }
};

// Made with new and never deleted, like the map in Shared, so both still work while static objects
// are destroyed at exit.
std::mutex& SharedLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::map<SharedKey, HANDLE>& Shared()
{
    static auto* shared = new std::map<SharedKey, HANDLE>;
    return *shared;
}

SharedKey KeyOf(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy)
{
    SharedKey k{module ? module : GetModuleHandleA(nullptr), type, 0, "", cx, cy};
    if (IS_INTRESOURCE(name)) {
        k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    } else {
        k.name = name;
        // The resource search ignores the case of names, so the key must too; otherwise "App" and
        // "APP" would load the same image twice.
        for (char& c : k.name) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        }
    }
    return k;
}

} // namespace

extern "C" {

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (type > IMAGE_CURSOR || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Tested before LR_SHARED, so images from files don't enter the shared map and each call makes
    // a new one.
    if (fuLoad & LR_LOADFROMFILE)
        return LoadFromFile(name, type, cx, cy, fuLoad);
    // Without a module only the standard icons and cursors are available; a bitmap always ends in
    // the error.
    if (!hInst) {
        HANDLE standard = nullptr;
        if (type == IMAGE_ICON)
            standard = PlatGetStandardIcon(name);
        else if (type == IMAGE_CURSOR)
            standard = PlatGetStandardCursor(name);
        if (!standard)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return standard;
    }
    if (!(fuLoad & LR_SHARED))
        return LoadFromModule(hInst, name, type, cx, cy, fuLoad);
    SharedKey key = KeyOf(hInst, name, type, cx, cy);
    // Held across the load as well, so two threads asking for the same image can't both create it.
    // A failed load isn't stored, and the next call tries again.
    std::lock_guard<std::mutex> lock(SharedLock());
    auto it = Shared().find(key);
    if (it != Shared().end())
        return it->second;
    HANDLE image = LoadFromModule(hInst, name, type, cx, cy, fuLoad);
    if (image)
        Shared()[key] = image;
    return image;
}

HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName)
{
    if (!hInstance) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // no system bitmaps
        return nullptr;
    }
    return static_cast<HBITMAP>(LoadImageA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    // Size 0 leaves the choice to Best, which falls back to the system's icon size. With a module,
    // later calls for the same icon get the same handle.
    return static_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    return static_cast<HCURSOR>(
        LoadImageA(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

int LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT)
{
    if (!presbits)
        return 0;
    // No length is passed in, so it is worked out from the entry count: two entries give 6 + 14 *
    // 2 = 34 bytes. presbits must really hold that much.
    size_t size = 6 + 14 * static_cast<size_t>(Get16(presbits + 4));
    std::vector<DirEntry> entries;
    if (!ReadDirectory(presbits, size, fIcon != FALSE, false, entries))
        return 0;
    return static_cast<int>(entries[static_cast<size_t>(Best(entries, fIcon != FALSE, cxDesired, cyDesired))].idOrOffset);
}

int LookupIconIdFromDirectory(PBYTE presbits, BOOL fIcon)
{
    return LookupIconIdFromDirectoryEx(presbits, fIcon, 0, 0, LR_DEFAULTCOLOR);
}

HICON CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD, int, int, UINT)
{
    if (!presbits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (fIcon)
        return IconFromImage(presbits, dwResSize, true, 0, 0);
    // A cursor resource starts with its hotspot, x then y in 16 bits each, and the image follows.
    if (dwResSize < 4) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return IconFromImage(presbits + 4, dwResSize - 4, false, Get16(presbits), Get16(presbits + 2));
}

HICON CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer)
{
    return CreateIconFromResourceEx(presbits, dwResSize, fIcon, dwVer, 0, 0, LR_DEFAULTCOLOR);
}
}
