#include "zkbase/StringBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

bool InArea(const void* p, size_t len)
{
    auto* b = static_cast<const char*>(p);
    return b >= UStringBuffer::sBuffer && b + len <= UStringBuffer::sBuffer + UStringBuffer::kSize;
}

bool Overlaps(const void* p, size_t len)
{
    auto* b = static_cast<const char*>(p);
    return b < UStringBuffer::sBuffer + UStringBuffer::kSize && b + len > UStringBuffer::sBuffer;
}

} // namespace

TEST(StringBufferTest, RotationRestartsWhenAPieceWouldReachTheEnd)
{
    // A full-size piece leaves the position at the end, so the next piece
    // starts the area over.
    char* full = UStringBuffer::Reserve(1024);
    ASSERT_EQ(full, UStringBuffer::sBuffer);

    char* pieces[8];
    for (char*& p : pieces)
        p = UStringBuffer::Reserve(128);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(pieces[i], UStringBuffer::sBuffer + 128 * i) << i;
    EXPECT_EQ(pieces[7], UStringBuffer::sBuffer); // would end exactly at the end

    // A piece that still fits is taken from the position.
    EXPECT_EQ(UStringBuffer::Reserve(100), UStringBuffer::sBuffer + 128);
    EXPECT_EQ(UStringBuffer::Reserve(795), UStringBuffer::sBuffer + 228);
    EXPECT_EQ(UStringBuffer::Reserve(1), UStringBuffer::sBuffer);
}

TEST(StringBufferTest, LongRequestsLiveOutsideTheArea)
{
    UStringBuffer::Reserve(1024);
    char* before = UStringBuffer::Reserve(10);
    ASSERT_EQ(before, UStringBuffer::sBuffer);

    char* longPiece = UStringBuffer::Reserve(5000);
    ASSERT_NE(longPiece, nullptr);
    EXPECT_FALSE(Overlaps(longPiece, 5000));
    std::memset(longPiece, 'x', 5000); // the whole block is ours

    // The rotation went on where it was.
    EXPECT_EQ(UStringBuffer::Reserve(10), UStringBuffer::sBuffer + 10);

    std::string text(3000, 'q');
    text[2999] = 'z';
    char* copy = UStringBuffer::Text(text.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Overlaps(copy, text.size() + 2));
    EXPECT_EQ(copy, text);

    char* prefix = UStringBuffer::Text(text.c_str(), 2000);
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(std::string(prefix), text.substr(0, 2000));

    // Lengths past 16 bits are not cut down to a short piece.
    std::string huge(70000, 'h');
    char* hugeCopy = UStringBuffer::Text(huge.c_str());
    ASSERT_NE(hugeCopy, nullptr);
    EXPECT_EQ(hugeCopy, huge);

    // A length whose piece cannot be sized gives null rather than a piece
    // too small for it.
    EXPECT_EQ(UStringBuffer::Text("abc", 0xFFFFFFFFu), nullptr);
}

TEST(StringBufferTest, TextCopies)
{
    EXPECT_STREQ(UStringBuffer::Text("hello"), "hello");
    EXPECT_STREQ(UStringBuffer::Text(static_cast<const char*>(nullptr)), "");

    // Cut at len, or shorter when the text ends first; always terminated and
    // the rest of the piece cleared.
    char* cut = UStringBuffer::Text("abcdef", 3);
    EXPECT_STREQ(cut, "abc");
    char* shortText = UStringBuffer::Text("ab", 6);
    EXPECT_STREQ(shortText, "ab");
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(shortText[i], '\0') << i;
    EXPECT_STREQ(UStringBuffer::Text("abc", 0), "");

    EXPECT_STREQ(UStringBuffer::Text(0), "0");
    EXPECT_STREQ(UStringBuffer::Text(-42), "-42");
    EXPECT_STREQ(UStringBuffer::Text(2147483647), "2147483647");
    EXPECT_STREQ(UStringBuffer::Text(-2147483647 - 1), "-2147483648");
}

TEST(StringBufferTest, WideConversionsRoundTrip)
{
    // "a", e acute, the euro sign, G clef (a surrogate pair).
    const char* utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    const WCHAR expected[] = {u'a', 0x00E9, 0x20AC, 0xD834, 0xDD1E, 0};

    // Start the piece on an odd address: the units must still be aligned.
    UStringBuffer::Reserve(1024);
    UStringBuffer::Reserve(1);
    WCHAR* wide = UStringBuffer::ToWide(utf8);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % alignof(WCHAR), 0u);
    EXPECT_EQ(std::u16string(wide), std::u16string(expected));

    // The multibyte text is longer than the wide one: the piece is sized by
    // the conversion, not by the unit count.
    char* back = UStringBuffer::ToMultiByte(expected);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, utf8);

    WCHAR out[16];
    UStringBuffer::ToWide("plain", out);
    EXPECT_EQ(std::u16string(out), u"plain");

    EXPECT_STREQ(UStringBuffer::ToMultiByte(u"plain"), "plain");
    EXPECT_EQ(std::u16string(UStringBuffer::ToWide("")), u"");
    EXPECT_STREQ(UStringBuffer::ToMultiByte(static_cast<const WCHAR*>(nullptr)), "");
}

TEST(StringBufferTest, WideConversionsOfLongTexts)
{
    std::string text(1500, 'w');
    WCHAR* wide = UStringBuffer::ToWide(text.c_str());
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(Overlaps(wide, 2 * text.size() + 2));
    EXPECT_EQ(std::u16string(wide), std::u16string(text.begin(), text.end()));

    std::u16string longWide(700, u'\x20AC'); // 2100 bytes in UTF-8
    char* multi = UStringBuffer::ToMultiByte(longWide.c_str());
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(std::strlen(multi), 2100u);
    EXPECT_EQ(std::memcmp(multi, "\xE2\x82\xAC", 3), 0);
}

TEST(StringBufferTest, MultiByteIntoCallerBufferNeverWritesPastLengthPlusTwo)
{
    // Three units fit in 5 bytes: "a" and one euro sign (1 + 3) and the NUL.
    const WCHAR text[] = {u'a', 0x20AC, 0x20AC, 0};
    char out[8];
    std::memset(out, '#', sizeof(out));
    UStringBuffer::ToMultiByte(text, out);
    EXPECT_STREQ(out, "a\xE2\x82\xAC");
    EXPECT_EQ(out[5], '#');

    // A surrogate pair is never split.
    const WCHAR pair[] = {u'a', u'b', 0xD834, 0xDD1E, 0}; // 6 bytes available
    std::memset(out, '#', sizeof(out));
    UStringBuffer::ToMultiByte(pair, out);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(out[6], '#');

    std::memset(out, '#', sizeof(out));
    UStringBuffer::ToMultiByte(u"abc", out);
    EXPECT_STREQ(out, "abc");
}

TEST(StringBufferTest, EachThreadHasItsOwnArea)
{
    char* mine = UStringBuffer::Text("main thread");
    const char* mainArea = UStringBuffer::sBuffer;

    const char* otherArea = nullptr;
    bool otherInOwnArea = false;
    std::thread worker([&] {
        otherArea = UStringBuffer::sBuffer;
        for (int i = 0; i < 200; ++i) {
            char* t = UStringBuffer::Text("another thread's text");
            otherInOwnArea = InArea(t, 23);
            if (!otherInOwnArea)
                break;
        }
        UStringBuffer::Reserve(4000); // its long block goes with the thread
    });
    worker.join();

    EXPECT_NE(otherArea, mainArea);
    EXPECT_TRUE(otherInOwnArea);
    EXPECT_STREQ(mine, "main thread");
}
