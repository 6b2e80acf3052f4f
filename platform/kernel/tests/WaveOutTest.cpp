/*
 * Plays short buffers through the waveOut calls into ALSA devices that write files, then compares
 * the files and the callbacks with what was queued. A test opens a device, prepares a header,
 * writes it, waits for its WOM_DONE and closes. RecordCallback runs on the device's thread for
 * finished buffers and fills the CallbackLog the test waits on. That log can also hold the device
 * thread inside its first WOM_DONE, which keeps later buffers queued for as long as a test needs
 * them there.
 */
#include "plat/kernel/mmsystem.h"
#include "plat/kernel/file.h"
#include "plat/kernel/sync.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Calls of the wave-out callback, as the test sees them.
struct CallbackLog {
    // Guards the fields below while callbacks may arrive. Tests read the vectors without it only
    // after the callbacks they expect have been recorded.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> done;
    std::vector<std::thread::id> doneThreads;
    // While set, the first WOM_DONE waits until it is cleared.
    bool holdFirstDone = false;
    // Tells the test that the device thread has arrived in the hold, so that what it writes next
    // is sure to stay queued.
    bool firstDoneReached = false;

    size_t DoneCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return done.size();
    }
    // Gives false after ten seconds, so a lost callback fails the test and does not hang it. The
    // count is tested before sleeping, so callbacks that came earlier are seen too.
    bool WaitForDone(size_t count)
    {
        std::unique_lock<std::mutex> held(lock);
        return changed.wait_for(held, std::chrono::seconds(10), [&] { return done.size() >= count; });
    }
    // Needed in each test that sets holdFirstDone: the held callback waits without a time limit,
    // and reset and close depend on the device thread.
    void Release()
    {
        std::lock_guard<std::mutex> guard(lock);
        holdFirstDone = false;
        changed.notify_all();
    }
    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> held(lock);
        changed.wait_for(held, std::chrono::seconds(10), [&] { return firstDoneReached; });
    }
};

// `instance` is the CallbackLog address that was given to waveOutOpen, so the log must outlive the
// device. For WOM_DONE, `param1` is the address of the finished header.
void CALLBACK RecordCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    CallbackLog* log = reinterpret_cast<CallbackLog*>(instance);
    std::unique_lock<std::mutex> held(log->lock);
    log->messages.push_back(message);
    if (message == WOM_DONE) {
        // The hold comes before the buffer is entered in `done`, so DoneCount stays 0 during it.
        // The message itself is already in `messages`.
        if (log->done.empty() && log->holdFirstDone) {
            log->firstDoneReached = true;
            log->changed.notify_all();
            // Waiting gives up the lock, so the test can still take it to call Release.
            log->changed.wait(held, [log] { return !log->holdFirstDone; });
        }
        log->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
        log->doneThreads.push_back(std::this_thread::get_id());
    }
    log->changed.notify_all();
}

// Derives the dependent fields: 2 channels of 16 bits give a block of 4 bytes, and at 44100 frames
// a second 176400 bytes a second.
WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate)
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Plays into ALSA file PCMs over the null PCM, defined in a configuration
// of the test's own: "default" writes default.raw, "zkother" other.raw.
class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = mFolder.Dir();
        ASSERT_FALSE(mDir.empty());
        std::ofstream config(mDir + "/asound.conf");
        config << FilePcm("default", "default.raw") << FilePcm("zkother", "other.raw");
        // Closed here so that the text is on disk before ALSA reads it.
        config.close();
        // Makes ALSA read this configuration in place of the system's, so the names used by the
        // tests resolve to the file devices only.
        setenv("ALSA_CONFIG_PATH", (mDir + "/asound.conf").c_str(), 1);
        // A value from the caller's environment would otherwise choose the device.
        unsetenv("ZK_WAVEOUT_DEVICE");
    }
    void TearDown() override
    {
        unsetenv("ZK_WAVEOUT_DEVICE");
    }

    // The null slave accepts the samples without sound hardware, while the file plugin writes them
    // out. The raw format adds no header, so a file can be compared byte for byte.
    std::string FilePcm(const char* name, const char* file)
    {
        return std::string("pcm.") + name + " {\n type file\n slave { pcm { type null } }\n file \"" + mDir + "/" +
               file + "\"\n format \"raw\"\n}\n";
    }
    // A file that does not exist gives an empty vector, the same as an empty file.
    std::vector<BYTE> ReadBack(const char* file)
    {
        std::ifstream in(mDir + "/" + file, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Stepping by 7 alone would repeat every 256 bytes. Adding i >> 8 shifts each block by one, so
    // a lost or swapped block shows: with seed 1, byte 0 is 1 and byte 256 is 2.
    static std::vector<BYTE> Pattern(size_t size, BYTE seed)
    {
        std::vector<BYTE> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(seed + i * 7 + (i >> 8));
        return bytes;
    }
    // The header points into the vector's storage and copies nothing, so the vector must stay
    // alive and keep its size until the buffer is done.
    static WAVEHDR Header(std::vector<BYTE>& bytes)
    {
        WAVEHDR header = {};
        header.lpData = reinterpret_cast<LPSTR>(bytes.data());
        header.dwBufferLength = static_cast<DWORD>(bytes.size());
        return header;
    }
    // Uses EXPECT because ASSERT works only in functions that return void. Callers check the
    // handle for null themselves.
    HWAVEOUT Open(CallbackLog& log, WAVEFORMATEX format = Pcm(2, 16, 44100))
    {
        HWAVEOUT device = nullptr;
        EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&RecordCallback),
                              reinterpret_cast<DWORD_PTR>(&log), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        return device;
    }

    TempFolder mFolder{"zkwaveout"};
    std::string mDir;
};

TEST_F(WaveOutTest, PlaysQueuedBuffersInOrderAndReportsEachFromTheDeviceThread)
{
    CallbackLog log;
    HWAVEOUT device = Open(log);
    ASSERT_NE(device, nullptr);

    // Both sizes are whole frames of 4 bytes, 10000 and 2500 frames, so no byte is cut off and the
    // file must equal the two buffers joined.
    std::vector<BYTE> first = Pattern(40000, 1);
    std::vector<BYTE> second = Pattern(10000, 99);
    WAVEHDR a = Header(first);
    WAVEHDR b = Header(second);
    ASSERT_EQ(waveOutPrepareHeader(device, &a, sizeof(a)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPrepareHeader(device, &b, sizeof(b)), MMSYSERR_NOERROR);
    EXPECT_EQ(a.dwFlags, static_cast<DWORD>(WHDR_PREPARED));
    ASSERT_EQ(waveOutWrite(device, &a, sizeof(a)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &b, sizeof(b)), MMSYSERR_NOERROR);
    ASSERT_TRUE(log.WaitForDone(2));

    // WHDR_INQUEUE must be gone as well, since the comparison covers the whole flag word.
    EXPECT_EQ(a.dwFlags, static_cast<DWORD>(WHDR_PREPARED | WHDR_DONE));
    EXPECT_EQ(b.dwFlags, static_cast<DWORD>(WHDR_PREPARED | WHDR_DONE));
    EXPECT_EQ(waveOutUnprepareHeader(device, &a, sizeof(a)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutUnprepareHeader(device, &b, sizeof(b)), MMSYSERR_NOERROR);
    EXPECT_EQ(a.dwFlags & WHDR_PREPARED, 0u);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);

    std::vector<UINT> expected = {WOM_OPEN, WOM_DONE, WOM_DONE, WOM_CLOSE};
    // Read without the lock: after waveOutClose has returned, WOM_CLOSE is expected to be in the
    // list already.
    EXPECT_EQ(log.messages, expected);
    ASSERT_EQ(log.done.size(), 2u);
    EXPECT_EQ(log.done[0], &a);
    EXPECT_EQ(log.done[1], &b);
    EXPECT_NE(log.doneThreads[0], std::this_thread::get_id());

    std::vector<BYTE> played = first;
    played.insert(played.end(), second.begin(), second.end());
    EXPECT_EQ(ReadBack("default.raw"), played);
}

TEST_F(WaveOutTest, OnlyWholeFramesOfABufferArePlayed)
{
    CallbackLog log;
    HWAVEOUT device = Open(log, Pcm(2, 16, 22050));
    ASSERT_NE(device, nullptr);
    std::vector<BYTE> bytes = Pattern(1030, 5);  // 257 frames and 2 bytes
    WAVEHDR header = Header(bytes);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_TRUE(log.WaitForDone(1));
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    // 257 frames times 4 bytes; the 2 bytes left over must not reach the file.
    bytes.resize(1028);
    EXPECT_EQ(ReadBack("default.raw"), bytes);
}

TEST_F(WaveOutTest, EnvironmentVariableNamesTheAlsaDevice)
{
    setenv("ZK_WAVEOUT_DEVICE", "zkother", 1);
    CallbackLog log;
    // One channel of 8 bits makes a frame of one byte, so all 800 bytes are played.
    HWAVEOUT device = Open(log, Pcm(1, 8, 8000));
    ASSERT_NE(device, nullptr);
    std::vector<BYTE> bytes = Pattern(800, 3);
    WAVEHDR header = Header(bytes);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_TRUE(log.WaitForDone(1));
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(ReadBack("other.raw"), bytes);
    EXPECT_TRUE(ReadBack("default.raw").empty());

    // No PCM of this name is in the configuration, so the open fails and must not fall back to the
    // default device.
    setenv("ZK_WAVEOUT_DEVICE", "zknowhere", 1);
    WAVEFORMATEX format = Pcm(2, 16, 44100);
    HWAVEOUT none = nullptr;
    EXPECT_NE(waveOutOpen(&none, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(none, nullptr);
}

TEST_F(WaveOutTest, EventCallbackIsSetForEachMessage)
{
    // Auto-reset, so each successful wait uses up one signal and the next wait can succeed only
    // through a later message.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    WAVEFORMATEX format = Pcm(2, 16, 44100);
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT),
              MMSYSERR_NOERROR);
    // With a timeout of 0, this requires the event to be set by the time waveOutOpen returns. The
    // check after waveOutClose does the same.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // WOM_OPEN
    std::vector<BYTE> bytes = Pattern(4000, 4);
    WAVEHDR header = Header(bytes);
    ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);  // WOM_DONE
    EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // WOM_CLOSE
    CloseHandle(event);
    EXPECT_EQ(ReadBack("default.raw"), bytes);
}

TEST_F(WaveOutTest, OpenRefusesWhatItCannotPlay)
{
    struct Case {
        const char* what;
        UINT device;
        WAVEFORMATEX format;
        DWORD flags;
        MMRESULT expected;
    };
    WAVEFORMATEX odd = Pcm(2, 12, 44100);
    WAVEFORMATEX misaligned = Pcm(2, 16, 44100);
    // Two channels of 16 bits need 4 bytes, so the format contradicts itself.
    misaligned.nBlockAlign = 2;
    WAVEFORMATEX compressed = Pcm(2, 16, 44100);
    compressed.wFormatTag = 0x55;
    WAVEFORMATEX silent = Pcm(0, 16, 44100);
    const Case cases[] = {
        {"second device", 1, Pcm(2, 16, 44100), CALLBACK_NULL, MMSYSERR_BADDEVICEID},
        {"12 bits", WAVE_MAPPER, odd, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"block alignment", WAVE_MAPPER, misaligned, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"not PCM", WAVE_MAPPER, compressed, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"no channels", WAVE_MAPPER, silent, CALLBACK_NULL, WAVERR_BADFORMAT},
        {"function without address", WAVE_MAPPER, Pcm(2, 16, 44100), CALLBACK_FUNCTION, MMSYSERR_INVALPARAM},
        {"window callback", WAVE_MAPPER, Pcm(2, 16, 44100), CALLBACK_WINDOW, MMSYSERR_NOTSUPPORTED},
    };
    for (const Case& c : cases) {
        // Starts as a value that is not null, so that the check below proves a refused open writes
        // null to the handle.
        HWAVEOUT device = reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(1));
        // The callback address is 0 in every case, which is what the CALLBACK_FUNCTION case is
        // refused for.
        EXPECT_EQ(waveOutOpen(&device, c.device, &c.format, 0, 0, c.flags), c.expected) << c.what;
        EXPECT_EQ(device, nullptr) << c.what;
    }
    WAVEFORMATEX good = Pcm(2, 16, 44100);
    // A query only asks about the format and so needs no place for a handle. A real open without
    // one is refused below.
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &odd, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
    // With one device, 0 is the only index, which is why the table expects device 1 to be refused.
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
}

TEST_F(WaveOutTest, HeadersAndHandlesAreChecked)
{
    CallbackLog log;
    HWAVEOUT device = Open(log);
    ASSERT_NE(device, nullptr);
    std::vector<BYTE> bytes = Pattern(400, 0);
    WAVEHDR header = Header(bytes);
    // The header is valid except that it has not been prepared.
    EXPECT_EQ(waveOutWrite(device, &header, sizeof(header)), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutPrepareHeader(device, &header, sizeof(header) - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutPrepareHeader(nullptr, &header, sizeof(header)), MMSYSERR_INVALHANDLE);
    // An address that is not null but belongs to no open device has to be recognised as such.
    EXPECT_EQ(waveOutWrite(reinterpret_cast<HWAVEOUT>(&header), &header, sizeof(header)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(log.DoneCount(), 0u);
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    // The handle value is kept after the close to check that a closed device is refused like an
    // unknown one.
    EXPECT_EQ(waveOutClose(device), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(device), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, QueuedBufferCannotBeUnpreparedAndBlocksClose)
{
    CallbackLog log;
    // Set before the device is opened, while no other thread can see the log, so no lock is
    // needed.
    log.holdFirstDone = true;
    HWAVEOUT device = Open(log);
    ASSERT_NE(device, nullptr);
    std::vector<BYTE> first = Pattern(4000, 1);
    std::vector<BYTE> second = Pattern(4000, 2);
    WAVEHDR a = Header(first);
    WAVEHDR b = Header(second);
    ASSERT_EQ(waveOutPrepareHeader(device, &a, sizeof(a)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPrepareHeader(device, &b, sizeof(b)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &a, sizeof(a)), MMSYSERR_NOERROR);
    log.WaitUntilHeld();  // the device thread now waits in a's WOM_DONE
    ASSERT_EQ(waveOutWrite(device, &b, sizeof(b)), MMSYSERR_NOERROR);
    // The device thread is still held in the callback for `a`, so `b` cannot have been started or
    // finished.
    EXPECT_EQ(b.dwFlags, static_cast<DWORD>(WHDR_PREPARED | WHDR_INQUEUE));
    EXPECT_EQ(waveOutUnprepareHeader(device, &b, sizeof(b)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutWrite(device, &b, sizeof(b)), WAVERR_STILLPLAYING);
    // A refused close must leave the device working: `b` is still played after the release, and
    // the second close succeeds.
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    log.Release();
    ASSERT_TRUE(log.WaitForDone(2));
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

TEST_F(WaveOutTest, ResetReturnsEveryQueuedBufferAndTheDevicePlaysOn)
{
    CallbackLog log;
    log.holdFirstDone = true;
    HWAVEOUT device = Open(log);
    ASSERT_NE(device, nullptr);
    std::vector<std::vector<BYTE>> blocks = {Pattern(4000, 1), Pattern(4000, 2), Pattern(4000, 3)};
    std::vector<WAVEHDR> headers;
    for (auto& block : blocks)
        headers.push_back(Header(block));
    // A separate loop, because push_back can move the headers in memory, and the device is given
    // their addresses from here on.
    for (WAVEHDR& header : headers) {
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(device, &header, sizeof(header)), MMSYSERR_NOERROR);
        // Waits after the first block only. With the device thread held there, the next two blocks
        // are sure to be in the queue when reset is called.
        if (&header == &headers.front())
            log.WaitUntilHeld();
    }
    std::atomic<bool> resetDone{false};
    // Reset runs on its own thread, because it blocks until the callback returns and this thread
    // has to release that callback.
    std::thread resetter([&] {
        EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
        resetDone = true;
    });
    // Gives a reset that does not wait the time to finish and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(resetDone);  // reset waits for the device thread
    log.Release();
    resetter.join();
    // Reset has returned, so all three callbacks must have been made; no further waiting is
    // allowed for.
    EXPECT_EQ(log.DoneCount(), 3u);
    for (WAVEHDR& header : headers) {
        EXPECT_EQ(header.dwFlags, static_cast<DWORD>(WHDR_PREPARED | WHDR_DONE));
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(header)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(log.done.size(), 3u);
    EXPECT_EQ(log.done[0], &headers[0]);
    EXPECT_EQ(log.done[1], &headers[1]);
    EXPECT_EQ(log.done[2], &headers[2]);

    std::vector<BYTE> after = Pattern(2000, 9);
    WAVEHDR last = Header(after);
    ASSERT_EQ(waveOutPrepareHeader(device, &last, sizeof(last)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &last, sizeof(last)), MMSYSERR_NOERROR);
    // The log keeps counting over the reset: three buffers returned before and this one make four.
    ASSERT_TRUE(log.WaitForDone(4));
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    std::vector<BYTE> played = ReadBack("default.raw");
    ASSERT_GE(played.size(), after.size());
    // Compares only the end of the file, the last 2000 bytes, so the test does not depend on how
    // much of the earlier blocks was written before the reset.
    EXPECT_TRUE(std::equal(after.begin(), after.end(), played.end() - static_cast<long>(after.size())));
}

} // namespace
