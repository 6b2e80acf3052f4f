// Settings saved to and loaded from a file the user picks.
#include "zkwinui/PersistUtils.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "TempFolder.h"
#include "WinuiTestSupport.h"
#include "plat/user.h"

namespace {

// One entry for a dialog request. The filter strings come in pairs, a label followed by its
// pattern.
struct SSeen
{
    BOOL save = FALSE;
    std::vector<std::string> filter;
};
std::vector<SSeen> gSeen;
std::string gChosen;  // empty: Cancel

// Stands in for the file dialog. It records the request before deciding the answer, so a cancelled
// dialog is counted in gSeen too.
BOOL Hook(LPOPENFILENAMEA ofn, BOOL save)
{
    SSeen seen;
    seen.save = save;
    // lpstrFilter is a run of NUL-terminated strings closed by an empty one. Stepping by strlen +
    // 1 lands on the next string, and the loop ends at the empty one.
    for (const char* f = ofn->lpstrFilter; f && *f; f += strlen(f) + 1)
        seen.filter.push_back(f);
    gSeen.push_back(seen);
    // The path needs two NULs after it, hence the + 2: a path of 10 characters needs nMaxFile of
    // at least 12. A path that does not fit is answered like Cancel.
    if (gChosen.empty() || gChosen.size() + 2 > ofn->nMaxFile)
        return FALSE;
    memcpy(ofn->lpstrFile, gChosen.c_str(), gChosen.size() + 1);
    ofn->lpstrFile[gChosen.size() + 1] = '\0';
    return TRUE;
}

// The hook and the two globals outlive a single test, so the destructor removes the hook and
// clears both. Otherwise the counts of gSeen and the empty gChosen that means Cancel would depend
// on which test ran before.
class PromptTest : public testing::Test
{
protected:
    PromptTest() { PlatSetFileDialogHook(Hook); }
    ~PromptTest() override
    {
        PlatSetFileDialogHook(nullptr);
        gSeen.clear();
        gChosen.clear();
    }

    TempFolder mFolder{"zkprompt"};
};

TEST_F(PromptTest, SaveOffersTheOneSettingsFilterAndLoadReadsTheFileBack)
{
    gChosen = mFolder.File("mine.acp");
    TestSettings saved;
    saved.Fill();
    ASSERT_TRUE(UPersistStorage::PromptSave(saved, "acp", "Zelkora Tavolen Settings"));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_TRUE(gSeen[0].save);
    // The label is the description with the pattern appended in brackets, built from the "acp"
    // passed in.
    EXPECT_EQ(gSeen[0].filter, (std::vector<std::string>{"Zelkora Tavolen Settings(*.acp)", "*.acp"}));
    const std::string text = ReadWholeFile(gChosen);
    EXPECT_NE(text.find("[Settings]"), std::string::npos);
    EXPECT_NE(text.find("Has Data=1"), std::string::npos);

    TestSettings loaded;
    ASSERT_TRUE(UPersistStorage::PromptLoad(loaded, "acp", "Zelkora Tavolen Settings"));
    ExpectFilled(loaded);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_FALSE(gSeen[1].save);
    // Loading offers one more pair than saving, so a settings file with another extension can
    // still be picked.
    EXPECT_EQ(gSeen[1].filter, (std::vector<std::string>{"Zelkora Tavolen Settings(*.acp)", "*.acp", "All Files",
                                                         "*.*"}));
}

TEST_F(PromptTest, LoadingAFileWithoutSettingsFailsAndTouchesNeitherTheObjectNorTheFile)
{
    const std::string contents[] = {
        "[Settings]\n0=5\n1=7\n",       // values but no "Has Data"
        "[Other]\nHas Data=1\n",        // "Has Data" of another section
        "just some words\n",
        "",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        gChosen = mFolder.File("other.acp");
        WriteWholeFile(gChosen, content);
        TestSettings object;
        strcpy(object.name, "untouched");
        object.number = 77;
        EXPECT_FALSE(UPersistStorage::PromptLoad(object, "acp", "Zelkora Tavolen Settings"));
        EXPECT_STREQ(object.name, "untouched");
        EXPECT_EQ(object.number, 77u);
        // A storage that has read values writes "Has Data" when it is destroyed, as the registry
        // storage tests show. Comparing the contents proves that a refused file does not get this
        // mark and so pass as settings next time.
        EXPECT_EQ(ReadWholeFile(gChosen), content);
    }
}

TEST_F(PromptTest, CancelledPromptsDoNothing)
{
    TestSettings object;
    object.Fill();
    object.trailer = object.number;  // as a load would leave it
    EXPECT_FALSE(UPersistStorage::PromptSave(object, "acp", "Zelkora Tavolen Settings"));
    EXPECT_FALSE(UPersistStorage::PromptLoad(object, "acp", "Zelkora Tavolen Settings"));
    ExpectFilled(object);
    // gChosen is still empty, so both dialogs were cancelled; the save must not have left a file
    // behind either.
    EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));
}

TEST_F(PromptTest, ASaveThatCannotWriteFails)
{
    // The hook checks just the length of the path, so the dialog succeeds here and the failure has
    // to come from the write.
    gChosen = mFolder.File("no/such/folder/mine.acp");
    TestSettings object;
    object.Fill();
    EXPECT_FALSE(UPersistStorage::PromptSave(object, "acp", "Zelkora Tavolen Settings"));
}

} // namespace
