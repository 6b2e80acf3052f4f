/*
 * Checks when the resizer reads its file, when it only rescales, and what the frame then holds.
 * Size, row order and path are set first; nothing is loaded until GetDc or GetBitmap asks for the
 * frame, which loads and scales as needed. IsLoaded and IsScaled show which of the two steps is
 * still due. The tests rewrite files on disk behind the resizer to tell a kept picture from a
 * fresh read.
 */
#include "zksystem/BitmapResizer.h"

#include <gtest/gtest.h>

#include "PictureFiles.h"
#include "TempFolder.h"

using namespace picture_files;

namespace {

// Quadrants: red top left, green top right, blue bottom left, white bottom right.
TestRgb Quadrants(int x, int y, int width, int height)
{
    // Every size used with this pattern is even, so the edges fall between pixels: 64 x 48 splits
    // at 32 and 24, and its 32 x 24 copy at 16 and 12. That is why scaled frames can be compared
    // exactly.
    bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom)
        return right ? TestRgb{0, 255, 0} : TestRgb{255, 0, 0};
    return right ? TestRgb{255, 255, 255} : TestRgb{0, 0, 255};
}

std::string QuadrantFile(int width, int height)
{
    return MakeBmp(width, height, Layout::Rgb24, [=](int x, int y) { return Quadrants(x, y, width, height); });
}

std::string Solid(int width, int height, TestRgb c)
{
    return MakeBmp(width, height, Layout::Rgb24, [=](int, int) { return c; });
}

class BitmapResizerTest : public ::testing::Test {
protected:
    // The pixel at (x, y), y = 0 the top row, of the resizer's 32-bit frame.
    TestRgb At(CBitmapResizer& resizer, int x, int y)
    {
        // GetBitmap does any pending load and scaling, so reading a pixel can change what IsLoaded
        // and IsScaled report.
        DIBSECTION ds{};
        EXPECT_EQ(GetObjectA(resizer.GetBitmap(), sizeof ds, &ds), int(sizeof ds));
        LONG h = ds.dsBmih.biHeight < 0 ? -ds.dsBmih.biHeight : ds.dsBmih.biHeight;
        // A negative biHeight means the top row comes first. With a height of 24, row 0 is
        // otherwise stored as row 23.
        LONG row = ds.dsBmih.biHeight < 0 ? y : h - 1 - y;
        const BYTE* p = static_cast<const BYTE*>(ds.dsBm.bmBits) + row * ds.dsBm.bmWidthBytes + x * 4;
        return TestRgb{p[2], p[1], p[0]};
    }
    void ExpectQuadrants(CBitmapResizer& resizer, int width, int height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(At(resizer, x, y), Quadrants(x, y, width, height)) << x << "," << y;
    }
    TempFolder mFolder;
};

TEST_F(BitmapResizerTest, ScalesThePictureIntoItsSizeInEitherRowOrder)
{
    mFolder.Write("q.bmp", QuadrantFile(64, 48));
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        CBitmapResizer resizer;
        resizer.SetBitmapWidth(32);
        resizer.SetBitmapHeight(24);
        resizer.SetNegativeHeight(negative);
        resizer.SetFilePath((mFolder / "q.bmp").c_str());
        EXPECT_FALSE(resizer.IsLoaded());
        ASSERT_NE(resizer.GetDc(), nullptr);
        EXPECT_TRUE(resizer.IsLoaded());
        EXPECT_TRUE(resizer.IsScaled());
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(resizer.GetBitmap(), sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biWidth, 32);
        EXPECT_EQ(ds.dsBmih.biHeight, negative ? -24 : 24);
        ExpectQuadrants(resizer, 32, 24);
    }
}

TEST_F(BitmapResizerTest, TheSamePathDoesNotReloadANewSizeRescalesANewPathReloads)
{
    std::string path = mFolder / "q.bmp";
    mFolder.Write("q.bmp", QuadrantFile(64, 48));
    CBitmapResizer resizer;
    resizer.SetBitmapWidth(32);
    resizer.SetBitmapHeight(24);
    resizer.SetFilePath(path.c_str());
    ExpectQuadrants(resizer, 32, 24);

    // The file changes on disk; only a new path reads it again.
    mFolder.Write("q.bmp", Solid(64, 48, {9, 9, 9}));
    resizer.SetFilePath(path.c_str());
    EXPECT_TRUE(resizer.IsScaled());
    resizer.SetBitmapWidth(16);
    resizer.SetBitmapHeight(12);
    EXPECT_FALSE(resizer.IsScaled());
    EXPECT_TRUE(resizer.IsLoaded());
    // The quadrants still appear although the file is now a solid colour, so the rescale works
    // from the picture kept in memory.
    ExpectQuadrants(resizer, 16, 12);

    mFolder.Write("other.bmp", Solid(8, 6, {9, 9, 9}));
    resizer.SetFilePath((mFolder / "other.bmp").c_str());
    EXPECT_FALSE(resizer.IsLoaded());
    EXPECT_EQ(At(resizer, 5, 5), (TestRgb{9, 9, 9}));
}

TEST_F(BitmapResizerTest, AnUnreadableFileLeavesNoFrameUntilThePathOrSizeChanges)
{
    mFolder.Write("bad.bmp", "BM not really a bitmap");
    CBitmapResizer resizer;
    resizer.SetBitmapWidth(16);
    resizer.SetBitmapHeight(12);
    resizer.SetFilePath((mFolder / "bad.bmp").c_str());
    EXPECT_EQ(resizer.GetBitmap(), nullptr);
    // A failed attempt also counts as done. This is what stops the resizer from trying the file
    // again on each request, even after it has been repaired.
    EXPECT_TRUE(resizer.IsScaled());
    mFolder.Write("bad.bmp", QuadrantFile(16, 12));
    EXPECT_EQ(resizer.GetBitmap(), nullptr);  // not tried again
    resizer.SetFilePath((mFolder / "missing.bmp").c_str());
    EXPECT_EQ(resizer.GetDc(), nullptr);
    // Going to another path and back makes this a new path again, so the repaired file is read.
    resizer.SetFilePath((mFolder / "bad.bmp").c_str());
    ExpectQuadrants(resizer, 16, 12);
}

}  // namespace
