/*
 * Records captured sound, and in one test video too, through the AVI mux and the file writer, then
 * checks the file with outside tools and by its raw bytes. SetUp creates the filters but leaves
 * the pins open, so that a test can still change the buffers or add a source before it calls
 * Connect. RecordUntil runs the graph until the file is large enough and stops it, and only then
 * is the file examined. The mux's second input is looked up after Connect, once the first one is
 * in use.
 */
#include "plat/dshow.h"
#include "plat/streams.h"

#include "AlsaTestDevices.h"
#include "CaptureHelpers.h"
#include "MediaTimeSeeking.h"
#include "TempFolder.h"
#include "TestFrameSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Error output is merged in, so a tool's complaint shows up in the failure message and sox's
// statistics, which go to stderr, can be read. The exit status is dropped, and a command that
// can't be started gives an empty string.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    return out;
}

class AviMuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        mCapture = BindCapture("ZK Tone Capture");
        ASSERT_NE(mCapture, nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_AviDest, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&mMux)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&mWriter)),
                  S_OK);
        IFileSinkFilter* sink = nullptr;
        mWriter->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
        // Each byte of the path becomes one UTF-16 unit, which is right for ASCII paths.
        ASSERT_EQ(sink->SetFileName(std::u16string(mPath.begin(), mPath.end()).c_str(), nullptr), S_OK);
        sink->Release();
        mGraph->AddFilter(mCapture, u"Capture");
        mGraph->AddFilter(mMux, u"Mux");
        mGraph->AddFilter(mWriter, u"Writer");
        // Kept for the whole test, because the buffer sizes are negotiated on this pin before
        // Connect uses it.
        mCaptureOut = FindPin(mCapture, u"Capture");
    }
    void TearDown() override
    {
        if (mControl)
            mControl->Stop();
        // Null entries are skipped, since SetUp may have ended at a failed assertion.
        for (IUnknown* p : {static_cast<IUnknown*>(mCaptureOut), static_cast<IUnknown*>(mWriter),
                            static_cast<IUnknown*>(mMux), static_cast<IUnknown*>(mCapture),
                            static_cast<IUnknown*>(mControl), static_cast<IUnknown*>(mGraph)})
            if (p)
                p->Release();
    }
    // Joins capture to mux and mux to writer. The sound takes the first mux input, so it is stream
    // 0 in the file.
    void Connect()
    {
        IPin* in = FindPin(mMux, u"Input 01");
        IPin* out = FindPin(mMux, u"AVI Out");
        IPin* file = FindPin(mWriter, u"in");
        ASSERT_TRUE(in && out && file);
        ASSERT_EQ(mGraph->ConnectDirect(mCaptureOut, in, nullptr), S_OK);
        ASSERT_EQ(mGraph->ConnectDirect(out, file, nullptr), S_OK);
        in->Release();
        out->Release();
        file->Release();
    }
    // Bytes counts the whole file with headers and indexes, not just the sound, and the recording
    // may run past it. Seconds is the limit on the wait, not the length of the recording.
    void RecordUntil(uintmax_t bytes, int seconds = 10)
    {
        ASSERT_EQ(mControl->Run(), S_OK);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::error_code error;
        // A missing file sets error and makes file_size return its largest value, so the size
        // counts only without an error.
        while (std::chrono::steady_clock::now() < until &&
               !(std::filesystem::file_size(mPath, error) >= bytes && !error))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(mControl->Stop(), S_OK);
        // The loop also ends at the deadline without a word; this is where a recording that stayed
        // too short fails.
        ASSERT_GE(std::filesystem::file_size(mPath), bytes);
    }

    // The order matters: the devices and the path are both initialised from the folder.
    TempFolder mFolder;
    AlsaTestDevices mDevices{mFolder};
    std::string mPath = mFolder.File("rec.avi");
    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    IBaseFilter* mCapture = nullptr;
    IBaseFilter* mMux = nullptr;
    IBaseFilter* mWriter = nullptr;
    IPin* mCaptureOut = nullptr;
};

TEST_F(AviMuxTest, WritesAnAudioAviWithItsIndexes)
{
    IConfigInterleaving* interleaving = nullptr;
    ASSERT_EQ(mMux->QueryInterface(IID_IConfigInterleaving, reinterpret_cast<void**>(&interleaving)), S_OK);
    EXPECT_EQ(interleaving->put_Mode(INTERLEAVE_CAPTURE), S_OK);
    // Starts from another value, so the comparison shows that get_Mode really wrote the mode.
    InterleavingMode mode = INTERLEAVE_NONE;
    EXPECT_EQ(interleaving->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, INTERLEAVE_CAPTURE);
    interleaving->Release();

    Connect();
    // A new input once the first is taken.
    IPin* second = FindPin(mMux, u"Input 02");
    ASSERT_NE(second, nullptr);
    IAMStreamControl* control = nullptr;
    EXPECT_EQ(second->QueryInterface(IID_IAMStreamControl, reinterpret_cast<void**>(&control)), S_OK);
    control->Release();
    second->Release();

    // Two seconds' worth of bytes at 44100 Hz, stereo, 16 bits. The sound itself is a little
    // shorter because the headers count too, but it covers the one second compared below.
    RecordUntil(2 * 176400);
    // The time written, as the mux's seeking tells it.
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(mMux->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    LONGLONG position = 0;
    EXPECT_EQ(seeking->GetCurrentPosition(&position), S_OK);
    ExpectMediaTimeOnly(seeking, AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetDuration);
    seeking->Release();
    // This output format prints one key=value pair a line, which the searches below rely on.
    std::string probe = Shell("ffprobe -v error -show_entries format=format_name:stream=codec_name,sample_rate,channels "
                              "-of default=nw=1 '" + mPath + "'");
    EXPECT_NE(probe.find("format_name=avi"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=pcm_s16le"), std::string::npos) << probe;
    EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;

    // The samples come back as they were captured, and sound as a 440 Hz tone.
    std::string raw = mFolder.File("back.raw");
    // Raw output has no header, so its first byte is the first captured byte.
    Shell("ffmpeg -v error -i '" + mPath + "' -f s16le '" + raw + "'");
    std::string back = mFolder.Read("back.raw");
    ASSERT_GE(back.size(), 176400u);
    // Just the first second is compared, as the length of a recording differs from run to run.
    EXPECT_EQ(0, memcmp(back.data(), mDevices.Tone().data(), 176400));
    std::string wav = mFolder.File("back.wav");
    Shell("ffmpeg -v error -i '" + mPath + "' '" + wav + "'");
    // Takes the first second of the left channel alone and lets sox estimate its frequency.
    std::string stat = Shell("sox '" + wav + "' -n trim 0 1 remix 1 stat");
    size_t at = stat.find("Rough   frequency:");
    ASSERT_NE(at, std::string::npos) << stat;
    // The label is 18 characters long; atof skips the blanks that follow it.
    EXPECT_NEAR(std::atof(stat.c_str() + at + 18), 440, 10) << stat;
    std::string duration = Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + mPath + "'");
    // ffprobe estimates a little over on long files.
    double seconds = double(back.size()) / 176400;
    // The allowance grows with the length: for 2 seconds it is 0.05 + 0.01 = 0.06 seconds.
    EXPECT_NEAR(std::atof(duration.c_str()), seconds, 0.05 + seconds * 0.005) << duration;
    // Positions are in units of 100 ns: 352800 bytes of sound would be 20000000, two seconds.
    EXPECT_EQ(position, LONGLONG(back.size()) * 10000000 / 176400);

    std::string file = mFolder.Read("rec.avi");
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 4), "AVI ");
    // idx1 is the index of the older AVI format. The OpenDML extension adds indx, which points to
    // index chunks such as ix00 for stream 0.
    EXPECT_NE(file.find("idx1"), std::string::npos);
    EXPECT_NE(file.find("indx"), std::string::npos);
    EXPECT_NE(file.find("ix00"), std::string::npos);
    uint32_t riffSize = 0;
    memcpy(&riffSize, file.data() + 4, 4);
    // A RIFF size leaves out its own eight bytes of id and size. The sum equals the file's size
    // only while the file holds a single RIFF.
    EXPECT_EQ(riffSize + 8, file.size());
}

TEST_F(AviMuxTest, BeyondOneGibibyteTheFileGoesOnInOpenDmlRiffs)
{
    // One second of sound a sample keeps the run short.
    IAMBufferNegotiation* negotiation = nullptr;
    // The buffer request has to come before Connect, because the allocator is settled while the
    // pins connect.
    ASSERT_EQ(mCaptureOut->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation)), S_OK);
    // Four buffers of 176400 bytes each; -1 leaves alignment and prefix to the filter.
    ALLOCATOR_PROPERTIES props = {4, 176400, -1, -1};
    negotiation->SuggestAllocatorProperties(&props);
    negotiation->Release();
    Connect();
    // 1 GiB plus 64 MiB is 1140850688 bytes, about 6467 seconds of sound. The test thus needs a
    // capture device that delivers much faster than real time to finish within its 120 seconds.
    const uintmax_t size = (1ULL << 30) + (64ULL << 20);
    RecordUntil(size, 120);
    std::string duration = Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + mPath + "'");
    uintmax_t fileSize = std::filesystem::file_size(mPath);
    // The duration covers the whole file, not just the first RIFF.
    EXPECT_NEAR(std::atof(duration.c_str()), double(fileSize) / 176400, 2.0) << duration;
    // Only the two RIFF headers are read, as the file is too large to load for this.
    FILE* f = fopen(mPath.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char head[12];
    ASSERT_EQ(fread(head, 1, 12, f), 12u);
    uint32_t first = 0;
    memcpy(&first, head + 4, 4);
    EXPECT_LE(first, 1u << 30);
    // The next RIFF starts right after the first: its size plus the eight bytes of id and size.
    ASSERT_EQ(fseeko(f, off_t(first) + 8, SEEK_SET), 0);
    ASSERT_EQ(fread(head, 1, 12, f), 12u);
    fclose(f);
    EXPECT_EQ(std::string(head, 4), "RIFF");
    // RIFFs after the first carry the form type AVIX in place of "AVI ".
    EXPECT_EQ(std::string(head + 8, 4), "AVIX");
    std::error_code error;
    // Gives back more than a gigabyte of disk at once; a failed removal does not fail the test.
    std::filesystem::remove(mPath, error);
}

TEST_F(AviMuxTest, WritesVideoBesideTheSound)
{
    // A 4 x 2 RGB32 picture, ten frames of 40 ms, with the sound.
    FrameSource* video = new FrameSource(VideoType(MEDIASUBTYPE_RGB32, 32, 0, 4, 2, 32));
    // The test's own reference, which keeps the source alive past RemoveFilter until the Release
    // below.
    video->AddRef();
    mGraph->AddFilter(video, u"Video");
    // The sound must be connected first, since Input 02 is there once Input 01 is taken.
    Connect();
    IPin* second = FindPin(mMux, u"Input 02");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(mGraph->ConnectDirect(video->OutputPin(), second, nullptr), S_OK);
    second->Release();
    ASSERT_EQ(mControl->Run(), S_OK);
    // Frame i is filled with the value 20 * i, so the frames can be told apart and the last one
    // holds 180.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(video->Send(std::vector<BYTE>(32, BYTE(20 * i))), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(mControl->Stop(), S_OK);
    mGraph->RemoveFilter(video);
    video->Release();

    // With -count_frames ffprobe decodes the stream and counts what it gets, rather than trusting
    // the header's number.
    std::string probe = Shell("ffprobe -v error -count_frames -show_entries "
                              "stream=codec_type,codec_name,width,height,nb_read_frames -of default=nw=1 '" +
                              mPath + "'");
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=rawvideo"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=4"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=10"), std::string::npos) << probe;
    // The last frame's pixels come back.
    std::string raw = mFolder.File("frames.raw");
    // The bgra layout is that of RGB32 in memory, so the bytes come out as they were sent.
    Shell("ffmpeg -v error -i '" + mPath + "' -map 0:v -f rawvideo -pix_fmt bgra '" + raw + "'");
    std::string frames = mFolder.Read("frames.raw");
    // Ten frames of 4 x 2 pixels with 4 bytes each: 10 * 32 = 320.
    ASSERT_EQ(frames.size(), 320u);
    // The tenth frame starts at 9 * 32 = 288. Each frame has one value throughout, so the order of
    // the rows has no effect here.
    EXPECT_EQ(frames.substr(288), std::string(32, char(180)));
}

} // namespace
