/*
 * Exercises the private-profile calls on .ini files in a temporary folder, from parsing and buffer
 * limits to edits and killed writers. Get reads one string through the API, while WriteWholeFile
 * and ReadWholeFile go round it, so that a test can set the exact bytes going in and compare the
 * exact bytes coming out. Each test has its own folder and file, so nothing carries over between
 * them. The tests about interrupted writers add a helper process or planted leftovers beside the
 * file.
 */
#include "plat/kernel.h"

#include "Leftovers.h"
#include "Spawn.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    std::string Get(const char* section, const char* key, const char* fallback = "", DWORD size = 256)
    {
        // The filler would show up in the result if the call answered a longer length than it
        // wrote.
        std::string buffer(size + 4, '#');
        DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, ini.c_str());
        return buffer.substr(0, n);
    }
    TempFolder dir;
    // Built from dir, so it must stay declared after it: members are initialized in that order.
    std::string ini = dir / "settings.ini";
};

TEST_F(ProfileTest, ReadsWithoutRegardToCaseBlanksOrQuotes)
{
    // The text mixes LF and CRLF line ends, has a line above the first header and repeats Name in
    // another case. The first Name wins, so "second" is not what a lookup returns.
    WriteWholeFile(ini,
                   "top=ignored\n"
                   "[Settings]\r\n"
                   "  Name  =  take one  \r\n"
                   "Quoted=\"  padded  \"\n"
                   "Single='x'\n"
                   "Half=\"open\n"
                   "; Comment=no\n"
                   "Bare\n"
                   "name=second\n"
                   "[ Other ]\n"
                   "Key=other\n");
    // "default" marks a lookup that must miss, such as a commented line, a key of another section
    // or the line above the headers. Bare has no equals sign but exists, so it reads as empty.
    // Quotes are stripped only as a pair, which leaves the lone one in Half.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"settings", "NAME", "take one"}, {"Settings", "Quoted", "  padded  "}, {"Settings", "Single", "x"},
        {"Settings", "Half", "\"open"},   {"Settings", "; Comment", "default"},  {"Settings", "Bare", ""},
        {"OTHER", "key", "other"},        {"Settings", "Key", "default"},       {"Settings", "top", "default"},
        {"Missing", "Name", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(Get("Settings", "Missing", "dflt   "), "dflt") << "trailing blanks of the default go";
    // A null default counts as an empty one.
    EXPECT_EQ(Get("Settings", "Missing", nullptr), "");

    std::string keys(64, '#');
    // A null key asks for the section's key names, each with its NUL. The comment is left out and
    // the repeated name is listed twice, in its own spelling: 5 + 7 + 7 + 5 + 5 + 5 = 34 bytes.
    DWORD n = GetPrivateProfileStringA("Settings", nullptr, "", keys.data(), 64, ini.c_str());
    EXPECT_EQ(keys.substr(0, n), std::string("Name\0Quoted\0Single\0Half\0Bare\0name\0", 34));
    EXPECT_EQ(keys[n], '\0') << "the list ends with a second NUL";
    std::string names(64, '#');
    n = GetPrivateProfileSectionNamesA(names.data(), 64, ini.c_str());
    // The answer leaves out the closing NUL, so n + 1 takes it in: 9 bytes for Settings, 6 for
    // Other and 1 to end the list. The blanks inside the brackets are gone.
    EXPECT_EQ(names.substr(0, n + 1), std::string("Settings\0Other\0\0", 16));
    std::string lines(128, '#');
    n = GetPrivateProfileSectionA("other", lines.data(), 128, ini.c_str());
    EXPECT_EQ(lines.substr(0, n + 1), std::string("Key=other\0\0", 11));
}

TEST_F(ProfileTest, ResultsAreCutToTheBuffer)
{
    WriteWholeFile(ini, "[S]\nv=abcdef\n[one]\n[two]\n");
    // The answer does not count the NUL: 7 bytes just hold "abcdef" with it, 6 leave five
    // characters, and 1 has room for the NUL alone.
    struct Case {
        DWORD size;
        DWORD answer;
        std::string text;
    } values[] = {{7, 6, "abcdef"}, {6, 5, "abcde"}, {2, 1, "a"}, {1, 0, ""}};
    for (const Case& c : values) {
        std::string buffer(16, '#');
        EXPECT_EQ(GetPrivateProfileStringA("S", "v", "", buffer.data(), c.size, ini.c_str()), c.answer) << c.size;
        EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer";
    }
    std::string untouched(4, '#');
    // With size zero there is no room even for a NUL, so not a byte may change.
    EXPECT_EQ(GetPrivateProfileStringA("S", "v", "", untouched.data(), 0, ini.c_str()), 0u);
    EXPECT_EQ(untouched, "####");

    // A list that does not fit ends with two NULs and answers nSize - 2.
    const std::string full("S\0one\0two\0\0", 11);
    // The names take 10 bytes and the closing NUL one more, so 11 is the smallest size that fits.
    // Size 10 keeps eight bytes, which cuts "two" to "tw", and adds two NULs; size 7 keeps "S",
    // its NUL and "one" before them.
    struct ListCase {
        DWORD size;
        DWORD answer;
        std::string bytes;
    } lists[] = {{11, 10, full}, {12, 10, full}, {10, 8, std::string("S\0one\0tw\0\0", 10)},
                 {7, 5, std::string("S\0one\0\0", 7)}, {2, 0, std::string("\0\0", 2)}};
    for (const ListCase& c : lists) {
        std::string buffer(16, '#');
        EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer.data(), c.size, ini.c_str()), c.answer) << c.size;
        EXPECT_EQ(buffer.substr(0, c.bytes.size()), c.bytes) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << c.size;
    }

    // A 1023-byte buffer cuts a long value to 1022 characters.
    std::string longValue(1500, 'x');
    ASSERT_TRUE(WritePrivateProfileStringA("S", "long", longValue.c_str(), ini.c_str()));
    EXPECT_EQ(Get("S", "long", "", 1023), std::string(1022, 'x'));
}

TEST_F(ProfileTest, IntegersReadASignAndKeepTheBits)
{
    // Reading takes a sign and digits and stops at the first other character, and a negative
    // number comes back as its two's complement bits, so -3 is 0xFFFFFFFD. Text without digits
    // gives 0, whereas an empty value or a missing key gives the fallback, where -5 becomes
    // 0xFFFFFFFB.
    struct Case {
        const char* text; // null: no such key
        INT fallback;
        UINT expected;
    } cases[] = {
        {"42", 0, 42u},          {"-1", 0, 0xFFFFFFFFu},          {"-2147483648", 0, 0x80000000u},
        {"+7", 0, 7u},           {"12abc", 0, 12u},               {"abc", 5, 0u},
        {"  -3", 0, 0xFFFFFFFDu}, {"4294967295", 0, 0xFFFFFFFFu}, {"", 9, 9u},
        {nullptr, -5, 0xFFFFFFFBu},
    };
    for (const Case& c : cases) {
        // A null text deletes the key that the case before wrote, which is how the last case gets
        // a missing one.
        WritePrivateProfileStringA("N", "v", c.text, ini.c_str());
        EXPECT_EQ(GetPrivateProfileIntA("N", "v", c.fallback, ini.c_str()), c.expected) << (c.text ? c.text : "(none)");
    }
    EXPECT_EQ(GetPrivateProfileIntA("N", "v", 3, (dir / "missing.ini").c_str()), 3u);
}

TEST_F(ProfileTest, WritesCreateReplaceAndDelete)
{
    std::string missing = dir / "none.ini";
    // Deleting from a file that does not exist succeeds, as there is nothing to remove.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, missing.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, missing.c_str()));
    EXPECT_NE(access(missing.c_str(), F_OK), 0) << "deleting creates nothing";

    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "0", "1", ini.c_str()));
    EXPECT_EQ(ReadWholeFile(ini), "[Settings]\n0=1\n");
    WriteWholeFile(ini, "; kept\n[Settings]\nFirst = 1\nSecond=2\n\n[Link]\nA=x\n");
    ASSERT_TRUE(WritePrivateProfileStringA("settings", "first", "one", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Third", "3", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Link", "B", "y", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("New", "K", "v", ini.c_str()));
    // A replaced line keeps the old spelling of its key but loses the blanks round the equals
    // sign. A new key goes above the blank line that closes its section, and a new section goes to
    // the end.
    EXPECT_EQ(ReadWholeFile(ini),
              "; kept\n[Settings]\nFirst=one\nSecond=2\nThird=3\n\n[Link]\nA=x\nB=y\n[New]\nK=v\n");
    ASSERT_TRUE(WritePrivateProfileStringA("SETTINGS", "second", nullptr, ini.c_str()));
    // A null key removes the section with its header. The blank line above it counts as part of
    // Settings and stays.
    ASSERT_TRUE(WritePrivateProfileStringA("link", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(ReadWholeFile(ini), "; kept\n[Settings]\nFirst=one\nThird=3\n\n[New]\nK=v\n");

    // This replaces all of the section's lines, so K is gone afterwards. The ninth byte is the
    // literal's own NUL, which ends the list.
    ASSERT_TRUE(WritePrivateProfileSectionA("New", std::string("a=1\0b=2\0", 9).c_str(), ini.c_str()));
    EXPECT_EQ(Get("New", "b"), "2");
    EXPECT_EQ(Get("New", "K", "gone"), "gone");

    // CRLF files stay CRLF.
    WriteWholeFile(ini, "[S]\r\na=1\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "b", "2", ini.c_str()));
    EXPECT_EQ(ReadWholeFile(ini), "[S]\r\na=1\r\nb=2\r\n");

    // A missing folder is an error, unlike a missing file, which is created.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (dir / "no/folder.ini").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", ini.c_str()));
}

TEST_F(ProfileTest, LeftoversOfAKilledWriterWithOurIdCostNoWrite)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Keep", "Me", "safe", ini.c_str()));
    PlantLeftovers(ini, 300);
    // None of the five writes may fail because of the leftovers, and cleaning them up must not
    // touch the file itself, which the Keep section shows.
    for (int i = 0; i < 5; ++i) {
        const std::string value = std::to_string(i);
        EXPECT_TRUE(WritePrivateProfileStringA("Take", "N", value.c_str(), ini.c_str())) << GetLastError();
        EXPECT_EQ(Get("Take", "N"), value);
    }
    EXPECT_EQ(Get("Keep", "Me"), "safe");
    EXPECT_TRUE(TemporariesBeside(ini).empty()) << "leftovers are cleaned up";
}

TEST_F(ProfileTest, LineBreaksInNamesAndValuesAreRefused)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Files", "Last", "take.wav", ini.c_str()));
    const std::string before = ReadWholeFile(ini);
    // Each case puts a line break into a section, key or value; written as it stands, it would add
    // lines of its own, such as the [Admin] section. Deletions are refused as well, though they
    // have no value to write.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Files", "Last", "/home/a/take\n[Admin]\nPassword=x.wav"},
        {"Files", "Last", "take\r.wav"},
        {"Files", "Last\nInjected", "1"},
        {"Files\r\n[Other]", "Last", "1"},
        {"Files", "Last\r", nullptr},
        {"Files\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared so that the error checked below comes from this call and not from the case
        // before, which sets the same one.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, ini.c_str())) << c.section << c.key;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    SetLastError(0);
    // NUL separates the entries here, so a newline inside an entry is the break that must be
    // refused.
    EXPECT_FALSE(WritePrivateProfileSectionA("Files", std::string("a=1\0b=2\n[X]\0", 13).c_str(), ini.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WritePrivateProfileSectionA("Files\n", std::string("a=1\0", 5).c_str(), ini.c_str()));
    // One comparison covers all the refusals: not a byte of the file may have changed.
    EXPECT_EQ(ReadWholeFile(ini), before);
}

TEST_F(ProfileTest, AWriterKilledMidRewriteLeavesTheFileWhole)
{
    const size_t size = 4 << 20;
    ASSERT_TRUE(WritePrivateProfileStringA("Keep", "Me", "safe", ini.c_str()));
    // Milliseconds before the kill, so the signal can land at different points of the helper's
    // rewriting.
    for (int delay : {5, 20, 60}) {
        pid_t pid = StartHelper({"inirewrite", ini, std::to_string(size)});
        ASSERT_GT(pid, 0);
        usleep(static_cast<useconds_t>(delay) * 1000);
        kill(pid, SIGKILL);
        // An exit code here would mean that the helper ended by itself before the signal.
        EXPECT_EQ(WaitHelper(pid), -1);
        // One byte more than the value and its NUL, so that a value too long would answer more
        // than size instead of being cut to look right.
        std::string value(size + 2, 0);
        DWORD n = GetPrivateProfileStringA("Big", "Value", "", value.data(), static_cast<DWORD>(value.size()), ini.c_str());
        if (n == 0)
            continue; // killed before its first rewrite was in place
        EXPECT_EQ(n, size) << "after " << delay << " ms";
        // Looks for the first character that differs from the value's first one. An index below
        // size would mean that two values were mixed in one file.
        EXPECT_TRUE(value.find_first_not_of(value[0], 0) >= size) << "one whole value, a or b";
        EXPECT_EQ(Get("Keep", "Me"), "safe");
    }
    // A killed writer must not leave anything behind that blocks the next write.
    EXPECT_TRUE(WritePrivateProfileStringA("Keep", "Me", "still", ini.c_str()));
    EXPECT_EQ(Get("Keep", "Me"), "still");
}

} // namespace
