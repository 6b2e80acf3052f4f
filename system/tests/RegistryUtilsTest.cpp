/*
 * Checks the registry helpers against a registry kept in a temporary folder, which
 * ZK_REGISTRY_ROOT points to. Values are written with the plain registry functions and read back
 * through the helpers, so a fault in the helpers cannot hide itself. A text path names a key and,
 * after its last backslash, a value. Lookups that fail give the empty text and leave the registry
 * as it was, while GetRegistry creates the key it is asked for.
 */
#include "zksystem/RegistryUtils.h"
#include "zksystem/SystemUtils.h"

#include "TempFolder.h"

#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every test has a registry of its own in a temporary folder.
class RegistryUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mFolder.Dir().empty());
        setenv("ZK_REGISTRY_ROOT", mFolder.Dir().c_str(), 1);
    }

    // RegCreateKeyExA also makes the missing keys along the path, so one call is enough for a
    // nested key. A failed assertion here only leaves this helper; the calling test goes on.
    static void SetValue(HKEY root, const char* key, const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY opened = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &opened,
                                  &disposition),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(opened);
    }
    static void SetText(HKEY root, const char* key, const char* name, const char* text)
    {
        // The size of a REG_SZ value counts its NUL, hence the + 1.
        SetValue(root, key, name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
    }
    static bool KeyExists(HKEY root, const char* key)
    {
        HKEY opened = nullptr;
        // Opening never creates, so the check cannot make the very key it looks for.
        if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }

    TempFolder mFolder;
};

TEST_F(RegistryUtilsTest, TextValueByPath)
{
    SetText(HKEY_CURRENT_USER, "Software\\Zelkora\\Tavolen\\Open", "File Type", "wav");
    SetText(HKEY_LOCAL_MACHINE, "Software\\Zelkora", "Name", "machine");
    // The first argument picks the root: false is the current user, true the local machine. "Name"
    // exists only under the machine, so the third lookup shows that there is no fallback from one
    // to the other.
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, "Software\\Zelkora\\Tavolen\\Open\\File Type"), "wav");
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(true, "Software\\Zelkora\\Name"), "machine");
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, "Software\\Zelkora\\Name"), "");

    HKEY top = URegistryUtils::GetTopRegistry(false, "Software");
    ASSERT_NE(top, nullptr);
    const char path[] = "Zelkora\\Tavolen\\Open\\File Type";
    EXPECT_STREQ(URegistryUtils::GetRegistryKeyTextValue(top, path), "wav");
    // The path has to be split to find the value, but the caller's text must come back unchanged.
    EXPECT_STREQ(path, "Zelkora\\Tavolen\\Open\\File Type");
    // A null key or path gives null here, whereas GetRegistryTextValue answers a null path with
    // the empty text.
    EXPECT_EQ(URegistryUtils::GetRegistryKeyTextValue(top, nullptr), nullptr);
    EXPECT_EQ(URegistryUtils::GetRegistryKeyTextValue(nullptr, path), nullptr);
    URegistryUtils::CloseRegistry(top);
    URegistryUtils::CloseRegistry(nullptr);
}

TEST_F(RegistryUtilsTest, MissingPartsGiveTheEmptyTextAndCreateNothing)
{
    SetText(HKEY_CURRENT_USER, "Software\\Zelkora", "Name", "user");
    // Each path fails at a different place: a key in the middle, the value itself, the first key,
    // the separator, and the whole text.
    const char* missing[] = {
        "Software\\Zelkora\\Missing\\Deeper\\Name",
        "Software\\Zelkora\\Other",
        "Nowhere\\Name",
        "NoBackslash",
        "",
    };
    for (const char* path : missing)
        EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, path), "") << path;
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, nullptr), "");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Zelkora\\Missing"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Nowhere"));
    EXPECT_EQ(URegistryUtils::GetTopRegistry(false, "Nowhere"), nullptr);
}

TEST_F(RegistryUtilsTest, OnlyStringValuesAreText)
{
    // On a little-endian machine these bytes would pass for a terminated text of three letters, so
    // only a check of the value's type can reject them.
    const DWORD number = 0x00414141;
    SetValue(HKEY_CURRENT_USER, "Software\\Zelkora", "Number", REG_DWORD, &number, sizeof(number));
    const char raw[] = {'a', 'b', 'c'};
    SetValue(HKEY_CURRENT_USER, "Software\\Zelkora", "Binary", REG_BINARY, raw, sizeof(raw));
    // A string stored without its NUL still comes back terminated.
    SetValue(HKEY_CURRENT_USER, "Software\\Zelkora", "Unterminated", REG_SZ, raw, sizeof(raw));
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, "Software\\Zelkora\\Number"), "");
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, "Software\\Zelkora\\Binary"), "");
    EXPECT_STREQ(URegistryUtils::GetRegistryTextValue(false, "Software\\Zelkora\\Unterminated"), "abc");

    // A long text is served whole.
    const std::string longText(3000, 'L');
    SetText(HKEY_CURRENT_USER, "Software\\Zelkora", "Long", longText.c_str());
    EXPECT_EQ(std::string(URegistryUtils::GetRegistryTextValue(false, "Software\\Zelkora\\Long")), longText);
}

TEST_F(RegistryUtilsTest, GetRegistryCreatesTheKey)
{
    // GetTopRegistry does not create keys, so "Software" has to exist first; the value written is
    // of no interest.
    SetText(HKEY_CURRENT_USER, "Software", "x", "y");
    HKEY top = URegistryUtils::GetTopRegistry(false, "Software");
    ASSERT_NE(top, nullptr);
    HKEY made = URegistryUtils::GetRegistry(top, "Made");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Made"));
    // The new key is open but holds no values, and a missing value reads as the empty text.
    EXPECT_STREQ(URegistryUtils::GetTextValue(made, "none"), "");
    URegistryUtils::CloseRegistry(made);
    URegistryUtils::CloseRegistry(top);
    // Without a parent key nothing can be created, and the result is null.
    EXPECT_EQ(URegistryUtils::GetRegistry(nullptr, "Made"), nullptr);
}

TEST_F(RegistryUtilsTest, KernelVersionIsTheMajorNumber)
{
    // The test's registry starts without the version value, which gives 0. Once "5.1" is stored,
    // only the part before the dot counts, giving 5.
    EXPECT_EQ(USystemUtils::GetKernelVersion(), 0);
    SetText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", "5.1");
    EXPECT_EQ(USystemUtils::GetKernelVersion(), 5);
}

} // namespace
