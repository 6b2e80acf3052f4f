/*
 * Compiles small scripts held in the tests and reads the resulting bytes back at fixed offsets, so
 * a change in the block's layout shows up as a wrong number. Compile turns text into a block,
 * Lookup cuts one resource's data out of it, and W, D and Text16 step through that data field by
 * field. Bad scripts are checked by the file, line and message of their error. The last group runs
 * the zkrc program as a child process and checks its exit status, error text and output files.
 */
#include "ResourceCompiler.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads a little-endian 16-bit value: bytes 07 04 give 0x0407. `at()` throws past the end, so data
// that is too short fails the test instead of reading stray memory.
uint16_t W(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// The high half is widened to unsigned before the shift; as a plain int, a value such as
// 0x80000000 would shift into the sign bit.
uint32_t D(const std::vector<uint8_t>& b, size_t at)
{
    return W(b, at) | static_cast<uint32_t>(W(b, at + 2)) << 16;
}

// Reads UTF-16 up to its zero and leaves `at` on the byte after that zero, ready for the next
// field: "&Open" moves it by 12 bytes.
std::u16string Text16(const std::vector<uint8_t>& b, size_t& at)
{
    std::u16string s;
    while (char16_t c = W(b, at)) {
        s += c;
        at += 2;
    }
    at += 2;
    return s;
}

// The data of one resource in a compiled block; empty when missing.
struct Found {
    bool present = false;
    std::vector<uint8_t> data;
    uint16_t language = 0;
};

// Walks the 32-byte entries that follow the 16-byte header. An empty `name` means the search is by
// `id`; otherwise the entry must have id 0 and its name offset must lead to the same text, case
// included. The first match wins whatever its language, so tests avoid asking for a resource that
// exists in two.
Found Lookup(const std::vector<uint8_t>& b, uint32_t type, const std::string& name, uint32_t id)
{
    Found f;
    EXPECT_GE(b.size(), 16u);
    EXPECT_EQ(0, memcmp(b.data(), "ZKRS", 4));
    uint32_t count = D(b, 8);
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 16 + 32 * i;
        if (D(b, e) != type)
            continue;
        bool match = name.empty() ? D(b, e + 8) == id
                                  : D(b, e + 8) == 0 && reinterpret_cast<const char*>(&b[D(b, e + 12)]) == name;
        if (!match)
            continue;
        f.present = true;
        f.language = static_cast<uint16_t>(D(b, e + 16));
        uint32_t offset = D(b, e + 20), size = D(b, e + 24);
        // Offsets count from the start of the block, and data starts on an 8-byte boundary.
        EXPECT_EQ(0u, offset % 8);
        f.data.assign(b.begin() + offset, b.begin() + offset + size);
        return f;
    }
    return f;
}

std::vector<uint8_t> Compile(const std::string& text)
{
    CResourceCompiler c;
    EXPECT_TRUE(c.CompileText(text, "test.rc", ZKRC_TEST_DATA)) << c.Error();
    return c.Block();
}

// Walks one extended template from its first byte to its last, with a standard text, an edit field
// and a control named by its class.
TEST(ResourceCompiler, DialogMakesAnExtendedTemplate)
{
    auto block = Compile(R"(
#define IDD_X 100
#define IDC_EDIT 1001
IDD_X DIALOGEX 1, 2, 186, 95
STYLE DS_MODALFRAME | WS_POPUP
CAPTION "Über"
FONT 9, "Sans", 700, 1, 0
BEGIN
    LTEXT "Name:", IDC_STATIC, 7, 9, 40, 8
    EDITTEXT IDC_EDIT, 50, 7, 129, 14, ES_AUTOHSCROLL | NOT WS_BORDER
    CONTROL "", 1002, "msctls_trackbar32", TBS_AUTOTICKS, -5, 30, 80, 10, WS_EX_CLIENTEDGE
END
)");
    Found f = Lookup(block, 5, "", 100);
    ASSERT_TRUE(f.present);
    const auto& b = f.data;
    EXPECT_EQ(1, W(b, 0));
    EXPECT_EQ(0xFFFF, W(b, 2));
    EXPECT_EQ(0x80000000u | 0x80u | 0x00C00000u | 0x40u, D(b, 12)); // WS_CAPTION from CAPTION, DS_SETFONT from FONT
    EXPECT_EQ(3, W(b, 16));
    EXPECT_EQ(1, W(b, 18));
    EXPECT_EQ(2, W(b, 20));
    EXPECT_EQ(186, W(b, 22));
    EXPECT_EQ(95, W(b, 24));
    EXPECT_EQ(0, W(b, 26)); // no menu
    EXPECT_EQ(0, W(b, 28)); // no class
    // The title starts right after the empty menu and class words. "Über" takes 10 bytes, so the
    // font fields start at 40.
    size_t at = 30;
    EXPECT_EQ(u"Über", Text16(b, at));
    EXPECT_EQ(9, W(b, at));
    EXPECT_EQ(700, W(b, at + 2));
    EXPECT_EQ(1, b[at + 4]);
    // Size and weight take two bytes each, italic and character set one each.
    at += 6;
    EXPECT_EQ(u"Sans", Text16(b, at));

    struct Expected {
        uint32_t style, exStyle, id;
        int16_t x;
        uint16_t classOrdinal;
        std::u16string className, title;
    };
    // Each style starts from child and visible, 0x50000000. The text control adds the group bit
    // and the edit field the tab stop; NOT WS_BORDER must remove the border the edit field would
    // have had. IDC_STATIC is not defined in the script, so the compiler has to know it as -1.
    const Expected items[] = {
        {0x50000000u | 0x00020000u, 0, 0xFFFFFFFFu, 7, 0x82, u"", u"Name:"},
        {0x50000000u | 0x80u | 0x00010000u, 0, 1001, 50, 0x81, u"", u""},
        {0x50000000u | 0x1u, 0x200u, 1002, -5, 0, u"msctls_trackbar32", u""},
    };
    for (const Expected& e : items) {
        // Items start on 4-byte boundaries counted from the start of the template. The first item
        // ends at 98, so the second starts at 100.
        at = (at + 3) & ~size_t(3);
        EXPECT_EQ(e.exStyle, D(b, at + 4));
        EXPECT_EQ(e.style, D(b, at + 8));
        // The word is read unsigned, so -5 comes back as 65531 until it is cast.
        EXPECT_EQ(e.x, static_cast<int16_t>(W(b, at + 12)));
        EXPECT_EQ(e.id, D(b, at + 20));
        at += 24;
        // A standard class is stored as 0xFFFF and its number, another class as text, so the two
        // forms differ in length.
        if (e.classOrdinal) {
            EXPECT_EQ(0xFFFF, W(b, at));
            EXPECT_EQ(e.classOrdinal, W(b, at + 2));
            at += 4;
        } else {
            EXPECT_EQ(e.className, Text16(b, at));
        }
        EXPECT_EQ(e.title, Text16(b, at));
        // The length of the item's creation data, none here; it is present even when zero.
        EXPECT_EQ(0, W(b, at));
        at += 2;
    }
    EXPECT_EQ(b.size(), at);
}

// Entries are packed without padding: a control id, a message, a 32-bit length and that many
// bytes. The first takes 8 + 9 bytes, so the second starts at the odd offset 17 and the third at
// 32. A zero word closes the list.
TEST(ResourceCompiler, DialogInitialDataKeepsItsEntries)
{
    // Plain numbers are written as 16-bit words, so `9, 0` makes one 32-bit length, while `3L`
    // writes it at once. The words 0x2031, 0x6f48, 0x7275 are the bytes of "1 Hour" in low-high
    // order.
    auto block = Compile(R"(
#define IDC_LIST 3010
5 DLGINIT
BEGIN
    IDC_LIST, 0x403, 9, 0, "1 Minute\0"
    IDC_LIST, 0x403, 7, 0
    0x2031, 0x6f48, 0x7275, "\0"
    IDC_LIST, 0x401, 3L, "ab\0"
    0
END
)");
    Found f = Lookup(block, 240, "", 5);
    ASSERT_TRUE(f.present);
    const auto& b = f.data;
    ASSERT_EQ(b.size(), 8u + 9 + 8 + 7 + 8 + 3 + 2);
    EXPECT_EQ(W(b, 0), 3010);
    EXPECT_EQ(W(b, 2), 0x403);
    EXPECT_EQ(D(b, 4), 9u);
    // The explicit length 9 keeps the closing zero in the comparison; a plain C string would stop
    // before it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8]), 9), std::string("1 Minute\0", 9));
    EXPECT_EQ(D(b, 21), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[25]), 7), std::string("1 Hour\0", 7));
    EXPECT_EQ(W(b, 34), 0x401);
    EXPECT_EQ(D(b, 36), 3u);
    EXPECT_EQ(W(b, b.size() - 2), 0);
}

TEST(ResourceCompiler, MenuMarksTheLastItemOfEachLevel)
{
    auto block = Compile(R"(
M MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&Open", 10
        MENUITEM SEPARATOR
        MENUITEM "E&xit", 11, GRAYED
    END
    MENUITEM "&Help", 12, CHECKED HELP
END
)");
    Found f = Lookup(block, 4, "M", 0);
    ASSERT_TRUE(f.present);
    const auto& b = f.data;
    // Skips the four-byte menu header, checked to be zero on the next line.
    size_t at = 4;
    EXPECT_EQ(0, D(b, 0));
    // A popup has flags and text but no id, so its text follows after two bytes; an ordinary item
    // has an id in between and needs four.
    EXPECT_EQ(0x10, W(b, at));
    at += 2;
    EXPECT_EQ(u"&File", Text16(b, at));
    EXPECT_EQ(0, W(b, at));
    EXPECT_EQ(10, W(b, at + 2));
    at += 4;
    EXPECT_EQ(u"&Open", Text16(b, at));
    // A separator is an item with flags, id and text all zero or empty.
    EXPECT_EQ(0, W(b, at));
    EXPECT_EQ(0, W(b, at + 2));
    at += 4;
    EXPECT_EQ(u"", Text16(b, at));
    // 0x80 marks the end of a level. It appears on Exit, which closes the popup, and again on
    // Help, which closes the menu; File lacks it because Help follows.
    EXPECT_EQ(0x80 | 0x1, W(b, at));
    EXPECT_EQ(11, W(b, at + 2));
    at += 4;
    EXPECT_EQ(u"E&xit", Text16(b, at));
    EXPECT_EQ(0x80 | 0x8 | 0x4000, W(b, at));
    EXPECT_EQ(12, W(b, at + 2));
    at += 4;
    EXPECT_EQ(u"&Help", Text16(b, at));
    EXPECT_EQ(b.size(), at);
}

// A string's block is id / 16 + 1 and its slot is id % 16: 15 falls in block 1, slot 15, and 16
// opens block 2 at slot 0.
TEST(ResourceCompiler, StringsGoInBlocksOfSixteen)
{
    auto block = Compile(R"(
STRINGTABLE
BEGIN
    1 "one"
    15, "fifteen"
END
STRINGTABLE
BEGIN
    16 "sixteen\tand a \"quote\" and ""another"""
END
)");
    Found first = Lookup(block, 6, "", 1);
    ASSERT_TRUE(first.present);
    std::vector<std::string> texts;
    // Each slot is a 16-bit count, that many bytes and a zero, hence the step of 3 + n. Unused
    // slots still appear with count 0, so the walk must find exactly 16.
    for (size_t at = 0; at < first.data.size();) {
        uint16_t n = W(first.data, at);
        texts.emplace_back(reinterpret_cast<const char*>(&first.data[at + 2]), n);
        EXPECT_EQ(0, first.data[at + 2 + n]);
        at += 3 + n;
    }
    ASSERT_EQ(16u, texts.size());
    EXPECT_EQ("", texts[0]);
    EXPECT_EQ("one", texts[1]);
    EXPECT_EQ("fifteen", texts[15]);
    Found second = Lookup(block, 6, "", 2);
    ASSERT_TRUE(second.present);
    uint16_t n = W(second.data, 0);
    EXPECT_EQ("sixteen\tand a \"quote\" and \"another\"",
              std::string(reinterpret_cast<const char*>(&second.data[2]), n));
    // No block is made for a range of ids without strings.
    EXPECT_FALSE(Lookup(block, 6, "", 3).present);
}

TEST(ResourceCompiler, NamesIdsLanguagesAndArt)
{
    // LOGO becomes an id just because RC_INVOKED is defined, and the skipped #error must not be
    // reported. An undefined name such as `picture` is kept as a name in upper case, and "#12"
    // turns into id 12. LANGUAGE applies to the resources after it until the next one.
    auto block = Compile(R"(
#include "Ids.h"
#ifdef RC_INVOKED
#define LOGO IDB_LOGO
#endif
#ifndef RC_INVOKED
#error never read
#endif
LOGO BITMAP "../module/logo.bmp"
picture BITMAP DISCARDABLE "../module/logo.bmp"
"#12" RCDATA "../module/logo.bmp"
LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
IDI_X ICON "../module/app.ico"
LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL
5 Cursor "../module/hand.cur"
)");
    Found bmp = Lookup(block, 2, "", 33);
    ASSERT_TRUE(bmp.present);
    ASSERT_EQ(56u, bmp.data.size()); // the file without its 14-byte header
    EXPECT_EQ(40u, D(bmp.data, 0));
    EXPECT_TRUE(Lookup(block, 2, "PICTURE", 0).present);
    EXPECT_TRUE(Lookup(block, 10, "", 12).present);

    Found group = Lookup(block, 14, "", 44);
    ASSERT_TRUE(group.present);
    // The sublanguage is shifted left by 10 and joined with the language: 1 << 10 | 7 is 0x0407.
    EXPECT_EQ(0x0407, group.language);
    // A group is a 6-byte header and 14 bytes for each image. The images are separate resources,
    // found through the id in the last word of each entry.
    ASSERT_EQ(6u + 2 * 14, group.data.size());
    EXPECT_EQ(1, W(group.data, 2));
    EXPECT_EQ(2, W(group.data, 4));
    EXPECT_EQ(16, group.data[6]);
    EXPECT_EQ(32, W(group.data, 6 + 6));  // bit count
    EXPECT_EQ(1, W(group.data, 6 + 12));  // image id
    EXPECT_EQ(32, group.data[20]);
    EXPECT_EQ(2, W(group.data, 20 + 12));
    Found image = Lookup(block, 3, "", 2);
    ASSERT_TRUE(image.present);
    EXPECT_EQ(D(group.data, 20 + 8), image.data.size());
    EXPECT_EQ(64u, D(image.data, 8)); // the image's height counts its mask

    Found cursors = Lookup(block, 12, "", 5);
    ASSERT_TRUE(cursors.present);
    EXPECT_EQ(2, W(cursors.data, 2));
    EXPECT_EQ(16, W(cursors.data, 6));
    // Like an icon, the 16-pixel cursor counts its mask, which doubles the height in the group to
    // 32.
    EXPECT_EQ(32, W(cursors.data, 8));
    Found cursor = Lookup(block, 1, "", W(cursors.data, 6 + 12));
    ASSERT_TRUE(cursor.present);
    // Four bytes of hot spot stand before the cursor's bitmap, and the size in the group includes
    // them.
    EXPECT_EQ(3, W(cursor.data, 0)); // hot spot
    EXPECT_EQ(5, W(cursor.data, 2));
    EXPECT_EQ(D(cursors.data, 6 + 8), cursor.data.size());
}

TEST(ResourceCompiler, HeadersGiveOnlyTheirDirectives)
{
    auto block = Compile(R"(
#include "Cpp.h"
STRINGTABLE
BEGIN
    IDS_FROM_HEADER "nine"
    IDS_RC_ONLY "eleven"
END
IDB_LOGO BITMAP "../module/logo.bmp"
)");
    Found strings = Lookup(block, 6, "", 1);
    ASSERT_TRUE(strings.present);
    // An undefined IDB_LOGO would quietly become a named resource, so finding id 33 proves that
    // the header's definition was used.
    EXPECT_TRUE(Lookup(block, 2, "", 33).present);
    CResourceCompiler c;
    EXPECT_FALSE(c.CompileText("#include \"Cpp.h\"\nSTRINGTABLE\nBEGIN\n IDS_NOT_DEFINED \"x\"\nEND\n", "t.rc",
                               ZKRC_TEST_DATA));
    // The line is counted in the script itself; the included header does not shift it.
    EXPECT_NE(std::string::npos, c.Error().find("t.rc:4: undefined symbol 'IDS_NOT_DEFINED'")) << c.Error();
}

TEST(ResourceCompiler, ListsEveryFileItRead)
{
    CResourceCompiler c;
    ASSERT_TRUE(c.CompileFile(std::string(ZKRC_TEST_DATA) + "/../module/TestModule.rc")) << c.Error();
    // The `;` after each path makes a name match only at the end of a path.
    std::string all;
    for (const std::string& f : c.Inputs())
        all += f + ";";
    for (const char* name : {"TestModule.rc;", "TestModuleIds.h;", "logo.bmp;", "app.ico;", "hand.cur;"})
        EXPECT_NE(std::string::npos, all.find(name)) << all;
}

// `line` counts from 1, and `message` may be any part of the reported text.
struct BadCase {
    const char* text;
    int line;
    const char* message;
};

TEST(ResourceCompiler, RefusesMalformedScriptsWithTheLine)
{
    // Errors about a single token give that token's line, while faults in a DLGINIT's data as a
    // whole give the line of its statement. A repeated resource is reported where it is repeated.
    // The /dev/zero cases must be refused, since reading that device to its end would never
    // finish.
    const BadCase cases[] = {
        {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", 3, "unterminated string"},
        {"D DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", IDC_NOPE, 0, 0, 1, 1\nEND\n", 3, "undefined symbol 'IDC_NOPE'"},
        {"D DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 1, 1\n", 3, "expected END"},
        {"D DIALOGEX 0, 0, 10, 10\nBEGIN\n  BUTTONX \"x\", 1, 0, 0, 1, 1\nEND\n", 3, "expected a control"},
        {"D DIALOGEX 0, 0, 40000, 10\nBEGIN\nEND\n", 1, "coordinate out of range"},
        {"\nD DIALOGEX 0, 0, 10, 10\nSTYLE DS_SHELLFONT\nBEGIN\nEND\n", 2, "DS_SETFONT without a FONT statement"},
        {"1 BITMAP \"../module/logo.bmp\"\n\n1 BITMAP \"../module/logo.bmp\"\n", 3, "defined twice (first at line 1)"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", 4, "string 1 defined twice"},
        {"1 BITMAP \"../module/app.ico\"\n", 1, "is not a BMP file"},
        {"\n1 ICON \"../module/logo.bmp\"\n", 2, "is not an icon file"},
        {"\n\n1 BITMAP \"missing.bmp\"\n", 3, "cannot read file \"missing.bmp\""},
        {"1 VERSIONINFO\nBEGIN\nEND\n", 1, "VERSIONINFO"},
        {"M MENU\nBEGIN\nEND\n", 3, "empty MENU"},
        {"M MENU\nBEGIN\n POPUP \"a\"\n BEGIN\n END\nEND\n", 5, "empty POPUP"},
        {"M MENU\nBEGIN\n MENUITEM \"a\", 1, BOLD\nEND\n", 3, "expected a menu item option"},
        {"0 BITMAP \"../module/logo.bmp\"\n", 1, "resource id out of range"},
        {"70000 BITMAP \"../module/logo.bmp\"\n", 1, "resource id out of range"},
        {"/* open\n\n", 1, "unterminated comment"},
        {"STRINGTABLE\nBEGIN\n 1 \"\xC3\x28\"\nEND\n", 3, "not valid UTF-8"},
        {"\n#endif\n", 2, "#endif without #if"},
        {"#ifdef X\n", 1, "#if without #endif"},
        {"#if 1\n#endif\n", 1, "not supported"},
        {"#error stop\n", 1, "unknown directive #error"},
        {"#include \"nope.h\"\n", 1, "cannot read included file"},
        {"#include \"/dev/zero\"\n", 1, "cannot read included file"},
        {"\n1 RCDATA \"/dev/zero\"\n", 2, "cannot read file"},
        {"1 BITMAP \"../module/logo.bmp\" #\n", 1, "'#' must start a line"},
        {"STRINGTABLE\nBEGIN\n 1 \"\\q\"\nEND\n", 3, "unknown escape"},
        {"STRINGTABLE\nBEGIN\n 99999999999 \"x\"\nEND\n", 3, "number too large"},
        {"STRINGTABLE\nBEGIN\n 1x \"x\"\nEND\n", 3, "malformed number"},
        {"1 BITMAP @\n", 1, "unexpected character '@'"},
        {"1 ACCELERATORS\nBEGIN\nEND\n", 1, "not supported"},
        {"#define A B\n#define B A\nSTRINGTABLE\nBEGIN\n A \"x\"\nEND\n", 5, "undefined symbol 'A'"},
        {"STRINGTABLE\nBEGIN\n (1 \"x\"\nEND\n", 3, "expected ')'"},
        {"\nD DLGINIT\nBEGIN\n 5, 0x403, 3, 0, \"ab\\0\"\nEND\n", 2, "does not end with a 0"},
        {"D DLGINIT\nBEGIN\n 5, 0x403, 9, 0, \"ab\\0\"\n 0\nEND\n", 1, "shorter than its length 9"},
        {"D DLGINIT\nBEGIN\n 5, 0x403\nEND\n", 1, "is cut short"},
        {"D DLGINIT\nBEGIN\n 5, 0x403, 2, 0, \"a\\0\"\n 0, 7\nEND\n", 1, "data after its closing 0"},
        {"D DLGINIT\nBEGIN\n 70000, 0\nEND\n", 3, "number out of range"},
    };
    for (const BadCase& c : cases) {
        CResourceCompiler compiler;
        EXPECT_FALSE(compiler.CompileText(c.text, "bad.rc", ZKRC_TEST_DATA)) << c.text;
        std::string prefix = "bad.rc:" + std::to_string(c.line) + ": ";
        // `rfind` with position 0 tests just the start of the text, so the file and line must come
        // first.
        EXPECT_EQ(0u, compiler.Error().rfind(prefix, 0)) << c.text << " -> " << compiler.Error();
        EXPECT_NE(std::string::npos, compiler.Error().find(c.message)) << c.text << " -> " << compiler.Error();
        EXPECT_TRUE(compiler.Block().empty());
    }
}

TEST(ResourceCompiler, MacrosThatExpandWithoutEndAreRefused)
{
    std::string text = "#define A0 1\n";
    for (int i = 1; i <= 24; ++i)
        text += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    text += "STRINGTABLE\nBEGIN\n A24 \"x\"\nEND\n";
    CResourceCompiler compiler;
    EXPECT_FALSE(compiler.CompileText(text, "bad.rc", ZKRC_TEST_DATA));
    EXPECT_EQ(0u, compiler.Error().find("bad.rc:28: a macro expands to more than 4096 tokens")) << compiler.Error();
}

TEST(ResourceCompiler, ErrorsInAnIncludedFileNameThatFile)
{
    CResourceCompiler compiler;
    EXPECT_FALSE(compiler.CompileText("#include \"Broken.h\"\n", "main.rc", ZKRC_TEST_DATA));
    EXPECT_NE(std::string::npos, compiler.Error().find("Broken.h:3: ")) << compiler.Error();
}

TEST(ResourceCompiler, EmptyScriptGivesAnEmptyBlock)
{
    auto block = Compile("// nothing\n");
    // With no resources the header remains, with a count of 0.
    ASSERT_EQ(16u, block.size());
    EXPECT_EQ(0u, D(block, 8));
}

// Runs zkrc; answers its exit status and what it wrote to standard error.
int RunZkrc(const std::vector<std::string>& args, std::string& err)
{
    // Standard error goes to a file, so the child cannot block on a full pipe while the parent
    // waits for it.
    TempFolder folder("zkrc-err");
    std::string errPath = folder.File("stderr");
    int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(ZKRC_PATH));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // `execv` needs the list to end in a null pointer, with the program's own path first.
        argv.push_back(nullptr);
        execv(ZKRC_PATH, argv.data());
        // Reached only when `execv` fails. `_exit` ends the child without running the test
        // program's exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    // The file is read after the child has ended, so its text is complete. A child stopped by a
    // signal gives -1.
    waitpid(pid, &status, 0);
    close(fd);
    std::ifstream in(errPath);
    err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test a folder of its own. The names passed to Write and Exists begin with a slash
// because they are appended directly to `m_dir`.
class ZkrcProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_folder.Dir();
        ASSERT_FALSE(m_dir.empty());
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before zkrc
    // starts.
    void Write(const char* name, const std::string& text) { std::ofstream(m_dir + name) << text; }
    bool Exists(const char* name) { return access((m_dir + name).c_str(), F_OK) == 0; }
    TempFolder m_folder{"zkrc-test"};
    std::string m_dir;
};

TEST_F(ZkrcProgram, FailsOnBadInputWithFileAndLine)
{
    Write("/bad.rc", "STRINGTABLE\nBEGIN\n  1 \"ok\"\n  2 oops\nEND\n");
    std::string err;
    EXPECT_EQ(1, RunZkrc({"-o", m_dir + "/out.cpp", m_dir + "/bad.rc"}, err));
    EXPECT_NE(std::string::npos, err.find(m_dir + "/bad.rc:4: expected a quoted string")) << err;
    // A failed run must leave no output, or a build could take it for a finished one.
    EXPECT_FALSE(Exists("/out.cpp"));
}

TEST_F(ZkrcProgram, WritesTheSourceAndTheDependencies)
{
    // The script lies in the temporary folder, so it names the bitmap through the test data
    // folder.
    Write("/good.rc", "1 BITMAP \"" ZKRC_TEST_DATA "/../module/logo.bmp\"\n");
    std::string err;
    ASSERT_EQ(0, RunZkrc({"-d", m_dir + "/out.d", "-o", m_dir + "/out.cpp", m_dir + "/good.rc"}, err)) << err;
    std::ifstream source(m_dir + "/out.cpp");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("ZkModuleResources"));
    EXPECT_NE(std::string::npos, text.find("0x5a,0x4b,0x52,0x53")); // "ZKRS"
    std::ifstream deps(m_dir + "/out.d");
    std::string depText((std::istreambuf_iterator<char>(deps)), std::istreambuf_iterator<char>());
    // The dependency file is a make rule: the output and a colon first, then the files read.
    EXPECT_EQ(0u, depText.find(m_dir + "/out.cpp:"));
    EXPECT_NE(std::string::npos, depText.find("logo.bmp"));
}

TEST_F(ZkrcProgram, RefusesBadArguments)
{
    std::string err;
    // A wrong command line exits with 2, an input that cannot be read or compiled with 1.
    EXPECT_EQ(2, RunZkrc({"-o"}, err));
    EXPECT_NE(std::string::npos, err.find("usage"));
    EXPECT_EQ(1, RunZkrc({"-o", m_dir + "/out.cpp", m_dir + "/missing.rc"}, err));
    EXPECT_NE(std::string::npos, err.find("cannot read"));
}

} // namespace
