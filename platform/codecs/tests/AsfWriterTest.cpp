/*
 * Sends a generated tone through the graph into a writer filter and reads the resulting file back
 * for codec, rate, duration and pitch. A profile taken from the profile manager decides which
 * input the writer accepts, so the tests configure the writer first, then name the file, connect
 * the source and run. The last test covers profiles that are refused and leave the writer without
 * an input pin. Results come from the file and from the position the writer reports, as no sink
 * collects samples here.
 */
#include "CodecGraph.h"

namespace {

class AsfWriterTest : public CodecGraphTest {
protected:
    void SetUp() override
    {
        CodecGraphTest::SetUp();
        // Drops the graph's hold on the sink; the fixture keeps its own reference, which the base
        // TearDown releases.
        graph->RemoveFilter(sink); // the writer is the renderer here
        ASSERT_EQ(WMCreateProfileManager(&manager), S_OK);
        manager->QueryInterface(IID_IWMProfileManager2, reinterpret_cast<void**>(&manager2));
        ASSERT_EQ(CoCreateInstance(CLSID_WMAsfWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&writer)),
                  S_OK);
        // Listed before the next assertion can end SetUp, so the base TearDown releases the writer
        // in either case.
        added.push_back(writer);
        ASSERT_EQ(graph->AddFilter(writer, u"WMV Writer"), S_OK);
        ASSERT_EQ(writer->QueryInterface(IID_IConfigAsfWriter2, reinterpret_cast<void**>(&config)), S_OK);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion stopped SetUp halfway, so these pointers may still
        // be null. They go before the base TearDown, which ends with CoUninitialize.
        if (config)
            config->Release();
        if (manager2)
            manager2->Release();
        if (manager)
            manager->Release();
        CodecGraphTest::TearDown();
    }
    // The system profile of version 9 with this name.
    IWMProfile* Profile(const std::u16string& name)
    {
        manager2->SetSystemProfileVersion(WMT_VER_9_0);
        DWORD count = 0;
        manager->GetSystemProfileCount(&count);
        for (DWORD i = 0; i < count; ++i) {
            IWMProfile* p = nullptr;
            manager->LoadSystemProfile(i, &p);
            DWORD n = 0;
            // The first call, without a buffer, returns the length including the terminator; the
            // second fills the string. Cutting it to n - 1 lets == match: a name of 4 letters
            // gives n = 5 and a string of 4.
            p->GetName(nullptr, &n);
            std::u16string s(n, u'\0');
            p->GetName(s.data(), &n);
            s.resize(n - 1);
            // The match leaves with its reference, which the caller releases; the profiles passed
            // over are released here.
            if (s == name)
                return p;
            p->Release();
        }
        return nullptr;
    }

    IWMProfileManager* manager = nullptr;
    IWMProfileManager2* manager2 = nullptr;
    IBaseFilter* writer = nullptr;
    IConfigAsfWriter2* config = nullptr;
};

TEST_F(AsfWriterTest, ToneInWmaReadsBack)
{
    struct Case {
        const char16_t* profile;
        DWORD rate;
        WORD channels;
        DWORD bitrate;
    };
    const Case cases[] = {
        {u"Windows Media Audio 9, 128 kb/s, 44 kHz, stereo", 44100, 2, 128000},
        {u"Windows Media Audio 9, 32 kb/s, 22 kHz, mono", 22050, 1, 32000},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        IWMProfile* profile = Profile(c.profile);
        ASSERT_NE(profile, nullptr);
        ASSERT_EQ(config->ConfigureFilterUsingProfile(profile), S_OK);
        profile->Release();
        EXPECT_EQ(config->SetIndexMode(TRUE), S_OK);
        const std::string path = temp / ("tone" + std::to_string(run++) + ".wma");
        IFileSinkFilter* sinkFilter = nullptr;
        ASSERT_EQ(writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sinkFilter)), S_OK);
        std::u16string wide(path.begin(), path.end());
        ASSERT_EQ(sinkFilter->SetFileName(wide.c_str(), nullptr), S_OK);
        sinkFilter->Release();

        IPin* audio = Pin(writer, PINDIR_INPUT);
        ASSERT_NE(audio, nullptr);
        PIN_INFO info{};
        audio->QueryPinInfo(&info);
        EXPECT_NE(std::u16string(info.achName).find(u"Audio"), std::u16string::npos);
        if (info.pFilter)
            info.pFilter->Release();
        // Another rate is refused: the engine puts its resampler in front.
        source->Stream()->type = PcmType(c.rate == 44100 ? 48000 : 44100, c.channels);
        // The first case offers 48000 Hz and the second 44100 Hz, so neither equals its profile's
        // rate. The source pin reads type when asked, so assigning it again is enough for the
        // second attempt.
        EXPECT_NE(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), audio, nullptr), S_OK);
        source->Stream()->type = PcmType(c.rate, c.channels);
        ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), audio, nullptr), S_OK);
        ASSERT_TRUE(RunToEnd());

        EXPECT_EQ(tone::Probe(path, "codec_name"), "wmav2");
        EXPECT_EQ(tone::Probe(path, "sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(tone::Probe(path, "channels"), std::to_string(c.channels));
        EXPECT_EQ(tone::Probe(path, "bit_rate"), std::to_string(c.bitrate));
        // The tolerance is one block of 2048 samples: about 0.046 s at 44100 Hz and 0.093 s at
        // 22050 Hz.
        const double frame = 2048.0 / c.rate;
        EXPECT_NEAR(std::stod(tone::Probe(path, "format.duration")), 2.0, frame);
        auto pcm = tone::DecodeMono(path, temp / "tone.raw");
        EXPECT_NEAR(static_cast<double>(pcm.size()) / c.rate, 2.0, frame);
        // Leaves out a tenth of a second at both ends: at 44100 Hz it starts at sample 4410 and
        // drops 8820 in all.
        EXPECT_NEAR(tone::Frequency(pcm.data() + c.rate / 10, pcm.size() - c.rate / 5, 1, c.rate), 1000.0, 2.0);
        IMediaSeeking* seeking = nullptr;
        ASSERT_EQ(writer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
        LONGLONG position = 0;
        seeking->GetCurrentPosition(&position);
        EXPECT_EQ(position, 2 * UNITS);
        seeking->Release();

        // Disconnect breaks one side of a connection, so both pins are named.
        graph->Disconnect(audio);
        graph->Disconnect(Pin(source, PINDIR_OUTPUT));
        graph->RemoveFilter(source);
        // A tone stream does not rewind. After the first case it stands at frame 88200, past the
        // 44100 frames of the second, and would end without a sample, so a new source replaces it.
        source->Release();
        HRESULT hr = S_OK;
        source = new CToneSource(&hr);
        source->AddRef();
        graph->AddFilter(source, u"Tone");
    }
}

TEST_F(AsfWriterTest, StoppingEarlyLeavesAPlayableFile)
{
    IWMProfile* profile = Profile(u"Windows Media Audio 9, 64 kb/s, 44 kHz, stereo");
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(config->ConfigureFilterUsingProfile(profile), S_OK);
    profile->Release();
    const std::string path = temp / "stopped.wma";
    IFileSinkFilter* sinkFilter = nullptr;
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sinkFilter));
    std::u16string wide(path.begin(), path.end());
    sinkFilter->SetFileName(wide.c_str(), nullptr);
    sinkFilter->Release();
    source->Stream()->seconds = 600; // far longer than the test waits
    ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(writer, PINDIR_INPUT), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    IMediaSeeking* seeking = nullptr;
    writer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    LONGLONG position = 0;
    // Waits at most 500 times 10 ms, five seconds, for the writer to take in one second of tone;
    // on a timeout the check of position below fails.
    for (int i = 0; i < 500 && position < UNITS; ++i) {
        Sleep(10);
        seeking->GetCurrentPosition(&position);
    }
    control->Stop();
    // Read again after Stop, since the writer may have moved on after the last poll and the file's
    // duration is compared with the final position.
    seeking->GetCurrentPosition(&position);
    seeking->Release();
    EXPECT_GE(position, UNITS);
    EXPECT_EQ(tone::Probe(path, "codec_name"), "wmav2");
    EXPECT_NEAR(std::stod(tone::Probe(path, "format.duration")), static_cast<double>(position) / UNITS, 0.1);
}

TEST_F(AsfWriterTest, ProfilesItCannotWriteAreRefused)
{
    IWMProfile* p = nullptr;
    ASSERT_EQ(manager->CreateEmptyProfile(WMT_VER_9_0, &p), S_OK);
    EXPECT_EQ(config->ConfigureFilterUsingProfile(p), NS_E_INVALID_PROFILE); // no stream
    IWMStreamConfig* video = nullptr;
    p->CreateNewStream(WMMEDIATYPE_Video, &video);
    p->AddStream(video);
    video->Release();
    EXPECT_EQ(config->ConfigureFilterUsingProfile(p), NS_E_INVALID_PROFILE);
    p->Release();
    EXPECT_EQ(Pin(writer, PINDIR_INPUT), nullptr);
    // Without a profile it cannot run.
    EXPECT_NE(control->Run(), S_OK);
}

} // namespace
