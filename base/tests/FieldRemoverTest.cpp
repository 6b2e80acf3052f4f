// Field removal in place: row pairs in processing order, the kept field,
// planar frames' luma only, untouched formats.
#include <gtest/gtest.h>

#include <vector>

#include "zkbase/FieldRemover.h"

namespace {

// A frame whose row r (in memory) is filled with the byte 'A' + r.
std::vector<BYTE> Rows(size_t rows, size_t lineBytes, size_t extra = 0)
{
    std::vector<BYTE> frame(rows * lineBytes + extra, 0xEE);
    for (size_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < lineBytes; ++i)
            frame[r * lineBytes + i] = BYTE('A' + r);
    return frame;
}

std::string RowLetters(const std::vector<BYTE>& frame, size_t rows, size_t lineBytes)
{
    std::string out;
    for (size_t r = 0; r < rows; ++r) {
        BYTE first = frame[r * lineBytes];
        for (size_t i = 1; i < lineBytes; ++i)
            if (frame[r * lineBytes + i] != first)
                return "torn row";
        out += char(first);
    }
    return out;
}

} // namespace

TEST(FieldRemoverTest, PacksRowPairsByTheKeptField)
{
    struct Case {
        EColorFormat format;
        int width;
        size_t lineBytes;
        int height;
        bool keepSecond;
        const char* expected;
    };
    // 5 RGB24 pixels take 15 bytes, padded to 16: the padding moves too.
    const Case cases[] = {
        {kColorRgb24, 5, 16, 4, false, "AACC"},  {kColorRgb24, 5, 16, 4, true, "BBDD"},
        {kColorRgb32, 3, 12, 5, false, "AACCE"}, {kColorYuy2, 4, 8, 5, true, "BBDDE"},
        {kColorRgb565, 2, 4, 2, false, "AA"},    {kColorAyuv, 1, 4, 1, false, "A"},
        // Flipped: processing starts at the last row in memory, so the
        // first row in memory is the unpaired one.
        {kColorRgb24, 4, 12, -5, false, "ACCEE"}, {kColorRgb24, 4, 12, -4, true, "AACC"},
    };
    for (const Case& c : cases) {
        size_t rows = size_t(c.height < 0 ? -c.height : c.height);
        std::vector<BYTE> frame = Rows(rows, c.lineBytes);
        CFieldRemover remover;
        remover.SetVideoFrame(frame.data(), c.format, c.width, c.height, c.keepSecond);
        EXPECT_EQ(remover.GetFlip(), c.height < 0);
        remover.Process();
        EXPECT_EQ(RowLetters(frame, rows, c.lineBytes), c.expected) << c.format << " " << c.height;
    }
}

TEST(FieldRemoverTest, PlanarFramesChangeOnlyTheirLuma)
{
    // YV12 4x4: 16 luma bytes in 4 rows, then 2 chroma planes of 2x2.
    std::vector<BYTE> frame = Rows(4, 4, 8);
    for (size_t i = 16; i < 24; ++i)
        frame[i] = BYTE(i);
    std::vector<BYTE> chroma(frame.begin() + 16, frame.end());
    CFieldRemover remover;
    remover.SetVideoFrame(frame.data(), kColorYv12, 4, 4, false);
    remover.Process();
    EXPECT_EQ(RowLetters(frame, 4, 4), "AACC");
    EXPECT_EQ(std::vector<BYTE>(frame.begin() + 16, frame.end()), chroma);
}

TEST(FieldRemoverTest, OtherFormatsStayUntouched)
{
    for (EColorFormat f : {kColorYvu9, kColorY411, kColorPalette8, kColorIf09, kColorGrey}) {
        std::vector<BYTE> frame = Rows(4, 8);
        const std::vector<BYTE> before = frame;
        CFieldRemover remover;
        remover.SetVideoFrame(frame.data(), f, 8, 4, false);
        remover.Process();
        EXPECT_EQ(frame, before) << f;
    }
}
