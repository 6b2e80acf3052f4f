/*
 * Builds a drop of a file, a folder and a file with a very long path, and checks the path objects
 * that the list makes from it. The entries keep the drop order, and a folder becomes a directory
 * path holding the files found inside it. The last step takes one path out of the list and into
 * the test's ownership.
 */
#include "zkwinui/DropFileList.h"

#include <gtest/gtest.h>

#include "TextCompare.h"

#include <memory>
#include <string>

#include "WinuiTestSupport.h"
#include "zkwinui/Path.h"

TEST(DropFileListTest, FilesAndFoldersInDropOrder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.File("Album"));
    WriteWholeFile(folder.File("Album/track.wav"), "x");
    WriteWholeFile(folder.File("take.wav"), "x");
    // A name longer than a 255-character buffer is read whole.
    std::string deep = folder.File(std::string(120, 'd') + "/" + std::string(120, 'e'));
    // The full name has at least 120 + 120 + 120 characters plus separators, so it exceeds 255
    // although each component is legal.
    std::filesystem::create_directories(deep);
    std::string longName = deep + "/" + std::string(120, 'n');
    WriteWholeFile(longName, "x");
    ASSERT_TRUE(std::filesystem::exists(longName));

    std::string album = folder.File("Album");
    std::string take = folder.File("take.wav");
    const char* paths[] = {take.c_str(), album.c_str(), longName.c_str()};
    HDROP drop = PlatCreateDrop(paths, 3);
    CDropFileList list(drop);
    // The drop is freed before the list is examined, so the list must already hold its own copies
    // of the names.
    DragFinish(drop);

    ASSERT_EQ(list.GetPathCount(), 3);
    EXPECT_FALSE(list.GetPath(0)->IsDir());
    EXPECT_EQ(list.GetPath(0)->GetFilePath(), take);
    ASSERT_TRUE(list.GetPath(1)->IsDir());
    auto* directory = static_cast<CDirectoryPath*>(list.GetPath(1));
    EXPECT_EQ(directory->GetFilePath(), album + "/");
    ASSERT_EQ(directory->GetPathCount(), 1);
    EXPECT_EQ(directory->GetPath(0)->GetFilePath(), album + "/track.wav");
    EXPECT_EQ(list.GetPath(2)->GetFilePath(), longName);
    // An index one past the end gives null.
    EXPECT_EQ(list.GetPath(3), nullptr);

    // The unique_ptr will delete this path, so LetLoose must take it off the list without deleting
    // it; otherwise it would be freed twice.
    std::unique_ptr<CPath> loose(list.GetPath(0));
    list.LetLoose(loose.get());
    EXPECT_EQ(list.GetPathCount(), 2);
}
