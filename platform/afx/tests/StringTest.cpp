/*
 * Exercises CString as a byte string holding UTF-8: editing, extraction, searching, construction,
 * direct buffer access and printf formatting. The edits run from a table in which a lambda changes
 * the string and the loop checks text, length and return value. Null pointers and indexes out of
 * range are ordinary inputs here, with defined results. The last test formats numbers under a
 * CommaLocale to show that the output does not follow the process locale.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "plat/afx.h"

#include "CommaLocale.h"

namespace {

// One row of the edit table: edit runs on a CString made from start, must leave expected as the
// text and must return result. Edits without a return value of their own are wrapped to return the
// new length or 0.
struct EditCase {
    const char* name;
    const char* start;
    std::function<int(CString&)> edit;
    const char* expected;
    int result;
};

TEST(CString, EditsTable) {
    // Insert clamps its index, so 99 appends to the text and -5 puts the new part in front. Delete
    // cuts its count to what is left: (4, 100) on six characters removes two. Replace and Remove
    // return how many matches they handled, while Insert and Delete return the new length. The two
    // self-referencing rows pass pointers into the string's own buffer: "ab" doubles to "abab",
    // then its tail "bab" makes "ababbab", 7 characters.
    const EditCase cases[] = {
        {"Replace text", "a--b--c", [](CString& s) { return s.Replace("--", "+"); }, "a+b+c", 2},
        {"Replace grows", "xx", [](CString& s) { return s.Replace("x", "abc"); }, "abcabc", 2},
        {"Replace to empty", "a.b.", [](CString& s) { return s.Replace(".", nullptr); }, "ab", 2},
        {"Replace empty old", "abc", [](CString& s) { return s.Replace("", "z"); }, "abc", 0},
        {"Replace char", "a/b/c", [](CString& s) { return s.Replace('/', '\\'); }, "a\\b\\c", 2},
        {"Replace utf8", "caf\xC3\xA9 caf\xC3\xA9", [](CString& s) { return s.Replace("\xC3\xA9", "e"); }, "cafe cafe", 2},
        {"Remove", "a b c ", [](CString& s) { return s.Remove(' '); }, "abc", 3},
        {"Insert middle", "ac", [](CString& s) { return s.Insert(1, 'b'); }, "abc", 3},
        {"Insert past end", "ab", [](CString& s) { return s.Insert(99, "cd"); }, "abcd", 4},
        {"Insert negative", "cd", [](CString& s) { return s.Insert(-5, "ab"); }, "abcd", 4},
        {"Insert null", "ab", [](CString& s) { return s.Insert(1, (const char*)nullptr); }, "ab", 2},
        {"Delete", "abcdef", [](CString& s) { return s.Delete(1, 2); }, "adef", 4},
        {"Delete past end", "abcdef", [](CString& s) { return s.Delete(4, 100); }, "abcd", 4},
        {"Delete bad index", "abc", [](CString& s) { return s.Delete(3, 1); }, "abc", 3},
        {"Delete no count", "abc", [](CString& s) { return s.Delete(0, -2); }, "abc", 3},
        {"TrimLeft", " \t\r\nab ", [](CString& s) { s.TrimLeft(); return s.GetLength(); }, "ab ", 3},
        {"TrimRight", " ab \t\n", [](CString& s) { s.TrimRight(); return s.GetLength(); }, " ab", 3},
        {"TrimRight char", "1.500", [](CString& s) { s.TrimRight('0'); return s.GetLength(); }, "1.5", 3},
        {"TrimLeft set", "xyxabc", [](CString& s) { s.TrimLeft("xy"); return s.GetLength(); }, "abc", 3},
        {"Trim all", "   ", [](CString& s) { s.TrimLeft(); return s.GetLength(); }, "", 0},
        {"MakeUpper ascii only", "abc\xC3\xA9z", [](CString& s) { s.MakeUpper(); return 0; }, "ABC\xC3\xA9Z", 0},
        {"MakeLower ascii only", "ABC\xC3\x89Z", [](CString& s) { s.MakeLower(); return 0; }, "abc\xC3\x89z", 0},
        {"SetAt", "abc", [](CString& s) { s.SetAt(1, 'X'); s.SetAt(3, 'Y'); s.SetAt(-1, 'Y'); return 0; }, "aXc", 0},
        {"SetAt zero refused", "abc", [](CString& s) { s.SetAt(1, 0); return s.GetLength(); }, "abc", 3},
        {"Append self", "ab", [](CString& s) { s += s; s += (const char*)s + 1; return s.GetLength(); }, "ababbab", 7},
        {"Assign own tail", "abcdef", [](CString& s) { s = (const char*)s + 3; return s.GetLength(); }, "def", 3},
        {"Empty", "abc", [](CString& s) { s.Empty(); return s.IsEmpty(); }, "", 1},
    };
    for (const EditCase& c : cases) {
        CString s(c.start);
        int r = c.edit(s);
        EXPECT_STREQ((LPCTSTR)s, c.expected) << c.name;
        // Checks the stored length apart from the text, since a stale length would not show in the
        // comparison above.
        EXPECT_EQ(s.GetLength(), (int)std::strlen(c.expected)) << c.name;
        EXPECT_EQ(r, c.result) << c.name;
    }
}

TEST(CString, ExtractionClampsIndexes) {
    const CString s("Hello");
    // Negative counts give an empty string and counts past the end are cut, so Mid(4, 50) is "o".
    // A negative start counts as 0 and leaves the count alone: Mid(-2, 2) is "He".
    struct {
        CString got;
        const char* expected;
    } cases[] = {
        {s.Left(2), "He"},      {s.Left(-1), ""},      {s.Left(99), "Hello"},  {s.Right(3), "llo"},
        {s.Right(99), "Hello"}, {s.Right(-3), ""},     {s.Mid(1, 3), "ell"},   {s.Mid(3), "lo"},
        {s.Mid(-2, 2), "He"},   {s.Mid(9), ""},        {s.Mid(2, -1), ""},     {s.Mid(4, 50), "o"},
        {s.SpanIncluding("leH"), "Hell"}, {s.SpanExcluding("lo"), "He"}, {s.SpanExcluding(nullptr), "Hello"},
    };
    for (auto& c : cases)
        EXPECT_STREQ((LPCTSTR)c.got, c.expected);
    EXPECT_EQ(s.GetAt(0), 'H');
    EXPECT_EQ(s[4], 'o');
    // Index 5 equals the length. Reads outside the text give 0 at both ends.
    EXPECT_EQ(s.GetAt(5), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
}

TEST(CString, FindAndCompare) {
    const CString s("a/b/c.d");
    EXPECT_EQ(s.Find('/'), 1);
    // Starting at 2 skips the slash at 1 and finds the one at 3. A start past the end finds
    // nothing, and a negative start counts as 0.
    EXPECT_EQ(s.Find('/', 2), 3);
    EXPECT_EQ(s.Find('/', 99), -1);
    EXPECT_EQ(s.Find('/', -4), 1);
    EXPECT_EQ(s.Find("c.d"), 4);
    EXPECT_EQ(s.Find("b", 3), -1);
    // An empty pattern matches at the start, but a null pattern matches nowhere.
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find((const char*)nullptr), -1);
    EXPECT_EQ(s.ReverseFind('/'), 3);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    // The lowest position of any character in the set wins, not the order of the set: c is at 4
    // and the dot at 5.
    EXPECT_EQ(s.FindOneOf(".c"), 4);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);

    EXPECT_EQ(CString("abc").Compare("abd") < 0, true);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
    // Non-ASCII letters are not folded.
    EXPECT_NE(CString("\xC3\xA9").CompareNoCase("\xC3\x89"), 0);
    // Bytes compare unsigned: UTF-8 sorts after ASCII.
    EXPECT_TRUE(CString("z") < CString("\xC3\xA9"));
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" != CString("b"));
    EXPECT_TRUE("a" < CString("b"));
    // In comparisons a null pointer equals the empty string.
    EXPECT_TRUE(CString() == (const char*)nullptr);
}

TEST(CString, NullAndConstruction) {
    // The cast picks the narrow constructor, as there is also one taking WCHAR.
    CString fromNull((const char*)nullptr);
    EXPECT_TRUE(fromNull.IsEmpty());
    EXPECT_STREQ((LPCTSTR)fromNull, "");
    CString assigned("x");
    assigned = (const char*)nullptr;
    EXPECT_STREQ((LPCTSTR)assigned, "");
    assigned += (const char*)nullptr;
    EXPECT_STREQ((LPCTSTR)assigned, "");
    EXPECT_STREQ((LPCTSTR)CString('-', 3), "---");
    EXPECT_STREQ((LPCTSTR)CString('-', 0), "");
    EXPECT_STREQ((LPCTSTR)CString("abcdef", 3), "abc");
    // The count of 5 takes in the embedded zero, but the text read as a C string ends there.
    EXPECT_STREQ((LPCTSTR)CString("ab\0cd", 5), "ab");
    // UTF-16 input is converted to UTF-8: U+00FC becomes C3 BC and U+00DF becomes C3 9F.
    EXPECT_STREQ((LPCTSTR)CString(u"gr\u00FC\u00DF"), "gr\xC3\xBC\xC3\x9F");
    EXPECT_STREQ((LPCTSTR)CString((const WCHAR*)nullptr), "");

    CString a("one");
    CString b(a);
    // Writing to the copy must not show in the original.
    b.SetAt(0, 'O');
    EXPECT_STREQ((LPCTSTR)a, "one");
    CString moved(static_cast<CString&&>(b));
    EXPECT_STREQ((LPCTSTR)moved, "One");
    EXPECT_STREQ((LPCTSTR)(a + "-" + moved + '!'), "one-One!");
    EXPECT_STREQ((LPCTSTR)('<' + a), "<one");
    EXPECT_STREQ((LPCTSTR)("[" + a), "[one");
}

TEST(CString, BufferAccess) {
    CString s("abc");
    // The buffer must hold ten characters and a terminator, because the strcpy below writes 11
    // bytes. The old text is kept in it.
    char* p = s.GetBuffer(10);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    std::strcpy(p, "0123456789");
    // Without an argument the length is measured up to the terminator. Until this call the string
    // does not know about the new text.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_STREQ((LPCTSTR)s, "0123456789");

    p = s.GetBuffer(0);
    // An explicit length cuts the ten characters to the first four.
    s.ReleaseBuffer(4);
    EXPECT_STREQ((LPCTSTR)s, "0123");

    CString empty;
    // Even an empty string asked for no room must hand out a usable pointer.
    p = empty.GetBuffer(0);
    ASSERT_NE(p, nullptr);
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());

    CString sized;
    p = sized.GetBufferSetLength(3);
    ASSERT_NE(p, nullptr);
    // No terminator is copied, so the one after the third character has to be there already for
    // ReleaseBuffer to measure 3.
    std::memcpy(p, "xyz", 3);
    sized.ReleaseBuffer();
    EXPECT_STREQ((LPCTSTR)sized, "xyz");
    sized.FreeExtra();
    EXPECT_STREQ((LPCTSTR)sized, "xyz");

    // A length beyond the buffer is cut to the buffer.
    CString small;
    small.GetBuffer(2);
    small.ReleaseBuffer(1000);
    EXPECT_LE(small.GetLength(), 2);
}

TEST(CString, FormatFollowsPrintf) {
    CString s;
    s.Format("%d|%5.2f|%s|%-4s|%x|%c|%%", -12, 3.14159, "txt", "ab", 255, 'Q');
    EXPECT_STREQ((LPCTSTR)s, "-12| 3.14|txt|ab  |ff|Q|%");
    CString name("in\xC3\xA9.wav");
    s.Format("Converting %s to %s", (LPCTSTR)name, "out.mp3");
    EXPECT_STREQ((LPCTSTR)s, "Converting in\xC3\xA9.wav to out.mp3");
    // The length counts bytes: 11 + 8 + 4 + 7 = 30, with the accented letter taking two of them.
    EXPECT_EQ(s.GetLength(), 30);
    // Long enough to outgrow a modest fixed buffer: 5000 characters and two brackets make 5002.
    std::string big(5000, 'x');
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    // The text itself as an argument.
    s = "abc";
    // Both arguments point into the buffer of s, so the result has to be complete before that
    // buffer is replaced.
    s.Format("<%s|%s>", (LPCTSTR)s, (LPCTSTR)s);
    EXPECT_STREQ((LPCTSTR)s, "<abc|abc>");
}

TEST(CString, FormatUsesTheCLocaleForNumbers) {
    CommaLocale locale;
    if (locale.Name() == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma could be installed or built";
    CString s;
    // The apostrophe flag asks for digit grouping. The C locale has no grouping separator, so
    // 1234567 comes out unbroken.
    s.Format("%.2f|%g|%'d", 1.5, 0.25, 1234567);
    EXPECT_STREQ((LPCTSTR)s, "1.50|0.25|1234567") << "under " << locale.Name();
}

}  // namespace
