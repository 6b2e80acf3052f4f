/*
 * Checks the conversion of seconds to text and back: with hundredths, without them, split into
 * hours, minutes and seconds, and in English words. The tests run tables of inputs through static
 * calls and share no state. The last one joins both directions, so the layout that the formatter
 * writes has to stay readable to the parser.
 */
#include "zkbase/TimecodeUtils.h"

#include <gtest/gtest.h>

TEST(TimecodeUtilsTest, FormatSeconds)
{
    // Digits beyond the shown precision are cut, not rounded: 3725.456 ends in .45. Hours may
    // outgrow two digits, as 362439 = 100 * 3600 + 40 * 60 + 39, and a negative time counts as
    // zero.
    struct Case {
        double seconds;
        const char* full;
        const char* shortText;
    } cases[] = {
        {3725.456, "01:02:05.45", "01:02:05"},
        {59.99, "00:00:59.99", "00:00:59"},
        {0, "00:00:00.00", "00:00:00"},
        {36000.5, "10:00:00.50", "10:00:00"},
        {362439.0, "100:40:39.00", "100:40:39"},
        {-5, "00:00:00.00", "00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(UTimecodeUtils::Format(c.seconds), c.full) << c.seconds;
        EXPECT_STREQ(UTimecodeUtils::FormatShort(c.seconds), c.shortText) << c.seconds;
    }
}

TEST(TimecodeUtilsTest, FormatTimecodeAndTime)
{
    EXPECT_STREQ(UTimecodeUtils::FormatTimecode(1, 2, 3, 4, true), "01:02:03.04");
    EXPECT_STREQ(UTimecodeUtils::FormatTimecode(1, 2, 3, 4, false), "01:02:03,04");
    EXPECT_STREQ(UTimecodeUtils::FormatTimecode(65535, 65535, 65535, 65535, true), "65535:65535:65535.65535");
    EXPECT_STREQ(UTimecodeUtils::FormatTimecode(12, 0, 9), "12:00:09");

    struct Case {
        ULONG seconds;
        USHORT h, m, s;
        const char* text;
    } cases[] = {
        {3700, 1, 1, 40, "01:01:40"}, {0, 0, 0, 0, "00:00:00"},     {59, 0, 0, 59, "00:00:59"},
        {60, 0, 1, 0, "00:01:00"},    {86399, 23, 59, 59, "23:59:59"},
    };
    for (const Case& c : cases) {
        // Starting at 99 exposes a part that ParseTime leaves unwritten, even where 0 is expected.
        USHORT h = 99, m = 99, s = 99;
        UTimecodeUtils::ParseTime(c.seconds, h, m, s);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
        EXPECT_STREQ(UTimecodeUtils::FormatTime(c.seconds), c.text) << c.seconds;
    }
}

TEST(TimecodeUtilsTest, FullFormatInWords)
{
    // A zero part is left out, yet the space after hours or minutes stays, hence "2 minutes ".
    // Zero seconds are written only when the whole time is zero.
    struct Case {
        ULONG seconds;
        const char* text;
    } cases[] = {
        {3601, "1 hour 1 second"},
        {120, "2 minutes "},
        {0, "0 second"},
        {1, "1 second"},
        {45, "45 seconds"},
        {3600, "1 hour "},
        {7322, "2 hours 2 minutes 2 seconds"},
        {61, "1 minute 1 second"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(UTimecodeUtils::FullFormat(c.seconds), c.text) << c.seconds;
    EXPECT_STREQ(UTimecodeUtils::FullFormat(0, 1, 0), "1 minute ");
}

TEST(TimecodeUtilsTest, Parse)
{
    struct Case {
        const char* text;
        double seconds;
    } cases[] = {
        {"1:02:03.04", 3723.04},
        {"90", 90},
        {"2:30", 150},
        {"01:02:05.45", 3725.45},
        {"5.5", 5.05},   // the fraction counts hundredths
        {"5.50", 5.5},
        {"", 0},
        {"::", 0},
        {"1::5", 3605},  // an empty part is 0
        {"9:1:02:03", 3723}, // parts before a third ':' are ignored
        {"1:2:3.4.5", 3723.04},
        {"abc", 0},
        {"12x:30", 750}, // a non-digit ends a number
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UTimecodeUtils::Parse(c.text), c.seconds, 1e-9) << c.text;
}

TEST(TimecodeUtilsTest, ParseReadsWhatFormatWrites)
{
    // Format cuts off less than one hundredth, so the tolerance lies just above 0.01.
    for (double t : {0.0, 1.25, 59.99, 3725.45, 86399.5})
        EXPECT_NEAR(UTimecodeUtils::Parse(UTimecodeUtils::Format(t)), t, 0.011) << t;
}
