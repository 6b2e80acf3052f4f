/*
 * Plays generated bytes through CWaveOutDevice into an ALSA device that writes them to a file,
 * then compares the file with what was sent. WriteData gathers bytes until the next piece would
 * pass the block limit, and only then queues the gathered block, so the tests watch both the
 * gathered size and the two buffers. They wait for the buffers to come free before Close, which
 * stops playback and drops what is still gathered. Other tests cover the wave format and failures
 * to open.
 */
#include "zksystem/WaveOutDevice.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<UCHAR> Pattern(size_t size, UCHAR seed)
{
    std::vector<UCHAR> bytes(size);
    // The i * 11 part repeats every 256 bytes, so i >> 9 adds one every 512 to make moved or lost
    // stretches show. With seed 3 the bytes start 3, 14, 25, and byte 512 is 4, not 3 again.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<UCHAR>(seed + i * 11 + (i >> 9));
    return bytes;
}

// The device's "default" ALSA PCM writes what it plays to played.raw.
class WaveOutDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mFolder.Dir().empty());
        // The null slave discards the sound, so the test needs no audio hardware.
        mFolder.Write("asound.conf", "pcm.default {\n type file\n slave { pcm { type null } }\n file \"" +
                                         (mFolder / "played.raw") + "\"\n format \"raw\"\n}\n");
        // Both variables have to be settled before a device is opened. ZK_WAVEOUT_DEVICE is
        // cleared because a name left in the environment could lead Open away from this default
        // PCM.
        setenv("ALSA_CONFIG_PATH", (mFolder / "asound.conf").c_str(), 1);
        unsetenv("ZK_WAVEOUT_DEVICE");
    }

    TempFolder mFolder;
};

class CTestWaveOutDevice : public CWaveOutDevice {
public:
    ULONG Gathered() const { return mGathered.GetSize(); }
    // Dereferences both buffers, so the tests ask only after Create has succeeded.
    bool BothBuffersFree() const { return mFirstBuffer->IsAvailable() && mSecondBuffer->IsAvailable(); }
};

// Waits until the device has played every queued block.
void WaitUntilPlayed(const CTestWaveOutDevice& device)
{
    // The deadline turns a device that never frees its buffers into a failed check instead of an
    // endless wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!device.BothBuffersFree() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(WaveOutDeviceTest, FormatFollowsTheAudioInfo)
{
    struct Case {
        USHORT channels, bits;
        ULONG rate;
        WORD blockAlign;
        DWORD bytesPerSecond;
    };
    // Block align is channels * bits / 8 and bytes per second is that times the rate: 2 * 24 / 8 =
    // 6, and 6 * 48000 = 288000.
    const Case cases[] = {{2, 16, 44100, 4, 176400}, {1, 8, 22050, 1, 22050}, {2, 24, 48000, 6, 288000}};
    for (const Case& c : cases) {
        CWaveOutDevice device;
        // The first case leaves SetAudioInfo out, so it checks the format a new device starts
        // with.
        if (c.channels != 2 || c.bits != 16 || c.rate != 44100)
            device.SetAudioInfo(c.channels, c.bits, c.rate);
        WAVEFORMATEX format;
        device.GetFormat(format);
        EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(format.nChannels, c.channels);
        EXPECT_EQ(format.wBitsPerSample, c.bits);
        EXPECT_EQ(format.nSamplesPerSec, c.rate);
        EXPECT_EQ(format.nBlockAlign, c.blockAlign);
        EXPECT_EQ(format.nAvgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(format.cbSize, 0);
        ASSERT_TRUE(device.Create());
        ASSERT_TRUE(device.Open()) << c.channels << " " << c.bits << " " << c.rate;
        EXPECT_TRUE(device.IsOpen());
        device.Close();
        EXPECT_FALSE(device.IsOpen());
    }
}

TEST_F(WaveOutDeviceTest, BytesAreGatheredIntoBlocksAndPlayedInOrder)
{
    CTestWaveOutDevice device;
    ASSERT_TRUE(device.Create());
    ASSERT_TRUE(device.Open());
    std::vector<UCHAR> all = Pattern(40000 * 4, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(device.WriteData(all.data() + i * 40000, 40000));
        EXPECT_EQ(device.Gathered(), static_cast<ULONG>((i + 1) * 40000));
    }
    // The fourth piece would pass 131071 bytes: the 120000 gathered go out.
    ASSERT_TRUE(device.WriteData(all.data() + 120000, 40000));
    EXPECT_EQ(device.Gathered(), 40000u);
    WaitUntilPlayed(device);
    EXPECT_TRUE(device.BothBuffersFree());
    device.Close();
    // Close discards the last 40000 bytes, which were never queued, so the file holds only the
    // first 120000.
    EXPECT_EQ(device.Gathered(), 0u);
    const std::string played = mFolder.Read("played.raw");
    EXPECT_EQ(played, std::string(reinterpret_cast<char*>(all.data()), 120000));
}

TEST_F(WaveOutDeviceTest, LongStreamUsesBothBuffersAndLosesNothingQueued)
{
    CTestWaveOutDevice device;
    device.SetAudioInfo(1, 16, 8000);
    ASSERT_TRUE(device.Create());
    ASSERT_TRUE(device.Open());
    // Pieces of 100000 bytes: each call sends the previous piece on.
    std::vector<UCHAR> all = Pattern(100000 * 8, 7);
    // Two pieces make 200000 bytes, over the limit, so calls 2 to 8 each queue the piece before.
    // Seven pieces, 700000 bytes, are played and the eighth stays gathered.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(device.WriteData(all.data() + i * 100000, 100000));
    // Close stops playback at once: let the device play what is queued.
    WaitUntilPlayed(device);
    device.Close();
    const std::string played = mFolder.Read("played.raw");
    EXPECT_EQ(played, std::string(reinterpret_cast<char*>(all.data()), 700000));
}

TEST_F(WaveOutDeviceTest, OneLargeCallIsNotSplit)
{
    CTestWaveOutDevice device;
    ASSERT_TRUE(device.Create());
    ASSERT_TRUE(device.Open());
    std::vector<UCHAR> big = Pattern(300000, 1);
    std::vector<UCHAR> tail = Pattern(4, 2);
    // With nothing gathered yet, even a call above the limit is kept whole. The 4-byte tail then
    // pushes it out as one block and is itself dropped by Close.
    ASSERT_TRUE(device.WriteData(big.data(), 300000));
    EXPECT_EQ(device.Gathered(), 300000u);
    ASSERT_TRUE(device.WriteData(tail.data(), 4));
    EXPECT_EQ(device.Gathered(), 4u);
    WaitUntilPlayed(device);
    device.Close();
    EXPECT_EQ(mFolder.Read("played.raw"), std::string(reinterpret_cast<char*>(big.data()), big.size()));
}

TEST_F(WaveOutDeviceTest, DeviceThatCannotOpenMakesOpenFail)
{
    setenv("ZK_WAVEOUT_DEVICE", "zk_no_such_pcm", 1);
    CWaveOutDevice device;
    ASSERT_TRUE(device.Create());
    // The unknown PCM name shows up only here; Create still succeeds.
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.IsOpen());
    unsetenv("ZK_WAVEOUT_DEVICE");

    CWaveOutDevice odd;
    // The device name is back to the default by now, so it is the 12-bit format that makes this
    // Open fail.
    odd.SetAudioInfo(2, 12, 44100);
    ASSERT_TRUE(odd.Create());
    EXPECT_FALSE(odd.Open());
}

} // namespace
