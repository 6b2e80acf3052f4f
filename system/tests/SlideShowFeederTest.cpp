#include "zksystem/SlideShowFeeder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "PictureFiles.h"
#include "TempFolder.h"

using namespace picture_files;

namespace {

class SlideShowFeederTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFeeder.SetBitmapWidth(320);
        mFeeder.SetBitmapHeight(240);
        // 32 x 18 (16:9): white, with a red top row to show the row order.
        mFolder.Write("wide.bmp", MakeBmp(32, 18, Layout::Rgb24, [](int, int y) {
                          return y == 0 ? TestRgb{255, 0, 0} : TestRgb{255, 255, 255};
                      }));
    }
    // The frame's pixel at (x, y), y = 0 the top row (the frame is bottom-up).
    TestRgb At(int x, int y)
    {
        const BYTE* p = mFeeder.GetBuffer() + (size_t(239 - y) * 320 + size_t(x)) * 4;
        return TestRgb{p[2], p[1], p[0]};
    }
    // The first and last rows of column x that are not black.
    std::pair<int, int> PictureRows(int x)
    {
        int first = -1, last = -1;
        for (int y = 0; y < 240; ++y) {
            if (!(At(x, y) == TestRgb{0, 0, 0})) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return {first, last};
    }
    TempFolder mFolder;
    CSlideShowFeeder mFeeder;
};

TEST_F(SlideShowFeederTest, SlidesFollowEachOtherFromTimeZero)
{
    mFeeder.AddFile((mFolder / "a.bmp").c_str(), 2.0, 0.0);
    mFeeder.AddFile((mFolder / "b.bmp").c_str(), 3.0, 0.0);
    mFeeder.AddFile((mFolder / "c.bmp").c_str(), 5.0, 1.5);
    ASSERT_EQ(mFeeder.GetFileCount(), 3);
    EXPECT_EQ(mFeeder.GetStartTime(-1), 0.0);
    EXPECT_EQ(mFeeder.GetStartTime(0), 0.0);
    EXPECT_EQ(mFeeder.GetStartTime(2), 5.0);
    EXPECT_EQ(mFeeder.GetStartTime(3), 10.0);
    ASSERT_NE(mFeeder.GetFile(2), nullptr);
    EXPECT_STREQ(mFeeder.GetFile(2)->filePath, (mFolder / "c.bmp").c_str());
    EXPECT_EQ(mFeeder.GetFile(2)->aspectRatio, 1.5);
    EXPECT_EQ(mFeeder.GetFile(3), nullptr);
    EXPECT_EQ(mFeeder.GetFile(-1), nullptr);

    // The pictures are missing: the span is given, the frame is untouched.
    std::memset(mFeeder.GetBuffer(), 0x55, mFeeder.GetBufferSize());
    double start = -1, end = -1;
    EXPECT_FALSE(mFeeder.Render(2, start, end));
    EXPECT_EQ(start, 5.0);
    EXPECT_EQ(end, 10.0);
    EXPECT_EQ(mFeeder.GetBuffer()[1000], 0x55);

    start = end = -1;
    EXPECT_FALSE(mFeeder.Render(3, start, end));  // index equal to the count
    EXPECT_EQ(start, -1.0);

    mFeeder.Reset();
    EXPECT_EQ(mFeeder.GetFileCount(), 0);
    EXPECT_EQ(mFeeder.GetFile(0), nullptr);
}

TEST_F(SlideShowFeederTest, AWidePictureIsLetterboxedIntoTheFrame)
{
    mFeeder.AddFile((mFolder / "wide.bmp").c_str(), 4.0, 0.0);  // its own ratio, 16:9
    double start = -1, end = -1;
    ASSERT_TRUE(mFeeder.Render(0, start, end));
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 4.0);
    // 320 x 180 with bars of 30 rows above and below, the right way up.
    for (int x : {0, 160, 319})
        EXPECT_EQ(PictureRows(x), std::make_pair(30, 209)) << x;
    EXPECT_EQ(At(10, 30), (TestRgb{255, 0, 0}));
    EXPECT_EQ(At(10, 100), (TestRgb{255, 255, 255}));
    EXPECT_EQ(At(10, 29), (TestRgb{0, 0, 0}));
}

TEST_F(SlideShowFeederTest, TheRecordsAndTheFramesAspectRatiosPlaceThePicture)
{
    // Shown as 4:3 in a 4:3 frame, the wide picture fills the frame.
    mFeeder.AddFile((mFolder / "wide.bmp").c_str(), 1.0, 4.0 / 3.0);
    double start, end;
    ASSERT_TRUE(mFeeder.Render(0, start, end));
    EXPECT_EQ(PictureRows(160), std::make_pair(0, 239));

    // A 16:9 frame shape then puts bars at its sides.
    mFeeder.SetAspectRatio(16.0 / 9.0);
    EXPECT_EQ(mFeeder.GetAspectRatio(), 16.0 / 9.0);
    std::memset(mFeeder.GetBuffer(), 0x55, mFeeder.GetBufferSize());
    ASSERT_TRUE(mFeeder.Render(0, start, end));
    EXPECT_EQ(At(0, 120), (TestRgb{0, 0, 0}));
    EXPECT_EQ(At(319, 120), (TestRgb{0, 0, 0}));
    EXPECT_EQ(At(160, 120), (TestRgb{255, 255, 255}));
}

TEST_F(SlideShowFeederTest, AZeroSizeFrameOrAnUnreadablePictureRendersNothing)
{
    mFolder.Write("bad.bmp", MakeBmp(4, 4, Layout::Rgb24, [](int, int) { return TestRgb{1, 1, 1}; }).substr(0, 40));
    mFeeder.AddFile((mFolder / "wide.bmp").c_str(), 1.0, 0.0);
    mFeeder.AddFile((mFolder / "bad.bmp").c_str(), 1.0, 0.0);
    double start = -1, end = -1;
    EXPECT_FALSE(mFeeder.Render(1, start, end));
    EXPECT_EQ(start, 1.0);

    CSlideShowFeeder empty;
    empty.AddFile((mFolder / "wide.bmp").c_str(), 1.0, 0.0);
    start = -1;
    EXPECT_FALSE(empty.Render(0, start, end));
    EXPECT_EQ(start, -1.0);
    empty.SetBitmapWidth(320);
    EXPECT_FALSE(empty.Render(0, start, end));  // still no height
}

TEST_F(SlideShowFeederTest, SixteenBitTopDownFramesAreDrawnInTheirFormat)
{
    CSlideShowFeeder feeder;
    feeder.SetColor(kColorRgb565);
    feeder.SetNegativeHeight(true);
    feeder.SetBitmapWidth(32);
    feeder.SetBitmapHeight(18);
    feeder.SetAspectRatio(16.0 / 9.0);
    feeder.AddFile((mFolder / "wide.bmp").c_str(), 1.0, 0.0);
    double start, end;
    ASSERT_TRUE(feeder.Render(0, start, end));
    ASSERT_EQ(feeder.GetBufferSize(), 32u * 18 * 2);
    const WORD* frame = reinterpret_cast<const WORD*>(feeder.GetBuffer());
    EXPECT_EQ(frame[5], 0xF800);            // the red top row comes first
    EXPECT_EQ(frame[32 * 10 + 5], 0xFFFF);  // white
}

}  // namespace
