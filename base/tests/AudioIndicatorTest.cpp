// The level indicator is not exported from zkbase: like the module that shows
// the picture, the tests compile their own copy.
#include "../src/AudioLevelIndicator.cpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds interleaved samples, all channels of frame 0 first, each stored low byte first. The
// callback receives frame and channel numbers, which lets a case make single frames or channels
// stand out.
std::vector<UCHAR> Pcm16(int frames, int channels, const std::function<int(int frame, int ch)>& value)
{
    std::vector<UCHAR> out;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // Going through SHORT to USHORT keeps the two's complement bits and makes the shift
            // below work on an unsigned value: -256 becomes 0xFF00 and is stored as 00 FF.
            const USHORT v = static_cast<USHORT>(static_cast<SHORT>(value(f, c)));
            out.push_back(static_cast<UCHAR>(v & 0xFF));
            out.push_back(static_cast<UCHAR>(v >> 8));
        }
    return out;
}

// 8-bit samples are unsigned, with silence at 128 rather than 0, as the expected means in the
// table show.
std::vector<UCHAR> Pcm8(int frames, int channels, UCHAR value)
{
    return std::vector<UCHAR>(static_cast<size_t>(frames) * channels, value);
}

struct LevelCase {
    const char* name;
    UCHAR bits;
    UCHAR channels;
    std::vector<UCHAR> data;
    // Unsigned because negative full scale has the magnitude 32768, one more than a SHORT can
    // hold.
    USHORT mean;
};

} // namespace

TEST(AudioIndicatorTest, MeanAmplitudeOfKnownBlocks)
{
    // The expected value is the average magnitude on a 16-bit scale. For 8 bits the distance from
    // 128 is multiplied by 256: 255 gives 127 x 256 = 32512 and 0 gives 128 x 256 = 32768. Signs
    // are dropped before averaging, so 100 and -300 give (100 + 300) / 2 = 200, not -100.
    const std::vector<LevelCase> cases = {
        {"16-bit stereo silence", 16, 2, Pcm16(1024, 2, [](int, int) { return 0; }), 0},
        {"16-bit alternating full scale", 16, 2,
         Pcm16(1024, 2, [](int, int c) { return c == 0 ? 32767 : -32767; }), 32767},
        {"16-bit constant 16384", 16, 1, Pcm16(1024, 1, [](int, int) { return 16384; }), 16384},
        {"16-bit negative full scale", 16, 2, Pcm16(1024, 2, [](int, int) { return -32768; }), 32768},
        {"8-bit silence", 8, 2, Pcm8(1024, 2, 128), 0},
        {"8-bit top", 8, 2, Pcm8(1024, 2, 255), 32512},
        {"8-bit bottom", 8, 1, Pcm8(1024, 1, 0), 32768},
        // 12 bits in 2 bytes are scaled by 16: 256 -> 4096.
        {"12-bit", 12, 1, Pcm16(512, 1, [](int, int) { return -256; }), 4096},
        {"24-bit gives nothing", 24, 2, std::vector<UCHAR>(6 * 512, 0x40), 0},
        // Only frames 0, 128, 256... are read: 1000 and 3000 average to 2000.
        {"every 128th frame", 16, 1,
         Pcm16(200, 1, [](int f, int) { return f == 0 ? 1000 : f == 128 ? -3000 : 30000; }), 2000},
        // A frame is read only when another frame's worth follows its start.
        {"last frame at the very end is skipped", 16, 1,
         Pcm16(129, 1, [](int f, int) { return f == 0 ? 1000 : f == 128 ? 3000 : 0; }), 1000},
        {"per channel", 16, 2, Pcm16(256, 2, [](int, int c) { return c == 0 ? 100 : -300; }), 200},
        {"one frame: nothing to average", 16, 2, Pcm16(1, 2, [](int, int) { return 9999; }), 0},
        {"no data", 16, 2, {}, 0},
        {"no channels", 16, 0, Pcm16(512, 1, [](int, int) { return 9999; }), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new indicator for each case keeps one format from leaking into the next.
        CAudioIndicator ind;
        ind.SetBitsPerSample(c.bits);
        ind.SetChannelCount(c.channels);
        // For the empty block the data pointer may be null, with a size of 0; the answer is still
        // 0.
        EXPECT_EQ(ind.Process(c.data.data(), static_cast<ULONG>(c.data.size())), c.mean);
    }
}

TEST(AudioIndicatorTest, SampleValuesAndCopies)
{
    CAudioIndicator ind;
    const UCHAR minus[] = {0x00, 0x80};
    const UCHAR plus[] = {0xFF, 0x7F};
    // The default format is 16 bits, low byte first: 00 80 is 0x8000, that is -32768, and the
    // magnitude 32768 is returned unsigned.
    EXPECT_EQ(ind.GetSampleValue(minus), 32768);
    EXPECT_EQ(ind.GetSampleValue(plus), 32767);

    ind.SetBitsPerSample(8);
    const UCHAR u8[] = {100};
    // |100 - 128| = 28, moved up 8 bits to the 16-bit scale, gives 7168.
    EXPECT_EQ(ind.GetSampleValue(u8), 28 << 8);

    CAudioIndicator copy(ind); // keeps 8 bits, 1 byte per sample
    EXPECT_EQ(copy.GetSampleValue(u8), 28 << 8);
    // Starts out with the 16-bit default, so the result below shows that assignment brought the
    // 8-bit format along.
    CAudioIndicator other;
    other = ind;
    EXPECT_EQ(other.GetSampleValue(u8), 28 << 8);

    ind.SetBitsPerSample(12); // 2 bytes
    EXPECT_EQ(ind.GetSampleValue(minus), 0); // -32768 << 4 kept to 16 bits
    ind.SetBitsPerSample(20); // 3 bytes
    // Samples of three bytes have no value here, in line with the 24-bit block that averages to 0
    // above.
    EXPECT_EQ(ind.GetSampleValue(plus), 0);
}

namespace {

// Expected pixel bytes of the picture's colour for (r, g, b).
std::vector<UCHAR> Pixel(EColorFormat color, UCHAR r, UCHAR g, UCHAR b)
{
    switch (color) {
    case kColorRgb565: {
        // Red and blue lose three low bits and green two. For (127, 128, 0) this is 15 << 11 | 32
        // << 5 = 0x7C00, the word checked for row 128 further down.
        const WORD w = static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        return {static_cast<UCHAR>(w & 0xFF), static_cast<UCHAR>(w >> 8)};
    }
    case kColorRgb555: {
        // Green loses three bits as well and red sits one bit lower, so (127, 128, 0) gives 15 <<
        // 10 | 16 << 5 = 0x3E00.
        const WORD w = static_cast<WORD>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        return {static_cast<UCHAR>(w & 0xFF), static_cast<UCHAR>(w >> 8)};
    }
    case kColorRgb24:
        return {b, g, r};
    // Covers RGB32 and RGBA32 alike: the fourth byte is expected to be 0 for both.
    default:
        return {b, g, r, 0};
    }
}

// Stored row `row` of a frame, as pixels repeated `width` times.
std::vector<UCHAR> Row(const std::vector<UCHAR>& frame, int row, int rowBytes)
{
    // rowBytes is a length in bytes, not pixels, and row + 1 rows must fit in the frame.
    return std::vector<UCHAR>(frame.begin() + row * rowBytes, frame.begin() + (row + 1) * rowBytes);
}

std::vector<UCHAR> Repeat(const std::vector<UCHAR>& px, int width)
{
    std::vector<UCHAR> out;
    for (int i = 0; i < width; ++i)
        out.insert(out.end(), px.begin(), px.end());
    return out;
}

std::vector<UCHAR> Block16(int value)
{
    // With one frame read in every 128, 1024 frames give 8 readings of the same value, so the mean
    // is exactly the magnitude of value.
    return Pcm16(1024, 2, [=](int, int) { return value; });
}

// The frame drawn for one block of constant 16-bit samples.
std::vector<UCHAR> FrameOf(CAudioLevelIndicator& ind, int value)
{
    // GetFrame hands out the oldest level, so the queue must be empty on entry for the picture to
    // belong to this block.
    auto block = Block16(value);
    ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), 0, 0);
    // The 0xAB filling makes bytes that GetFrame does not write visible in the comparisons.
    std::vector<UCHAR> frame(ind.GetImageSize(), 0xAB);
    double start, stop;
    EXPECT_TRUE(ind.GetFrame(frame.data(), start, stop));
    return frame;
}

} // namespace

// pixelSize is stated by hand for each case, so the image size is checked against a number that
// does not come from the indicator.
struct PictureCase {
    EColorFormat color;
    bool topDown;
    USHORT width;
    int pixelSize;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << "colour " << c.color << (c.topDown ? " top-down" : " bottom-up") << " width " << c.width;
}

class LevelPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LevelPictureTest, GradientAndBlackRowsByLevel)
{
    const PictureCase pc = GetParam();
    CAudioLevelIndicator ind;
    ind.SetColor(pc.color);
    ind.SetWidth(pc.width);
    ind.SetTopDown(pc.topDown);
    const int rowBytes = pc.pixelSize * pc.width;
    // 256 rows follow each other without padding: RGB24 at width 3 gives rows of 9 bytes and 2304
    // bytes in all.
    ASSERT_EQ(ind.GetImageSize(), static_cast<ULONG>(rowBytes * 256));
    EXPECT_EQ(ind.GetHeight(), 256);

    // Levels: silence 0, 16384 -> 128, 32767 -> 255, negative full scale -> 255.
    const struct {
        int value;
        // The level is the mean divided by 128 and held at 255: 32767 / 128 gives 255, and 32768 /
        // 128 would be 256. The last two entries sit on neighbouring steps, 32640 and 32512, to
        // catch a rounding slip at the top.
        int level;
    } levels[] = {{0, 0}, {16384, 128}, {32767, 255}, {-32768, 255}, {255 * 128, 255}, {254 * 128, 254}};
    for (const auto& l : levels) {
        // All six levels are queued before one is taken, so the second loop also relies on them
        // coming back in the order they went in.
        auto block = Block16(l.value);
        ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), 1.0, 2.0);
    }
    for (const auto& l : levels) {
        SCOPED_TRACE(l.value);
        std::vector<UCHAR> frame(ind.GetImageSize(), 0xAB);
        double start = 0, stop = 0;
        ASSERT_TRUE(ind.GetFrame(frame.data(), start, stop));
        for (int shown = 0; shown < 256; ++shown) {
            // `shown` counts from the displayed top; the stored row follows the orientation.
            const int stored = pc.topDown ? shown : 255 - shown;
            // The bar grows from the displayed bottom and is at least one row high: level 0 lights
            // row 255 alone, level 128 lights rows 127 to 255, level 255 lights the whole picture.
            const bool lit = shown >= 255 - l.level;
            // A row's colour depends on its position, not on the level: red 255 at the top fades
            // into green 255 at the bottom. Rows above the bar are black.
            const auto px = lit ? Pixel(pc.color, static_cast<UCHAR>(255 - shown),
                                        static_cast<UCHAR>(shown), 0)
                                : Pixel(pc.color, 0, 0, 0);
            ASSERT_EQ(Row(frame, stored, rowBytes), Repeat(px, pc.width))
                << "shown row " << shown << ", stored row " << stored;
        }
    }
}

// Both orientations are covered, and the odd widths 3 and 5 give rows of 9 and 10 bytes, which
// would expose rows rounded up to a multiple of four.
INSTANTIATE_TEST_SUITE_P(
    Formats, LevelPictureTest,
    ::testing::Values(PictureCase{kColorRgb32, true, 4, 4}, PictureCase{kColorRgb32, false, 4, 4},
                      PictureCase{kColorRgb24, true, 4, 3}, PictureCase{kColorRgb24, false, 3, 3},
                      PictureCase{kColorRgb565, true, 4, 2}, PictureCase{kColorRgb565, false, 5, 2},
                      PictureCase{kColorRgb555, false, 2, 2}, PictureCase{kColorRgba32, true, 1, 4}),
    [](const auto& info) {
        // gtest needs a distinct name for each case; orientation and width are included because
        // the same colour format appears more than once.
        return std::to_string(info.param.color) + (info.param.topDown ? "TopDown" : "BottomUp") +
               "W" + std::to_string(info.param.width);
    });

TEST(AudioLevelIndicatorTest, ExactPixelsOfKnownRows)
{
    // Silence, top-down RGB32 of width 4: only the bottom row, pure green, is lit.
    CAudioLevelIndicator ind;
    // The defaults are RGB32 and width 4: 4 x 4 x 256 = 4096 bytes.
    EXPECT_EQ(ind.GetImageSize(), 4096u);
    auto frame = FrameOf(ind, 0);
    EXPECT_EQ(Row(frame, 255, 16), Repeat({0, 255, 0, 0}, 4));
    EXPECT_EQ(Row(frame, 254, 16), std::vector<UCHAR>(16, 0));
    EXPECT_EQ(Row(frame, 0, 16), std::vector<UCHAR>(16, 0));

    // RGB565 words, little-endian, full level: red 0xF800 on top, green 0x07E0 below.
    ind.SetColor(kColorRgb565);
    // The size follows the new format as soon as it is set, before a block is added.
    EXPECT_EQ(ind.GetImageSize(), 2048u);
    frame = FrameOf(ind, 32767);
    EXPECT_EQ(frame[0], 0x00);
    EXPECT_EQ(frame[1], 0xF8);
    // A row is 4 pixels of 2 bytes, so row n begins at byte n x 8.
    EXPECT_EQ(frame[255 * 8], 0xE0);
    EXPECT_EQ(frame[255 * 8 + 1], 0x07);
    EXPECT_EQ(frame[128 * 8], 0x00); // red 127, green 128: 0x7C00
    EXPECT_EQ(frame[128 * 8 + 1], 0x7C);

    ind.SetColor(kColorRgb24);
    EXPECT_EQ(ind.GetImageSize(), 3072u); // rows are not padded
}

TEST(AudioLevelIndicatorTest, OtherColours)
{
    // Four-byte pixels other than RGB32 and RGBA32 are drawn as RGB32; one-byte
    // palette pixels stay black.
    CAudioLevelIndicator ind;
    ind.SetColor(kColorGrey);
    ASSERT_EQ(ind.GetImageSize(), 4096u);
    // The top row at full level is pure red, stored blue, green, red, 0.
    EXPECT_EQ(Row(FrameOf(ind, 32767), 0, 16), Repeat({0, 0, 255, 0}, 4));

    ind.SetColor(kColorPalette8);
    ASSERT_EQ(ind.GetImageSize(), 1024u);
    EXPECT_EQ(FrameOf(ind, 32767), std::vector<UCHAR>(1024, 0));

    ind.SetWidth(0);
    EXPECT_EQ(ind.GetImageSize(), 0u);
    // With no width there are no pixels to copy, yet GetFrame still answers true inside FrameOf
    // and uses up the level.
    EXPECT_TRUE(FrameOf(ind, 32767).empty());
}

TEST(AudioLevelIndicatorTest, QueueOrderBoundAndClear)
{
    CAudioLevelIndicator ind;
    std::vector<UCHAR> frame(ind.GetImageSize(), 0xAB);
    double start = -1, stop = -1;
    // With nothing queued the call fails and leaves both the frame and the start time as they
    // were.
    EXPECT_FALSE(ind.GetFrame(frame.data(), start, stop));
    EXPECT_EQ(frame, std::vector<UCHAR>(frame.size(), 0xAB));
    EXPECT_EQ(start, -1);

    auto block = Block16(1000);
    ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), 0.5, 0.75);
    ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), 0.75, 1.0);
    ASSERT_TRUE(ind.GetFrame(frame.data(), start, stop));
    EXPECT_EQ(start, 0.5);
    EXPECT_EQ(stop, 0.75);
    ASSERT_TRUE(ind.GetFrame(frame.data(), start, stop));
    EXPECT_EQ(start, 0.75);
    EXPECT_EQ(stop, 1.0);
    EXPECT_FALSE(ind.GetFrame(frame.data(), start, stop));

    // With video not taken, the oldest levels go.
    const int extra = 6;
    for (int i = 0; i < CAudioLevelIndicator::kMaxLevels + extra; ++i)
        ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), i, i + 1);
    int taken = 0;
    while (ind.GetFrame(frame.data(), start, stop)) {
        // The first 6 of the kMaxLevels + 6 levels were pushed out, so the oldest one left starts
        // at 6 and the rest follow one by one.
        EXPECT_EQ(start, extra + taken);
        ++taken;
    }
    EXPECT_EQ(taken, CAudioLevelIndicator::kMaxLevels);

    ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), 0, 0);
    // Clear drops the picture along with the queued level, hence the size of 0. BuildImage makes
    // the picture again in the same format, and the queue stays empty.
    ind.Clear();
    EXPECT_EQ(ind.GetImageSize(), 0u);
    EXPECT_FALSE(ind.GetFrame(frame.data(), start, stop));
    ind.BuildImage();
    EXPECT_EQ(ind.GetImageSize(), 4096u);

    ind.SetStopped(true);
    EXPECT_TRUE(ind.IsStopped());
    ind.SetStopped(false);
    EXPECT_FALSE(ind.IsStopped());
}

TEST(AudioLevelIndicatorTest, AudioAndVideoThreads)
{
    CAudioLevelIndicator ind;
    const int n = 2000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        auto block = Block16(8000);
        for (int i = 0; i < n; ++i)
            ind.AddSamples(block.data(), static_cast<ULONG>(block.size()), i, i + 1);
        done = true;
    });
    std::vector<UCHAR> frame(ind.GetImageSize());
    double last = -1, start, stop;
    int taken = 0;
    for (;;) {
        // done must be read before GetFrame. Read after a failed GetFrame, it could already be
        // true because the last level arrived in between, and the loop would end with that level
        // still queued.
        const bool finished = done;
        if (ind.GetFrame(frame.data(), start, stop)) {
            ASSERT_GT(start, last); // oldest first, even when some were dropped
            last = start;
            ++taken;
        } else if (finished) {
            break;
        } else {
            std::this_thread::yield();
        }
    }
    audio.join();
    // Overflow discards from the old end, so level 1999 survives however slowly this thread reads.
    // How many were taken depends on timing, so only a count above zero is asked for.
    EXPECT_EQ(last, n - 1); // the newest level always reaches the video side
    EXPECT_GT(taken, 0);
}
