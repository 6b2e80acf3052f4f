/*
 * Checks the file prompter through a hook that replaces the system's open and save dialogs. For
 * each call the hook stores a copy of the request in gSeen, then lets gAnswer write the chosen
 * names or cancel. Tests compare the request with the filters and defaults they set, then read the
 * outcome through GetSelectedCount and GetFile. The fixture supplies a temporary registry, in
 * which the last chosen filter is remembered, and resets the hook's globals.
 */
#include "zkwinui/FilePrompter.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WinuiTestSupport.h"
#include "plat/user.h"
#include "zkbase/ApplicationId.h"
#include "zkwinui/Registry.h"

namespace {

// What the dialog was given.
struct SSeen
{
    BOOL save = FALSE;
    std::vector<std::string> filter;  // description, pattern, ...
    std::string defExt;
    std::string title;
    std::string file;
    DWORD flags = 0;
    DWORD filterIndex = 0;
    DWORD maxFile = 0;
};

std::vector<SSeen> gSeen;
// Answers a call: the text for lpstrFile (NULs inside) and the filter index
// chosen; an empty text cancels.
std::function<std::string(LPOPENFILENAMEA)> gAnswer;
DWORD gChosenIndex = 0;

BOOL Hook(LPOPENFILENAMEA ofn, BOOL save)
{
    SSeen seen;
    seen.save = save;
    // The filter is a run of NUL-terminated strings closed by an empty one. "Wave", NUL, "*.wav",
    // NUL, NUL gives two entries, and the step of strlen + 1 lands on the start of the next
    // string.
    for (const char* f = ofn->lpstrFilter; f && *f; f += strlen(f) + 1)
        seen.filter.push_back(f);
    seen.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "(null)";
    seen.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    // Copied now, because the answer is written into the same buffer further down.
    seen.file = ofn->lpstrFile;
    seen.flags = ofn->Flags;
    seen.filterIndex = ofn->nFilterIndex;
    seen.maxFile = ofn->nMaxFile;
    // Recorded before the answer is known, so cancelled prompts count in gSeen as well.
    gSeen.push_back(seen);
    std::string answer = gAnswer ? gAnswer(ofn) : std::string();
    if (answer.empty())
        return FALSE;
    // Copied by size, since the answer contains NULs and a string copy would stop at the first.
    memcpy(ofn->lpstrFile, answer.data(), answer.size());
    // Zero leaves the index as the prompter set it, like a user who does not touch the filter
    // list.
    if (gChosenIndex)
        ofn->nFilterIndex = gChosenIndex;
    return TRUE;
}

std::string Single(const char* path)
{
    // The first NUL ends the name and the second ends the list. They are appended one by one
    // because a literal would be cut at its first NUL.
    return std::string(path) + '\0' + '\0';
}

class FilePrompterTest : public testing::Test
{
protected:
    FilePrompterTest() { PlatSetFileDialogHook(Hook); }
    ~FilePrompterTest() override
    {
        PlatSetFileDialogHook(nullptr);
        gSeen.clear();
        gAnswer = nullptr;
        gChosenIndex = 0;
    }

    // Members are destroyed in reverse order, so the temporary registry outlives the key opened
    // after it.
    TempRegistry mRegistry;
    StApplicationId mProduct{49853};
    CRegistry mFileType{"Open", "File Type", nullptr};
};

TEST_F(FilePrompterTest, SavePromptOffersTheFiltersInOrderWithTheFirstPatternAsDefaultExtension)
{
    CFilePrompter prompter(nullptr);
    // A bare extension is turned into a pattern, "wav" into "*.wav"; the ready-made pattern list
    // on the next line is passed through unchanged.
    prompter.AddFilter("wav", "Wave");
    prompter.AddFilter("*.mpg;*.mpeg", "MPEG");
    prompter.SetDefault("/music/take.wav");
    gAnswer = [](LPOPENFILENAMEA) { return Single("/music/take two.wav"); };
    ASSERT_TRUE(prompter.PromptSaveAs());
    ASSERT_EQ(gSeen.size(), 1u);
    const SSeen& s = gSeen[0];
    EXPECT_TRUE(s.save);
    EXPECT_EQ(s.filter, (std::vector<std::string>{"Wave", "*.wav", "MPEG", "*.mpg;*.mpeg"}));
    EXPECT_EQ(s.defExt, "*.wav");
    EXPECT_EQ(s.title, "Save File");
    EXPECT_EQ(s.file, "/music/take.wav");
    EXPECT_EQ(s.maxFile, 260u);
    const DWORD wanted = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    EXPECT_EQ(s.flags & wanted, wanted);
    EXPECT_FALSE(s.flags & (OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT));
    // Filter indexes count from 1, so this is the first filter.
    EXPECT_EQ(s.filterIndex, 1u);

    ASSERT_EQ(prompter.GetSelectedCount(), 1);
    CString extension;
    EXPECT_STREQ(prompter.GetFile(0, extension), "/music/take two.wav");
    EXPECT_STREQ(extension, "wav");
}

TEST_F(FilePrompterTest, OpenPromptAddsAllFilesAndPreselectsIt)
{
    CFilePrompter prompter(nullptr);
    prompter.AddFilter("wav", "Wave");
    prompter.AddFilter("mp3", "MP3");
    prompter.AddFilter("ogg", "Vorbis");
    prompter.SetDefault("/music/ignored.wav");
    // No answer is set, so both prompts are cancelled; only what the dialog was given matters
    // here.
    EXPECT_FALSE(prompter.PromptOpen(false));
    prompter.PromptOpen(true);
    ASSERT_EQ(gSeen.size(), 2u);
    for (const SSeen& s : gSeen) {
        EXPECT_FALSE(s.save);
        EXPECT_EQ(s.filter, (std::vector<std::string>{"Wave", "*.wav", "MP3", "*.mp3", "Vorbis", "*.ogg",
                                                      "All Files", "*.*"}));
        EXPECT_EQ(s.defExt, "*.wav");
        EXPECT_EQ(s.title, "Open File");
        // The default name is used by the save prompt only; an open prompt starts with an empty
        // name.
        EXPECT_EQ(s.file, "");
        // An open prompt gets a far larger buffer than the 260 of the save prompt, whether or not
        // several files may be chosen.
        EXPECT_EQ(s.maxFile, 66560u);
        // Three filters were added, so the appended "All Files" is the fourth.
        EXPECT_EQ(s.filterIndex, 4u);
        EXPECT_TRUE(s.flags & OFN_FILEMUSTEXIST);
    }
    EXPECT_FALSE(gSeen[0].flags & OFN_ALLOWMULTISELECT);
    EXPECT_TRUE(gSeen[1].flags & OFN_ALLOWMULTISELECT);
}

TEST_F(FilePrompterTest, TheChosenFilterIsRememberedAndPreselectedNextTime)
{
    CFilePrompter prompter(&mFileType);
    for (const char* ext : {"wav", "mp3", "ogg"})
        prompter.AddFilter(ext, ext);
    gAnswer = [](LPOPENFILENAMEA) { return Single("/music/a.mp3"); };
    gChosenIndex = 2;
    ASSERT_TRUE(prompter.PromptOpen(false));
    EXPECT_EQ(mFileType.GetValue(0), 2u);
    // The hook now leaves the index alone, so the 2 seen in the second prompt must come from the
    // stored value.
    gChosenIndex = 0;
    ASSERT_TRUE(prompter.PromptOpen(false));
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].filterIndex, 4u);
    EXPECT_EQ(gSeen[1].filterIndex, 2u);

    // The save prompt reads and writes the same value.
    gChosenIndex = 3;
    // This prompt opens with the stored 2, and the choice of 3 then replaces it.
    ASSERT_TRUE(prompter.PromptSaveAs());
    EXPECT_EQ(gSeen[2].filterIndex, 2u);
    EXPECT_EQ(mFileType.GetValue(0), 3u);

    // A cancelled prompt remembers nothing and keeps no result.
    gAnswer = nullptr;
    gChosenIndex = 1;
    EXPECT_FALSE(prompter.PromptOpen(false));
    EXPECT_EQ(mFileType.GetValue(0), 3u);
    // The file chosen in the earlier prompt is dropped too, not kept as a leftover result.
    EXPECT_EQ(prompter.GetSelectedCount(), 0);
}

TEST_F(FilePrompterTest, SeveralChosenFilesEachGiveAPathAndExtension)
{
    CFilePrompter prompter(nullptr);
    gAnswer = [](LPOPENFILENAMEA) {
        // For several files the dialog returns the folder once, then the bare names, each ended by
        // a NUL, with an empty string at the end. The prompter has to join the folder to every
        // name.
        return std::string("/music") + '\0' + "one.wav" + '\0' + "two.MP3" + '\0' + "three" + '\0' + '\0';
    };
    ASSERT_TRUE(prompter.PromptOpen(true));
    ASSERT_EQ(prompter.GetSelectedCount(), 3);
    struct
    {
        const char* path;
        // The extension keeps its case, and a name without a dot gives an empty one.
        const char* extension;
    } expected[] = {{"/music/one.wav", "wav"}, {"/music/two.MP3", "MP3"}, {"/music/three", ""}};
    for (int i = 0; i < 3; ++i) {
        CString extension;
        EXPECT_STREQ(prompter.GetFile(i, extension), expected[i].path);
        EXPECT_STREQ(extension, expected[i].extension);
    }
    // Starts with text in it to show that an index past the end clears the extension instead of
    // leaving it untouched.
    CString extension("stale");
    EXPECT_STREQ(prompter.GetFile(3, extension), "");
    EXPECT_STREQ(extension, "");

    // The next prompt starts with no results.
    gAnswer = [](LPOPENFILENAMEA) { return Single("/music/only.ogg"); };
    ASSERT_TRUE(prompter.PromptOpen(true));
    EXPECT_EQ(prompter.GetSelectedCount(), 1);
}

TEST_F(FilePrompterTest, ARefusedDefaultNameIsDroppedAndTheSavePromptShownAgain)
{
    CFilePrompter prompter(nullptr);
    // The hex escape stops at the 'n', which is not a hex digit, so the name holds a single
    // control character.
    prompter.SetDefault("bad\x01name.wav");
    gAnswer = [](LPOPENFILENAMEA) { return Single("/music/good.wav"); };
    ASSERT_TRUE(prompter.PromptSaveAs());
    // The refused attempt never reached the hook, so the one recorded call is the repeat, made
    // with an empty name.
    ASSERT_EQ(gSeen.size(), 1u);  // the first dialog failed before showing
    EXPECT_EQ(gSeen[0].file, "");
    CString extension;
    EXPECT_STREQ(prompter.GetFile(0, extension), "/music/good.wav");

    // A plain Cancel is not asked again.
    gSeen.clear();
    gAnswer = nullptr;
    prompter.SetDefault("fine.wav");
    EXPECT_FALSE(prompter.PromptSaveAs());
    // One call, not two: the prompt is repeated for a refused name but not after a cancel.
    EXPECT_EQ(gSeen.size(), 1u);
}

} // namespace
