/*
 * Checks the folder prompter without a real dialog on screen. A hook stands in for the browse
 * dialog: it records the title, flags and preselected folder in gSeen and answers from gAnswer.
 * The fixture installs the hook before each test and clears both globals afterwards, so a test
 * sets gAnswer, prompts, and then compares the record with the prompter's own path.
 */
#include "zkwinui/DirectoryPrompter.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "TextCompare.h"

#include "TempFolder.h"
#include "plat/shell.h"

namespace {

struct SSeen
{
    int calls = 0;
    std::string title;
    UINT flags = 0;
    std::string selection;
};
SSeen gSeen;
std::string gAnswer;  // empty: Cancel

BOOL Hook(LPBROWSEINFOA info, LPCSTR selection, LPSTR chosen)
{
    ++gSeen.calls;
    gSeen.title = info->lpszTitle ? info->lpszTitle : "(null)";
    gSeen.flags = info->ulFlags;
    gSeen.selection = selection;
    if (gAnswer.empty())
        return FALSE;
    strcpy(chosen, gAnswer.c_str());
    return TRUE;
}

class DirectoryPrompterTest : public testing::Test
{
protected:
    DirectoryPrompterTest()
    {
        std::filesystem::create_directory(mFolder.File("takes"));
        PlatSetBrowseFolderHook(Hook);
    }
    // The globals outlive the fixture, so they are reset here; otherwise the call count and the
    // answer would leak into the next test.
    ~DirectoryPrompterTest() override
    {
        PlatSetBrowseFolderHook(nullptr);
        gSeen = SSeen{};
        gAnswer.clear();
    }

    TempFolder mFolder{"zkdirprompt"};
};

TEST_F(DirectoryPrompterTest, OpenAndSavePromptsDifferOnlyInTheNewFolderButton)
{
    CDirectoryPrompter prompter;
    gAnswer = mFolder.File("takes");
    ASSERT_TRUE(prompter.PromptOpen());
    // Only the open prompt adds the flag that hides the new-folder button; the save prompt below
    // sends 0x69 alone.
    EXPECT_EQ(gSeen.flags, 0x69u | BIF_NONEWFOLDERBUTTON);
    EXPECT_EQ(gSeen.title, "Browse...");
    EXPECT_EQ(prompter.GetPath(), mFolder.File("takes"));
    ASSERT_TRUE(prompter.PromptSaveAs());
    EXPECT_EQ(gSeen.flags, 0x69u);
}

TEST_F(DirectoryPrompterTest, TheDefaultPathIsPreselected)
{
    CDirectoryPrompter prompter;
    prompter.SetTitle("Output folder");
    prompter.SetDefaultPath(mFolder.File("takes/").c_str());
    // The answer differs from the default folder, so a chosen path that overwrote the default, or
    // the reverse, would show. The trailing '/' is missing from the preselection but kept in
    // GetDefaultPath().
    gAnswer = "/";
    ASSERT_TRUE(prompter.PromptOpen());
    EXPECT_EQ(gSeen.title, "Output folder");
    EXPECT_EQ(gSeen.selection, mFolder.File("takes"));
    EXPECT_EQ(prompter.GetPath(), "/");
    EXPECT_EQ(prompter.GetDefaultPath(), mFolder.File("takes/"));
}

TEST_F(DirectoryPrompterTest, ACancelledPromptKeepsThePathItHad)
{
    CDirectoryPrompter prompter;
    gAnswer = mFolder.File("takes");
    ASSERT_TRUE(prompter.Prompt());
    gAnswer.clear();
    EXPECT_FALSE(prompter.Prompt());
    // Two calls show that the second prompt really reached the dialog and was cancelled there.
    EXPECT_EQ(gSeen.calls, 2);
    EXPECT_EQ(prompter.GetPath(), mFolder.File("takes"));
}

} // namespace
