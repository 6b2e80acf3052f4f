/*
 * Checks the conversion of bytes to hexadecimal text and back, first on small fixed cases and then
 * on a block too long for the scratch area. The long test copies the returned text into a string
 * of its own before it converts back, so the second conversion does not read from the converter's
 * own result.
 */
#include "zkbase/HexConverter.h"

#include "zkbase/StringBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HexConverterTest, MakeText)
{
    const UCHAR bytes[] = {0x0A, 0xFF, 0x00, 0x9C};
    EXPECT_STREQ(UHexConverter::MakeText(bytes, 2), "0AFF");
    EXPECT_STREQ(UHexConverter::MakeText(bytes, 4), "0AFF009C");
    EXPECT_STREQ(UHexConverter::MakeText(bytes, 0u), "");
    // Text of more than 32 bits of length cannot be sized: nothing is read.
    EXPECT_EQ(UHexConverter::MakeText(bytes, 0x80000000u), nullptr);

    // The '#' filling makes an unwritten place visible: this overload writes exactly two digits.
    char out[3] = {'#', '#', '#'};
    UHexConverter::MakeText(&bytes[3], out);
    EXPECT_EQ(out[0], '9');
    EXPECT_EQ(out[1], 'C');
    EXPECT_EQ(out[2], '#'); // no NUL
}

TEST(HexConverterTest, MakeData)
{
    struct Case {
        const char* text;
        std::vector<UCHAR> bytes;
    } cases[] = {
        {"0aff", {0x0A, 0xFF}}, {"0AFF", {0x0A, 0xFF}}, {"0G", {0x00}},
        {"ABC", {0xAB, 0xC0}},  {"7", {0x70}},          {"zz10", {0x00, 0x10}},
    };
    // An odd last digit is the high half of its byte ("ABC" gives AB C0), and a character that is
    // no hex digit counts as 0. The returned pointer carries no length, so the expected size
    // decides how much is compared.
    for (const Case& c : cases) {
        UCHAR* data = UHexConverter::MakeData(c.text);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<UCHAR>(data, data + c.bytes.size()), c.bytes) << c.text;
    }
    EXPECT_EQ(UHexConverter::MakeBinary("c3"), 0xC3);
    EXPECT_EQ(UHexConverter::MakeBinary('f'), 15);
    EXPECT_EQ(UHexConverter::MakeBinary('g'), 0);
    EXPECT_EQ(UHexConverter::MakeBinary('/'), 0);
}

TEST(HexConverterTest, LongBlocksRoundTrip)
{
    // 600 bytes make 1201 bytes of text: more than the scratch area holds.
    std::vector<UCHAR> bytes(600);
    // The cast keeps the low eight bits, so i = 37 gives 259 - 256 = 3. The first three bytes are
    // 0, 7 and 14, hence "00070E".
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<UCHAR>(i * 7);
    char* text = UHexConverter::MakeText(bytes.data(), static_cast<ULONG>(bytes.size()));
    ASSERT_NE(text, nullptr);
    std::string copy(text);
    ASSERT_EQ(copy.size(), 1200u);
    EXPECT_EQ(copy.substr(0, 6), "00070E");

    UCHAR* back = UHexConverter::MakeData(copy.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<UCHAR>(back, back + bytes.size()), bytes);
}
