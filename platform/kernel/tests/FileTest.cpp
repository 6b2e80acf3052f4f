/*
 * Checks the Win32-style file calls on a real POSIX file system: creation dispositions, share
 * modes, file pointers, listings, moves and paths. Each test gets its own fixture and with it a
 * TempFolder, while WriteWholeFile and ReadWholeFile set up and inspect contents without going
 * through the handles under test. The last error belongs to the latest call, so it is read before
 * another file call can replace it. Out-parameters often start with a value the test does not
 * expect, which shows that the call wrote them.
 */
#include "plat/kernel.h"

#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class FileTest : public ::testing::Test {
protected:
    HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0)
    {
        return CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
    TempFolder dir;
};

// One row gives the state before the open and the outcome expected after it. An existing file
// starts as "old", so "old" afterwards means untouched, and an empty string means truncated or
// newly created.
struct DispositionCase {
    const char* name;
    bool exists;
    DWORD disposition;
    bool opens;
    DWORD error; // GetLastError after the call
    const char* contents; // afterwards; null: no file
};

TEST_F(FileTest, DispositionsCreateTruncateOrRefuse)
{
    const DispositionCase cases[] = {
        {"create new, missing", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"create new, existing", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"create always, existing", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"create always, missing", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        {"open existing, missing", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open existing, existing", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"open always, existing", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"open always, missing", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"truncate existing", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        {"truncate, missing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const DispositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "file";
        // The rows share one path, so whatever the row before left is removed; the result is
        // ignored because there may be no file.
        unlink(path.c_str());
        if (c.exists)
            WriteWholeFile(path, "old");
        // No row expects this value, so a row with ERROR_SUCCESS shows that the call itself
        // cleared the last error and did not just leave it alone.
        SetLastError(12345);
        HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        // The handle shares nothing, so leaving it open would make the next row's open depend on
        // this one.
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        // Contents are compared for refused opens too: CREATE_NEW on an existing file must leave
        // "old" in place.
        if (c.contents)
            EXPECT_EQ(ReadWholeFile(path), c.contents);
        else
            EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
}

TEST_F(FileTest, MissingFolderIsPathNotFound)
{
    EXPECT_EQ(Open(dir / "no/file", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    // CREATE_ALWAYS makes a missing file but not its missing folder, so it fails just as the read
    // does.
    EXPECT_EQ(Open(dir / "no/file", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA((dir / "no/file").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    // Here the folder exists and only the last part is missing, which turns the error into
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesA((dir / "file").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

struct ShareCase {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

// A second open has to pass two checks: the first handle must share the access the second asks
// for, and the second must share the access the first already has. A writer that shares reading
// still refuses a reader that does not share writing, since that reader would not accept the open
// writer. Access 0 neither reads nor writes, so it opens even beside a handle that shares nothing.
TEST_F(FileTest, ShareModesRefuseConflictingOpens)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    const ShareCase cases[] = {
        {"exclusive, then read", R, 0, R, SR | SW, false},
        {"shared read, then read", R, SR, R, SR, true},
        {"shared read, then write", R, SR, W, SR, false},
        {"writer sharing read, reader not sharing write", W, SR, R, SR, false},
        {"writer sharing read, reader sharing write", W, SR, R, SR | SW, true},
        {"all shared", R | W, SR | SW, R | W, SR | SW, true},
        {"query only never conflicts", R | W, 0, 0, SR | SW, true},
    };
    std::string path = dir / "shared";
    WriteWholeFile(path, "x");
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE first = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
        // Every row needs this open to succeed, which also shows that the handles of the row
        // before no longer hold the file.
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
        else
            CloseHandle(second);
        CloseHandle(first);
    }
    // Once closed, nothing holds the file.
    HANDLE again = Open(path, R | W, 0, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    // A sharing violation must not truncate the file it refused.
    EXPECT_EQ(Open(path, W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    // The exclusive handle blocks deletion as well; once it is closed below, the same delete
    // succeeds.
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    CloseHandle(again);
    // Still "x": the refused CREATE_ALWAYS above was turned down before it could truncate
    // anything.
    EXPECT_EQ(ReadWholeFile(path), "x");
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST_F(FileTest, ReadWriteAndPointer)
{
    HANDLE h = Open(dir / "rw", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // Eleven bytes less five gives position 6, where "world" begins.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    // Asks for 16 bytes with 5 left; the short read succeeds and n tells how many bytes of the
    // buffer count.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    // At the end a read succeeds with nothing.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // A target before the start of the file is an error, not a move to 0.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
    // Cuts the file at the pointer, so 11 bytes become 5.
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts as 7 so that the 0 below proves GetFileSize filled in the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 5u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(CloseHandle(h));
    // The handle value was released one line earlier, and a second close must recognise that and
    // refuse it.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

    HANDLE reader = Open(dir / "rw", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The handle was opened for reading only, so the write is refused by its access rights and not
    // by the share mode.
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(reader);
}

TEST_F(FileTest, OffsetsPastFourGigabytesDoNotWrap)
{
    HANDLE h = Open(dir / "sparse", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const ULONGLONG at = 5ull << 30; // 5 GB
    // 5 GB is 0x140000000, so the high half is 1 and the low half 0x40000000. An offset that lost
    // its high half would land at 1 GB, which is checked further down.
    LONG high = static_cast<LONG>(at >> 32);
    // The call answers the low half of the new position and hands the high half back through the
    // same variable it was read from.
    EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(at & 0xFFFFFFFF), &high, FILE_BEGIN), static_cast<DWORD>(at));
    EXPECT_EQ(high, 1);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "tail", 4, &n, nullptr));
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), static_cast<DWORD>(at + 4));
    EXPECT_EQ(sizeHigh, 1u);

    // An overlapped record carries the high half of the offset.
    OVERLAPPED ov = {};
    // One byte past the start of "tail", so the "A" replaces its second letter and the read below
    // gives "tAil".
    ov.Offset = static_cast<DWORD>(at + 1);
    ov.OffsetHigh = static_cast<DWORD>((at + 1) >> 32);
    EXPECT_TRUE(WriteFile(h, "A", 1, &n, &ov));
    // InternalHigh receives the number of bytes transferred.
    EXPECT_EQ(ov.InternalHigh, 1u);
    char buffer[4] = {};
    OVERLAPPED rd = {};
    rd.Offset = static_cast<DWORD>(at);
    rd.OffsetHigh = static_cast<DWORD>(at >> 32);
    EXPECT_TRUE(ReadFile(h, buffer, 4, &n, &rd));
    EXPECT_EQ(std::string(buffer, 4), "tAil");
    // Nothing was written at the wrapped offset.
    rd.OffsetHigh = 0;
    // At 1 GB the file is a hole and reads as zeros; a wrapped write would have left "tail" or "A"
    // here.
    EXPECT_TRUE(ReadFile(h, buffer, 4, &n, &rd));
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));

    // Without a high half a position past 4 GB cannot be answered.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    LARGE_INTEGER distance, position;
    distance.QuadPart = 0;
    // The Ex form returns the position in 64 bits, so it can answer 5 GB + 4 where the plain call
    // above could not.
    EXPECT_TRUE(SetFilePointerEx(h, distance, &position, FILE_END));
    EXPECT_EQ(static_cast<ULONGLONG>(position.QuadPart), at + 4);
    CloseHandle(h);
}

TEST_F(FileTest, FullDiskIsReported)
{
    // On Linux /dev/full opens normally but fails each write with ENOSPC, so a full disk can be
    // tested without filling one.
    HANDLE h = Open("/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts as 1 so that the 0 below shows the failed write reset the count.
    DWORD n = 1;
    EXPECT_FALSE(WriteFile(h, "data", 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
}

// Collects names in the order the find calls return them, so callers can check sorting too. The
// error is either the reason the first find failed or, after a full walk, what ended it; it is
// read before FindClose, which might change it.
std::vector<std::string> List(const std::string& pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    if (error)
        *error = GetLastError();
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST_F(FileTest, ListingsAreSortedWithDotsFirst)
{
    // The names mix upper and lower case to pin down the order. The expected list is what
    // comparing in lower case gives: '_' (0x5F) sorts before 'a' (0x61), while comparing in upper
    // case would put "_x" after "Sub".
    for (const char* name : {"b", "A.TXT", "c.txt", "B2", ".hidden", "_x", "a"})
        WriteWholeFile(dir / name, "1234");
    ASSERT_TRUE(CreateDirectoryA((dir / "Sub").c_str(), nullptr));
    DWORD error = 0;
    EXPECT_EQ(List(dir / "*", &error),
              (std::vector<std::string>{".", "..", ".hidden", "_x", "a", "A.TXT", "b", "B2", "c.txt", "Sub"}));
    EXPECT_EQ(error, (DWORD)ERROR_NO_MORE_FILES);
    // This pattern also takes names without a dot, such as "b" and "Sub": seven files, one folder
    // and the two dot entries make ten.
    EXPECT_EQ(List(dir / "*.*").size(), 10u);
    // Wildcard patterns ignore case, unlike the plain names looked up further down.
    EXPECT_EQ(List(dir / "*.txt"), (std::vector<std::string>{"A.TXT", "c.txt"}));
    // One question mark stands for exactly one character, so "." matches but ".." and "B2" do not.
    EXPECT_EQ(List(dir / "?"), (std::vector<std::string>{".", "a", "b"}));
    // An existing folder without a match and a missing folder both give an empty list; only the
    // error tells them apart.
    EXPECT_TRUE(List(dir / "*.wav", &error).empty());
    EXPECT_EQ(error, (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(List(dir / "none/*", &error).empty());
    EXPECT_EQ(error, (DWORD)ERROR_PATH_NOT_FOUND);

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir / "sub").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "names are matched as the file system spells them";
    find = FindFirstFileA((dir / "Sub").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "Sub");
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
    find = FindFirstFileA((dir / "c.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(CloseHandle(find)) << "a listing is closed with FindClose";
    // The refused CloseHandle must leave the listing open, or this close would fail.
    EXPECT_TRUE(FindClose(find));
}

TEST_F(FileTest, MoveCopyDeleteAndFolders)
{
    std::string a = dir / "a", b = dir / "b", c = dir / "c";
    WriteWholeFile(a, "first");
    WriteWholeFile(b, "second");
    // A plain move refuses an existing target. With the replace flag the contents of a take over
    // the name b, and a is gone from then on.
    EXPECT_FALSE(MoveFileA(a.c_str(), b.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadWholeFile(b), "first");
    EXPECT_FALSE(CopyFileA(b.c_str(), b.c_str(), TRUE));
    EXPECT_TRUE(CopyFileA(b.c_str(), c.c_str(), TRUE));
    // TRUE asks the copy to fail if the target exists, and the copy before this one has just
    // created c.
    EXPECT_FALSE(CopyFileA(b.c_str(), c.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadWholeFile(c), "first");
    // FALSE would permit overwriting c, so the failure comes from the source a, which was moved
    // away above.
    EXPECT_FALSE(CopyFileA(a.c_str(), c.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(DeleteFileA(c.c_str()));
    EXPECT_FALSE(DeleteFileA(c.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

    std::string sub = dir / "sub";
    EXPECT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // Only the last level of a path is created, so the missing parent x is an error.
    EXPECT_FALSE(CreateDirectoryA((dir / "x/y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // File calls refuse a folder with ERROR_ACCESS_DENIED, both for deleting and for opening.
    EXPECT_FALSE(DeleteFileA(sub.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFileA(sub.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // A single empty file is enough to keep the folder from being removed.
    WriteWholeFile(sub + "/f", "");
    EXPECT_FALSE(RemoveDirectoryA(sub.c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);

    EXPECT_TRUE(SetFileAttributesA(b.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA(b.c_str()), FILE_ATTRIBUTE_READONLY);
    // NORMAL means that no other attribute is set, so setting it clears the read-only mark.
    EXPECT_TRUE(SetFileAttributesA(b.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(b.c_str()), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileTest, CurrentAndFullPaths)
{
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that run later.
    char saved[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof saved, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Dir().c_str()));
    char buffer[4096];
    DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    char real[4096];
    // The current directory is reported with symbolic links resolved, so it is compared with the
    // real path and not with the name TempFolder gave.
    ASSERT_NE(realpath(dir.Dir().c_str(), real), nullptr);
    EXPECT_STREQ(buffer, real);
    EXPECT_EQ(length, strlen(real));
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), length + 1) << "too small: the size needed, with its NUL";
    char* part = nullptr;
    // The path is worked out as text: "x/.." cancels out and "./" drops away although neither x
    // nor y exists. The part pointer is set to the last name in the result.
    length = GetFullPathNameA("x/../y/./take.wav", sizeof buffer, buffer, &part);
    EXPECT_EQ(std::string(buffer), std::string(real) + "/y/take.wav");
    EXPECT_EQ(length, strlen(buffer));
    EXPECT_STREQ(part, "take.wav");
    EXPECT_FALSE(SetCurrentDirectoryA("missing-folder"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

} // namespace
