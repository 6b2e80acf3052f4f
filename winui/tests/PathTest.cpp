/*
 * Builds a small folder tree on disk and checks how CDirectoryPath lists it as child paths. The
 * fixture creates the files and points mRoot at the temporary folder but lists nothing, so a test
 * can add entries before its own Populate call reads the disk. Names then turns one level of the
 * result into strings for comparing, and deeper levels are reached by casting a folder's child to
 * CDirectoryPath.
 */
#include "zkwinui/Path.h"

#include <gtest/gtest.h>

#include "TextCompare.h"

#include <vector>

#include "WinuiTestSupport.h"

namespace {

std::vector<std::string> Names(const CDirectoryPath& directory)
{
    std::vector<std::string> names;
    for (int i = 0; i < directory.GetPathCount(); ++i) {
        CPath* path = directory.GetPath(i);
        names.emplace_back(path->GetFilePath() + (path->IsDir() ? " dir" : ""));
    }
    return names;
}

class PathTest : public testing::Test
{
protected:
    PathTest()
    {
        std::filesystem::create_directories(mFolder.File("Sub/Deep"));
        WriteWholeFile(mFolder.File("b.wav"), "x");
        WriteWholeFile(mFolder.File("A.mp3"), "x");
        WriteWholeFile(mFolder.File("c.WAV"), "x");
        WriteWholeFile(mFolder.File("Sub/inner.mp3"), "x");
        WriteWholeFile(mFolder.File("Sub/Deep/deepest.txt"), "x");
        mRoot.SetFilePath(mFolder.Path().c_str());
    }
    std::string P(const char* name) const { return mFolder.File(name); }

    TempFolder mFolder;
    CDirectoryPath mRoot;
};

TEST_F(PathTest, PopulateListsTheWholeTree)
{
    mRoot.Populate();
    // The order ignores case and mixes files with folders: A, b, c, Sub. A folder's path ends in a
    // slash.
    EXPECT_EQ(Names(mRoot), (std::vector<std::string>{P("A.mp3"), P("b.wav"), P("c.WAV"), P("Sub/") + " dir"}));
    auto* sub = static_cast<CDirectoryPath*>(mRoot.GetPath(3));
    EXPECT_EQ(Names(*sub), (std::vector<std::string>{P("Sub/Deep/") + " dir", P("Sub/inner.mp3")}));
    auto* deep = static_cast<CDirectoryPath*>(sub->GetPath(0));
    EXPECT_EQ(Names(*deep), (std::vector<std::string>{P("Sub/Deep/deepest.txt")}));
    EXPECT_EQ(mRoot.GetPath(4), nullptr);
    EXPECT_EQ(mRoot.GetPath(-1), nullptr);

    // A second listing appends again.
    mRoot.Populate();
    // Nothing is cleared first, so the 4 entries become 4 + 4.
    EXPECT_EQ(mRoot.GetPathCount(), 8);
}

TEST_F(PathTest, AnExtensionLimitsTheFirstLevelOnly)
{
    std::filesystem::create_directories(mFolder.File("Folder.wav"));
    WriteWholeFile(mFolder.File("Folder.wav/any.txt"), "x");
    mRoot.Populate("wav");
    // The match ignores case, so c.WAV stays. A folder is judged by its name like a file:
    // Folder.wav passes and Sub does not. Below it the filter no longer applies, so any.txt is
    // listed.
    EXPECT_EQ(Names(mRoot), (std::vector<std::string>{P("b.wav"), P("c.WAV"), P("Folder.wav/") + " dir"}));
    EXPECT_EQ(Names(*static_cast<CDirectoryPath*>(mRoot.GetPath(2))),
              (std::vector<std::string>{P("Folder.wav/any.txt")}));
}

TEST_F(PathTest, LetLooseHandsAChildOver)
{
    mRoot.Populate();
    CPath* first = mRoot.GetPath(0);
    // The child leaves the list undeleted and belongs to the caller from here on, hence the delete
    // below.
    mRoot.LetLoose(first);
    EXPECT_EQ(mRoot.GetPathCount(), 3);
    EXPECT_EQ(first->GetFilePath(), P("A.mp3"));
    delete first;
}

TEST_F(PathTest, LinkLoopsAreNotFollowed)
{
    // The link leads back to the root, so following it would go round through Sub/Deep/loop
    // without end.
    std::filesystem::create_directory_symlink(mFolder.Path(), mFolder.File("Sub/Deep/loop"));
    mRoot.Populate();
    auto* sub = static_cast<CDirectoryPath*>(mRoot.GetPath(3));
    auto* deep = static_cast<CDirectoryPath*>(sub->GetPath(0));
    ASSERT_EQ(deep->GetPathCount(), 2);
    CPath* loop = deep->GetPath(1);
    EXPECT_TRUE(loop->IsDir());
    EXPECT_EQ(loop->GetFilePath(), P("Sub/Deep/loop/"));
    // The link is still listed as a folder, only without children.
    EXPECT_EQ(static_cast<CDirectoryPath*>(loop)->GetPathCount(), 0);
}

TEST_F(PathTest, MissingFoldersHaveNoChildren)
{
    CDirectoryPath missing;
    missing.SetFilePath(P("none/").c_str());
    missing.Populate();
    EXPECT_EQ(missing.GetPathCount(), 0);
    EXPECT_FALSE(CPath::IsDir(P("none").c_str()));
    EXPECT_FALSE(CPath::IsDir(P("b.wav").c_str()));
    EXPECT_TRUE(CPath::IsDir(P("Sub").c_str()));
    EXPECT_FALSE(CPath::IsDir(nullptr));
}

} // namespace
