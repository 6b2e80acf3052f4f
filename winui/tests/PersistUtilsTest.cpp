/*
 * Checks that a settings object survives saving and loading, and that a failed load leaves its
 * target as it was. Three routes are covered: the default settings file in the program directory,
 * binary stream files, and a CPersistStorage in memory. Success is shown by filling one object and
 * loading it into another, failure by loading over a sentinel. The default load also runs under a
 * crash guard, whose Running value in the registry carries over from one load to the next, so
 * those tests work on a temporary registry.
 */
#include "zkwinui/PersistUtils.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "WinuiTestSupport.h"
#include "zkbase/ApplicationId.h"
#include "zkwinui/CrashGuard.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/Registry.h"

namespace {

void ExpectUntouched(const TestSettings& object)
{
    EXPECT_STREQ(object.name, "untouched");
    EXPECT_EQ(object.number, 77u);
}

// Known values in both fields, so that a load that fails halfway shows up in ExpectUntouched.
TestSettings Sentinel()
{
    TestSettings object;
    strcpy(object.name, "untouched");
    object.number = 77;
    return object;
}

// The default settings file lives in the program directory; each test uses
// a name of its own there and removes it.
class DefaultSettingsTest : public testing::Test
{
protected:
    // The test's name and the process id make the file name unique, as in
    // zkwinui-SaveThenLoad-1234.ini, so runs side by side do not share a file. A leftover of an
    // earlier run is removed before the test starts.
    DefaultSettingsTest()
        : mName("zkwinui-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(getpid()) + ".ini"),
          mPath(UDirectoryUtils::GetAppDirectory() + mName.c_str())
    {
        std::filesystem::remove(mPath);
    }
    ~DefaultSettingsTest() override { std::filesystem::remove(mPath); }

    TempRegistry mRegistry;
    StApplicationId mProduct{49853};
    // Has to stay before mPath, which is built from it: members are initialised in the order they
    // are declared.
    std::string mName;
    std::string mPath;
};

TEST_F(DefaultSettingsTest, SaveThenLoad)
{
    TestSettings saved;
    saved.Fill();
    ASSERT_TRUE(UPersistStorage::DefaultSave(saved, mName.c_str()));
    EXPECT_NE(ReadWholeFile(mPath).find("[Settings]"), std::string::npos);

    TestSettings loaded;
    ASSERT_TRUE(UPersistStorage::DefaultLoad(loaded, mName.c_str()));
    ExpectFilled(loaded);
    // 9 is the answer for a missing value, so 0 shows that the guard really wrote its end mark.
    EXPECT_EQ(CRegistry("Crash Guard", "Running", nullptr).GetValue(9), 0u);
}

TEST_F(DefaultSettingsTest, AFileWithoutDataLeavesTheObjectAlone)
{
    TestSettings object = Sentinel();
    EXPECT_FALSE(UPersistStorage::DefaultLoad(object, mName.c_str()));
    ExpectUntouched(object);
    // A failed load must not create the file it looked for.
    EXPECT_FALSE(std::filesystem::exists(mPath));

    // The fields are there but the "Has Data" entry is not, so the load is refused before the
    // object changes. The load does not add the entry either.
    WriteWholeFile(mPath, "[Settings]\n0=1\n1=2\n2=2300\n3=5\n4=other\n");
    EXPECT_FALSE(UPersistStorage::DefaultLoad(object, mName.c_str()));
    ExpectUntouched(object);
    EXPECT_EQ(ReadWholeFile(mPath).find("Has Data"), std::string::npos);
}

TEST_F(DefaultSettingsTest, ALoadThatNeverEndedIsSkippedOnce)
{
    TestSettings saved;
    saved.Fill();
    ASSERT_TRUE(UPersistStorage::DefaultSave(saved, mName.c_str()));

    // A process killed inside the guarded load left Running at 1.
    CRegistry("Crash Guard", "Running", nullptr).SetValue(1);
    TestSettings object = Sentinel();
    // Running is still 1, so this load is skipped although the file is good. It also sets Running
    // back to 0, which is why the next call loads again.
    EXPECT_FALSE(UPersistStorage::DefaultLoad(object, mName.c_str()));
    ExpectUntouched(object);
    EXPECT_EQ(CRegistry("Crash Guard", "Running", nullptr).GetValue(9), 0u);

    EXPECT_TRUE(UPersistStorage::DefaultLoad(object, mName.c_str()));
    EXPECT_STREQ(object.name, "Line In");
}

TEST_F(DefaultSettingsTest, ASaveThatCannotWriteFails)
{
    TestSettings saved;
    saved.Fill();
    // The folder in this name does not exist, so the file cannot be created.
    const std::string name = mName + "-missing/settings.ini";
    EXPECT_FALSE(UPersistStorage::DefaultSave(saved, name.c_str()));
}

TEST(CrashGuardTest, NestedGuardsAndTheRunningValue)
{
    TempRegistry registry;
    StApplicationId product(49853);
    EXPECT_FALSE(StCrashGuard::CrashedLastTime());
    {
        StCrashGuard outer;
        EXPECT_FALSE(outer.Crashed());
        EXPECT_EQ(StCrashGuard::sGuard, &outer);
        EXPECT_EQ(CRegistry("Crash Guard", "Running", nullptr).GetValue(0), 1u);
        {
            // While the outer guard lives, a nested one reports a crash, so work that depends on
            // it would be skipped. It does not take over sGuard or mark the last run as crashed,
            // and its end leaves the outer guard in place.
            StCrashGuard inner;
            EXPECT_TRUE(inner.Crashed());
            EXPECT_EQ(StCrashGuard::sGuard, &outer);
            EXPECT_FALSE(StCrashGuard::CrashedLastTime());
        }
        EXPECT_EQ(StCrashGuard::sGuard, &outer);
    }
    EXPECT_EQ(StCrashGuard::sGuard, nullptr);
    EXPECT_EQ(CRegistry("Crash Guard", "Running", nullptr).GetValue(9), 0u);

    CRegistry("Crash Guard", "Running", nullptr).SetValue(1);
    // Stands for the next start after a process that never reached its guard's destructor.
    // Declared after registry and product, this guard is destroyed before them, while the registry
    // it writes to is still the temporary one.
    StCrashGuard again;
    EXPECT_TRUE(again.Crashed());
    EXPECT_TRUE(StCrashGuard::CrashedLastTime());
}

class StreamFileTest : public testing::Test
{
protected:
    TempFolder mFolder;
};

TEST_F(StreamFileTest, SaveThenLoadTheWholeFile)
{
    TestSettings saved;
    saved.Fill();
    const std::string path = mFolder.File("batch.bin");
    ASSERT_TRUE(UPersistUtils::Save(path.c_str(), saved));
    // No ".new" file may stay beside the target, neither after a good save as here nor after a
    // failed one as with the folder target.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    TestSettings loaded;
    ASSERT_TRUE(UPersistUtils::Load(path.c_str(), loaded));
    ExpectFilled(loaded);
}

TEST_F(StreamFileTest, FilesThatCannotBeReadLeaveTheObjectAlone)
{
    TestSettings object = Sentinel();
    EXPECT_FALSE(UPersistUtils::Load(mFolder.File("none.bin").c_str(), object));
    ExpectUntouched(object);

    // Larger than any stream the program writes.
    const std::string huge = mFolder.File("huge.bin");
    WriteWholeFile(huge, "");
    // Grows the empty file to one byte over the limit without having to write the content.
    std::filesystem::resize_file(huge, UPersistUtils::kMaxFileSize + 1);
    EXPECT_FALSE(UPersistUtils::Load(huge.c_str(), object));
    ExpectUntouched(object);
}

TEST_F(StreamFileTest, ATruncatedStreamIsRefused)
{
    TestSettings saved;
    saved.Fill();
    const std::string path = mFolder.File("cut.bin");
    ASSERT_TRUE(UPersistUtils::Save(path.c_str(), saved));
    // Three bytes less cut into the end of the stream, so the loss only shows once the earlier
    // fields have been read.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    TestSettings loaded;
    EXPECT_FALSE(UPersistUtils::Load(path.c_str(), loaded));
}

TEST_F(StreamFileTest, AFailedSaveKeepsTheOldFile)
{
    TestSettings saved;
    saved.Fill();
    EXPECT_FALSE(UPersistUtils::Save(mFolder.File("missing/batch.bin").c_str(), saved));

    // The target is a folder that cannot be replaced by a file.
    const std::string target = mFolder.File("taken");
    std::filesystem::create_directories(target + "/inside");
    EXPECT_FALSE(UPersistUtils::Save(target.c_str(), saved));
    EXPECT_TRUE(std::filesystem::is_directory(target + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(target + ".new"));
}

TEST(StoredStringTest, BinaryStreamStringsAreBounded)
{
    CPersistStorage storage;
    storage.Save("Zelkora");
    storage.Save("");
    // A string is stored with its length in front, so this number is read as the length of a third
    // string that has no characters behind it.
    storage.Save(ULONG{0xFFFFFFF0u}); // a length far beyond the stream
    CString text;
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "Zelkora");
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(storage.IsDamaged());
    // Filled beforehand, so that the empty result shows the damaged load clearing the text and not
    // merely skipping it.
    text = "old";
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(storage.IsDamaged());

    // A stored text longer than the bound is cut to it, the rest skipped.
    CPersistStorage longStorage;
    const std::string longText(UPersistUtils::kMaxTextLength + 10, 'k');
    longStorage.Save(longText.c_str());
    // Reading this 5 back proves that the 10 characters over the bound were skipped. Otherwise the
    // number would be put together from leftover letters.
    longStorage.Save(ULONG{5});
    UPersistUtils::Load(longStorage, text);
    EXPECT_EQ(text, std::string(UPersistUtils::kMaxTextLength, 'k').c_str());
    ULONG after = 0;
    longStorage.Load(after);
    EXPECT_EQ(after, 5u);
}

} // namespace

TEST(DamagedLoadTest, ADamagedStreamLeavesTheObjectAsItWas)
{
    TempFolder folder;
    const std::string path = folder.File("settings.bin");
    TestSettings saved;
    saved.Fill();
    ASSERT_TRUE(UPersistUtils::Save(path.c_str(), saved));

    // The file cut in the middle of its fields.
    std::string bytes = ReadWholeFile(path);
    ASSERT_GT(bytes.size(), 20u);
    WriteWholeFile(path, bytes.substr(0, bytes.size() / 2));
    TestSettings object = Sentinel();
    EXPECT_FALSE(UPersistUtils::Load(path.c_str(), object));
    ExpectUntouched(object);

    // The same through the storage form.
    CPersistStorage storage;
    // Only the first half of the bytes is handed over, the same cut as in the file above.
    storage.SetData(reinterpret_cast<const UCHAR*>(bytes.data()), static_cast<ULONG>(bytes.size() / 2));
    EXPECT_FALSE(UPersistStorage::Load(object, storage));
    ExpectUntouched(object);

    // A whole file still loads.
    WriteWholeFile(path, bytes);
    // The same object is used again: the two refused loads did not spoil it for a good one.
    EXPECT_TRUE(UPersistUtils::Load(path.c_str(), object));
    ExpectFilled(object);
}
