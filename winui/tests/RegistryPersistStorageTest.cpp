/*
 * Saves values through CRegistryPersistStorage and loads them back, checking what the caller gets
 * as well as the keys in between. The storage writes values one after another under the keys "0",
 * "1", "2" and so on, so a load must ask for the same types in the same order as the save. A
 * separate "Has Data" value marks a section as filled. With a path the values go to an ini file,
 * with a null path to the registry. Damaged or hand-edited input must end in bounded results, not
 * in overruns.
 */
#include "zkwinui/RegistryPersistStorage.h"

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "WinuiTestSupport.h"
#include "zkbase/ApplicationId.h"
#include "zkbase/PersistHandle.h"
#include "zkbase/PersistList.h"
#include "zkwinui/PersistUtils.h"

namespace {

// The registry and the folder are temporary, so stored values do not carry over between tests. The
// ini file does not exist until something is written.
class RegistryPersistStorageTest : public testing::Test
{
protected:
    std::string Path() const { return mFolder.File("settings.acp"); }
    // Reads one key with a profile of its own, bypassing the storage under test. The default
    // "<missing>" tells an absent key from one that holds an empty text.
    std::string Value(const char* key) const
    {
        CIniProfile profile;
        profile.SetIniFile(Path().c_str());
        return std::string(CRegistry("Settings", key, &profile).GetTextValue("<missing>"));
    }
    // Changes a single key behind the storage's back, as a user with a text editor would.
    void SetValue(const char* key, const char* text) const
    {
        CIniProfile profile;
        profile.SetIniFile(Path().c_str());
        CRegistry("Settings", key, &profile).SetTextValue(text);
    }

    TempRegistry mRegistry;
    StApplicationId mProduct{49853};
    TempFolder mFolder;
};

TEST_F(RegistryPersistStorageTest, SavedObjectLoadsBackIntoAFreshOne)
{
    TestSettings saved;
    saved.Fill();
    {
        CRegistryPersistStorage storage("Settings", Path().c_str());
        EXPECT_TRUE(UPersistStorage::Save(saved, storage));
        EXPECT_TRUE(storage.Finish());
    }
    // Serial, object id and version, then the fields on numbered keys.
    const std::pair<const char*, const char*> expected[] = {
        {"2", "2300"},     {"3", "7"},           {"4", "Line In"}, {"5", "1.500000"}, {"6", "0.100000"},
        {"7", "-123456"},  {"8", "-294967296"},  // 4000000000 written signed
        {"9", "-2"},       {"10", "65535"},      {"11", "1"},      {"12", "-5"},      {"13", "200"},
        {"14", "0AFF007E"}, {"15", "3"},         {"16", "010203"}, {"17", "-294967296"},
    };
    // The table starts at key 2, so keys 0 and 1 are not compared. Unsigned numbers above
    // 2147483647 appear reduced by 2^32: 4000000000 - 4294967296 = -294967296.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(key), value) << "key " << key;
    EXPECT_EQ(Value("Has Data"), "1");

    TestSettings loaded;
    // A new storage counts from key 0 again, which is what lines the load up with the save.
    CRegistryPersistStorage storage("Settings", Path().c_str());
    ASSERT_TRUE(storage.HasData());
    EXPECT_TRUE(UPersistStorage::Load(loaded, storage));
    ExpectFilled(loaded);
    EXPECT_FALSE(storage.IsDamaged());
}

TEST_F(RegistryPersistStorageTest, StringsTakeTwoKeysAndEmptyBlocksNone)
{
    {
        // The keys add up like this: "abc" takes 0 for its length and 1 for its text, the empty
        // string takes 2 and 3, the empty handle takes just 4 for its size, the block of no bytes
        // takes none, and 99 lands on 5.
        CRegistryPersistStorage storage("Settings", Path().c_str());
        storage.Save("abc");
        storage.Save("");
        CHandle empty;
        storage.Save(empty);
        storage.Save(static_cast<const UCHAR*>(nullptr), 0);
        storage.Save(ULONG{99});
        // GetKey names the key the next value will use, not the last one used.
        EXPECT_EQ(storage.GetKey(), "6");
    }
    const std::pair<const char*, const char*> expected[] = {
        {"0", "3"}, {"1", "abc"}, {"2", "0"}, {"3", ""}, {"4", "0"}, {"5", "99"}, {"6", "<missing>"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(key), value) << "key " << key;

    CRegistryPersistStorage storage("Settings", Path().c_str());
    CString text = "old";
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "abc");
    // The empty string has to replace the "abc" left by the load before.
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "");
    CHandle block;
    // The handle starts with 8 bytes, so a size of 0 afterwards shows that the load emptied it.
    block.Allocate(8, false);
    storage.Load(block);
    EXPECT_EQ(block.GetSize(), 0u);
    // This must not use up a key, just as the save did not; otherwise the next load would miss the
    // 99 under key 5.
    storage.Load(static_cast<UCHAR*>(nullptr), 0);
    ULONG number = 0;
    storage.Load(number);
    EXPECT_EQ(number, 99u);
}

TEST_F(RegistryPersistStorageTest, ResetLoadRestartsAtTheFirstValue)
{
    {
        CRegistryPersistStorage storage("Settings", Path().c_str());
        storage.Save(LONG{10});
        storage.Save(LONG{20});
    }
    CRegistryPersistStorage storage("Settings", Path().c_str());
    LONG value = 0;
    storage.Load(value);
    // With false the position stays, so the next load reads key 1 and gets 20. With true, below,
    // it goes back to key 0 and gets 10.
    storage.ResetLoad(false);
    storage.Load(value);
    EXPECT_EQ(value, 20);
    storage.ResetLoad(true);
    EXPECT_EQ(storage.GetKey(), "0");
    storage.Load(value);
    EXPECT_EQ(value, 10);
}

TEST_F(RegistryPersistStorageTest, MissingValuesReadAsZeroAndEmpty)
{
    WriteWholeFile(Path(), "[Settings]\nHas Data=1\n");
    TestSettings loaded;
    // Filled beforehand, so the zeros and empty texts checked below can come from nothing but the
    // load.
    loaded.Fill();
    CRegistryPersistStorage storage("Settings", Path().c_str());
    loaded.LoadSelf(storage);
    EXPECT_STREQ(loaded.name, "");
    EXPECT_EQ(loaded.precise, 0.0);
    EXPECT_EQ(loaded.number, 0u);
    EXPECT_FALSE(loaded.flag);
    const UCHAR zeros[4] = {};
    EXPECT_EQ(memcmp(loaded.raw, zeros, sizeof(zeros)), 0);
    EXPECT_EQ(loaded.block.GetSize(), 0u);
}

// Hand-edited values stay within the buffers that receive them.
TEST_F(RegistryPersistStorageTest, HandEditedValuesAreBounded)
{
    WriteWholeFile(Path(), "[Settings]\n"
                           "0=a much longer text than the buffer\n"
                           "1=0aF\n"             // short, lower-case hex
                           "2=zz12\n"            // no hex digits
                           "3=70000\n"           // a value too big for 16 bits
                           "4=4294967295\n5=x\n" // a huge string length
                           "6=2\n7=abcdef\n"     // a string longer than its length
                           "8=2e3\n9= +7.25xyz\n10=abc\n"
                           "11=1000\n12=00FF\n"  // a block larger than its text
                           "13=5\n");
    // The loads below take keys 0 to 13 in order. A load that used one key too many or too few
    // would shift the values after it.
    CRegistryPersistStorage storage("Settings", Path().c_str());

    char small[8];
    // Filled with '#' so that a missing terminator would show. The 8 bytes hold 7 characters of
    // the text and the NUL.
    memset(small, '#', sizeof(small));
    storage.Load(small);
    EXPECT_STREQ(small, "a much ");

    UCHAR bytes[3] = {1, 2, 3};
    // Two digits make a byte: "0a" gives 0x0A, the single "F" counts as the high half and gives
    // 0xF0, and the third byte has no digits left and becomes 0.
    storage.Load(bytes, 3);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xF0);
    EXPECT_EQ(bytes[2], 0x00);
    // The pair "zz" counts as 0 but still takes its place, so "12" stays in the second byte.
    storage.Load(bytes, 2);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x12);
    // Short or wrong hex text is tolerated; it does not count as damage.
    EXPECT_FALSE(storage.IsDamaged());

    USHORT low = 0;
    storage.Load(low);
    // The low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(low, 70000 & 0xFFFF);

    CString text;
    // The shorter of the stored length and the actual text wins: 4294967295 with "x" gives "x",
    // and 2 with "abcdef" gives "ab".
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "x");
    UPersistUtils::Load(storage, text);
    EXPECT_EQ(text, "ab");

    double number = 0.0;
    // Parsing accepts an exponent, leading blanks and a plus sign, and stops at the first
    // character that does not fit. Text without a number reads as 0.
    storage.Load(number);
    EXPECT_EQ(number, 2000.0);
    storage.Load(number);
    EXPECT_EQ(number, 7.25);
    float real = 1.0f;
    storage.Load(real);
    EXPECT_EQ(real, 0.0f);
    EXPECT_FALSE(storage.IsDamaged());

    // A block larger than its text is refused; what follows reads as nothing.
    CHandle block;
    // Key 11 announces 1000 bytes, while the text "00FF" under key 12 supplies two.
    storage.Load(block);
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_TRUE(storage.IsDamaged());
    ULONG after = 9;
    // Key 13 does hold 5, yet 0 comes back: once the storage is damaged, its later values are not
    // handed out.
    storage.Load(after);
    EXPECT_EQ(after, 0u);
    EXPECT_EQ(storage.GetLoadRemaining(), 0u);
}

// A list count edited into the file cannot make the load run away.
TEST_F(RegistryPersistStorageTest, ListCountsAreBoundedByWhatTheFileHolds)
{
    {
        CPersistList list(true);
        for (const char* bytes : {"\x01\x02", "\x03"}) {
            auto* handle = new CPersistHandle;
            // strlen gives the right size because neither byte string contains a NUL: 2 bytes for
            // the first, 1 for the second.
            handle->SetData(bytes, static_cast<ULONG>(strlen(bytes)));
            list.Add(handle);
        }
        CRegistryPersistStorage storage("Settings", Path().c_str());
        UPersistStorage::Save(list, storage);
    }
    ASSERT_EQ(Value("3"), "2"); // the count, after serial, id and version

    // More items announced than stored: the ones there load, the rest is not read.
    SetValue("3", "1000");
    {
        CPersistList loaded(true);
        CRegistryPersistStorage storage("Settings", Path().c_str());
        UPersistStorage::Load(loaded, storage);
        ASSERT_EQ(loaded.GetItemCount(), 2);
        // The last stored item must be complete too, with its single byte, and not cut short by
        // the wrong count.
        EXPECT_EQ(static_cast<CPersistHandle*>(loaded.GetAt(1))->GetData().GetSize(), 1u);
    }

    // A count beyond any file is refused at once.
    SetValue("3", "2000000000");
    CPersistList loaded(true);
    CRegistryPersistStorage storage("Settings", Path().c_str());
    UPersistStorage::Load(loaded, storage);
    EXPECT_EQ(loaded.GetItemCount(), 0);
    EXPECT_TRUE(storage.IsDamaged());
}

// The destructor writes "Has Data" once the position has moved past the first key, even if that
// happened by loading. A storage that was just asked HasData has not moved, so it does not even
// create the file.
TEST_F(RegistryPersistStorageTest, DestroyingAMovedStorageMarksItsData)
{
    {
        CRegistryPersistStorage untouched("Settings", Path().c_str());
        EXPECT_FALSE(untouched.HasData());
    }
    EXPECT_FALSE(std::filesystem::exists(Path()));
    {
        CRegistryPersistStorage loading("Settings", Path().c_str());
        ULONG value = 5;
        // The file does not exist, so this reads 0, but it still moves the position to key 1.
        loading.Load(value);
        EXPECT_EQ(value, 0u);
    }
    EXPECT_EQ(Value("Has Data"), "1");
    EXPECT_TRUE(CRegistryPersistStorage("Settings", Path().c_str()).HasData());
}

TEST_F(RegistryPersistStorageTest, WithoutAFileTheValuesGoToTheRegistry)
{
    TestSettings saved;
    saved.Fill();
    {
        // The null path selects the registry, and "Recorder" becomes the section key below the
        // program key.
        CRegistryPersistStorage storage("Recorder", nullptr);
        saved.Save(storage);
        EXPECT_TRUE(storage.Finish());
    }
    EXPECT_EQ(CRegistry("Recorder", "4", nullptr).GetTextValue(nullptr), "Line In");
    // A value of another type would read as the default 0, so 1 shows that the mark is stored as a
    // number here.
    EXPECT_EQ(CRegistry("Recorder", "Has Data", nullptr).GetValue(0), 1u);
    EXPECT_FALSE(std::filesystem::exists(Path()));

    TestSettings loaded;
    CRegistryPersistStorage storage("Recorder", nullptr);
    EXPECT_TRUE(storage.HasData());
    loaded.Load(storage);
    ExpectFilled(loaded);
}

TEST_F(RegistryPersistStorageTest, AFailedWriteIsReported)
{
    // The folders on this path do not exist and the storage does not create them, so the write has
    // to fail.
    const std::string path = mFolder.File("missing/folder/settings.acp");
    CRegistryPersistStorage storage("Settings", path.c_str());
    storage.Save(ULONG{1});
    // Save gives no result here, so the failure is remembered in the storage; a caller learns of
    // it from WriteFailed or Finish.
    EXPECT_TRUE(storage.WriteFailed());
    EXPECT_FALSE(storage.Finish());
}

} // namespace
