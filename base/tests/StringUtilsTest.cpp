/*
 * Checks the byte-string helpers on small stack buffers, comparing the resulting text and, where
 * length matters, the bytes around it. Buffers are prefilled with a marker byte where a write past
 * the new terminator has to show. The editing helpers work in place, so each table case copies its
 * text into a fresh buffer first.
 */
#include "zkbase/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StringUtilsTest, CFunctions)
{
    char buf[32];
    UStringUtils::strcpy(buf, "ab");
    UStringUtils::strcat(buf, "cd");
    // Only two of the four characters are appended, so "abcd" becomes "abcdef".
    UStringUtils::strncat(buf, "efgh", 2);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(UStringUtils::strlen("\xC3\xA9t\xC3\xA9"), 5u); // bytes, not characters
    EXPECT_EQ(UStringUtils::strchr(buf, 'c'), buf + 2);
    EXPECT_EQ(UStringUtils::strrchr("a.b.c", '.') - "a.b.c", 3);
    EXPECT_EQ(UStringUtils::strstr(buf, "de"), buf + 3);
    EXPECT_EQ(UStringUtils::strstr(buf, "x"), nullptr);
    EXPECT_EQ(UStringUtils::strncmp("abcx", "abcy", 3), 0);
    EXPECT_LT(UStringUtils::strcmp("abc", "abd"), 0);
    EXPECT_EQ(UStringUtils::strcmp("abc", "abc"), 0);

    // A trail byte is never an ASCII dot or slash in UTF-8.
    const char* path = "/d\xC3\xA9j\xC3\xA0/f.\xC3\xAF";
    EXPECT_EQ(UStringUtils::strrchr(path, '/') - path, 7);
    EXPECT_EQ(UStringUtils::strrchr(path, '.') - path, 9);
}

TEST(StringUtilsTest, CompareWithNullAnswersMinusOne)
{
    // Two nulls also give -1, so a null never compares equal, even to another null.
    EXPECT_EQ(UStringUtils::strcmp(nullptr, "a"), -1);
    EXPECT_EQ(UStringUtils::strcmp("a", nullptr), -1);
    EXPECT_EQ(UStringUtils::strcmp(nullptr, nullptr), -1);
}

TEST(StringUtilsTest, CtoPascal)
{
    UCHAR out[8];
    std::memset(out, 0xEE, sizeof(out));
    UStringUtils::CtoPascal(out, "abc");
    EXPECT_EQ(out[0], 3);
    // Four bytes are compared so that the terminator kept after the text is covered too.
    EXPECT_EQ(std::memcmp(out + 1, "abc", 4), 0);
    EXPECT_EQ(out[5], 0xEE);

    // The length is kept in 8 bits.
    char longText[301];
    std::memset(longText, 'x', 300);
    longText[300] = '\0';
    UCHAR big[302];
    UStringUtils::CtoPascal(big, longText);
    // 300 wraps to 44 in the length byte, yet all 300 characters are copied, which puts the
    // terminator at index 301.
    EXPECT_EQ(big[0], 300 & 0xFF);
    EXPECT_EQ(big[301], '\0');
}

TEST(StringUtilsTest, InsertAt)
{
    struct Case {
        const char* text;
        SHORT pos;
        const char* expected;
    } cases[] = {
        {"abc", 0, "Xabc"},  {"abc", 1, "aXbc"}, {"abc", 2, "abXc"}, {"abc", 3, "abcX"},
        {"abc", 10, "abcX"}, {"", 0, "X"},       {"abc", -1, "abc"},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, '#', sizeof(buf));
        std::strcpy(buf, c.text);
        UStringUtils::InsertAt(buf, c.pos, 'X');
        EXPECT_STREQ(buf, c.expected) << c.text << " at " << c.pos;
        EXPECT_EQ(buf[std::strlen(c.expected) + 1], '#') << "wrote past the new end";
    }
}

TEST(StringUtilsTest, RemoveChar)
{
    struct Case {
        const char* text;
        char ch;
        const char* expected;
    } cases[] = {
        {"a-b--c-", '-', "abc"}, {"----", '-', ""}, {"abc", 'x', "abc"}, {"", 'x', ""}, {"abc", '\0', "abc"},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::strcpy(buf, c.text);
        UStringUtils::RemoveChar(buf, c.ch);
        EXPECT_STREQ(buf, c.expected) << c.text;
    }
}
