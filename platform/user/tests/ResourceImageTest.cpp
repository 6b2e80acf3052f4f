/*
 * Loads bitmaps, icons and cursors from a test module, from memory and from files, and checks
 * their sizes, pixels, handles and error codes. The fixture loads the module and selects a 64 x 64
 * canvas into a memory DC for drawing icons. PixelOf and WidthOf look into the images that the
 * loaders return. IconImage builds packed icon data that the tests then damage in chosen ways.
 * Where an error code is checked, the last error is usually set to 0 first, so that an old value
 * cannot pass for the expected one.
 */
#include "plat/gdi.h"
#include "plat/user/resource.h"

#include "../../rc/tests/module/TestModuleIds.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reads a 16-bit value at any byte offset; memcpy avoids an unaligned access.
uint16_t W(const void* p, size_t at)
{
    uint16_t v;
    memcpy(&v, static_cast<const uint8_t*>(p) + at, 2);
    return v;
}

// The resource test module and a memory DC on a 32-bit canvas.
class ResourceImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp early, and TearDown still runs. That is why the members
        // start as nullptr and are tested before release.
        m_module = LoadLibraryA("platrctestmod.dll");
        ASSERT_NE(nullptr, m_module) << GetLastError();
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = 64;
        // A negative height makes the rows run from the top down.
        bmi.bmiHeader.biHeight = -64;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_canvas = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(nullptr, m_canvas);
        m_old = SelectObject(m_dc, m_canvas);
    }
    void TearDown() override
    {
        if (m_dc) {
            // The canvas must be out of the DC before it is deleted, as GDI does not delete a
            // bitmap that is still selected.
            SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
        if (m_canvas)
            DeleteObject(m_canvas);
        if (m_module)
            FreeLibrary(m_module);
    }
    // The colour of a bitmap's pixel, through a second memory DC.
    COLORREF PixelOf(HBITMAP bitmap, int x, int y)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        COLORREF c = GetPixel(dc, x, y);
        // A bitmap can be selected into only one DC at a time, so it is released here for the next
        // call or for DeleteObject.
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    }
    // Returns the width of the image, or -1 if GetIconInfo fails. GetIconInfo makes new bitmaps
    // that the caller owns, so both are deleted here. The handles copied to out are therefore
    // dead, and only fIcon and the hot spot may be used from it.
    int WidthOf(HICON icon, ICONINFO* out = nullptr)
    {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info))
            return -1;
        BITMAP bm{};
        // An icon without a colour bitmap is measured by its mask, which has the same width.
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (out)
            *out = info;
        return bm.bmWidth;
    }
    HMODULE m_module = nullptr;
    HDC m_dc = nullptr;
    HBITMAP m_canvas = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST_F(ResourceImageTest, LoadBitmapKeepsThePicture)
{
    HBITMAP bitmap = LoadBitmapA(m_module, MAKEINTRESOURCEA(IDB_LOGO));
    ASSERT_NE(nullptr, bitmap) << GetLastError();
    BITMAP bm{};
    ASSERT_EQ(static_cast<int>(sizeof bm), GetObjectA(bitmap, sizeof bm, &bm));
    EXPECT_EQ(2, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    EXPECT_EQ(32, bm.bmBitsPixel);
    // The file's rows run bottom first; pixel (x, row) is blue x*255, green row*255, red 128.
    EXPECT_EQ(RGB(128, 255, 0), PixelOf(bitmap, 0, 0));
    // With two rows, the top row of the picture is row 1 in the file, so green is 255, and x 1
    // gives blue 255.
    EXPECT_EQ(RGB(128, 255, 255), PixelOf(bitmap, 1, 0));
    EXPECT_EQ(RGB(128, 0, 0), PixelOf(bitmap, 0, 1));
    DeleteObject(bitmap);

    HBITMAP section = static_cast<HBITMAP>(
        LoadImageA(m_module, MAKEINTRESOURCEA(IDB_LOGO), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, section);
    DIBSECTION ds{};
    // GetObject fills a whole DIBSECTION only for a DIB section, so the returned size proves the
    // kind of bitmap. The section keeps the 24 bits of the source, where LoadBitmapA gave 32.
    ASSERT_EQ(static_cast<int>(sizeof ds), GetObjectA(section, sizeof ds, &ds));
    EXPECT_EQ(24, ds.dsBmih.biBitCount);
    EXPECT_EQ(RGB(128, 255, 255), PixelOf(section, 1, 0));
    DeleteObject(section);
}

TEST_F(ResourceImageTest, IconsTakeTheNearestSize)
{
    HICON icon = LoadIconA(m_module, MAKEINTRESOURCEA(IDI_APP));
    ASSERT_NE(nullptr, icon) << GetLastError();
    EXPECT_EQ(32, WidthOf(icon));
    EXPECT_EQ(icon, LoadIconA(m_module, MAKEINTRESOURCEA(IDI_APP))); // shared

    // The group offers 16 and 32, and 20 is nearer to 16. Without LR_SHARED, each load gives a new
    // icon that the caller has to destroy, unlike the shared one from LoadIconA.
    HICON small = static_cast<HICON>(LoadImageA(m_module, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 20, 20, 0));
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(16, WidthOf(small));
    HICON again = static_cast<HICON>(LoadImageA(m_module, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON, 20, 20, 0));
    EXPECT_NE(small, again);

    // Pixel (x, row) of the 16 x 16 image: blue x*8, green (15 - row)*8, red 100, opaque.
    ASSERT_TRUE(DrawIconEx(m_dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
    // At 0, 0 green is (15 - 0) * 8 = 120 and blue 0; at 15, 15 the two change places.
    EXPECT_EQ(RGB(100, 120, 0), GetPixel(m_dc, 0, 0));
    EXPECT_EQ(RGB(100, 0, 120), GetPixel(m_dc, 15, 15));
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_TRUE(DestroyIcon(again));

    DWORD size = 0;
    HRSRC group = FindResourceA(m_module, MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON);
    ASSERT_NE(nullptr, group);
    auto* dir = static_cast<PBYTE>(LockResource(LoadResource(m_module, group)));
    size = SizeofResource(m_module, group);
    // A 6-byte header and two entries of 14 bytes make 34. The entries start at 6 and 20, and the
    // image id is the 16-bit value 12 bytes into an entry.
    ASSERT_EQ(34u, size);
    EXPECT_EQ(W(dir, 6 + 12), LookupIconIdFromDirectoryEx(dir, TRUE, 16, 16, 0));
    EXPECT_EQ(W(dir, 20 + 12), LookupIconIdFromDirectoryEx(dir, TRUE, 48, 48, 0));
    // Without a size, the lookup goes by the default icon size and takes the second entry.
    EXPECT_EQ(W(dir, 20 + 12), LookupIconIdFromDirectory(dir, TRUE));
    EXPECT_EQ(0, LookupIconIdFromDirectoryEx(dir, FALSE, 16, 16, 0)); // not a cursor directory
}

TEST_F(ResourceImageTest, CursorsKeepTheirHotSpot)
{
    HCURSOR cursor = LoadCursorA(m_module, MAKEINTRESOURCEA(IDC_GRAB));
    ASSERT_NE(nullptr, cursor) << GetLastError();
    ICONINFO info{};
    // The hot spot is read from info after WidthOf has deleted the bitmaps, which is fine as it is
    // plain numbers.
    EXPECT_EQ(16, WidthOf(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(3u, info.xHotspot);
    EXPECT_EQ(5u, info.yHotspot);
}

TEST_F(ResourceImageTest, NullModuleGivesTheStandardImages)
{
    EXPECT_EQ(PlatGetStandardIcon(IDI_APPLICATION), LoadIconA(nullptr, IDI_APPLICATION));
    EXPECT_EQ(PlatGetStandardCursor(IDC_ARROW), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(nullptr, LoadCursorA(nullptr, IDC_ARROW));
    SetLastError(0);
    // 7 is not the id of a standard cursor, so the lookup fails by name.
    EXPECT_EQ(nullptr, LoadCursorA(nullptr, MAKEINTRESOURCEA(7)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
}

TEST_F(ResourceImageTest, MissingImagesFail)
{
    // One request that must fail. An id that exists under another resource type counts as not
    // found, while a type other than bitmap, icon or cursor is refused as a bad parameter.
    struct Case {
        LPCSTR name;
        UINT type;
        DWORD error;
    };
    const Case cases[] = {
        {MAKEINTRESOURCEA(IDB_LOGO + 1), IMAGE_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(IDB_LOGO), IMAGE_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(IDI_APP), IMAGE_CURSOR, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(IDB_LOGO), 3, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(nullptr, LoadImageA(m_module, c.name, c.type, 0, 0, LR_SHARED));
        EXPECT_EQ(c.error, GetLastError());
    }
    // A null module means the standard images, so the id of the test module's bitmap finds
    // nothing.
    EXPECT_EQ(nullptr, LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_LOGO)));
}

// A packed icon image: header, colours, pixels, mask.
std::vector<uint8_t> IconImage(LONG width, LONG height, WORD bitCount, DWORD colorsUsed, size_t cut = 0)
{
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    // The header of an icon image counts the colour rows and the mask rows together.
    h.biHeight = height * 2;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biClrUsed = colorsUsed;
    // An explicit colour count wins, even one too large for the depth. Otherwise up to 8 bits per
    // pixel get a full table, such as 16 entries for 4 bits.
    size_t colors = colorsUsed ? colorsUsed : (bitCount <= 8 ? 1u << bitCount : 0);
    // Rows are padded to 4 bytes: 16 pixels of 32 bits take 64 bytes, and a mask row of 16 bits
    // takes 4. A width of 0 is sized as 1, so the data still has pixels and a mask.
    size_t stride = (static_cast<size_t>(width > 0 ? width : 1) * bitCount + 31) / 32 * 4;
    size_t rows = static_cast<size_t>(height > 0 ? height : -height);
    size_t mask = (static_cast<size_t>(width > 0 ? width : 1) + 31) / 32 * 4 * rows;
    std::vector<uint8_t> b(40 + 4 * colors + stride * rows + mask, 0x55);
    memcpy(b.data(), &h, 40);
    // Bytes are cut from the end, so the mask goes first and then the last pixel rows.
    b.resize(b.size() - cut);
    return b;
}

TEST_F(ResourceImageTest, MalformedImagesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    std::vector<uint8_t> png = IconImage(16, 16, 32, 0);
    // Overwrites the header's size and width fields with the PNG signature.
    memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> bigHeader = IconImage(16, 16, 32, 0);
    // Changes the low byte of biSize, turning 40 into 255.
    bigHeader[0] = 0xFF;
    std::vector<uint8_t> oddRows = IconImage(16, 16, 32, 0);
    // Turns biHeight from 32 into 31, which cannot be split evenly into colour and mask rows.
    oddRows[8] = 31;
    // In the cut case, 16 * 4 bytes are the whole mask and 16 * 4 * 4 are four pixel rows. In the
    // colour case, 17 entries are one more than 4 bits can address.
    const Case cases[] = {
        {"one byte", std::vector<uint8_t>(1, 0)},
        {"short header", std::vector<uint8_t>(20, 0)},
        {"pixels cut", IconImage(16, 16, 32, 0, 16 * 4 * 4 + 16 * 4)},
        {"zero width", IconImage(0, 16, 32, 0)},
        {"three bits", IconImage(16, 16, 3, 0)},
        {"too many colours", IconImage(16, 16, 4, 17)},
        {"header past the end", bigHeader},
        {"odd row count", oddRows},
        {"png", png},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(c.data.data()), static_cast<DWORD>(c.data.size()),
                                              TRUE, 0x00030000, 0, 0, 0);
        EXPECT_EQ(nullptr, icon) << c.what;
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError()) << c.what;
    }
    // Without its mask an image is taken as opaque.
    std::vector<uint8_t> noMask = IconImage(16, 16, 32, 0, 64);
    // The 64 bytes cut are exactly the mask, 4 bytes for each of 16 rows, so the pixels are
    // complete.
    HICON icon = CreateIconFromResourceEx(noMask.data(), static_cast<DWORD>(noMask.size()), TRUE, 0x00030000, 0, 0, 0);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(16, WidthOf(icon));
    DestroyIcon(icon);
}

TEST_F(ResourceImageTest, LoadsImagesFromFiles)
{
    TempFolder dir("zk-rsrc");
    ASSERT_FALSE(dir.Dir().empty());
    std::string good = dir.File("logo.bmp"), bad = dir.File("bad.bmp");
    HRSRC r = FindResourceA(m_module, MAKEINTRESOURCEA(IDB_LOGO), RT_BITMAP);
    ASSERT_NE(nullptr, r);
    DWORD size = SizeofResource(m_module, r);
    {
        // A bitmap resource has no file header, so one of 14 bytes is put in front to make a valid
        // file. The pixels start at 14 + 40, since a 24-bit picture has no colour table between
        // header and pixels.
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        fh.bfSize = 14 + size;
        fh.bfOffBits = 14 + 40;
        // The enclosing block closes this stream, so the file is complete before LoadImageA reads
        // it.
        std::ofstream out(good, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&fh), 14);
        out.write(static_cast<const char*>(LockResource(LoadResource(m_module, r))), size);
        std::ofstream(bad) << "not a bitmap";
    }
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, good.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(RGB(128, 255, 255), PixelOf(bitmap, 1, 0));
    DeleteObject(bitmap);
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadImageA(nullptr, bad.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
    EXPECT_EQ(nullptr, LoadImageA(nullptr, bad.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
    unlink(good.c_str());
    unlink(bad.c_str());
    // The same path loaded before, so the error must now tell a missing file from a damaged one.
    EXPECT_EQ(nullptr, LoadImageA(nullptr, good.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

} // namespace
