/*
 * Pins down rounding to 32 and 64 bits and the text for byte sizes, with tables of inputs chosen
 * around the values where the result changes.
 */
#include "zkbase/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MathUtilsTest, RoundAddsAHalfAndTruncatesTowardZero)
{
    struct Case {
        double x;
        LONG expected;
    } cases[] = {
        {0.0, 0},  {0.4, 0},   {0.5, 1},   {2.5, 3},   {2.49, 2},       {-0.5, 0},
        {-1.7, -1}, {-2.5, -2}, {-2.6, -2}, {-3.51, -3}, {1e6 + 0.5, 1000001},
    };
    // Both widths must agree here. Adding a half and cutting makes negative halves go up: -2.5 +
    // 0.5 is -2, and -2.6 + 0.5 = -2.1 is also cut to -2.
    for (const Case& c : cases) {
        EXPECT_EQ(UMathUtils::Round(c.x), c.expected) << c.x;
        EXPECT_EQ(UMathUtils::Round64(c.x), c.expected) << c.x;
    }
    EXPECT_EQ(UMathUtils::Round64(5e12 + 0.5), 5000000000001LL);
}

TEST(MathUtilsTest, RoundSaturatesOutOfRange)
{
    EXPECT_EQ(UMathUtils::Round(3e9), std::numeric_limits<LONG>::max());
    EXPECT_EQ(UMathUtils::Round(-3e9), std::numeric_limits<LONG>::min());
    // NaN lies on neither side of the range, so it gives 0 and not a limit.
    EXPECT_EQ(UMathUtils::Round(std::nan("")), 0);
    EXPECT_EQ(UMathUtils::Round64(1e300), std::numeric_limits<LONGLONG>::max());
    EXPECT_EQ(UMathUtils::Round64(-1e300), std::numeric_limits<LONGLONG>::min());
}

TEST(MathUtilsTest, FormatSizeBoundaries)
{
    struct Case {
        ULONGLONG bytes;
        const char* expected;
    } cases[] = {
        {0, "0 Bytes"},          {1024, "1024 Bytes"},    {1025, "1 KB"},
        {2047, "1 KB"},          {1048576, "1024 KB"},    {1048577, "1 MB"},
        {3145727, "2 MB"},       {0xFFFFFFFFu, "4095 MB"},
        // A long recording's estimated size is not cut to 32 bits.
        {6350400000ull, "6056 MB"},  {0xFFFFFFFFFFFFFFFFull, "17592186044415 MB"},
    };
    // A unit is kept up to and including 1024 of it, then the division truncates: 1025 / 1024
    // gives 1 KB, and 3145727, one byte short of 3 MB, gives 2 MB.
    for (const Case& c : cases)
        EXPECT_STREQ(UMathUtils::Format(c.bytes), c.expected) << c.bytes;
}
