/*
 * Tests the asynchronous file writer on real files: overwriting, appending, offsets past 4 GiB,
 * failures to open or write, and closing from another thread. The usual order is SetFilePath,
 * Create, Open, some writes and Close, after which the file is read back and compared byte for
 * byte. Calls that might hang go through ReturnsWithin, so a hang fails the test instead of
 * stalling the run.
 */
#include "zksystem/AsyncFileWriter.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes climb by 3 from the seed and wrap at 256, so Block(3, 'a') is "adg". Lost, shifted or
// swapped data therefore shows up in a comparison.
std::string Block(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 3);
    return bytes;
}

bool Write(CAsyncFileWriter& writer, const std::string& bytes)
{
    return writer.WriteData(reinterpret_cast<const UCHAR*>(bytes.data()), static_cast<ULONG>(bytes.size()));
}

// Opens up the write position and the close wait limit, which the tests need to check or shorten.
class CTestFileWriter : public CAsyncFileWriter {
public:
    ULONGLONG Position() const { return mPosition; }
    void SetCloseWaitLimit(ULONG ms) { mCloseWaitLimit = ms; }
};

// Runs call on a thread of its own; false when it has not returned within
// the limit (the thread and what it holds are then left behind on purpose,
// a hung close cannot be undone).
bool ReturnsWithin(std::function<void()> call, std::chrono::seconds limit)
{
    // The promise is shared because the detached thread may still use it after a timeout has ended
    // this function. A future taken from a promise also does not block in its destructor.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([call, done]() {
        call();
        done->set_value();
    }).detach();
    return finished.wait_for(limit) == std::future_status::ready;
}

TEST(AsyncFileWriterTest, OverwriteLeavesExactlyTheBytesWritten)
{
    TempFolder folder;
    folder.Write("out.bin", std::string(5000, 'o'));
    CTestFileWriter writer;
    writer.SetFilePath((folder / "out.bin").c_str(), true);
    char path[260];
    writer.GetFilePath(path);
    EXPECT_EQ(std::string(path), folder / "out.bin");
    ASSERT_TRUE(writer.Create());
    ASSERT_TRUE(writer.Open());
    EXPECT_TRUE(writer.IsOpen());
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        // Sizes run from 700 to 979 bytes, so the blocks do not end at even steps. Together they
        // make 8395 bytes, more than the 5000 old ones.
        const std::string block = Block(700 + i * 31, static_cast<char>(i));
        expected += block;
        EXPECT_TRUE(Write(writer, block));
    }
    // Checked before Close, so the position has to advance as writes are accepted.
    EXPECT_EQ(writer.Position(), expected.size());
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(folder.Read("out.bin"), expected);
}

TEST(AsyncFileWriterTest, AppendStartsAtTheOldEnd)
{
    TempFolder folder;
    const std::string old = Block(1000, 'a');
    folder.Write("take.wav", old);
    CTestFileWriter writer;
    writer.SetFilePath((folder / "take.wav").c_str(), false);
    ASSERT_TRUE(writer.Create());
    ASSERT_TRUE(writer.Open());
    // Appending must place the position at the old length before the first write.
    EXPECT_EQ(writer.Position(), 1000u);
    const std::string first = Block(300, 'x');
    const std::string second = Block(200, 'y');
    EXPECT_TRUE(Write(writer, first));
    EXPECT_TRUE(Write(writer, second));
    writer.Close();
    EXPECT_EQ(folder.Read("take.wav"), old + first + second);

    // Without an old file, appending creates one.
    CAsyncFileWriter fresh;
    fresh.SetFilePath((folder / "new.wav").c_str(), false);
    ASSERT_TRUE(fresh.Create());
    ASSERT_TRUE(fresh.Open());
    EXPECT_TRUE(Write(fresh, first));
    // Release takes the place of Close here, and must likewise get the pending bytes into the
    // file.
    fresh.Release();
    EXPECT_EQ(folder.Read("new.wav"), first);
}

TEST(AsyncFileWriterTest, OffsetsPastFourGigabytesDoNotWrap)
{
    TempFolder folder;
    const std::string path = folder / "big.bin";
    // 4 GiB plus 1000: cut to 32 bits, this offset would become 1000.
    const off_t start = 0x100000000LL + 1000;
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Growing the file this way writes no data, so on a file system with sparse files it takes
    // hardly any disk space.
    ASSERT_EQ(::ftruncate(fd, start), 0);
    ::close(fd);

    CTestFileWriter writer;
    writer.SetFilePath(path.c_str(), false);
    ASSERT_TRUE(writer.Create());
    ASSERT_TRUE(writer.Open());
    EXPECT_EQ(writer.Position(), static_cast<ULONGLONG>(start));
    const std::string first = Block(4096, 'p');
    const std::string second = Block(100, 'q');
    EXPECT_TRUE(Write(writer, first));
    EXPECT_TRUE(Write(writer, second));
    writer.Close();

    fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string back(first.size() + second.size(), '\0');
    EXPECT_EQ(::pread(fd, &back[0], back.size(), start), static_cast<ssize_t>(back.size()));
    // A wrapped offset would have put the first block at 1000, so the bytes there must still be
    // zero.
    char head[16];
    EXPECT_EQ(::pread(fd, head, sizeof(head), 1000), static_cast<ssize_t>(sizeof(head)));
    ::close(fd);
    EXPECT_EQ(back, first + second);
    EXPECT_EQ(std::string(head, sizeof(head)), std::string(sizeof(head), '\0'));
}

TEST(AsyncFileWriterTest, FileThatCannotBeOpenedMakesOpenFail)
{
    TempFolder folder;
    CAsyncFileWriter writer;
    // The subfolder does not exist. Create still succeeds, so the failure has to come from Open.
    writer.SetFilePath((folder / "missing/out.bin").c_str(), true);
    ASSERT_TRUE(writer.Create());
    EXPECT_FALSE(writer.Open());
    EXPECT_FALSE(writer.IsOpen());
    // A writer that was given no path must fail in the same place.
    CAsyncFileWriter unnamed;
    ASSERT_TRUE(unnamed.Create());
    EXPECT_FALSE(unnamed.Open());
}

TEST(AsyncFileWriterTest, WritingToAClosedWriterReportsFailure)
{
    TempFolder folder;
    CAsyncFileWriter writer;
    writer.SetFilePath((folder / "out.bin").c_str(), true);
    ASSERT_TRUE(writer.Create());
    // Create alone is not enough for writing; the writer was never opened.
    EXPECT_FALSE(Write(writer, Block(10, 'z')));
}

TEST(AsyncFileWriterTest, FailedWritesAreReportedAndCloseDoesNotHang)
{
    // On Linux, writes to this device fail as if the disk were full; elsewhere the test is
    // skipped.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    CAsyncFileWriter writer;
    writer.SetFilePath("/dev/full", true);
    ASSERT_TRUE(writer.Create());
    ASSERT_TRUE(writer.Open());
    bool reported = false;
    // Writes complete later than they are issued, so an error may only be reported by a following
    // call. Up to five are tried.
    for (int i = 0; i < 5 && !reported; ++i)
        reported = !Write(writer, Block(1000, 'f'));
    EXPECT_TRUE(reported);
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
}

TEST(AsyncFileWriterTest, AnotherThreadClosesWhatTheStreamingThreadWrote)
{
    TempFolder folder;
    const std::string path = folder / "take.bin";
    // Left to leak when Close hangs: deleting it would hang too.
    auto* writer = new CTestFileWriter;
    writer->SetFilePath(path.c_str(), true);
    ASSERT_TRUE(writer->Create());
    ASSERT_TRUE(writer->Open());
    std::string expected;
    for (int i = 0; i < 6; ++i)
        expected += Block(40000 + i * 7, static_cast<char>('a' + i));
    std::thread streaming([writer, &expected]() {
        size_t at = 0;
        for (int i = 0; i < 6; ++i) {
            // Must repeat the sizes used to build expected, or the slices would not line up.
            const size_t size = 40000 + i * 7;
            EXPECT_TRUE(Write(*writer, expected.substr(at, size)));
            at += size;
        }
    });
    // The writing thread is gone before Close runs on another one, so Close cannot count on it to
    // handle completions.
    streaming.join();
    ASSERT_TRUE(ReturnsWithin([writer]() { writer->Close(); }, std::chrono::seconds(10)))
        << "Close hung waiting for completions of another thread";
    EXPECT_FALSE(writer->WriteFailed());
    EXPECT_EQ(folder.Read("take.bin"), expected);
    // The destructor, on yet another thread, returns too.
    writer->SetFilePath(path.c_str(), false);
    ASSERT_TRUE(writer->Open());
    EXPECT_TRUE(Write(*writer, Block(10, 'z')));
    // No Close comes first: the destructor itself has to finish the pending write.
    ASSERT_TRUE(ReturnsWithin([writer]() { delete writer; }, std::chrono::seconds(10)));
    EXPECT_EQ(folder.Read("take.bin"), expected + Block(10, 'z'));
}

TEST(AsyncFileWriterTest, CloseGivesUpOnAStuckWriteReportsItAndFreesNothingUnderIt)
{
    TempFolder folder;
    // A write into a full pipe holds up the writes queued behind it.
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened first and without blocking, since opening a pipe for writing normally
    // waits for a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HANDLE pipe = ::CreateFileA(fifo.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // One MiB is more than a pipe holds by default, so this write stays pending until the reader
    // drains it. The data and the OVERLAPPED must stay alive until then.
    const std::string stuffing(1 << 20, 's');
    OVERLAPPED stuck = {};
    stuck.Offset = 0xFFFFFFFFu; // at the pipe's position
    stuck.OffsetHigh = 0xFFFFFFFFu;
    ASSERT_TRUE(::WriteFileEx(pipe, stuffing.data(), static_cast<DWORD>(stuffing.size()), &stuck,
                              [](DWORD, DWORD, LPOVERLAPPED) {}));

    auto* writer = new CTestFileWriter;
    // A short limit makes Close give up long before the ten seconds allowed below.
    writer->SetCloseWaitLimit(200);
    writer->SetFilePath((folder / "out.bin").c_str(), true);
    ASSERT_TRUE(writer->Create());
    ASSERT_TRUE(writer->Open());
    const std::string block = Block(5000, 'b');
    // The write is accepted although it cannot finish yet; the failure appears only at Close.
    EXPECT_TRUE(Write(*writer, block));
    EXPECT_TRUE(ReturnsWithin([writer]() { writer->Close(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(writer->WriteFailed());
    EXPECT_FALSE(writer->IsOpen());
    EXPECT_TRUE(ReturnsWithin([writer]() { delete writer; }, std::chrono::seconds(10)));

    // Once the pipe drains, the stuck write still lands whole.
    size_t drained = 0;
    char chunk[65536];
    // Draining and the later wait for the file share this one deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (drained < stuffing.size() && std::chrono::steady_clock::now() < deadline) {
        // The descriptor does not block, so an empty pipe gives -1 and the loop sleeps briefly
        // before trying again.
        const ssize_t n = ::read(reader, chunk, sizeof(chunk));
        if (n > 0)
            drained += static_cast<size_t>(n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(drained, stuffing.size());
    DWORD written = 0;
    // TRUE waits for completion, which must come before the handle is closed and stuck goes out of
    // scope.
    EXPECT_TRUE(::GetOverlappedResult(pipe, &stuck, &written, TRUE));
    ::CloseHandle(pipe);
    ::close(reader);
    std::string back;
    // The writer is already deleted, so the file can only be polled. The right content shows that
    // the block's memory outlived the writer.
    while (back != block && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        back = folder.Read("out.bin");
    }
    EXPECT_EQ(back, block);
}

} // namespace
