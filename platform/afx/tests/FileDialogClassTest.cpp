// CFileDialog over the file dialogs, answered by their test hook.
#include "plat/afx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies of what the dialog was given, so that a test can check them after DoModal has returned
// and the structure's pointers may no longer hold.
struct Seen {
    BOOL save = FALSE;
    std::vector<std::string> filter;
    std::string file;
    std::string defExt;
    DWORD flags = 0;
};
Seen gSeen;
std::string gAnswer;  // NULs inside; empty: Cancel

BOOL Hook(LPOPENFILENAMEA ofn, BOOL save)
{
    // Starts afresh on each call, so nothing from an earlier dialog can satisfy a check.
    gSeen = Seen{};
    gSeen.save = save;
    // The filter is a run of NUL-ended texts closed by an empty one. Each step skips a text and
    // its NUL, and a null filter gives an empty list.
    for (const char* f = ofn->lpstrFilter; f && *f; f += std::strlen(f) + 1)
        gSeen.filter.push_back(f);
    gSeen.file = ofn->lpstrFile;
    gSeen.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    gSeen.flags = ofn->Flags;
    // An answer too large for the caller's buffer also counts as Cancel, and nothing is written.
    if (gAnswer.empty() || gAnswer.size() > ofn->nMaxFile)
        return FALSE;
    // Copies by size because the answer may hold several texts with NULs between them, where a
    // string copy would stop at the first.
    std::memcpy(ofn->lpstrFile, gAnswer.data(), gAnswer.size());
    return TRUE;
}

class FileDialogClassTest : public ::testing::Test {
protected:
    void SetUp() override { PlatSetFileDialogHook(Hook); }
    void TearDown() override
    {
        PlatSetFileDialogHook(nullptr);
        gAnswer.clear();
    }
};

TEST_F(FileDialogClassTest, PassesTheFilterDefaultsAndFlagsToTheDialog)
{
    // The hook copies only the bytes in the answer, so the closing NUL has to be part of it.
    gAnswer = std::string("/music/take.one.wav") + '\0';
    CFileDialog dlg(FALSE, "wav", "take", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Wave (*.wav)|*.wav|All Files|*.*||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(gSeen.save);
    // The bars separate the texts, and the double bar at the end adds no empty entry.
    EXPECT_EQ(gSeen.filter, (std::vector<std::string>{"Wave (*.wav)", "*.wav", "All Files", "*.*"}));
    EXPECT_EQ(gSeen.file, "take");
    EXPECT_EQ(gSeen.defExt, "wav");
    EXPECT_EQ(gSeen.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_STREQ(dlg.GetPathName(), "/music/take.one.wav");
    EXPECT_STREQ(dlg.GetFileName(), "take.one.wav");
    EXPECT_STREQ(dlg.GetFileExt(), "wav");
    // Only the last extension is cut off, so "take.one.wav" gives "take.one".
    EXPECT_STREQ(dlg.GetFileTitle(), "take.one");
    POSITION pos = dlg.GetStartPosition();
    EXPECT_STREQ(dlg.GetNextPathName(pos), "/music/take.one.wav");
    // With a single file, the first step already uses up the position.
    EXPECT_EQ(pos, nullptr);
}

TEST_F(FileDialogClassTest, FilterWithoutClosingBarsEndsAllTheSame)
{
    // gAnswer is empty here, so the hook cancels, but it has recorded the filter by then.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Wave|*.wav");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(gSeen.save);
    EXPECT_EQ(gSeen.filter, (std::vector<std::string>{"Wave", "*.wav"}));
    CFileDialog none(TRUE);
    none.DoModal();
    EXPECT_TRUE(gSeen.filter.empty());
}

TEST_F(FileDialogClassTest, WalksSeveralChosenFilesAsFullPaths)
{
    // Several files come as the folder followed by bare names, which are joined to it with a
    // slash; the root "/" gets no second one, so "a.mp3" becomes "/a.mp3". A lone entry is already
    // a full path and is used as it stands.
    struct Case {
        std::string answer;
        std::vector<std::string> paths;
    } cases[] = {
        {std::string("/music") + '\0' + "a.mp3" + '\0' + "b.wav" + '\0' + '\0', {"/music/a.mp3", "/music/b.wav"}},
        {std::string("/") + '\0' + "a.mp3" + '\0' + "b" + '\0' + '\0', {"/a.mp3", "/b"}},
        {std::string("/music/a.mp3") + '\0' + '\0', {"/music/a.mp3"}},
    };
    for (const Case& c : cases) {
        // A new zeroed buffer for each case keeps the end of a longer answer from being read as
        // another name. It has to live until the walk below is done.
        std::vector<char> buffer(4096, '\0');
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT);
        dlg.m_ofn.lpstrFile = buffer.data();
        dlg.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        gAnswer = c.answer;
        ASSERT_EQ(dlg.DoModal(), IDOK);
        std::vector<std::string> paths;
        // The position turns null after the last file, which ends the loop.
        for (POSITION pos = dlg.GetStartPosition(); pos;)
            paths.push_back(static_cast<const char*>(dlg.GetNextPathName(pos)));
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(FileDialogClassTest, NothingChosenGivesNoPosition)
{
    CFileDialog dlg(TRUE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetStartPosition(), nullptr);
    EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
}

} // namespace
