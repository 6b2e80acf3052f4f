// The demultiplexer behind the file source: pins and their types for each
// container, playback into sinks, duration and seeking, damaged files.
#include <gtest/gtest.h>

#include <fstream>

#include "../src/Classes.h"
#include "GraphHelpers.h"
#include "MediaTimeSeeking.h"

using namespace mediafiles;
using namespace platsources;

namespace {

// Generates short clips with ffmpeg, loads them through a file source, connects that to a splitter
// chosen by class id, and checks the pins, formats, timing and event codes that come out. Open
// joins source and splitter; the tests then look pins up, attach counting sinks, run the graph and
// read the totals. Open hands the splitter reference to the test but keeps the source in the
// fixture, so a test that opens several files removes and releases both filters between rounds.
// Times are in 100 ns units, which makes one second 10000000.
const REFERENCE_TIME kSecond = 10000000;

// The result points into the format block of mt, so it is valid only until the media type is
// deleted. The format type is tested before the cast because the layout of the block depends on
// it; a null type or another format gives null.
const WAVEFORMATEX* Wave(const AM_MEDIA_TYPE* mt)
{
    return mt != nullptr && mt->formattype == FORMAT_WaveFormatEx ? reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat)
                                                                 : nullptr;
}

// The pointer is borrowed from mt as in Wave, and anything but FORMAT_VideoInfo gives null.
const VIDEOINFOHEADER* Video(const AM_MEDIA_TYPE* mt)
{
    return mt != nullptr && mt->formattype == FORMAT_VideoInfo
               ? reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)
               : nullptr;
}

} // namespace

class DemuxTest : public ::testing::Test {
protected:
    // Source and splitter connected; the splitter or null.
    IBaseFilter* Open(const std::string& path, REFCLSID splitterClsid, HRESULT* phr = nullptr)
    {
        // Overwrites the previous pointer without releasing it, so a caller that opens again first
        // releases source and sets it to null. The checks here are EXPECT because ASSERT needs a
        // function that returns void.
        source = g.Source(path);
        EXPECT_NE(source, nullptr);
        IBaseFilter* splitter = g.Add(splitterClsid, u"Splitter");
        EXPECT_NE(splitter, nullptr);
        // With either filter missing no connection is tried and the caller sees E_FAIL.
        HRESULT hr = source != nullptr && splitter != nullptr
                         ? ConnectPins(g, source, u"Output", nullptr, splitter, u"Input")
                         : E_FAIL;
        if (phr != nullptr)
            *phr = hr;
        return splitter;
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so this reference goes back while the
        // graph still exists. Tests that released the source themselves have set it to null.
        if (source != nullptr)
            source->Release();
    }

    // Declared before g and so destroyed after it: the folder object is still there while the
    // graph lets go of its filters.
    TempFolder dir{"zkdemux"};
    TestGraph g;
    IBaseFilter* source = nullptr;
};

// Checks the format first, then a full run, then a run from the middle with the same sink.
TEST_F(DemuxTest, WaveParserPlaysEverySampleOnce)
{
    std::string path = Make(dir, "tone.wav", kSine);
    IBaseFilter* splitter = Open(path, CLSID_WAVEParser);
    ASSERT_NE(splitter, nullptr);
    IPin* out = FindPin(splitter, PINDIR_OUTPUT, u"Audio");
    ASSERT_NE(out, nullptr);
    AM_MEDIA_TYPE* mt = FirstType(out);
    const WAVEFORMATEX* wfx = Wave(mt);
    ASSERT_NE(wfx, nullptr);
    EXPECT_EQ(mt->subtype, MEDIASUBTYPE_PCM);
    EXPECT_EQ(wfx->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wfx->nSamplesPerSec, 44100u);
    EXPECT_EQ(wfx->nChannels, 2);
    EXPECT_EQ(wfx->wBitsPerSample, 16);
    // wfx points into mt, so it must not be read after this.
    DeleteMediaType(mt);

    TestSink* sink = g.Sink(MEDIATYPE_Audio, u"Sink");
    // The null media type leaves the choice of format to the two pins.
    ASSERT_EQ(g.graph->ConnectDirect(out, sink->Pin(), nullptr), S_OK);
    out->Release();
    LONGLONG duration = 0;
    ASSERT_EQ(g.seeking->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, kSecond);

    EXPECT_EQ(g.Play(), EC_COMPLETE);
    TestSink::Totals t = sink->Get();
    // 44100 frames of two 16-bit channels are 4 bytes each, so one second is 176400 bytes; a lost
    // or repeated packet would change the sum.
    EXPECT_EQ(t.bytes, 44100 * 4);
    EXPECT_EQ(t.first, 0);
    EXPECT_EQ(t.last, kSecond);

    // Played again from a position: the first sample lands within one
    // packet of it and the rest follows to the end.
    g.control->Stop();
    // The totals add up across runs and the first time is taken only once, so without a reset the
    // second run would be mixed with the first.
    sink->Reset();
    LONGLONG at = kSecond / 2;
    ASSERT_EQ(g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    EXPECT_EQ(g.Play(), EC_COMPLETE);
    t = sink->Get();
    // Sample times count from the seek position. A packet that begins before the position has a
    // negative start, here allowed down to 250000 units, or 25 ms.
    EXPECT_LE(t.first, 0);
    EXPECT_GT(t.first, -kSecond / 40);
    // Half of 176400 is 88200 bytes. The margin of 4096 bytes, about 23 ms of sound, covers the
    // part of the first packet that lies before the position.
    EXPECT_NEAR(static_cast<double>(t.bytes), 44100 * 4 / 2.0, 4096);
    // The end of the file is half a second after the new start, so last falls near 5000000 instead
    // of 10000000.
    EXPECT_NEAR(static_cast<double>(t.last), kSecond / 2.0, 1000.0);
    sink->Release();
    splitter->Release();
}

// Both streams are played together, then again after a seek that falls between two video frames,
// to show which frame comes first.
TEST_F(DemuxTest, AviSplitterServesMjpegAndPcmStreams)
{
    std::string path = Make(dir, "clip.avi", std::string(kPicture) + " " + kSine + " -c:v mjpeg -c:a pcm_s16le");
    IBaseFilter* splitter = Open(path, CLSID_AviSplitter);
    ASSERT_NE(splitter, nullptr);
    IPin* video = FindPin(splitter, PINDIR_OUTPUT, u"Stream 00");
    IPin* audio = FindPin(splitter, PINDIR_OUTPUT, u"Stream 01");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    AM_MEDIA_TYPE* mt = FirstType(video);
    const VIDEOINFOHEADER* vih = Video(mt);
    ASSERT_NE(vih, nullptr);
    EXPECT_EQ(mt->majortype, MEDIATYPE_Video);
    // The subtype is the GUID that FOURCCMap builds from the four-character code.
    EXPECT_EQ(mt->subtype, FOURCCMap(MAKEFOURCC('M', 'J', 'P', 'G')));
    EXPECT_EQ(vih->bmiHeader.biWidth, 160);
    EXPECT_EQ(vih->bmiHeader.biHeight, 120);
    // At 25 frames per second this is 400000 units.
    EXPECT_EQ(vih->AvgTimePerFrame, kSecond / 25);
    DeleteMediaType(mt);

    TestSink* vsink = g.Sink(MEDIATYPE_Video, u"Video sink");
    TestSink* asink = g.Sink(MEDIATYPE_Audio, u"Audio sink");
    ASSERT_EQ(g.graph->ConnectDirect(video, vsink->Pin(), nullptr), S_OK);
    ASSERT_EQ(g.graph->ConnectDirect(audio, asink->Pin(), nullptr), S_OK);
    EXPECT_EQ(g.Play(), EC_COMPLETE);
    EXPECT_EQ(vsink->Get().samples, 25);
    EXPECT_EQ(asink->Get().bytes, 44100 * 4);

    // Seeking lands on the frame at or before the position.
    g.control->Stop();
    vsink->Reset();
    asink->Reset();
    // The position is 5100000 and frames start every 400000, so frame 12, at 4800000, is the last
    // one to start before it. Its time relative to the position is -300000, inside the limits
    // below.
    LONGLONG at = kSecond / 2 + kSecond / 100;
    ASSERT_EQ(g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    EXPECT_EQ(g.Play(), EC_COMPLETE);
    TestSink::Totals v = vsink->Get();
    EXPECT_LE(v.first, 0);
    EXPECT_GT(v.first, -kSecond / 25);
    // Frames 12 to 24 remain, which makes 13.
    EXPECT_EQ(v.samples, 13);
    // The time formats, on the filter and on a pin.
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(splitter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    // The same set of capabilities is expected from the filter and from the audio pin.
    const DWORD caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                       AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    ExpectMediaTimeOnly(seeking, caps);
    seeking->Release();
    ASSERT_EQ(audio->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    ExpectMediaTimeOnly(seeking, caps);
    seeking->Release();
    video->Release();
    audio->Release();
    vsink->Release();
    asink->Release();
    splitter->Release();
}

// Runs one table of containers through a single graph, so each round has to leave the graph as it
// found it.
TEST_F(DemuxTest, ContainersGiveTheirStreamTypes)
{
    struct Case {
        const char* name;
        std::string args;
        const GUID* splitter;
        GUID videoSubtype; // GUID_NULL: no video
        WORD audioTag;     // 0: no audio
    };
    // The DV case brings its own inputs because that format has fixed picture sizes, and the small
    // shared test picture would not fit.
    const Case cases[] = {
        {"a.mpg", std::string(kPicture) + " " + kSine + " -c:v mpeg1video -c:a mp2 -f mpeg", &CLSID_MPEG1Splitter,
         MEDIASUBTYPE_MPEG1Payload, WAVE_FORMAT_MPEG},
        {"a.mp3", std::string(kSine) + " -c:a libmp3lame", &CLSID_MPEG1Splitter, GUID_NULL, WAVE_FORMAT_MPEGLAYER3},
        {"a.ogg", std::string(kSine) + " -c:a libvorbis", &CLSID_OggSplitter, GUID_NULL, 0x566f},
        {"a.mkv", std::string(kPicture) + " " + kSine + " -c:v mpeg4 -c:a ac3", &CLSID_MatroskaSplitter,
         FOURCCMap(MAKEFOURCC('F', 'M', 'P', '4')), 0x2000},
        {"a.mp4", std::string(kPicture) + " -c:v mpeg4", &CLSID_3ivxSplitter,
         FOURCCMap(MAKEFOURCC('F', 'M', 'P', '4')), 0},
        {"a.ts", std::string(kPicture) + " " + kSine + " -c:v mpeg2video -c:a mp2 -f mpegts", &CLSID_Mpeg2Demux,
         MEDIASUBTYPE_MPEG2_VIDEO, WAVE_FORMAT_MPEG},
        {"a.vob", std::string(kPicture) + " " + kSine + " -c:v mpeg2video -c:a ac3 -f vob", &CLSID_Mpeg2Splitter,
         MEDIASUBTYPE_MPEG2_VIDEO, 0x2000},
        {"a.dv", "-f lavfi -i testsrc=size=720x576:rate=25:duration=1 -f lavfi -i "
                 "sine=sample_rate=48000:duration=1 -ac 2 -pix_fmt yuv420p -c:v dvvideo -f dv",
         &CLSID_DVSplitter, FOURCCMap(MAKEFOURCC('d', 'v', 's', 'd')), WAVE_FORMAT_PCM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(dir, c.name, c.args);
        ASSERT_FALSE(path.empty());
        HRESULT hr = E_FAIL;
        IBaseFilter* splitter = Open(path, *c.splitter, &hr);
        // ASSERT ends the whole test here, not just this case; the source is still set then, and
        // TearDown releases it.
        ASSERT_EQ(hr, S_OK);
        IPin* video = FindPin(splitter, PINDIR_OUTPUT, u"Video");
        IPin* audio = FindPin(splitter, PINDIR_OUTPUT, u"Audio");
        // Compared in both directions: a missing pin fails, and so does a pin for a stream the
        // file should not have.
        EXPECT_EQ(video != nullptr, c.videoSubtype != GUID_NULL);
        EXPECT_EQ(audio != nullptr, c.audioTag != 0);
        if (video != nullptr) {
            AM_MEDIA_TYPE* mt = FirstType(video);
            ASSERT_NE(Video(mt), nullptr);
            EXPECT_EQ(mt->subtype, c.videoSubtype);
            EXPECT_GT(Video(mt)->bmiHeader.biWidth, 0);
            DeleteMediaType(mt);
            video->Release();
        }
        if (audio != nullptr) {
            AM_MEDIA_TYPE* mt = FirstType(audio);
            ASSERT_NE(Wave(mt), nullptr);
            EXPECT_EQ(Wave(mt)->wFormatTag, c.audioTag);
            DeleteMediaType(mt);
            audio->Release();
        }
        LONGLONG duration = 0;
        IMediaSeeking* seeking = nullptr;
        ASSERT_EQ(splitter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
        // The return value is not looked at. A failed call that leaves duration at 0 is caught by
        // the range check below.
        seeking->GetDuration(&duration);
        seeking->Release();
        // Containers round their lengths differently, so a tenth of a second either way is
        // accepted: 9000000 to 11000000.
        EXPECT_NEAR(static_cast<double>(duration), static_cast<double>(kSecond), kSecond / 10.0);
        // The graph serves the next case too, so both filters are taken out before the references
        // of the test are dropped.
        g.graph->RemoveFilter(splitter);
        g.graph->RemoveFilter(source);
        splitter->Release();
        source->Release();
        // Cleared so that TearDown does not release the same reference a second time.
        source = nullptr;
    }
}

TEST_F(DemuxTest, DamagedFilesAreRefusedOrEndCleanly)
{
    std::string good = Make(dir, "good.avi", std::string(kPicture) + " " + kSine + " -c:v mjpeg -c:a pcm_s16le");
    std::string bytes = dir.Read("good.avi");
    // The scrambling further down starts at byte 4096, so a smaller file would pass through it
    // unchanged.
    ASSERT_GT(bytes.size(), 4096u);
    // Refused at connection: a header cut short, a header of noise.
    dir.Write("short.avi", bytes.substr(0, 64));
    std::string noise = "RIFF\x10\x00\x00\x00" "AVI ";
    // A fixed formula gives the same bytes on every run, so a failure can be repeated. For i = 1
    // the product 7919 is 0x1EEF, and its low byte 0xEF is stored.
    for (int i = 0; i < 5000; ++i)
        noise.push_back(static_cast<char>((i * 7919) ^ (i >> 3)));
    dir.Write("noise.avi", noise);
    for (const char* name : {"short.avi", "noise.avi"}) {
        SCOPED_TRACE(name);
        HRESULT hr = S_OK;
        IBaseFilter* splitter = Open(dir / name, CLSID_AviSplitter, &hr);
        EXPECT_TRUE(FAILED(hr));
        // With neither a name nor a major type FindPin accepts any output pin, so null means that
        // the refused splitter shows none.
        IPin* any = FindPin(splitter, PINDIR_OUTPUT, nullptr);
        EXPECT_EQ(any, nullptr);
        g.graph->RemoveFilter(splitter);
        g.graph->RemoveFilter(source);
        splitter->Release();
        source->Release();
        source = nullptr;
    }

    // Cut in the middle, or with its data scrambled: it opens and plays to
    // an end, never hangs.
    dir.Write("cut.avi", bytes.substr(0, bytes.size() / 2));
    std::string scrambled = bytes;
    // Changes bytes 4096, 4193, 4290 and so on, and leaves the start of the file as it was so that
    // the splitter can still connect. XOR with a nonzero value alters each byte it touches.
    for (size_t i = 4096; i < scrambled.size(); i += 97)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    dir.Write("scrambled.avi", scrambled);
    for (const char* name : {"cut.avi", "scrambled.avi"}) {
        SCOPED_TRACE(name);
        HRESULT hr = S_OK;
        IBaseFilter* splitter = Open(dir / name, CLSID_AviSplitter, &hr);
        ASSERT_EQ(hr, S_OK);
        IPin* video = FindPin(splitter, PINDIR_OUTPUT, u"Stream 00");
        ASSERT_NE(video, nullptr);
        TestSink* sink = g.Sink(MEDIATYPE_Video, u"Sink");
        ASSERT_EQ(g.graph->ConnectDirect(video, sink->Pin(), nullptr), S_OK);
        long code = g.Play();
        // Either ending is accepted. Play gives 0 when the graph cannot run or no end comes within
        // its timeout, so a hang fails here.
        EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT) << code;
        // The graph is stopped before its filters are removed, so none is taken out while samples
        // flow.
        g.control->Stop();
        video->Release();
        g.graph->RemoveFilter(sink);
        g.graph->RemoveFilter(splitter);
        g.graph->RemoveFilter(source);
        sink->Release();
        splitter->Release();
        source->Release();
        source = nullptr;
    }
}

// Tries three kinds of damage on each format. Refusal and opening are both accepted; what counts
// is that a file that does open also reaches an end.
TEST_F(DemuxTest, DamagedFileOfEachKindEndsCleanly)
{
    struct Case {
        const char* name;
        std::string args;
        const GUID* splitter;
    };
    const Case cases[] = {
        {"a.wav", kSine, &CLSID_WAVEParser},
        {"a.mp3", std::string(kSine) + " -c:a libmp3lame", &CLSID_MPEG1Splitter},
        {"a.ogg", std::string(kSine) + " -c:a libvorbis", &CLSID_OggSplitter},
        {"a.mkv", std::string(kPicture) + " " + kSine + " -c:v mjpeg -c:a ac3", &CLSID_MatroskaSplitter},
        {"a.mpg", std::string(kPicture) + " " + kSine + " -c:v mpeg1video -c:a mp2 -f mpeg", &CLSID_MPEG1Splitter},
        {"a.asf", std::string(kSine) + " -c:a wmav2", &CLSID_MPEG1Splitter},
    };
    for (const Case& c : cases) {
        std::string path = Make(dir, c.name, c.args);
        ASSERT_FALSE(path.empty());
        std::string bytes = dir.Read(c.name);
        // The start kept, the rest cut or overwritten with noise.
        const std::string damaged[] = {
            bytes.substr(0, 48),
            bytes.substr(0, bytes.size() / 3),
            [&] {
                // Works on a copy, since bytes is also the source of the two cut variants.
                std::string b = bytes;
                // The first 64 bytes stay and the rest comes from a repeatable formula. With a
                // 64-bit size_t, i = 64 gives 20737779 after the shift, and the low byte 0xF3 is
                // stored.
                for (size_t i = 64; i < b.size(); ++i)
                    b[i] = static_cast<char>((i * 2654435761u) >> 13);
                return b;
            }(),
        };
        int n = 0;
        for (const std::string& d : damaged) {
            // The number goes in front so that the extension stays: the variants of a.wav become
            // 0-a.wav, 1-a.wav and 2-a.wav.
            std::string name = std::to_string(n++) + "-" + c.name;
            SCOPED_TRACE(name);
            dir.Write(name, d);
            HRESULT hr = S_OK;
            IBaseFilter* splitter = Open(dir / name, *c.splitter, &hr);
            ASSERT_NE(splitter, nullptr);
            std::vector<TestSink*> sinks;
            for (const GUID* major : {&MEDIATYPE_Video, &MEDIATYPE_Audio}) {
                // Pins are looked up by major type because their names differ between splitters.
                // After a failed connection none is looked up.
                IPin* out = SUCCEEDED(hr) ? FindPin(splitter, PINDIR_OUTPUT, nullptr, major) : nullptr;
                if (out == nullptr)
                    continue;
                TestSink* sink = g.Sink(*major, major == &MEDIATYPE_Video ? u"Video sink" : u"Audio sink");
                EXPECT_EQ(g.graph->ConnectDirect(out, sink->Pin(), nullptr), S_OK);
                out->Release();
                sinks.push_back(sink);
            }
            // A file that was refused, or that gave no pins, leaves nothing to play.
            if (!sinks.empty()) {
                long code = g.Play();
                EXPECT_TRUE(code == EC_COMPLETE || code == EC_ERRORABORT) << code;
                g.control->Stop();
            }
            for (TestSink* sink : sinks) {
                g.graph->RemoveFilter(sink);
                // Gives back the reference taken in TestGraph::Sink; the graph dropped its own in
                // RemoveFilter.
                sink->Release();
            }
            g.graph->RemoveFilter(splitter);
            g.graph->RemoveFilter(source);
            splitter->Release();
            source->Release();
            source = nullptr;
        }
    }
}
