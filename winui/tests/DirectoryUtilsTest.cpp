/*
 * Exercises the directory helpers against the real file system, mostly inside a temporary folder
 * made for each test. It covers finding the program's own folder, testing whether a folder exists,
 * and creating chains of missing folders. Two of the tests also check that the existence test
 * leaves the process's current directory as it was.
 */
#include "zkwinui/DirectoryUtils.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "TextCompare.h"

#include "WinuiTestSupport.h"

namespace {

TEST(DirectoryUtilsTest, AppDirectoryIsTheExecutablesFolder)
{
    const std::string directory(UDirectoryUtils::GetAppDirectory());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    // On Linux this link leads to the running program, which gives an expected value that does not
    // depend on the helper.
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(directory, executable.parent_path().string() + "/");
    EXPECT_EQ(UDirectoryUtils::GetAppSubDirectory("WM Profiles"), directory + "WM Profiles/");
}

TEST(DirectoryUtilsTest, ExistTellsFoldersAndKeepsTheCurrentDirectory)
{
    TempFolder folder;
    WriteWholeFile(folder.File("file.txt"), "x");
    const std::filesystem::path before = std::filesystem::current_path();
    EXPECT_TRUE(UDirectoryUtils::Exist(folder.Path().c_str()));
    // A path that exists but is a plain file does not count as a folder.
    EXPECT_FALSE(UDirectoryUtils::Exist(folder.File("file.txt").c_str()));
    EXPECT_FALSE(UDirectoryUtils::Exist(folder.File("none").c_str()));
    EXPECT_FALSE(UDirectoryUtils::Exist(""));
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(DirectoryUtilsTest, ExistKeepsACurrentDirectoryOfAnyLength)
{
    TempFolder folder;
    // A current folder whose path is longer than 260 bytes.
    std::filesystem::path deep = folder.Path();
    // Each pass adds 61 bytes, a separator and 60 letters, until the path has at least 400. Every
    // single name stays well below the usual 255-byte limit for one component.
    while (deep.string().size() < 400)
        deep /= std::string(60, 'd');
    std::filesystem::create_directories(deep);
    // current_path() reports a path with symbolic links resolved, so the expected path is resolved
    // too before the two are compared.
    deep = std::filesystem::canonical(deep);
    std::filesystem::create_directories(folder.File("other"));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(deep);
    const bool exists = UDirectoryUtils::Exist(folder.File("other").c_str());
    const bool missing = UDirectoryUtils::Exist(folder.File("none").c_str());
    const std::filesystem::path after = std::filesystem::current_path();
    // The old folder is restored before the results are checked, so the following tests start from
    // it whatever the outcome here.
    std::filesystem::current_path(before);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(missing);
    EXPECT_EQ(after, deep);
}

TEST(DirectoryUtilsTest, EstablishPathCreatesTheMissingFoldersParentsFirst)
{
    TempFolder folder;
    EXPECT_TRUE(UDirectoryUtils::EstablishPath(folder.File("a/b c/d/take.wav").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("a/b c/d")));
    // The last component is taken as a file name: the folders before it are created, the file
    // itself is not.
    EXPECT_FALSE(std::filesystem::exists(folder.File("a/b c/d/take.wav")));
    // Existing folders are fine, and a bare file name needs none.
    EXPECT_TRUE(UDirectoryUtils::EstablishPath(folder.File("a/b c/d/again.wav").c_str()));
    EXPECT_TRUE(UDirectoryUtils::EstablishPath("take.wav"));
}

TEST(DirectoryUtilsTest, CreateDirectoryIfNotExist)
{
    TempFolder folder;
    // A trailing '/' names the same folder.
    EXPECT_TRUE(UDirectoryUtils::CreateDirectoryIfNotExist(folder.File("x/y/").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("x/y")));
    // A folder that is already there counts as success.
    EXPECT_TRUE(UDirectoryUtils::CreateDirectoryIfNotExist(folder.File("x/y").c_str()));
    // A relative name without '/' that does not exist cannot be created.
    EXPECT_FALSE(UDirectoryUtils::CreateDirectoryIfNotExist("zkwinui-no-such-folder"));
    // A file in the way.
    WriteWholeFile(folder.File("file"), "x");
    EXPECT_FALSE(UDirectoryUtils::CreateDirectoryIfNotExist(folder.File("file/sub").c_str()));
    EXPECT_FALSE(UDirectoryUtils::EstablishPath(folder.File("file/sub/take.wav").c_str()));

    // Unlike CreateDirectoryIfNotExist, this call fails when the folder exists. The second call
    // leaves out the '/' and still meets the folder made by the first.
    EXPECT_TRUE(UDirectoryUtils::CreateDirectoryA(folder.File("single/").c_str()));
    EXPECT_FALSE(UDirectoryUtils::CreateDirectoryA(folder.File("single").c_str()));
}

} // namespace
