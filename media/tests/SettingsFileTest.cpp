/*
 * Checks the exact text of a recording document's settings file and what loading such a file does
 * to a document. The keys are running numbers without names, so a value is known by its position
 * alone, and an added or dropped field shifts everything after it. The tests save a document,
 * compare the section's lines with an expected list or rewrite them as numbered values, and load
 * the result into a second document. Serial and object ids come from static counters that end up
 * in the file, so they are pinned before a test builds its documents.
 */
#include "MediaTestSupport.h"

#include "zkmedia/AudioCaptureSetting2.h"
#include "zkwinui/RegistryPersistStorage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The settings file of a new recording document whose objects were made
// with serial 7 and object ids from 100 on.
const std::vector<std::string> kNewDocument = {
    "0=7", "1=100", "2=2300",                                         // document
    "3=7", "4=101", "5=2300", "6=5",                                  // video type
    "7=7", "8=102", "9=2300", "10=2", "11=44100", "12=2", "13=16",   // audio codec
    "14=0", "15=", "16=0", "17=", "18=1048576", "19=0", "20=0",      //
    "21=7", "22=103", "23=2300", "24=8", "25=0", "26=", "27=0",      // Windows Media codec
    "28=7", "29=104", "30=2300", "31=320", "32=240", "33=1.333333", // video output
    "34=0", "35=29.970000", "36=1.333333", "37=0", "38=0", "39=1",   //
    "40=0", "41=2",                                                   //
    "42=7", "43=105", "44=2300", "45=0", "46=", "47=0", "48=", "49=95", "50=0", // video codec
    "51=7", "52=106", "53=2300", "54=0",                              // its settings
    "55=7", "56=107", "57=2300", "58=0", "59=", "60=0", "61=0",      // output file
    "62=7", "63=108", "64=2300", "65=0", "66=", "67=0", "68=", "69=1", "70=50", // audio source
    "Has Data=1",
};

// Gives each test its own folder and ini file and the same starting counters. Documents have to be
// built in the test body, after SetUp, or their ids would not start at 100.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedSerial = CPersistObject::sSerial;
        mSavedObjectId = CPersistObject::sObjectId;
        CPersistObject::SetSerial(7);
        // A new document takes nine ids, from 100 for itself to 108 for its audio source. A second
        // document in the same test continues above these.
        CPersistObject::sObjectId = 100;
    }
    void TearDown() override
    {
        CPersistObject::SetSerial(mSavedSerial);
        // The id counter is raised back but never lowered, so ids handed out during the test are
        // not given out again. With 40 saved and 109 reached it stays at 109; with 500 saved it
        // returns to 500.
        if (CPersistObject::sObjectId < mSavedObjectId)
            CPersistObject::sObjectId = mSavedObjectId;
    }

    void Save(CPersistObject& object)
    {
        CRegistryPersistStorage storage("Settings", mPath.c_str());
        object.Save(storage);
        EXPECT_TRUE(storage.Finish());
    }
    // ASSERT_TRUE leaves this helper and not the calling test, so after a failure here the test's
    // later checks see the object as it was before the load.
    void Load(CPersistObject& object)
    {
        CRegistryPersistStorage storage("Settings", mPath.c_str());
        ASSERT_TRUE(storage.HasData());
        object.Load(storage);
    }
    // The lines of the file's [Settings] section, in file order.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadWholeFile(mPath));
        std::string line;
        bool inSection = false;
        while (std::getline(text, line)) {
            // getline splits at the line feed alone; dropping the carriage return lets the same
            // expected lines match a file with either line ending.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[')
                inSection = line == "[Settings]";
            else if (inSection && !line.empty())
                lines.push_back(line);
        }
        return lines;
    }
    // The map sorts its keys as text, "10" before "2", so the tests look values up by number
    // instead of walking the map.
    std::map<std::string, std::string> Values() const
    {
        std::map<std::string, std::string> values;
        for (const std::string& line : Lines()) {
            // The first '=' separates key and value, so a value may contain more of them:
            // "66=hw:CARD=USB" gives key 66 and value "hw:CARD=USB".
            size_t eq = line.find('=');
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }
    // Writes a [Settings] section of the values 0 to n - 1 and "Has Data".
    void WriteNumbered(const std::vector<std::string>& values)
    {
        std::string text = "[Settings]\n";
        // The position in the vector becomes the key, so leaving out one element moves each later
        // value down by one key.
        for (size_t i = 0; i < values.size(); ++i)
            text += std::to_string(i) + "=" + values[i] + "\n";
        text += "Has Data=1\n";
        WriteWholeFile(mPath, text);
    }

    TempFolder mFolder;
    // Must stay below mFolder: members are initialised in declaration order, and this initialiser
    // calls mFolder.
    std::string mPath = mFolder.File("Tavolen.ini");
    ULONG mSavedSerial = 0;
    ULONG mSavedObjectId = 0;
};

TEST_F(SettingsFileTest, ANewDocumentWritesTheKeysZeroToSeventy)
{
    CAudioCaptureSetting2 settings;
    Save(settings);
    // Comparing the whole list checks order and count as well: 71 numbered lines and the marker
    // line, 72 in all.
    EXPECT_EQ(Lines(), kNewDocument);
}

TEST_F(SettingsFileTest, ReadingItBackSnapsOnlyTheAspectRatio)
{
    {
        CAudioCaptureSetting2 settings;
        Save(settings);
    }
    CAudioCaptureSetting2 loaded;
    // 1.5 is neither the default nor the saved ratio, so a 4:3 result below can come from the load
    // alone.
    loaded.GetVideoType().GetVideoOutput().SetAspectRatio(1.5);
    Load(loaded);
    CVideoOutput& output = loaded.GetVideoType().GetVideoOutput();
    // The file holds six decimals. The aspect ratio read as 1.333333 becomes exactly 4.0 / 3.0,
    // while the original ratio keeps the number as written.
    EXPECT_EQ(output.GetAspectRatio(), 4.0 / 3.0);
    EXPECT_EQ(output.GetOriginalAspectRatio(), 1.333333);
    EXPECT_EQ(output.GetFrameRate(), 29.97);
    // The first document used up ids 100 to 108, so finding them here shows that the load replaces
    // the ids the second document was made with.
    EXPECT_EQ(loaded.GetObjectId(), 100u);
    EXPECT_EQ(loaded.GetAudioSource().GetObjectId(), 108u);
    EXPECT_EQ(loaded.GetAudioSource().GetVolume(), 50);
}

TEST_F(SettingsFileTest, AKnownDocumentSavesItsValuesAndLoadsBackEqual)
{
    CAudioCaptureSetting2 settings;
    CAudioCodec& codec = settings.GetVideoType().GetAudioCodec();
    settings.GetVideoType().SetSplitterType(kSplitterMpeg1);
    codec.SetAudioType(kAudioTypeMp3);
    codec.SetSampleRate(48000);
    codec.SetDisplayName("MPEG Layer-3");
    codec.SetBitrate(128000);
    codec.SetKeepInfo(true);
    settings.GetVideoType().GetWmCodec().SetProfile("Voice");
    settings.GetVideoType().GetVideoOutput().SetFrameRate(25);
    settings.GetOutputFile().SetFilePath("/rec/take.mp3");
    settings.GetOutputFile().SetFileReplace(kFileReplaceFreeName);
    settings.GetAudioSource().SetDevice("hw:CARD=USB");
    settings.GetAudioSource().SetConnector("Mic");
    settings.GetAudioSource().SetAutoVolume(false);
    settings.GetAudioSource().SetVolume(80);
    Save(settings);

    // The index in the list equals the key, so each changed field is one replaced line. A text
    // takes two keys, its length and then its characters: "MPEG Layer-3" gives 14=12 and 15,
    // "hw:CARD=USB" gives 65=11 and 66.
    std::vector<std::string> expected = kNewDocument;
    expected[6] = "6=2";
    expected[10] = "10=4";
    expected[11] = "11=48000";
    expected[14] = "14=12";
    expected[15] = "15=MPEG Layer-3";
    expected[18] = "18=128000";
    expected[20] = "20=1";
    expected[25] = "25=5";
    expected[26] = "26=Voice";
    expected[35] = "35=25.000000";
    expected[58] = "58=13";
    expected[59] = "59=/rec/take.mp3";
    expected[61] = "61=2";
    expected[65] = "65=11";
    expected[66] = "66=hw:CARD=USB";
    expected[67] = "67=3";
    expected[68] = "68=Mic";
    expected[69] = "69=0";
    expected[70] = "70=80";
    EXPECT_EQ(Lines(), expected);

    CAudioCaptureSetting2 loaded;
    Load(loaded);
    // Has to be read before the next Save, which writes to the same path. Equal bytes also show
    // that the ids went through the load, as the loaded document was made with others.
    std::string first = ReadWholeFile(mPath);
    Save(loaded);
    EXPECT_EQ(ReadWholeFile(mPath), first);
    EXPECT_EQ(loaded.GetAudioSource().GetConnector(), "Mic");
    EXPECT_FALSE(loaded.GetAudioSource().GetAutoVolume());
    EXPECT_EQ(loaded.GetVideoType().GetAudioCodec().GetDisplayName(), "MPEG Layer-3");
    EXPECT_EQ(loaded.GetOutputFile().GetFileReplace(), kFileReplaceFreeName);
}

TEST_F(SettingsFileTest, CodecSettingsTakeOneMoreKeyAfterFiftyFour)
{
    CAudioCaptureSetting2 settings;
    CHandle bytes;
    const UCHAR raw[] = {0x0A, 0xFF};
    bytes.Append(raw, sizeof raw);
    settings.GetVideoType().SetVideoCodecSettings(bytes);
    Save(settings);

    std::vector<std::string> lines = Lines();
    // The 72 lines of a new document and one more for the block's bytes. The bytes are written as
    // hex digits after their count, so 0A FF becomes 54=2 and 55=0AFF.
    ASSERT_EQ(lines.size(), 73u);
    EXPECT_EQ(lines[54], "54=2");
    EXPECT_EQ(lines[55], "55=0AFF");
    for (size_t key = 56; key <= 71; ++key) {
        // Each later value sits one key higher than in a new document. For key 71 the list's
        // "70=50" is cut to "=50" and compared as "71=50".
        std::string shifted = kNewDocument[key - 1];
        EXPECT_EQ(lines[key], std::to_string(key) + shifted.substr(shifted.find('='))) << key;
    }

    CAudioCaptureSetting2 loaded;
    Load(loaded);
    ASSERT_EQ(loaded.GetVideoType().GetVideoCodecSettings().GetSize(), 2u);
    EXPECT_EQ(loaded.GetVideoType().GetVideoCodecSettings().GetBuffer()[1], 0xFF);
    // The volume is the last value, so it comes out right just when the load has stepped over the
    // extra key.
    EXPECT_EQ(loaded.GetAudioSource().GetVolume(), 50);
}

// An older document: the top record of version 2200 holds a plain file
// record for the output, and its source record of version 1001 ends with
// the connector; every later value follows on the next lower key.
TEST_F(SettingsFileTest, AnOlderDocumentLoadsWithItsGatedFields)
{
    {
        CAudioCaptureSetting2 settings;
        settings.GetOutputFile().SetFilePath("/rec/old.wav");
        settings.GetAudioSource().SetConnector("Line");
        Save(settings);
    }
    std::map<std::string, std::string> values = Values();
    std::vector<std::string> old;
    for (int key = 0; key <= 68; ++key) {
        // Keys 60 and 61 belong to the newer output record, and stopping at 68 drops the automatic
        // volume and the volume. That leaves 67 values, with the connector text moving from key 68
        // to 66.
        if (key != 60 && key != 61)
            old.push_back(values[std::to_string(key)]);
    }
    old[2] = "2200";
    old[62] = "1001"; // the source record's version, two keys lower
    WriteNumbered(old);

    CAudioCaptureSetting2 loaded;
    // These four are set away from their defaults on purpose: the old file has no values for them,
    // and the checks below expect the load to bring the defaults back instead of keeping what was
    // there.
    loaded.GetOutputFile().SetSameDirectory(true);
    loaded.GetOutputFile().SetFileReplace(kFileReplaceOverwrite);
    loaded.GetAudioSource().SetAutoVolume(false);
    loaded.GetAudioSource().SetVolume(10);
    Load(loaded);
    EXPECT_EQ(loaded.GetOutputFile().GetFilePath(), "/rec/old.wav");
    EXPECT_FALSE(loaded.GetOutputFile().GetSameDirectory());
    EXPECT_EQ(loaded.GetOutputFile().GetFileReplace(), kFileReplaceAsk);
    EXPECT_EQ(loaded.GetAudioSource().GetConnector(), "Line");
    EXPECT_TRUE(loaded.GetAudioSource().GetAutoVolume());
    EXPECT_EQ(loaded.GetAudioSource().GetVolume(), 50);
}

TEST_F(SettingsFileTest, AHandEditedFileLoadsWithinBounds)
{
    {
        CAudioCaptureSetting2 settings;
        Save(settings);
    }
    std::map<std::string, std::string> values = Values();
    std::vector<std::string> edited;
    for (int key = 0; key <= 70; ++key)
        edited.push_back(values[std::to_string(key)]);
    // The path's length claims 99999 characters while the text has 600; the load is expected to
    // keep the path set beforehand. The other edits are numbers out of range: quality -1 reads as
    // 100 and width 3 as 32.
    edited[58] = "99999";
    edited[59] = std::string(600, 'p');
    edited[49] = "-1";
    edited[31] = "3";
    edited[70] = "255";
    WriteNumbered(edited);

    CAudioCaptureSetting2 loaded;
    loaded.GetOutputFile().SetFilePath("/rec/kept.wav");
    Load(loaded);
    EXPECT_EQ(loaded.GetVideoType().GetVideoCodec().GetQuality(), 100);
    EXPECT_EQ(loaded.GetVideoType().GetVideoOutput().GetWidth(), 32);
    EXPECT_EQ(loaded.GetOutputFile().GetFilePath(), "/rec/kept.wav");
    // Just the upper bound is asked for here, after a broken path record; the exact result for 255
    // is checked where the records before it are intact.
    EXPECT_LE(loaded.GetAudioSource().GetVolume(), 100);
}

TEST_F(SettingsFileTest, ACodecSettingsBlockTheFileCannotHoldIsRefused)
{
    {
        CAudioCaptureSetting2 settings;
        Save(settings);
    }
    std::map<std::string, std::string> values = Values();
    std::vector<std::string> edited;
    for (int key = 0; key <= 70; ++key)
        edited.push_back(values[std::to_string(key)]);
    // The count promises bytes that no key holds. The block must come out empty, not partly
    // filled, and the storage must report the damage.
    edited[54] = "99999999";
    WriteNumbered(edited);

    CAudioCaptureSetting2 loaded;
    // The storage is built here and not in Load, because it has to outlive the load to be asked
    // about damage.
    CRegistryPersistStorage storage("Settings", mPath.c_str());
    loaded.Load(storage);
    EXPECT_TRUE(storage.IsDamaged());
    EXPECT_EQ(loaded.GetVideoType().GetVideoCodecSettings().GetSize(), 0u);
    EXPECT_LE(loaded.GetAudioSource().GetVolume(), 100);
}

TEST_F(SettingsFileTest, AValueOutOfRangeIsValidatedOnLoad)
{
    {
        CAudioCaptureSetting2 settings;
        Save(settings);
    }
    std::map<std::string, std::string> values = Values();
    std::vector<std::string> edited;
    for (int key = 0; key <= 70; ++key)
        edited.push_back(values[std::to_string(key)]);
    // Both ends of a range: a volume of 255 comes down to 100, and a frame rate of -7.5 goes up to
    // 2.5.
    edited[70] = "255";
    edited[35] = "-7.5";
    WriteNumbered(edited);

    CAudioCaptureSetting2 loaded;
    Load(loaded);
    EXPECT_EQ(loaded.GetAudioSource().GetVolume(), 100);
    EXPECT_EQ(loaded.GetVideoType().GetVideoOutput().GetFrameRate(), 2.5);
}

} // namespace
