/*
 * Checks the _mbs functions on UTF-8 text, where a character is a whole sequence of one to four
 * bytes and a stray or cut-off byte counts as one of its own. One test walks a string in both
 * directions; the other covers searching, copying, comparing and upper-casing.
 */
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const unsigned char* U(const char* s)
{
    return reinterpret_cast<const unsigned char*>(s);
}

// "aé€😀" plus a stray continuation byte and a cut sequence.
const char kText[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80z\xE2\x82";

TEST(MbStringTest, CharactersAreUtf8Sequences)
{
    const unsigned char* p = U(kText);
    // The last four are single bytes: the stray 0x80, the z and both bytes of the cut sequence.
    const size_t lengths[] = {1, 2, 3, 4, 1, 1, 1, 1};
    size_t count = 0;
    for (const unsigned char* q = p; *q; q = _mbsinc(q)) {
        ASSERT_LT(count, 8u);
        EXPECT_EQ(_mbclen(q), lengths[count]) << count;
        ++count;
    }
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(_mbslen(p), 8u);
    // C3 A9 decodes to the code point 0xE9.
    EXPECT_EQ(_mbsnextc(p + 1), 0xE9u);
    EXPECT_EQ(_mbsnextc(p + 6), 0x1F600u);

    // Stepping back lands on the start of each character.
    const unsigned char* end = p + strlen(kText);
    const size_t starts[] = {13, 12, 11, 10, 6, 3, 1, 0};
    const unsigned char* q = end;
    for (size_t start : starts) {
        q = _mbsdec(p, q);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(static_cast<size_t>(q - p), start);
    }
    EXPECT_EQ(_mbsdec(p, p), nullptr);
}

TEST(MbStringTest, SearchCopyAndCompare)
{
    // The literal is split because "cd" would otherwise be read as part of the hex escape.
    const unsigned char* p = U("ab\xE2\x82\xAC" "cd\xE2\x82\xAC" "e");
    EXPECT_EQ(_mbschr(p, 0x20AC) - p, 2);
    EXPECT_EQ(_mbsrchr(p, 0x20AC) - p, 7);
    EXPECT_EQ(_mbschr(p, 0xAC), nullptr) << "a trailing byte is not a character";
    EXPECT_EQ(_mbschr(p, 0) - p, 11);
    EXPECT_EQ(_mbsstr(p, U("cd")) - p, 5);
    EXPECT_EQ(_mbsstr(p, U("\x82\xAC" "c")), nullptr) << "matches start on characters";

    unsigned char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    _mbsncpy(buffer, p, 3);
    EXPECT_EQ(memcmp(buffer, "ab\xE2\x82\xAC" "x", 6), 0) << "three characters, no terminator";
    memset(buffer, 'x', sizeof buffer);
    // The count is in characters: one for the two-byte letter, then two NULs of padding.
    _mbsncpy(buffer, U("\xC3\xA9"), 3);
    EXPECT_EQ(memcmp(buffer, "\xC3\xA9\0\0x", 5), 0);
    memset(buffer, 'x', sizeof buffer);
    // Here it is in bytes: the three-byte sign does not fit after "ab", so NULs fill the rest.
    _mbsnbcpy(buffer, p, 4);
    EXPECT_EQ(memcmp(buffer, "ab\0\0x", 5), 0) << "never half a character";
    _mbscpy(buffer, U("Take"));
    _mbscat(buffer, U(" \xC3\xA9"));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "Take \xC3\xA9");
    EXPECT_EQ(_mbsicmp(U("TAKE \xC3\xA9"), buffer), 0);
    EXPECT_LT(_mbsicmp(U("take"), buffer), 0);
    EXPECT_GT(_mbscmp(U("b"), U("a\xC3\xA9")), 0);
    EXPECT_EQ(_mbsnicmp(U("ABCx"), U("abcy"), 3), 0);
    EXPECT_NE(_mbsncmp(U("ABC"), U("abc"), 3), 0);
    _mbsupr(buffer);
    // Only the ASCII letters change.
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "TAKE \xC3\xA9");
}

} // namespace
