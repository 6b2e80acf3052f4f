/*
 * Checks the offset tables that map output positions to input positions, and the frame cycle of
 * the scalers that use such input and output geometry. Scale prepares the scaler when a setting
 * has changed, blacks the borders when the output is new, and then draws the picture. Output
 * frames are filled with 0xEE and inputs with another value, so a test can tell drawn, blacked and
 * untouched bytes apart. Sizes are set before rectangles, because a new size resets the rectangle.
 */
#include "zkbase/ResizeMap.h"
#include "zkbase/RgbVideoScaler.h"
#include "zkbase/VideoScaler.h"
#include "zkbase/YuvVideoScaler.h"

#include "VideoTestSupport.h"

namespace {

// One table and the settings that produce it. Entry i is i * in / out, rounded down, times the
// gap: for 8 to 3, entry 2 is 16 / 3 = 5. A negative gap serves rows that run upwards, and an
// input length of 0 gives zeros.
struct MapCase {
    USHORT in, out;
    SHORT gap;
    std::vector<LONG> table;
};

TEST(ResizeMapTest, TablesAreNearestNeighbourOffsets)
{
    const MapCase cases[] = {
        {4, 8, 3, {0, 0, 3, 3, 6, 6, 9, 9}},
        {8, 3, 1, {0, 2, 5}},
        {2, 4, -100, {0, 0, -100, -100}},
        {5, 5, 4, {0, 4, 8, 12, 16}},
        {0, 3, 2, {0, 0, 0}},
        {3, 1, 7, {0}},
    };
    for (const MapCase& c : cases) {
        CResizeMap map;
        map.SetInputLength(c.in);
        map.SetOutputLength(c.out);
        map.SetGap(c.gap);
        // The table is computed from all three settings, so they have to be in place before this
        // call.
        ASSERT_TRUE(map.Initialize());
        std::vector<LONG> got;
        for (USHORT i = 0; i < c.out; ++i)
            got.push_back(map.Map(i));
        EXPECT_EQ(got, c.table) << c.in << "->" << c.out << " gap " << c.gap;
    }
}

TEST(ResizeMapTest, SettingsKeepOrDropTheTable)
{
    CResizeMap map;
    map.SetInputLength(4);
    map.SetOutputLength(2);
    map.SetGap(1);
    map.Initialize();
    const LONG* table = map.GetTable();
    ASSERT_NE(table, nullptr);
    map.SetGap(1);
    map.SetInputLength(4);
    // Setting equal values keeps the table, which the unchanged address shows.
    EXPECT_EQ(map.GetTable(), table);
    map.SetGap(2);
    // A new gap makes the old offsets wrong, so the table is dropped until the next Initialize.
    EXPECT_EQ(map.GetTable(), nullptr);
    map.Initialize();
    // Entry 1 of 4 to 2 is input position 2, times the gap of 2.
    EXPECT_EQ(map.Map(1), 4);

    CResizeMap copy(map);
    // The copy has a table of its own, so changing or destroying one map leaves the other usable.
    EXPECT_NE(copy.GetTable(), map.GetTable());
    EXPECT_EQ(copy.Map(1), 4);
    CMemoryMap memory;
    BYTE bytes[6] = {10, 11, 12, 13, 14, 15};
    memory.SetInputLength(3);
    memory.SetOutputLength(6);
    memory.SetGap(2);
    memory.Initialize();
    memory.SetStart(bytes);
    // 5 * 3 / 6 = 2, times the gap of 2, is offset 4, which holds 14.
    EXPECT_EQ(memory.GetData(5), 14);
    CMemoryMap assigned;
    assigned = memory;
    // Assignment takes over the start address, not the bytes, so the buffer must outlive both
    // maps.
    EXPECT_EQ(assigned.GetStart(), bytes);
    EXPECT_EQ(assigned.GetDataPtr(2), bytes + 2);
}

// A scaler that counts its frame cycle.
class CountingScaler : public CVideoScaler {
public:
    void Initialize() override
    {
        ++initialized;
        // The base version still runs, so that counting does not replace the scaler's own
        // preparation.
        CVideoScaler::Initialize();
    }
    void Black() override
    {
        ++blacked;
        CVideoScaler::Black();
    }
    // Draws nothing; the test needs only the number of calls.
    void ColorScaleSelf() override { ++drawn; }
    int initialized = 0, blacked = 0, drawn = 0;
};

TEST(VideoScalerTest, FrameCycleInitialisesAndBlacksOnce)
{
    Frame in(kColorRgb32, 4, 4), out1(kColorRgb32, 4, 4), out2(kColorRgb32, 4, 4);
    CountingScaler s;
    s.SetInputColor(kColorRgb32);
    s.SetOriginalWidth(4);
    s.SetOriginalHeight(4);
    s.SetOutputColor(kColorRgb32);
    s.SetTargetWidth(4);
    s.SetTargetHeight(4);
    s.SetInputData(in.get());
    s.SetOutputData(out1.get());
    s.Scale();
    s.Scale();
    EXPECT_EQ(s.initialized, 1);
    EXPECT_EQ(s.blacked, 1);
    EXPECT_EQ(s.drawn, 2);
    // Another output buffer has borders of its own to black, but the geometry is unchanged, so no
    // new preparation is needed.
    s.SetOutputData(out2.get());
    s.Scale();
    EXPECT_EQ(s.initialized, 1);
    EXPECT_EQ(s.blacked, 2);
    // Moving the picture changes both the geometry and the borders, so both steps run again.
    s.SetOutputY(1);
    s.Scale();
    EXPECT_EQ(s.initialized, 2);
    EXPECT_EQ(s.blacked, 3);
    // An input-side change also prepares the scaler again.
    s.SetInputWidth(2);
    s.Scale();
    EXPECT_EQ(s.initialized, 3);
}

TEST(VideoScalerTest, OutputSettersAdjustTheRectangle)
{
    CountingScaler s;
    // The left edge is rounded down to an even column, 5 to 4.
    s.SetOutputX(5);
    EXPECT_EQ(s.GetOutputX(), 4);
    // A new target width puts the picture back to x 0 and full width.
    s.SetTargetWidth(100);
    EXPECT_EQ(s.GetOutputX(), 0);
    EXPECT_EQ(s.GetOutputWidth(), 100);
    s.SetOutputX(3);
    // A new target height resets only the vertical part; x stays at 2, rounded from 3.
    s.SetTargetHeight(50);
    EXPECT_EQ(s.GetOutputX(), 2);
    EXPECT_EQ(s.GetOutputY(), 0);
    EXPECT_EQ(s.GetOutputHeight(), 50);
    EXPECT_EQ(CVideoScaler::AdjustOutputX(7), 6);
    EXPECT_EQ(CVideoScaler::AdjustOutputX(8), 8);
}

TEST(VideoScalerTest, OutputPlaneGeometry)
{
    // Serves only as a base address: the test compares offsets and draws nothing, so the buffer
    // need not hold a whole frame.
    static BYTE frame[8];
    CountingScaler s;
    s.SetTargetWidth(8);
    s.SetTargetHeight(4);
    s.SetOutputX(2);
    s.SetOutputY(2);
    s.SetOutputWidth(4);
    s.SetOutputHeight(2);
    s.SetOutputData(frame);
    // Offsets for a picture at (2, 2) in an 8 x 4 frame. For IYUV, U starts after 32 luma bytes,
    // then one row of 4 and one sample. An offset of -1 stands for a plane the format lacks, where
    // the getter returns null.
    struct Case {
        EColorFormat format;
        USHORT yLine, uLine, uWidth, uHeight;
        ptrdiff_t y, u, v;
    } cases[] = {
        {kColorAyuv, 32, 32, 4, 2, 64 + 8, 64 + 8, 64 + 8},
        {kColorYuy2, 16, 16, 2, 2, 32 + 4, 32 + 4, 32 + 4},
        {kColorIyuv, 8, 4, 2, 1, 16 + 2, 32 + 4 + 1, 40 + 4 + 1},
        {kColorYv12, 8, 4, 2, 1, 16 + 2, 40 + 4 + 1, 32 + 4 + 1},
        {kColorYvu9, 8, 2, 1, 0, 16 + 2, 34 + 0 + 0, 32 + 0 + 0},
        {kColorGrey, 8, 0, 0, 0, 16 + 2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        s.SetOutputColor(c.format);
        EXPECT_EQ(s.GetOutputYLineSize(), c.yLine);
        EXPECT_EQ(s.GetOutputULineSize(), c.uLine);
        EXPECT_EQ(s.GetOutputUWidth(), c.uWidth);
        EXPECT_EQ(s.GetOutputVHeight(), c.uHeight);
        EXPECT_EQ(s.GetOutputYDataStart() - frame, c.y);
        if (c.u < 0) {
            EXPECT_EQ(s.GetOutputUDataStart(), nullptr);
        } else {
            EXPECT_EQ(s.GetOutputUDataStart() - frame, c.u);
            EXPECT_EQ(s.GetOutputVDataStart() - frame, c.v);
        }
    }
    s.SetOutputColor(kColorRgb24);
    EXPECT_EQ(s.GetOutputLineSize(), 24);
    // Two rows of 8 * 3 = 24 bytes, then 2 pixels of 3 bytes.
    EXPECT_EQ(s.GetOutputDataStart() - frame, 2 * 24 + 6);
    s.SetFlip(true);
    EXPECT_EQ(s.GetOutputDataStart() - frame, 0 * 24 + 6);  // row 4 - 2 - 2
    s.SetOutputImageWidth(10);
    // 10 * 3 = 30 is padded to 32. The output line size stays positive under a flip, unlike the
    // one on the input side.
    EXPECT_EQ(s.GetOutputLineSize(), 32);
}

// Runs a YUV-to-YUV scale of an input filled with `fill` into `out`.
void RunYuv(CVideoScaler& s, EColorFormat format, USHORT tw, USHORT th, USHORT ox, USHORT oy, USHORT ow,
            USHORT oh, Frame& in, Frame& out)
{
    // The picture size serves as input size too, and one format serves both sides, so nothing is
    // resized or converted.
    s.SetInputColor(format);
    s.SetOriginalWidth(ow);
    s.SetOriginalHeight(oh);
    s.SetOutputColor(format);
    s.SetTargetWidth(tw);
    s.SetTargetHeight(th);
    // The rectangle comes after the target sizes, which would reset it.
    s.SetOutputX(ox);
    s.SetOutputY(oy);
    s.SetOutputWidth(ow);
    s.SetOutputHeight(oh);
    s.SetInputData(in.get());
    s.SetOutputData(out.get());
    s.Scale();
}

TEST(VideoScalerTest, BordersAboveAndBelowTheLetterbox)
{
    Frame in(kColorRgb32, 320, 180, 0x55), out(kColorRgb32, 320, 240, 0xEE);
    CRgbVideoScaler s;
    s.SetInputColor(kColorRgb32);
    s.SetOriginalWidth(320);
    s.SetOriginalHeight(180);
    s.SetOutputColor(kColorRgb32);
    s.SetTargetWidth(320);
    s.SetTargetHeight(240);
    // The 60 spare rows are split evenly: 30 above, the picture in rows 30 to 209, and 30 below.
    s.SetOutputY(30);
    s.SetOutputHeight(180);
    s.SetInputData(in.get());
    s.SetOutputData(out.get());
    s.Scale();
    const size_t line = 320 * 4;
    // The first and last row of each band, where a border one row off would show.
    for (size_t row : {0u, 29u, 210u, 239u})
        for (size_t x = 0; x < line; ++x)
            ASSERT_EQ(out[row * line + x], 0) << row;
    for (size_t row : {30u, 209u})
        for (size_t x = 0; x < line; ++x)
            ASSERT_EQ(out[row * line + x], 0x55) << row;
}

TEST(VideoScalerTest, MaskedScalerBlacksNothing)
{
    Frame in(kColorRgb32, 2, 2, 0x55), out(kColorRgb32, 4, 4, 0xEE);
    BYTE mask[4] = {1, 1, 1, 1};
    CRgbVideoScaler s;
    s.SetInputColor(kColorRgb32);
    s.SetOriginalWidth(2);
    s.SetOriginalHeight(2);
    s.SetOutputColor(kColorRgb32);
    s.SetTargetWidth(4);
    s.SetTargetHeight(4);
    s.SetOutputWidth(2);
    s.SetOutputHeight(2);
    s.SetMask(mask);
    s.SetInputData(in.get());
    s.SetOutputData(out.get());
    s.Scale();
    // A row takes 4 * 4 = 16 bytes, so byte 15 ends the first row and byte 63 the frame. Both lie
    // outside the 2 x 2 picture and keep the fill.
    EXPECT_EQ(out[15], 0xEE);   // right of the picture
    EXPECT_EQ(out[63], 0xEE);   // last row
    EXPECT_EQ(out[0], 0x55);
}

TEST(VideoScalerTest, BlackLevelsPerFormat)
{
    // Picture 2 x 2 at (2, 0) of a 4 x 2 frame: the left band is 2 x 2.
    struct Case {
        // Black in YUV is low luma with chroma 128, not zero bytes. Two band pixels take 8 bytes
        // in AYUV, 4 in the packed formats and 2 in a luma plane; the IYUV row expects luma 22
        // where the others expect 16.
        EColorFormat format;
        std::vector<BYTE> leftBandRow0;
    } cases[] = {
        {kColorAyuv, {0, 16, 128, 128, 0, 16, 128, 128}},
        {kColorYuy2, {16, 128, 16, 128}},
        {kColorUyvy, {128, 16, 128, 16}},
        {kColorYvyu, {16, 128, 16, 128}},
        {kColorIyuv, {22, 22}},
        {kColorGrey, {16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CYuvVideoScaler s;
        Frame in(c.format, 2, 2, 0x77), out(c.format, 4, 2, 0xEE);
        RunYuv(s, c.format, 4, 2, 2, 0, 2, 2, in, out);
        std::vector<BYTE> row(out.get(), out.get() + c.leftBandRow0.size());
        EXPECT_EQ(row, c.leftBandRow0);
    }
    // Planar chroma of the band: U at 8, V at 10 (one chroma row).
    CYuvVideoScaler s;
    Frame in(kColorIyuv, 2, 2, 0x77), out(kColorIyuv, 4, 2, 0xEE);
    RunYuv(s, kColorIyuv, 4, 2, 2, 0, 2, 2, in, out);
    // Luma fills 4 * 2 = 8 bytes, then U and V have two samples each: the first belongs to the
    // band, the second to the picture.
    EXPECT_EQ(out[8], 128);
    EXPECT_EQ(out[9], 0x77);
    EXPECT_EQ(out[10], 128);
    EXPECT_EQ(out[11], 0x77);
}

TEST(VideoScalerTest, OddPackedBandStaysInsideBandAndFrame)
{
    // 3-pixel YUY2 frame with a 2-pixel picture at x 0: the right band is
    // one pixel wide at the frame's end and owns bytes 4 and 5 only.
    for (EColorFormat format : {kColorYuy2, kColorUyvy, kColorYvyu}) {
        SCOPED_TRACE(format);
        CYuvVideoScaler s;
        Frame in(format, 2, 1, 0x77), out(format, 3, 1, 0xEE);
        // Confirms that the row is not padded, so a write of a whole 4-byte pair at byte 4 would
        // leave the frame.
        ASSERT_EQ(out.size, 6u);
        RunYuv(s, format, 3, 1, 0, 0, 2, 1, in, out);
        const bool yFirst = format != kColorUyvy;
        EXPECT_EQ(out[4], yFirst ? 16 : 128);
        EXPECT_EQ(out[5], yFirst ? 128 : 16);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], 0x77);
    }
    // A 3-pixel band beside a picture at x 4 ends before the picture.
    CYuvVideoScaler s;
    Frame in(kColorYuy2, 2, 1, 0x77), out(kColorYuy2, 7, 1, 0xEE);
    RunYuv(s, kColorYuy2, 7, 1, 4, 0, 2, 1, in, out);
    // The picture starts at byte 4 * 2 = 8, where the left band has to stop. The last pixel is a
    // right band of 2 bytes.
    const std::vector<BYTE> want = {16, 128, 16, 128, 16, 128, 16, 128, 0x77, 0x77, 0x77, 0x77, 16, 128};
    EXPECT_EQ(out.bytes(), want);
}

TEST(VideoScalerTest, FlippedOffCentrePictureAndBordersCoverTheFrame)
{
    // 1 x 1 picture at row 0 of a 1 x 4 bottom-up frame: drawn mirrored at
    // row 3 (a whole-row copy, spare byte included), so rows 0 to 2 are the
    // border.
    Frame in(kColorRgb32, 1, 1, 0x55), out(kColorRgb32, 1, 4, 0xEE);
    CRgbVideoScaler s;
    s.SetInputColor(kColorRgb32);
    s.SetOriginalWidth(1);
    s.SetOriginalHeight(1);
    s.SetOutputColor(kColorRgb32);
    s.SetTargetWidth(1);
    s.SetTargetHeight(4);
    s.SetOutputHeight(1);
    // Picture and borders have to be mirrored together. With the border left unmirrored, row 0
    // would keep its 0xEE.
    s.SetFlip(true);
    s.SetInputData(in.get());
    s.SetOutputData(out.get());
    s.Scale();
    const std::vector<BYTE> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(out.bytes(), want);
}

TEST(VideoScalerTest, OddRectanglesLeaveTheirLastRowOrColumn)
{
    // 4:2:0 picture of odd height: the last row is not written.
    {
        CYuvVideoScaler s;
        // Rows are drawn in pairs that share chroma: a height of 3 gives one pair, luma bytes 0 to
        // 3. Row 2 still belongs to the picture rectangle, so it is not blacked either.
        Frame in(kColorIyuv, 2, 3, 0x77), out(kColorIyuv, 2, 3, 0xEE);
        RunYuv(s, kColorIyuv, 2, 3, 0, 0, 2, 3, in, out);
        EXPECT_EQ(out[0], 0x77);
        EXPECT_EQ(out[3], 0x77);
        EXPECT_EQ(out[4], 0xEE);
        EXPECT_EQ(out[5], 0xEE);
    }
    // 4:2:2 picture of odd width (rows copied whole would take 2 x 3
    // bytes; with a different input width it goes sample by sample).
    {
        CYuvVideoScaler s;
        Frame in(kColorYuy2, 6, 1, 0x77), out(kColorYuy2, 4, 1, 0xEE);
        s.SetInputColor(kColorYuy2);
        s.SetOriginalWidth(6);
        s.SetOriginalHeight(1);
        s.SetOutputColor(kColorYuy2);
        s.SetTargetWidth(4);
        s.SetTargetHeight(1);
        // Three columns hold one whole pair, so only columns 0 and 1 are drawn from the 6-pixel
        // input.
        s.SetOutputWidth(3);
        s.SetInputData(in.get());
        s.SetOutputData(out.get());
        s.Scale();
        // Column 2 is neither picture nor border; column 3 is the border.
        const std::vector<BYTE> want = {0x77, 0x77, 0x77, 0x77, 0xEE, 0xEE, 16, 128};
        EXPECT_EQ(out.bytes(), want);
    }
}

}  // namespace
