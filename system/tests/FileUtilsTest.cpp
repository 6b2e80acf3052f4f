/*
 * Checks the path helpers, the search for a free file name, and whole-file reading and writing.
 * The first tests work on strings alone; the later ones create real files and folders in a
 * temporary folder and look at what is left on disk. A name that cannot be built comes back as an
 * empty string. WriteFile goes through a temporary file beside the target, with .zk-new added to
 * its name, so a failed write must leave the old contents in place.
 */
#include "zksystem/FileUtils.h"

#include "zkbase/Handle.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

TEST(FileUtilsTest, NameParts)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* name;
        const char* bare;
        const char* folder;
    };
    // Only a dot after the last slash starts an extension, so my.folder does not count. A path
    // without a slash is returned whole as its own folder, and a name that begins with its only
    // dot is all extension with nothing left as bare name.
    const Case cases[] = {
        {"/my.folder/file", "", "file", "file", "/my.folder"},
        {"/a/b.c.wav", "wav", "b.c.wav", "b.c", "/a"},
        {"file.txt", "txt", "file.txt", "file", "file.txt"},
        {"/a/b.txt", "txt", "b.txt", "b", "/a"},
        {"/a/b/", "", "", "", "/a/b"},
        {"", "", "", "", ""},
        {"/a/.hidden", "hidden", ".hidden", "", "/a"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(UFileUtils::GetFileExtension(c.path), c.extension) << c.path;
        EXPECT_STREQ(UFileUtils::GetFileNameOnly(c.path), c.name) << c.path;
        EXPECT_STREQ(UFileUtils::GetFileNameWithoutExtension(c.path), c.bare) << c.path;
        EXPECT_STREQ(UFileUtils::GetPathOnly(c.path), c.folder) << c.path;
    }
}

TEST(FileUtilsTest, ReplaceExtension)
{
    EXPECT_STREQ(UFileUtils::ReplaceExtension("/a/b.txt", "mp3"), "/a/b.mp3");
    // The new extension may come with or without its dot. An empty one removes the dot as well,
    // and a name without an extension gets one added.
    EXPECT_STREQ(UFileUtils::ReplaceExtension("/a/b.txt", ".mp3"), "/a/b.mp3");
    EXPECT_STREQ(UFileUtils::ReplaceExtension("/a/b.txt", ""), "/a/b");
    EXPECT_STREQ(UFileUtils::ReplaceExtension("/a.d/b", "wav"), "/a.d/b.wav");
    EXPECT_STREQ(UFileUtils::ReplaceExtension("", "wav"), "");
}

TEST(FileUtilsTest, NumberedFileNames)
{
    EXPECT_STREQ(UFileUtils::GetNumberedFileName("/rec/take.wav", 0), "/rec/take.wav");
    // The second argument counts from zero while the name counts from one, so 1 gives "take 2".
    // Index 0 leaves the path as it is, and the number goes before the extension.
    EXPECT_STREQ(UFileUtils::GetNumberedFileName("/rec/take.wav", 1), "/rec/take 2.wav");
    EXPECT_STREQ(UFileUtils::GetNumberedFileName("/rec/take.wav", 2), "/rec/take 3.wav");
    EXPECT_STREQ(UFileUtils::GetNumberedFileName("/rec/take", 1), "/rec/take 2");
    EXPECT_STREQ(UFileUtils::GetNumberedFileName("/rec.d/take", 99999), "/rec.d/take 100000");
}

TEST(FileUtilsTest, ResultsThatWouldPassTheirPieceAreRefused)
{
    // 258 bytes of path: a number makes 260 bytes, one more than fits.
    std::string path = "/" + std::string(253, 'x') + ".wav";
    EXPECT_STREQ(UFileUtils::GetNumberedFileName(path.c_str(), 1), "");
    EXPECT_STREQ(UFileUtils::GetNumberedFileName(path.c_str(), 0), path.c_str());
    // This path has 257 bytes, and " 2" brings it to 259, the longest result that still fits.
    std::string fits = "/" + std::string(252, 'x') + ".wav";
    EXPECT_EQ(std::string(UFileUtils::GetNumberedFileName(fits.c_str(), 1)), "/" + std::string(252, 'x') + " 2.wav");
    std::string longPath = "/" + std::string(150, 'y') + "/" + std::string(150, 'y');
    EXPECT_STREQ(UFileUtils::ReplaceExtension(longPath.c_str(), "wav"), "");
    // A path of 302 bytes is too long to be rebuilt, but it is free and needs no number, so it is
    // returned unchanged.
    EXPECT_STREQ(UFileUtils::GetNonExistingFileName(longPath.c_str()), longPath.c_str());
    EXPECT_STREQ(UFileUtils::GetNonExistingFileName(""), "");
}

TEST(FileUtilsTest, NoFreeNameWhenNumberedNamesCannotBeMade)
{
    TempFolder folder;
    const std::string inner = folder / std::string(240, 'd');
    ASSERT_EQ(::mkdir(inner.c_str(), 0755), 0);
    const std::string take = inner + "/take.wav";
    // Makes sure that the temporary folder's own path is long enough for a number to push the name
    // past the limit.
    ASSERT_GT(take.size(), 258u);
    EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(take.c_str())), take);
    int fd = ::open(take.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The plain name is now taken and no numbered one can be built, so there is no answer to give.
    EXPECT_STREQ(UFileUtils::GetNonExistingFileName(take.c_str()), "");
}

TEST(FileUtilsTest, FileExist)
{
    TempFolder folder;
    folder.Write("here.txt", "x");
    EXPECT_TRUE(UFileUtils::FileExist((folder / "here.txt").c_str()));
    // A folder counts as existing too.
    EXPECT_TRUE(UFileUtils::FileExist(folder.Dir().c_str()));
    EXPECT_FALSE(UFileUtils::FileExist((folder / "missing.txt").c_str()));
    EXPECT_FALSE(UFileUtils::FileExist((folder / "missing/inner.txt").c_str()));
    EXPECT_FALSE(UFileUtils::FileExist(nullptr));
    UFileUtils::DeleteFileA((folder / "here.txt").c_str());
    EXPECT_FALSE(UFileUtils::FileExist((folder / "here.txt").c_str()));
    // Deleting a file that is already gone, or a null path, must pass quietly.
    UFileUtils::DeleteFileA((folder / "here.txt").c_str());
    UFileUtils::DeleteFileA(nullptr);
}

TEST(FileUtilsTest, NonExistingFileNameTakesTheFirstFreeNumber)
{
    TempFolder folder;
    const std::string take = folder / "take.wav";
    EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(take.c_str())), take);
    folder.Write("take.wav", "1");
    folder.Write("take 2.wav", "2");
    EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(take.c_str())), folder / "take 3.wav");
    folder.Write("take 4.wav", "4");
    // The search stops at the first gap, so the existing number 4 does not matter.
    EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(take.c_str())), folder / "take 3.wav");
}

TEST(FileUtilsTest, NonExistingFileNameChecksItsLastFallback)
{
    TempFolder folder;
    const std::string take = folder / "t";
    // Takes the plain name and the numbers 2 to 60000. Although 60001 is free, the expected answer
    // is the fixed fallback 100000, and once that is taken too the result is empty.
    for (int n = 1; n <= 60000; ++n) {
        const std::string name = n == 1 ? take : take + " " + std::to_string(n);
        int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(take.c_str())), take + " 100000");
    folder.Write("t 100000", "");
    EXPECT_STREQ(UFileUtils::GetNonExistingFileName(take.c_str()), "");
}

TEST(FileUtilsTest, WriteThenReadWholeFile)
{
    TempFolder folder;
    const std::string path = folder / "data.bin";
    UCHAR bytes[3000];
    // The values wrap at 256 and step by 13, so shifted or missing bytes show up in the
    // comparison.
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<UCHAR>(i * 13);
    ASSERT_TRUE(UFileUtils::WriteFile(path.c_str(), bytes, sizeof(bytes)));
    CHandle data;
    ASSERT_TRUE(UFileUtils::ReadFile(path.c_str(), data));
    ASSERT_EQ(data.GetSize(), sizeof(bytes));
    EXPECT_EQ(std::memcmp(data.GetBuffer(), bytes, sizeof(bytes)), 0);

    // A shorter write replaces the whole file and leaves nothing beside it.
    ASSERT_TRUE(UFileUtils::WriteFile(path.c_str(), bytes, 10));
    EXPECT_EQ(folder.Read("data.bin"), std::string(reinterpret_cast<char*>(bytes), 10));
    // A null buffer is accepted with a size of 0 and gives an empty file. Reading it must also
    // clear the 3000 bytes still in the handle.
    ASSERT_TRUE(UFileUtils::WriteFile(path.c_str(), nullptr, 0));
    ASSERT_TRUE(UFileUtils::ReadFile(path.c_str(), data));
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_FALSE(UFileUtils::FileExist((path + ".zk-new").c_str()));
}

TEST(FileUtilsTest, ReadFailuresLeaveNoData)
{
    TempFolder folder;
    CHandle data;
    UCHAR old[4] = {1, 2, 3, 4};
    // The handle starts with old bytes, so a size of 0 afterwards proves that a failed read clears
    // it.
    data.Append(old, 4);
    EXPECT_FALSE(UFileUtils::ReadFile((folder / "missing").c_str(), data));
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_FALSE(UFileUtils::ReadFile(nullptr, data));

    // A file of 4 GB or more is refused.
    const std::string huge = folder / "huge.bin";
    int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Extending the file by ftruncate writes no data. The size is exactly 2^32, whose low 32 bits
    // are zero, so a size cut to 32 bits would look like an empty file.
    ASSERT_EQ(::ftruncate(fd, 0x100000000LL), 0);
    ::close(fd);
    data.Append(old, 4);
    EXPECT_FALSE(UFileUtils::ReadFile(huge.c_str(), data));
    EXPECT_EQ(data.GetSize(), 0u);
}

TEST(FileUtilsTest, FailedWriteKeepsTheOldFile)
{
    TempFolder folder;
    const std::string path = folder / "settings.acp";
    folder.Write("settings.acp", "old settings");
    UCHAR bytes[] = {'n', 'e', 'w'};

    // The temporary file cannot be made: nothing changes.
    ASSERT_EQ(::mkdir((path + ".zk-new").c_str(), 0755), 0);
    EXPECT_FALSE(UFileUtils::WriteFile(path.c_str(), bytes, sizeof(bytes)));
    EXPECT_EQ(folder.Read("settings.acp"), "old settings");
    ::rmdir((path + ".zk-new").c_str());

    // The new file cannot take the old one's place: nothing changes.
    ASSERT_EQ(::mkdir((folder / "folder").c_str(), 0755), 0);
    folder.Write("folder/inside", "x");
    // The target is a folder with something in it, so the finished temporary file cannot be
    // renamed over it and must be removed again.
    EXPECT_FALSE(UFileUtils::WriteFile((folder / "folder").c_str(), bytes, sizeof(bytes)));
    EXPECT_EQ(folder.Read("folder/inside"), "x");
    EXPECT_FALSE(UFileUtils::FileExist((folder / "folder.zk-new").c_str()));

    EXPECT_FALSE(UFileUtils::WriteFile((folder / "missing/file").c_str(), bytes, sizeof(bytes)));
    EXPECT_FALSE(UFileUtils::WriteFile(nullptr, bytes, sizeof(bytes)));
}

} // namespace
