// Image lists: adding strips, masks and icons, removing and replacing, and
// the pixels each drawing style leaves.
#include "plat/gdi.h"
#include "plat/user.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// These are 0xRRGGBB, the layout of a 32-bit DIB pixel read as an integer. A COLORREF has red in
// the low byte, so GDI calls need Ref: kRed becomes 0x0000FF.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kGrey = 0x808080;

COLORREF Ref(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A 32-bit top-down DIB section whose pixels come from `fill(x, y)`.
HBITMAP Dib(int w, int h, const std::function<uint32_t(int, int)>& fill, uint32_t** bitsOut = nullptr)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height puts row 0 first in memory. With 32 bits a pixel the rows need no padding,
    // so pixel (x, y) is at y * w + x.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A fatal assertion is not possible here, because those need a function that returns void.
    EXPECT_NE(b, nullptr);
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = fill(x, y);
    if (bitsOut)
        *bitsOut = px;
    // The caller owns the bitmap. The pixel pointer belongs to it and is dead once the bitmap is
    // deleted.
    return b;
}

// A memory DC over a grey 32 x 32 canvas.
class Canvas {
public:
    Canvas()
    {
        bitmap_ = Dib(32, 32, [](int, int) { return kGrey; }, &bits_);
        dc_ = CreateCompatibleDC(nullptr);
        // The DC's first bitmap is kept so that the destructor can put it back.
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas()
    {
        // The order counts: a bitmap cannot be deleted while it is selected into a DC, so it is
        // taken out first and deleted last.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }
    uint32_t At(int x, int y) const
    {
        // GDI may batch its drawing, so it is flushed before the memory is read directly. The mask
        // drops the top byte, which is not part of the colour.
        GdiFlush();
        return bits_[y * 32 + x] & 0xFFFFFF;
    }

private:
    HBITMAP bitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Three 8 x 8 cells: red, green, blue, each with a magenta centre 4 x 4.
HBITMAP Strip()
{
    return Dib(24, 8, [](int x, int y) {
        // x % 8 is the column inside a cell. For x = 10, y = 3 it is 2, which is in the magenta
        // centre; x = 9 gives 1, which is the green border.
        if (x % 8 >= 2 && x % 8 < 6 && y >= 2 && y < 6)
            return kMagenta;
        return x < 8 ? kRed : x < 16 ? kGreen : kBlue;
    });
}

// Holds the list under test and destroys it even when a fatal assertion ends the test early. A
// test that leaves list_ null has nothing released for it.
class ImageListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (list_)
            ImageList_Destroy(list_);
    }
    HIMAGELIST list_ = nullptr;
};

TEST_F(ImageListTest, CreationSizesAndStaleHandles)
{
    EXPECT_EQ(ImageList_Create(0, 8, ILC_COLOR32, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(8, -1, ILC_COLOR32, 1, 1), nullptr);
    // The handle stays in a local variable because the test destroys it itself; in list_ it would
    // be destroyed again by TearDown.
    HIMAGELIST l = ImageList_Create(16, 12, ILC_COLOR24 | ILC_MASK, 4, 4);
    ASSERT_NE(l, nullptr);
    int cx = 0;
    int cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 12);
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    // This changes the count without supplying any pictures.
    EXPECT_TRUE(ImageList_SetImageCount(l, 3));
    EXPECT_EQ(ImageList_GetImageCount(l), 3);
    EXPECT_TRUE(ImageList_Destroy(l));
    // A destroyed list is refused, not used.
    EXPECT_FALSE(ImageList_Destroy(l));
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    EXPECT_EQ(ImageList_Add(l, nullptr, nullptr), -1);
    EXPECT_FALSE(ImageList_Draw(l, 0, nullptr, 0, 0, ILD_NORMAL));
}

TEST_F(ImageListTest, AStripAddsOneImagePerCellAndRemoveShiftsTheRest)
{
    list_ = ImageList_Create(8, 8, ILC_COLOR32, 0, 4);
    HBITMAP strip = Strip();
    // Add returns the index of the first new image. The strip is 24 wide and a cell 8, so each
    // call adds three: the first starts at 0, the second at 3.
    EXPECT_EQ(ImageList_Add(list_, strip, nullptr), 0);
    EXPECT_EQ(ImageList_Add(list_, strip, nullptr), 3);
    EXPECT_EQ(ImageList_GetImageCount(list_), 6);
    HBITMAP narrow = Dib(5, 8, [](int, int) { return kRed; });
    EXPECT_EQ(ImageList_Add(list_, narrow, nullptr), -1) << "narrower than one image";

    Canvas c;
    EXPECT_TRUE(ImageList_Draw(list_, 1, c.dc(), 4, 4, ILD_NORMAL));
    // The image covers 4 to 11 on both axes. (7, 7) is its pixel (3, 3), in the magenta centre,
    // and (12, 12) is the first point beyond it.
    EXPECT_EQ(c.At(4, 4), kGreen);
    EXPECT_EQ(c.At(7, 7), kMagenta) << "no mask: the key colour is just a colour";
    EXPECT_EQ(c.At(12, 12), kGrey);
    // Six images have the indices 0 to 5, so 6 is refused.
    EXPECT_FALSE(ImageList_Draw(list_, 6, c.dc(), 0, 0, ILD_NORMAL));

    EXPECT_TRUE(ImageList_Remove(list_, 0));
    EXPECT_EQ(ImageList_GetImageCount(list_), 5);
    ImageList_Draw(list_, 0, c.dc(), 20, 20, ILD_NORMAL);
    // With the red image gone, green has moved from index 1 to 0.
    EXPECT_EQ(c.At(20, 20), kGreen);
    EXPECT_FALSE(ImageList_Remove(list_, 5));

    // Replacing takes the first cell of the new picture.
    HBITMAP blue = Dib(8, 8, [](int, int) { return kBlue; });
    EXPECT_TRUE(ImageList_Replace(list_, 0, blue, nullptr));
    ImageList_Draw(list_, 0, c.dc(), 20, 20, ILD_NORMAL);
    EXPECT_EQ(c.At(21, 21), kBlue);
    EXPECT_FALSE(ImageList_Replace(list_, 9, blue, nullptr));

    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(list_, 2, &info));
    // The images lie side by side in the list's bitmap, so image 2 begins at 2 * 8 = 16.
    EXPECT_EQ(info.rcImage.left, 16);
    EXPECT_EQ(info.rcImage.right, 24);
    EXPECT_NE(info.hbmImage, nullptr);

    EXPECT_TRUE(ImageList_RemoveAll(list_));
    EXPECT_EQ(ImageList_GetImageCount(list_), 0);
    // The list holds its own copies of the pixels, so the source bitmaps remain the test's to
    // delete.
    DeleteObject(strip);
    DeleteObject(narrow);
    DeleteObject(blue);
}

TEST_F(ImageListTest, MaskedImagesDrawByStyleAndBackground)
{
    list_ = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 3, 0);
    HBITMAP strip = Strip();
    // The key colour becomes the mask, so the magenta centres turn transparent and, unlike in the
    // unmasked list, are not drawn as a colour.
    ASSERT_EQ(ImageList_AddMasked(list_, strip, Ref(kMagenta)), 0);
    EXPECT_EQ(ImageList_GetBkColor(list_), static_cast<COLORREF>(CLR_NONE));

    // One drawing and its expected pixels. In rgbBk, CLR_DEFAULT means the list's own background,
    // while CLR_NONE means no background even if the list has one.
    struct DrawCase {
        const char* name;
        COLORREF listBk;
        COLORREF rgbBk; // DrawEx's background
        UINT style;
        uint32_t centre; // the masked centre after drawing
        uint32_t edge;   // an opaque pixel
    };
    const DrawCase cases[] = {
        {"transparent", CLR_NONE, CLR_DEFAULT, ILD_TRANSPARENT, kGrey, kRed},
        {"normal without background", CLR_NONE, CLR_DEFAULT, ILD_NORMAL, kGrey, kRed},
        {"normal on the list's background", Ref(kGreen), CLR_DEFAULT, ILD_NORMAL, kGreen, kRed},
        {"transparent ignores the background", Ref(kGreen), CLR_DEFAULT, ILD_TRANSPARENT, kGrey, kRed},
        {"background given to DrawEx", CLR_NONE, Ref(kBlue), ILD_NORMAL, kBlue, kRed},
        {"no background in DrawEx", Ref(kGreen), CLR_NONE, ILD_NORMAL, kGrey, kRed},
        {"the mask alone", CLR_NONE, CLR_DEFAULT, ILD_MASK, 0xFFFFFF, 0x000000},
        {"the image alone: masked pixels are black", CLR_NONE, CLR_DEFAULT, ILD_IMAGE, 0x000000, kRed},
    };
    for (const DrawCase& d : cases) {
        // A fresh canvas for each case keeps one drawing from showing through the transparent
        // pixels of the next.
        Canvas c;
        ImageList_SetBkColor(list_, d.listBk);
        // A width and height of zero stand for the whole image.
        EXPECT_TRUE(ImageList_DrawEx(list_, 0, c.dc(), 10, 10, 0, 0, d.rgbBk, CLR_DEFAULT, d.style)) << d.name;
        // The image starts at (10, 10), so (14, 14) is its pixel (4, 4) in the masked centre, (10,
        // 10) is its red corner, and (9, 9) lies just outside.
        EXPECT_EQ(c.At(14, 14), d.centre) << d.name;
        EXPECT_EQ(c.At(10, 10), d.edge) << d.name;
        EXPECT_EQ(c.At(9, 9), kGrey) << d.name << ": nothing outside";
    }

    // A blend takes half of the foreground colour.
    Canvas c;
    ImageList_DrawEx(list_, 2, c.dc(), 0, 0, 0, 0, CLR_NONE, Ref(kRed), ILD_TRANSPARENT | ILD_BLEND50);
    // Image 2 is blue. Half of its 0xFF and half of the red 0xFF each round down to 0x7F, with no
    // green.
    EXPECT_EQ(c.At(0, 0), 0x7F007F);
    // Only the given part of the image is drawn.
    Canvas part;
    // A part 3 wide and 2 high ends at pixel (2, 1). The points one step to the right and one step
    // below must keep the canvas grey.
    ImageList_DrawEx(list_, 1, part.dc(), 0, 0, 3, 2, CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
    EXPECT_EQ(part.At(2, 1), kGreen);
    EXPECT_EQ(part.At(3, 1), kGrey);
    EXPECT_EQ(part.At(2, 2), kGrey);
    DeleteObject(strip);
}

TEST_F(ImageListTest, ASeparateMaskBitmapMarksTheTransparentPixels)
{
    list_ = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 0);
    HBITMAP image = Dib(8, 8, [](int, int) { return kBlue; });
    // White in the mask means transparent and black means opaque, so only the right half of the
    // blue image shows.
    HBITMAP mask = Dib(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFu : 0u; });
    ASSERT_EQ(ImageList_Add(list_, image, mask), 0);
    Canvas c;
    ImageList_Draw(list_, 0, c.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(c.At(1, 1), kGrey);
    EXPECT_EQ(c.At(6, 1), kBlue);
    DeleteObject(image);
    DeleteObject(mask);
}

TEST_F(ImageListTest, IconsGoInAndComeOutWithTheirTransparency)
{
    list_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    // An icon whose left half is transparent (mask white, colour black).
    HBITMAP colour = Dib(16, 16, [](int x, int) { return x < 8 ? 0u : kRed; });
    HBITMAP mask = Dib(16, 16, [](int x, int) { return x < 8 ? 0xFFFFFFu : 0u; });
    // The first field marks an icon rather than a cursor. CreateIconIndirect copies both bitmaps,
    // so they are still deleted at the end.
    ICONINFO info{TRUE, 8, 8, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ImageList_AddIcon(list_, icon), 0);
    EXPECT_EQ(ImageList_AddIcon(list_, icon), 1);
    // Only two images exist, so index 5 is refused. Appending is asked for with -1, which is what
    // ImageList_AddIcon passes.
    EXPECT_EQ(ImageList_ReplaceIcon(list_, 5, icon), -1);
    {
        Canvas c;
        ImageList_Draw(list_, 1, c.dc(), 0, 0, ILD_TRANSPARENT);
        EXPECT_EQ(c.At(2, 2), kGrey);
        EXPECT_EQ(c.At(12, 2), kRed);
    }
    // The icon made from the list draws the same.
    HICON back = ImageList_GetIcon(list_, 1, ILD_NORMAL);
    ASSERT_NE(back, nullptr);
    {
        Canvas c;
        DrawIconEx(c.dc(), 0, 0, back, 16, 16, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(c.At(2, 2), kGrey);
        EXPECT_EQ(c.At(12, 2), kRed);
    }
    // An icon of another size is fitted to the list's.
    HIMAGELIST small = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(small, icon), 0);
    {
        Canvas c;
        ImageList_Draw(small, 0, c.dc(), 0, 0, ILD_TRANSPARENT);
        // At half size, (1, 1) comes from around (2, 2) in the icon and (6, 1) from around (12,
        // 2). Both are well away from the edge at x = 8, so the scaling method does not affect the
        // result.
        EXPECT_EQ(c.At(1, 1), kGrey);
        EXPECT_EQ(c.At(6, 1), kRed);
    }
    ImageList_Destroy(small);
    DestroyIcon(icon);
    DestroyIcon(back);
    DeleteObject(colour);
    DeleteObject(mask);
}

TEST_F(ImageListTest, LoadsAStripFromABitmapFileWithAMaskColour)
{
    // A 24-bit file, 8 x 4: two 4 x 4 images, green and blue, magenta corners.
    TempFolder temp("zkimagelist");
    std::string path = temp.File("strip.bmp");
    {
        const int w = 8;
        const int h = 4;
        // Rows in the file are padded to a multiple of four bytes. Here 8 * 3 = 24 already is one,
        // so no padding is added.
        const int stride = (w * 3 + 3) / 4 * 4;
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        // The pixels follow the two headers at byte 54, and with 4 rows of 24 bytes the file is
        // 150 bytes long.
        fh.bfOffBits = 14 + 40;
        fh.bfSize = static_cast<DWORD>(14 + 40 + stride * h);
        BITMAPINFOHEADER ih{};
        ih.biSize = 40;
        ih.biWidth = w;
        ih.biHeight = h;
        ih.biPlanes = 1;
        ih.biBitCount = 24;
        // The stream closes at the end of this block, so the data is on disk before the list is
        // loaded from it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&fh), 14);
        out.write(reinterpret_cast<const char*>(&ih), 40);
        for (int row = h - 1; row >= 0; --row) { // bottom row first
            std::vector<unsigned char> line(static_cast<size_t>(stride), 0);
            for (int x = 0; x < w; ++x) {
                // x % 4 == 0 in row 0 hits (0, 0) and (4, 0), the top left corner of each image.
                uint32_t p = (x % 4 == 0 && row == 0) ? kMagenta : x < 4 ? kGreen : kBlue;
                // A 24-bit pixel is stored as blue, green, red.
                line[static_cast<size_t>(x * 3)] = p & 0xFF;
                line[static_cast<size_t>(x * 3 + 1)] = (p >> 8) & 0xFF;
                line[static_cast<size_t>(x * 3 + 2)] = (p >> 16) & 0xFF;
            }
            out.write(reinterpret_cast<const char*>(line.data()), stride);
        }
    }
    // The cell width of 4 cuts the 8-wide bitmap into two images, and magenta becomes their mask.
    list_ = ImageList_LoadImage(nullptr, path.c_str(), 4, 1, Ref(kMagenta), IMAGE_BITMAP, LR_LOADFROMFILE);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list_), 2);
    Canvas c;
    ImageList_Draw(list_, 1, c.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(c.At(0, 0), kGrey) << "the magenta corner is masked";
    EXPECT_EQ(c.At(1, 0), kBlue);
    // The file holds a bitmap, so asking for it as an icon yields no list.
    EXPECT_EQ(ImageList_LoadImage(nullptr, path.c_str(), 4, 1, CLR_NONE, IMAGE_ICON, LR_LOADFROMFILE), nullptr);
}

} // namespace
