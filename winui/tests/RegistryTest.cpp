/*
 * Exercises CRegistry, which reads and writes one named value in a section, either in the registry
 * or, given a CIniProfile, in an ini file. The registry path is put together at each access from
 * the company and application names, so changing the names redirects an existing object. Reads
 * fall back to the caller's default and create nothing; writes create the keys they need. The
 * first fixture covers the registry side, often looking at the raw values with the helpers of
 * RegistryTestSupport.h, and the second covers the ini side.
 */
#include "zkwinui/Registry.h"

#include <gtest/gtest.h>

#include "TextCompare.h"

#include "RegistryTestSupport.h"
#include "WinuiTestSupport.h"
#include "zkbase/ApplicationId.h"
#include "zkwinui/ApplicationUtils.h"

namespace {

// Relative to the root key, so the same path serves both the current user and the local machine.
const char* const kProgramKey = "software\\Zelkora\\Tavolen";

// TempRegistry keeps the values of one test out of the next. The product id decides the
// application name, which is "Tavolen" for 49853, so it has to be set before a key is used.
class RegistryTest : public testing::Test
{
protected:
    TempRegistry mRegistry;
    StApplicationId mProduct{49853};
};

TEST_F(RegistryTest, ValuesLiveUnderTheProgramKeyOfTheCurrentUser)
{
    CRegistry text("Paths", "Last", nullptr);
    CRegistry number("Paths", "Count", nullptr);
    EXPECT_TRUE(text.SetTextValue("/home/a b/c.wav"));
    EXPECT_TRUE(number.SetValue(0xFFFFFFFEu));

    // Read through new objects, so the values must come from the registry and not from something
    // the writing object kept.
    EXPECT_EQ(CRegistry("Paths", "Last", nullptr).GetTextValue("x"), "/home/a b/c.wav");
    EXPECT_EQ(CRegistry("Paths", "Count", nullptr).GetValue(7), 0xFFFFFFFEu);

    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(QueryValue(HKEY_CURRENT_USER, std::string(kProgramKey) + "\\Paths", "Last", type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The path has 15 characters; the explicit 16 takes in the NUL that ends the literal.
    EXPECT_EQ(bytes, std::string("/home/a b/c.wav", 16)); // with its NUL
    ASSERT_TRUE(QueryValue(HKEY_CURRENT_USER, std::string(kProgramKey) + "\\Paths", "Count", type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kProgramKey));
}

TEST_F(RegistryTest, EmptyTextIsOneNulByte)
{
    EXPECT_TRUE(CRegistry("Text", "Empty", nullptr).SetTextValue(""));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(QueryValue(HKEY_CURRENT_USER, std::string(kProgramKey) + "\\Text", "Empty", type, bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The stored NUL is what separates an empty text from a missing value: the read below gives ""
    // and not "default".
    EXPECT_EQ(bytes, std::string(1, '\0'));
    EXPECT_EQ(CRegistry("Text", "Empty", nullptr).GetTextValue("default"), "");
}

TEST_F(RegistryTest, ReadingAMissingValueGivesTheDefaultAndCreatesNoKey)
{
    CRegistry running("Crash Guard", "Running", nullptr);
    EXPECT_EQ(running.GetValue(0), 0u);
    EXPECT_EQ(running.GetValue(5), 5u);
    EXPECT_EQ(running.GetTextValue("none"), "none");
    EXPECT_EQ(running.GetTextValue(nullptr), "");
    // Four reads have run by now, and not even the company key may have appeared.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "software\\Zelkora"));

    // A missing value in an existing key: still the default, still no new key.
    ASSERT_TRUE(CRegistry("Crash Guard", "Other", nullptr).SetValue(3));
    EXPECT_EQ(running.GetValue(9), 9u);
    EXPECT_EQ(CRegistry("Absent", "Running", nullptr).GetValue(4), 4u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kProgramKey) + "\\Absent"));
}

TEST_F(RegistryTest, AValueOfAnotherTypeReadsAsTheDefault)
{
    CRegistry value("Types", "Mixed", nullptr);
    ASSERT_TRUE(value.SetTextValue("12345"));
    EXPECT_EQ(value.GetValue(77), 77u);
    // The low byte is stored first, so 0x00636261 lies in memory as 61 62 63 00, a well-formed
    // text. The stored type is the one thing that can make the text read refuse it.
    ASSERT_TRUE(value.SetValue(0x00636261)); // the bytes "abc\0"
    EXPECT_EQ(value.GetTextValue("dflt"), "dflt");
    EXPECT_EQ(value.GetValue(77), 0x00636261u);
}

TEST_F(RegistryTest, LocalMachineIsASeparateRoot)
{
    CRegistry machine("Options", "Level", nullptr);
    machine.SetCurrentUser(false);
    ASSERT_TRUE(machine.SetValue(11));
    EXPECT_EQ(machine.GetValue(0), 11u);
    // The same section and key under the current user must still be missing, so the default 0
    // comes back.
    EXPECT_EQ(CRegistry("Options", "Level", nullptr).GetValue(0), 0u);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, std::string(kProgramKey) + "\\Options"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "software\\Zelkora"));
}

TEST_F(RegistryTest, KeyNamesResolveAtEveryAccess)
{
    CRegistry value("S", "K", nullptr);
    EXPECT_EQ(value.GetCompanyKey(), "Zelkora");
    EXPECT_EQ(value.GetApplicationKey(), "Tavolen");
    // An empty company name does not make an empty key; it means the default name.
    value.SetCompany("");
    EXPECT_EQ(value.GetCompanyKey(), "Zelkora");

    // The product id read at the access, not at construction.
    mProduct.SetId(1);
    EXPECT_EQ(value.GetApplicationKey(), UApplicationUtils::GetRegistryName(1));
    mProduct.SetId(49853);

    // These defaults are static and act on the existing object as well, replacing the name derived
    // from the product id. They have to be reset with nulls, or later tests in the process would
    // look under "Maker" and "Tool".
    CRegistry::SetDefaultKeys("Maker", "Tool");
    EXPECT_EQ(value.GetCompanyKey(), "Maker");
    EXPECT_EQ(value.GetApplicationKey(), "Tool");
    CRegistry::SetDefaultKeys(nullptr, nullptr);

    // Names set on the object itself apply to this object alone.
    value.SetCompany("Other");
    value.SetApplication("Recorder");
    EXPECT_EQ(value.GetCompanyKey(), "Other");
    EXPECT_EQ(value.GetApplicationKey(), "Recorder");
    ASSERT_TRUE(value.SetValue(5));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "software\\Other\\Recorder\\S"));

    // A copy keeps every field.
    CRegistry copy = value;
    // The 5 sits under Other\Recorder, so the copy finds it only if it took over both names.
    EXPECT_EQ(copy.GetValue(0), 5u);
}

TEST_F(RegistryTest, KeyHandlesAreCreatedOnDemand)
{
    CRegistry value("Section", "Key", nullptr);
    HKEY application = value.GetAppRegistryKey();
    ASSERT_NE(application, nullptr);
    // The caller owns the returned handle and has to close it.
    RegCloseKey(application);
    HKEY section = value.GetSectionKey();
    ASSERT_NE(section, nullptr);
    RegCloseKey(section);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::string(kProgramKey) + "\\Section"));
}

// Without a profile the plain operations reach the registry side virtually.
class RecordingRegistry : public CRegistry
{
public:
    RecordingRegistry() : CRegistry("S", "K", nullptr) {}
    CString GetTextValueInRegistry(const char*) override { return "replaced"; }
    ULONG GetValueInRegistry(ULONG) override { return 42; }
    // Keeps the text instead of writing it, so the test can see that the call arrived here.
    bool SetTextValueInRegistry(const char* text) override
    {
        mText = text;
        return true;
    }
    bool SetValueInRegistry(ULONG number) override
    {
        mNumber = number;
        return true;
    }
    std::string mText;
    ULONG mNumber = 0;
};

TEST_F(RegistryTest, PlainOperationsCallTheRegistrySideVirtually)
{
    RecordingRegistry value;
    EXPECT_EQ(value.GetTextValue("d"), "replaced");
    EXPECT_EQ(value.GetValue(1), 42u);
    value.SetTextValue("t");
    value.SetValue(9);
    EXPECT_EQ(value.mText, "t");
    EXPECT_EQ(value.mNumber, 9u);

    // With a profile the ini file is used instead.
    TempFolder folder;
    CIniProfile profile;
    profile.SetIniFile(folder.File("v.ini").c_str());
    value.SetIniFile(&profile);
    // The override would return 42. Getting the default 1 shows that the profile was asked, whose
    // file does not exist yet.
    EXPECT_EQ(value.GetValue(1), 1u);
}

// Needs no temporary registry, since the values go to the profile's file. That file appears with
// the first write.
class IniValueTest : public testing::Test
{
protected:
    IniValueTest() { mProfile.SetIniFile(mFolder.File("values.ini").c_str()); }
    TempFolder mFolder;
    CIniProfile mProfile;
};

TEST_F(IniValueTest, NumbersAreWrittenSigned)
{
    CRegistry value("Numbers", "Max", &mProfile);
    ASSERT_TRUE(value.SetValue(0xFFFFFFFFu));
    // 0xFFFFFFFF as a signed number is -1; reading turns -1 back into 4294967295.
    EXPECT_NE(ReadWholeFile(std::string(mProfile.GetInitFile())).find("Max=-1"), std::string::npos);
    EXPECT_EQ(value.GetValue(0), 0xFFFFFFFFu);

    ASSERT_TRUE(value.SetValue(2147483648u));
    // 2147483648 is the first value that turns negative: 2147483648 - 4294967296 = -2147483648.
    EXPECT_NE(ReadWholeFile(std::string(mProfile.GetInitFile())).find("Max=-2147483648"), std::string::npos);
    EXPECT_EQ(value.GetValue(0), 2147483648u);

    ASSERT_TRUE(value.SetValue(1234567));
    EXPECT_EQ(value.GetValue(0), 1234567u);
    EXPECT_EQ(CRegistry("Numbers", "Missing", &mProfile).GetValue(31), 31u);
}

TEST_F(IniValueTest, TextsAndDefaults)
{
    CRegistry value("Text", "Name", &mProfile);
    EXPECT_EQ(value.GetTextValue(nullptr), "");
    EXPECT_EQ(value.GetTextValue("fallback"), "fallback");
    ASSERT_TRUE(value.SetTextValue("Zelkora Tavolen"));
    EXPECT_EQ(value.GetTextValue(nullptr), "Zelkora Tavolen");
    // Section and key names match regardless of case in the ini file.
    EXPECT_EQ(CRegistry("text", "NAME", &mProfile).GetTextValue(nullptr), "Zelkora Tavolen");
}

TEST_F(IniValueTest, LongTextsComeBackCutTo1022Characters)
{
    const std::string longText(1500, 'q');
    CRegistry value("Text", "Long", &mProfile);
    // The write reports success although the text will not come back whole: 1500 - 1022 = 478
    // characters are lost with no error.
    ASSERT_TRUE(value.SetTextValue(longText.c_str()));
    EXPECT_EQ(value.GetTextValue(nullptr), std::string(1022, 'q'));
}

TEST_F(IniValueTest, AnUnwritableFileIsReported)
{
    CIniProfile missing;
    missing.SetIniFile(mFolder.File("no/such/folder/values.ini").c_str());
    CRegistry value("Text", "Name", &missing);
    EXPECT_FALSE(value.SetTextValue("x"));
    EXPECT_FALSE(value.SetValue(1));
    // A file that cannot be opened reads like a missing value.
    EXPECT_EQ(value.GetValue(3), 3u);
}

} // namespace
