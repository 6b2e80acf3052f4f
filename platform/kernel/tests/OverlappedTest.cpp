/*
 * Runs overlapped writes against real files, /dev/full and a FIFO, and checks when completion
 * routines run, on which thread and with what result. Fixture tests point each record's event
 * field at one Completions list, which Record fills and Collect waits on. Routines run inside the
 * issuing thread's alertable waits, so the list needs no lock, but a test must enter such a wait
 * before it can expect entries. Records and data buffers are locals and have to outlive the writes
 * that use them.
 */
#include "plat/kernel.h"

#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the completion routine saw, for one test's writes.
struct Completions {
    struct Entry {
        DWORD error;
        DWORD bytes;
        // Kept as an address, so a test can match an entry to the very record it passed in.
        LPOVERLAPPED overlapped;
        DWORD thread;
    };
    std::vector<Entry> entries;
};

// The record's event field carries the test's own data, as the system's
// asynchronous file writer keeps itself there.
void Record(DWORD error, DWORD bytes, LPOVERLAPPED overlapped)
{
    static_cast<Completions*>(overlapped->hEvent)->entries.push_back({error, bytes, overlapped, GetCurrentThreadId()});
}

// Sleeps alertably until `count` completions have arrived.
void Collect(const Completions& seen, size_t count)
{
    // At most 500 rounds of 10 ms, about five seconds, so a lost completion fails the caller's
    // size check instead of hanging the test.
    for (int i = 0; i < 500 && seen.entries.size() < count; ++i)
        SleepEx(10, TRUE);
}

class OverlappedTest : public ::testing::Test {
protected:
    HANDLE Open(const std::string& path, DWORD disposition = CREATE_ALWAYS)
    {
        return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_FLAG_OVERLAPPED,
                           nullptr);
    }
    OVERLAPPED At(ULONGLONG offset)
    {
        OVERLAPPED ov = {};
        // The offset is split into 32-bit halves: (4 << 30) + 100 becomes Offset 100 and
        // OffsetHigh 1.
        ov.Offset = static_cast<DWORD>(offset);
        ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
        ov.hEvent = &seen;
        return ov;
    }
    TempFolder dir;
    Completions seen;
};

TEST_F(OverlappedTest, CompletionsRunOnTheProducersThreadInItsAlertableWaits)
{
    HANDLE file = Open(dir / "out");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string blocks[] = {"first ", "second ", "third"};
    // Each offset is the sum of the lengths before it: "first " has 6 bytes and "second " 7, so
    // "third" starts at 13.
    OVERLAPPED records[3] = {At(0), At(6), At(13)};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WriteFileEx(file, blocks[i].data(), static_cast<DWORD>(blocks[i].size()), &records[i], Record));
    // Writes finish on their own, but their routines wait for an alertable wait.
    DWORD transferred = 0;
    // This blocks until the third write is done but is not alertable, so it must leave the list
    // empty.
    EXPECT_TRUE(GetOverlappedResult(file, &records[2], &transferred, TRUE));
    EXPECT_EQ(transferred, 5u);
    Sleep(20);
    // Nothing sets this event, so waits on it are left to end by timeout or by a completion.
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(never, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(seen.entries.empty());

    std::thread other([&] { SleepEx(50, TRUE); });
    // Joined before the check, so the other thread is gone when the list is read.
    other.join();
    EXPECT_TRUE(seen.entries.empty()) << "another thread's wait runs none of them";

    // WAIT_IO_COMPLETION says that the wait ended because a routine ran, not because the event was
    // set. Collect then picks up whatever this one wait did not deliver.
    EXPECT_EQ(WaitForSingleObjectEx(never, INFINITE, TRUE), WAIT_IO_COMPLETION);
    Collect(seen, 3);
    ASSERT_EQ(seen.entries.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen.entries[i].error, (DWORD)ERROR_SUCCESS);
        EXPECT_EQ(seen.entries[i].bytes, blocks[i].size());
        EXPECT_EQ(seen.entries[i].overlapped, &records[i]) << "in the order they were queued";
        EXPECT_EQ(seen.entries[i].thread, GetCurrentThreadId());
        EXPECT_TRUE(HasOverlappedIoCompleted(&records[i]));
    }
    CloseHandle(never);
    CloseHandle(file);
    EXPECT_EQ(ReadWholeFile(dir / "out"), "first second third");
}

TEST_F(OverlappedTest, OffsetsPastFourGigabytesDoNotWrap)
{
    HANDLE file = Open(dir / "sparse");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Exactly 100 bytes past 4 GiB: cut to 32 bits it would become 100 and overwrite "low".
    const ULONGLONG at = (4ull << 30) + 100;
    OVERLAPPED low = At(100), high = At(at);
    ASSERT_TRUE(WriteFileEx(file, "low", 3, &low, Record));
    ASSERT_TRUE(WriteFileEx(file, "high", 4, &high, Record));
    Collect(seen, 2);
    ASSERT_EQ(seen.entries.size(), 2u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(static_cast<ULONGLONG>(size.QuadPart), at + 4);
    char buffer[4] = {};
    DWORD n = 0;
    OVERLAPPED read = At(100);
    // The read is expected to finish within the call although the handle is overlapped, so the
    // buffer is used at once.
    ASSERT_TRUE(ReadFile(file, buffer, 3, &n, &read));
    EXPECT_EQ(std::string(buffer, 3), "low") << "the high write did not land on the low offset";
    read = At(at);
    ASSERT_TRUE(ReadFile(file, buffer, 4, &n, &read));
    EXPECT_EQ(std::string(buffer, 4), "high");
    CloseHandle(file);
}

TEST_F(OverlappedTest, FailuresReachTheRoutineAndClosingWaitsForPendingWrites)
{
    // Writes to this Linux device fail for lack of space, so a write can be accepted here and
    // still fail later. The error then has to show both in the result and in the routine's
    // argument.
    HANDLE full = CreateFileA("/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    OVERLAPPED ov = At(0);
    ASSERT_TRUE(WriteFileEx(full, "data", 4, &ov, Record));
    DWORD n = 0;
    EXPECT_FALSE(GetOverlappedResult(full, &ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
    Collect(seen, 1);
    ASSERT_EQ(seen.entries.size(), 1u);
    EXPECT_EQ(seen.entries[0].error, (DWORD)ERROR_DISK_FULL);
    CloseHandle(full);

    HANDLE reader = CreateFileA((dir / "r").c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // Without write access the call itself fails, unlike the write above, which was queued first.
    EXPECT_FALSE(WriteFileEx(reader, "x", 1, &ov, Record));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(reader);

    // A handle closed while its writes are queued still gets them written.
    seen.entries.clear();
    HANDLE file = Open(dir / "closed");
    // Twenty blocks of 64 KiB, 1,310,720 bytes in all, so some may still be queued when the handle
    // is closed.
    std::vector<std::string> data(20, std::string(65536, 'z'));
    std::vector<OVERLAPPED> records;
    // All records are added before the first write is issued, because a growing vector would move
    // them while pending writes hold their addresses.
    for (size_t i = 0; i < data.size(); ++i)
        records.push_back(At(i * 65536));
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_TRUE(WriteFileEx(file, data[i].data(), 65536, &records[i], Record));
    EXPECT_TRUE(CloseHandle(file));
    Collect(seen, data.size());
    EXPECT_EQ(seen.entries.size(), data.size());
    EXPECT_EQ(ReadWholeFile(dir / "closed").size(), data.size() * 65536);
}

TEST(OverlappedWaitTest, AnyThreadWaitsForAWriteBoundedOrToItsEnd)
{
    TempFolder dir;
    // A write into a full pipe stays pending until the pipe is read.
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The read end comes first and is non-blocking; a blocking open of a FIFO would wait here for
    // a writer that this same thread has yet to open.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HANDLE pipe = CreateFileA(fifo.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // 1 MiB is more than a Linux pipe holds by default, so the write cannot finish before the
    // reader drains it.
    const std::string data(1 << 20, 'p');
    OVERLAPPED ov = {};
    ov.Offset = 0xFFFFFFFFu; // at the pipe's position
    ov.OffsetHigh = 0xFFFFFFFFu;
    ASSERT_TRUE(WriteFileEx(pipe, data.data(), static_cast<DWORD>(data.size()), &ov, [](DWORD, DWORD, LPOVERLAPPED) {}));

    DWORD n = 0;
    // A zero timeout only polls and reports ERROR_IO_INCOMPLETE, while a nonzero one that runs out
    // reports WAIT_TIMEOUT.
    EXPECT_FALSE(GetOverlappedResultEx(pipe, &ov, &n, 0, FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_IO_INCOMPLETE);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(GetOverlappedResultEx(pipe, &ov, &n, 50, FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // The alertable form is refused, and the write stays pending for the waits that follow.
    EXPECT_FALSE(GetOverlappedResultEx(pipe, &ov, &n, 10, TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);

    // Another thread waits without limit while this one drains the pipe.
    BOOL waited = FALSE;
    DWORD moved = 0;
    std::thread waiter([&]() { waited = GetOverlappedResultEx(pipe, &ov, &moved, INFINITE, FALSE); });
    size_t drained = 0;
    char chunk[65536];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (drained < data.size() && std::chrono::steady_clock::now() < deadline) {
        // On an empty pipe this returns at once with nothing, hence the 1 ms pause before the next
        // try.
        const ssize_t got = read(reader, chunk, sizeof(chunk));
        if (got > 0)
            drained += static_cast<size_t>(got);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The waiter writes waited and moved, so they may be read only after this join.
    waiter.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(moved, data.size());
    // Lets the queued routine run while ov still exists; otherwise it would stay queued with a
    // pointer to a dead local.
    SleepEx(0, TRUE);
    CloseHandle(pipe);
    close(reader);
}

} // namespace
