/*
 * Checks the registry calls against a store kept in files under the folder that ZK_REGISTRY_ROOT
 * names. The fixture points the variable at a temporary folder before each test and clears it
 * afterwards, so each test begins with a store of its own. Create, SetText and GetText shorten the
 * common calls, and the handles that Create returns are the test's to close. Later tests bring in
 * a second process, a moved or damaged store and planted leftovers, and look at the files as well
 * as at the answers.
 */
#include "plat/kernel.h"

#include "Leftovers.h"
#include "Spawn.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // A helper process has to inherit this variable to reach the same store, which the
    // second-process test relies on.
    void SetUp() override { setenv("ZK_REGISTRY_ROOT", dir.Dir().c_str(), 1); }
    void TearDown() override { unsetenv("ZK_REGISTRY_ROOT"); }

    HKEY Create(HKEY parent, const char* path, DWORD* disposition = nullptr, REGSAM sam = KEY_ALL_ACCESS)
    {
        // Null in case the call fails, since the failed expectation does not stop the test.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, 0, sam, nullptr, &key, disposition), ERROR_SUCCESS) << path;
        return key;
    }
    static LONG SetText(HKEY key, const char* name, const char* text)
    {
        // The size counts the closing NUL, so the stored text carries it.
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text) + 1));
    }
    static std::string GetText(HKEY key, const char* name)
    {
        // Zeroed, so that text stored without a NUL still ends, provided it is shorter than the
        // buffer.
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        // Every failure reads as "<missing>", including a value too long for the buffer.
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
            return "<missing>";
        return type == REG_SZ ? std::string(buffer) : "<not text>";
    }
    TempFolder dir;
};

TEST_F(RegistryTest, KeysAreCreatedOpenedAndFoundWithoutRegardToCase)
{
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ | KEY_WRITE, &software), ERROR_SUCCESS)
        << "a fresh store has the Software key";
    DWORD disposition = 0;
    HKEY section = Create(software, "Zelkora\\Tavolen\\Crash Guard", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The same key reached from another root handle and in another spelling. It is reported as
    // opened, not created, and a value set through the first handle must show through this one.
    HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\zelkora\\TAVOLEN\\crash guard", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(SetText(section, "Running", "1"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(again, "RUNNING"), "1");

    // Starts as non-null to show that a failed open sets the result to null.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zelkora", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND)
        << "the hives are apart";

    // HKEY_CLASSES_ROOT is a view of Software\Classes in the machine hive, so a key made through
    // one must open through the other.
    HKEY clsid = Create(HKEY_CLASSES_ROOT, "CLSID\\{1234}");
    HKEY viaMachine = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1234}", 0, KEY_READ, &viaMachine),
              ERROR_SUCCESS);

    for (HKEY k : {software, section, again, clsid, viaMachine})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // A handle can be closed once and is then invalid, while closing a predefined root is
    // accepted.
    EXPECT_EQ(RegCloseKey(section), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValuesKeepTheirTypesAndBytes)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Test");
    // Kept low byte first, so it reads back as the bytes EF BE AD DE.
    const DWORD number = 0xDEADBEEF;
    // The NUL, quote and newline here, and the quote, backslash and newline in Text, are bytes
    // that a store kept as text could confuse with its own syntax.
    const BYTE blob[] = {0x0A, 0x00, 0xFF, '"', '\n'};
    ASSERT_EQ(SetText(key, "Text", "quote \" backslash \\ line\nend"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1), ERROR_SUCCESS);
    // Two bytes without a NUL, where Empty is a single NUL. Neither may be padded or trimmed, so
    // the stored size is just what the caller gave.
    ASSERT_EQ(RegSetValueExA(key, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab"), 2), ERROR_SUCCESS);
    // A null name means the key's default value, which the table below reads back under an empty
    // name.
    ASSERT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);
    RegCloseKey(key);

    // Read back through a fresh handle, from the file.
    key = Create(HKEY_CURRENT_USER, "Software\\Test");
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    } cases[] = {
        {"text", REG_SZ, std::string("quote \" backslash \\ line\nend\0", 29)},
        {"NUMBER", REG_DWORD, std::string("\xEF\xBE\xAD\xDE", 4)},
        {"Blob", REG_BINARY, std::string("\x0A\x00\xFF\"\n", 5)},
        {"Empty", REG_SZ, std::string("\0", 1)},
        {"NoNul", REG_SZ, "ab"},
        {"", REG_SZ, std::string("default\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = 0, size = 0;
        // A null data pointer asks for the type and size alone, and that size then sets the buffer
        // for the second call.
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.bytes.size());
        // Filled with a byte that differs from the expected data, so a byte the call fails to
        // write shows as a mismatch.
        std::string data(size, '\x55');
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(data, c.bytes);
    }
    DWORD small = 2;
    BYTE buffer[2];
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, buffer, &small), ERROR_MORE_DATA);
    // On ERROR_MORE_DATA the size becomes the one needed, 28 characters and a NUL, so a caller can
    // try again with enough room.
    EXPECT_EQ(small, 29u);
    DWORD read = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_FILE_NOT_FOUND);

    // Setting a value again replaces it, type and all.
    ASSERT_EQ(SetText(key, "NUMBER", "now text"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, "Number"), "now text");
    // Deleting ignores case as lookups do, and a second attempt finds nothing left.
    EXPECT_EQ(RegDeleteValueA(key, "number"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "number"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationDeletionAndAccess)
{
    HKEY root = Create(HKEY_CURRENT_USER, "Software\\Enum");
    for (const char* name : {"beta", "Alpha", "gamma"})
        RegCloseKey(Create(root, name));
    for (const char* name : {"z", "a", "M"})
        SetText(root, name, name);
    std::vector<std::string> keys, values;
    char name[64];
    for (DWORD i = 0;; ++i) {
        // The length goes in as the room in the buffer and comes back as the name's length without
        // its NUL, so it has to be set again in each round.
        DWORD length = sizeof name;
        LONG r = RegEnumKeyExA(root, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(length, strlen(name));
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name, type = 0;
        LONG r = RegEnumValueA(root, i, name, &length, nullptr, &type, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        values.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    // Subkeys come in alphabetical order, though beta was created first, while values keep the
    // order in which they were set.
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "M"}));
    // "Alpha" needs six characters with its NUL, so three are too few.
    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyExA(root, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    DWORD subKeys = 0, valueCount = 0, maxKey = 0;
    EXPECT_EQ(RegQueryInfoKeyA(root, nullptr, nullptr, nullptr, &subKeys, &maxKey, nullptr, &valueCount, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(valueCount, 3u);
    // The longest names, Alpha and gamma, have five characters; the NUL is not counted.
    EXPECT_EQ(maxKey, 5u);

    // Despite its name this handle is to the key inner, created below the Alpha that exists
    // already.
    HKEY alpha = Create(root, "alpha\\inner");
    EXPECT_EQ(RegDeleteKeyA(root, "Alpha"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    EXPECT_EQ(RegDeleteKeyA(root, "Alpha\\Inner"), ERROR_SUCCESS);
    // The handle outlives its key: writing through it fails with ERROR_KEY_DELETED, and it still
    // has to be closed.
    EXPECT_EQ(SetText(alpha, "x", "y"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(root, "Alpha"), ERROR_SUCCESS);
    // This fails only because the key is gone; the same call with a subkey in place was denied
    // above.
    EXPECT_EQ(RegDeleteKeyA(root, "Alpha"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(alpha);

    HKEY readOnly = nullptr;
    // Rights belong to the handle and not to the key: root can write to this same key, while this
    // handle can only read it.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Enum", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(SetText(readOnly, "x", "y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetText(readOnly, "z"), "z");
    RegCloseKey(readOnly);
    RegCloseKey(root);
}

TEST_F(RegistryTest, ValuesSurviveASecondProcessAndItsConcurrentWrites)
{
    ASSERT_EQ(RunHelper({"regset", "Software\\Zelkora\\Shared", "From Helper", "written elsewhere"}), 0);
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Zelkora\\Shared");
    // The value was written by another process before this handle was opened, so it can only have
    // come through the shared store.
    EXPECT_EQ(GetText(key, "from helper"), "written elsewhere");

    // Two processes changing one key at once lose none of each other's values.
    pid_t pid = StartHelper({"regmany", "Software\\Zelkora\\Shared", "theirs", "40"});
    ASSERT_GT(pid, 0);
    for (DWORD i = 0; i < 40; ++i) {
        std::string name = "mine" + std::to_string(i);
        // The handle was opened before the helper's writes began, yet each write here must take in
        // what the helper has stored since; putting back an older copy of the file would lose it.
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
    }
    // The helper has to be done before the check, or some of its values could still be on their
    // way.
    EXPECT_EQ(WaitHelper(pid), 0);
    for (DWORD i = 0; i < 40; ++i) {
        for (const char* prefix : {"mine", "theirs"}) {
            std::string name = prefix + std::to_string(i);
            // Both sides store the index as the value, so mine7 and theirs7 must both read 7.
            DWORD value = 0, size = 4;
            EXPECT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(value, i);
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, TheEnvironmentMovesTheStoreAndADamagedStoreIsKept)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Here");
    SetText(key, "v", "1");
    RegCloseKey(key);
    // Each hive has a file of its own, named after its root key, and it must be on disk by now.
    EXPECT_EQ(access((dir / "HKEY_CURRENT_USER.reg").c_str(), F_OK), 0);

    TempFolder other;
    // The variable changes within one process, so the store's place has to be looked up again and
    // not fixed at first use.
    setenv("ZK_REGISTRY_ROOT", other.Dir().c_str(), 1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Here", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // A root that does not exist yet is made on the first change.
    setenv("ZK_REGISTRY_ROOT", (other / "nested/registry").c_str(), 1);
    key = Create(HKEY_CURRENT_USER, "Software\\Nested");
    RegCloseKey(key);
    EXPECT_EQ(access((other / "nested/registry/HKEY_CURRENT_USER.reg").c_str(), F_OK), 0);
    setenv("ZK_REGISTRY_ROOT", other.Dir().c_str(), 1);

    // The first line makes the store unreadable, although a well-formed section follows. Neither
    // opening nor creating may take it for an empty store, because the next write would then wipe
    // what is left of it.
    WriteWholeFile(other / "HKEY_CURRENT_USER.reg", "garbage\n[Software\\Here]\n");
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadWholeFile(other / "HKEY_CURRENT_USER.reg"), "garbage\n[Software\\Here]\n") << "not overwritten";
}

TEST_F(RegistryTest, LeftoversOfAKilledWriterWithOurIdCostNoWrite)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Take");
    ASSERT_EQ(SetText(key, "first", "1"), ERROR_SUCCESS);
    const std::string hive = dir / "HKEY_CURRENT_USER.reg";
    PlantLeftovers(hive, 300);
    // The one open handle serves all five writes, and each value must read back at once with
    // leftovers lying beside the hive.
    for (int i = 0; i < 5; ++i) {
        const std::string value = std::to_string(i);
        EXPECT_EQ(SetText(key, "n", value.c_str()), ERROR_SUCCESS);
        EXPECT_EQ(GetText(key, "n"), value);
    }
    // A value from before the leftovers shows that rewriting and cleaning up lost nothing from the
    // hive.
    EXPECT_EQ(GetText(key, "first"), "1");
    RegCloseKey(key);
    EXPECT_TRUE(TemporariesBeside(hive).empty()) << "leftovers are cleaned up";
    // One changed after this write began is not a leftover.
    PlantLeftovers(hive, 1, -3600);
    key = Create(HKEY_CURRENT_USER, "Software\\Take");
    EXPECT_EQ(SetText(key, "n", "again"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The planted file must still be there: cleanup may take only older ones, as a newer one could
    // belong to a writer still at work.
    EXPECT_EQ(TemporariesBeside(hive).size(), 1u);
}

} // namespace
