/*
 * Runs the tone through compressors looked up by name and checks what they offer, refuse and
 * produce. The usual path is to connect the source to the codec, pick an output type through
 * IAMStreamConfig, connect the codec to the sink, run, and write the collected bytes to a file
 * that is probed and decoded. That order matters, since the codec lists its output types only once
 * its input is connected, and the choice has to be made before the output is. A stream serves one
 * run, so a test that runs several cases replaces the source between them.
 */
#include "CodecGraph.h"

#include <fstream>

namespace {

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    // Binary mode keeps the bytes as they are. The stream closes on return, so the file is
    // complete before it is probed.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using CompressorTest = CodecGraphTest;

TEST_F(CompressorTest, CategoryListsTheCompressors)
{
    for (const char16_t* name : {u"PCM", u"MPEG Layer-3", u"Vorbis Encoder", u"Windows Media Audio V2"})
        EXPECT_NE(Compressor(name), nullptr);
    // An unknown name goes through the whole category without a match and gives null.
    EXPECT_EQ(Compressor(u"No Such Codec"), nullptr);
}

TEST_F(CompressorTest, OutputTypesFollowTheInputAndHaveAByteRate)
{
    struct Case {
        const char16_t* name;
        int minimumTypes;
    };
    const Case cases[] = {{u"PCM", 1}, {u"MPEG Layer-3", 14}, {u"Vorbis Encoder", 3}, {u"Windows Media Audio V2", 3}};
    // One input type serves all the cases, so the rate and channels checked below must come from
    // the connection and not from a codec's defaults.
    source->Stream()->type = PcmType(22050, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        IBaseFilter* codec = Compressor(c.name);
        ASSERT_NE(codec, nullptr);
        IPin* out = Pin(codec, PINDIR_OUTPUT);
        IAMStreamConfig* config = nullptr;
        ASSERT_EQ(out->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
        int count = -1, size = 0;
        // Without an input type there is nothing to derive output types from, so the question is
        // refused until the input is connected.
        EXPECT_EQ(config->GetNumberOfCapabilities(&count, &size), VFW_E_NOT_CONNECTED);
        ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(codec, PINDIR_INPUT), nullptr), S_OK);
        ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
        EXPECT_GE(count, c.minimumTypes);
        EXPECT_EQ(size, static_cast<int>(sizeof(AUDIO_STREAM_CONFIG_CAPS)));
        for (int i = 0; i < count; ++i) {
            AM_MEDIA_TYPE* mt = nullptr;
            AUDIO_STREAM_CONFIG_CAPS caps{};
            // The type is allocated for the caller, who frees it with DeleteMediaType at the end
            // of the turn.
            ASSERT_EQ(config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
            EXPECT_EQ(caps.MinimumSampleFrequency, 22050u);
            if (mt->formattype == FORMAT_WaveFormatEx) {
                const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
                EXPECT_NE(wfx->nAvgBytesPerSec, 0u);
                EXPECT_EQ(wfx->nSamplesPerSec, 22050u);
                EXPECT_EQ(wfx->nChannels, 1);
            } else {
                ASSERT_EQ(mt->formattype, FORMAT_VorbisFormat);
                // The layout the probing reads: channels at 0, rate at 4, bits at 12.
                WORD channels, bits;
                DWORD rate;
                // Copied out by offset, since the block is read here as plain bytes without a
                // struct for its layout.
                std::memcpy(&channels, mt->pbFormat, 2);
                std::memcpy(&rate, mt->pbFormat + 4, 4);
                std::memcpy(&bits, mt->pbFormat + 12, 2);
                EXPECT_EQ(channels, 1);
                EXPECT_EQ(rate, 22050u);
                EXPECT_EQ(bits, 16);
            }
            DeleteMediaType(mt);
        }
        config->Release();
        // Frees the source for the next codec. The graph was not run, so the same source can be
        // used again.
        graph->Disconnect(Pin(source, PINDIR_OUTPUT));
        graph->Disconnect(Pin(codec, PINDIR_INPUT));
    }
}

TEST_F(CompressorTest, AnInputTheEncoderCannotTakeIsRefusedAtConnection)
{
    // Rate and channels are ordinary here; the 8-bit samples are the reason to refuse.
    source->Stream()->type = PcmType(44100, 2, 8);
    IBaseFilter* mp3 = Compressor(u"MPEG Layer-3");
    ASSERT_NE(mp3, nullptr);
    EXPECT_NE(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(mp3, PINDIR_INPUT), nullptr), S_OK);
    // This time the sample size is fine, but 37000 Hz is not an MPEG audio rate. The refused
    // attempt before left both pins unconnected, so they can be tried again.
    source->Stream()->type = PcmType(37000, 2);
    EXPECT_NE(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(mp3, PINDIR_INPUT), nullptr), S_OK);
}

TEST_F(CompressorTest, PcmPassesTheStreamAndItsTimes)
{
    source->Stream()->seconds = 1.5;
    IBaseFilter* pcm = Compressor(u"PCM");
    ASSERT_NE(pcm, nullptr);
    ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(pcm, PINDIR_INPUT), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(Pin(pcm, PINDIR_OUTPUT), &sink->Pin(), nullptr), S_OK);
    ASSERT_TRUE(RunToEnd());
    auto bytes = sink->Bytes();
    // 1.5 s at 44100 Hz are 66150 frames of 4 bytes, 264600 bytes in all, so PCM must neither drop
    // nor pad anything.
    ASSERT_EQ(bytes.size(), 66150u * 4);
    EXPECT_EQ(sink->samples.front().start, 0);
    // In units of 100 ns, so this is 1.5 s.
    EXPECT_EQ(sink->samples.back().stop, 15000000);
    std::string wav = temp / "tone.wav";
    ASSERT_TRUE(tone::WriteWav(wav, bytes.data(), bytes.size(), 44100, 2, 16));
    EXPECT_EQ(tone::Probe(wav, "sample_rate"), "44100");
    EXPECT_EQ(tone::Probe(wav, "channels"), "2");
    auto pcmBack = tone::DecodeMono(wav, temp / "tone.raw");
    EXPECT_NEAR(tone::Frequency(pcmBack.data(), pcmBack.size(), 1, 44100), 1000.0, 1.0);
}

TEST_F(CompressorTest, Mp3AtTheChosenBitRate)
{
    struct Case {
        DWORD rate;
        WORD channels;
        DWORD kbps;
    };
    // The cases cover stereo and mono, rates on both sides of the 32000 Hz limit used for the
    // frame length below, and bit rates from 32 to 320 kb/s.
    const Case cases[] = {{44100, 2, 128}, {22050, 1, 32}, {48000, 2, 320}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        source->Stream()->type = PcmType(c.rate, c.channels);
        IBaseFilter* mp3 = Compressor(u"MPEG Layer-3");
        ASSERT_NE(mp3, nullptr);
        ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(mp3, PINDIR_INPUT), nullptr), S_OK);
        IAMStreamConfig* config = nullptr;
        ASSERT_EQ(Pin(mp3, PINDIR_OUTPUT)->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)),
                  S_OK);
        // Choose the bit rate as the output chain does: the matching type.
        int count = 0, size = 0;
        config->GetNumberOfCapabilities(&count, &size);
        bool chosen = false;
        for (int i = 0; i < count && !chosen; ++i) {
            AM_MEDIA_TYPE* mt = nullptr;
            AUDIO_STREAM_CONFIG_CAPS caps{};
            config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps));
            // The format holds bytes per second: 128 kb/s matches an entry of 16000, as 16000 * 8
            // = 128000.
            if (reinterpret_cast<WAVEFORMATEX*>(mt->pbFormat)->nAvgBytesPerSec * 8 == c.kbps * 1000)
                chosen = config->SetFormat(mt) == S_OK;
            DeleteMediaType(mt);
        }
        // Released before the assertion, which would otherwise leave the test with the reference
        // still held.
        config->Release();
        ASSERT_TRUE(chosen);
        // Connected after SetFormat, so that the connection is made with the chosen type.
        ASSERT_EQ(graph->ConnectDirect(Pin(mp3, PINDIR_OUTPUT), &sink->Pin(), nullptr), S_OK);
        ASSERT_TRUE(RunToEnd());

        std::string file = temp / ("tone" + std::to_string(run++) + ".mp3");
        WriteFile(file, sink->Bytes());
        EXPECT_EQ(tone::Probe(file, "codec_name"), "mp3");
        EXPECT_EQ(tone::Probe(file, "sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(tone::Probe(file, "channels"), std::to_string(c.channels));
        EXPECT_EQ(tone::Probe(file, "bit_rate"), std::to_string(c.kbps * 1000));
        // Two seconds and the encoder's delay (1105 samples), within a frame.
        auto pcm = tone::DecodeMono(file, temp / "tone.raw");
        // An MP3 frame has 1152 samples from 32000 Hz up and 576 below, so the tolerance is about
        // 26 ms at both 44100 and 22050 Hz.
        const double frame = (c.rate >= 32000 ? 1152.0 : 576.0) / c.rate;
        // At 44100 Hz the delay adds about 0.025 s, so 2.025 s are expected.
        const double expected = 2.0 + 1105.0 / c.rate;
        EXPECT_NEAR(static_cast<double>(pcm.size()) / c.rate, expected, frame);
        EXPECT_NEAR(std::stod(tone::Probe(file, "format.duration")), expected, frame);
        // Skips a tenth of a second at both ends, which keeps the encoder's delay and the padding
        // out of the measurement.
        EXPECT_NEAR(tone::Frequency(pcm.data() + c.rate / 10, pcm.size() - c.rate / 5, 1, c.rate), 1000.0, 2.0);
        // Times carried through: from 0 to the tone's end.
        EXPECT_EQ(sink->samples.front().start, 0);
        EXPECT_NEAR(static_cast<double>(sink->samples.back().stop) / UNITS, expected, frame);

        graph->Disconnect(&sink->Pin());
        graph->Disconnect(Pin(mp3, PINDIR_OUTPUT));
        graph->Disconnect(Pin(source, PINDIR_OUTPUT));
        graph->Disconnect(Pin(mp3, PINDIR_INPUT));
        // Takes the codec out of the graph; the fixture's list still holds it until TearDown. The
        // next case creates a new one.
        graph->RemoveFilter(mp3);
        // The sink stays for all cases, so without this the next file would begin with the
        // previous one's bytes.
        sink->samples.clear();
        source->Stream()->seconds = 2.0;
        // A fresh source stream position for the next run.
        graph->RemoveFilter(source);
        source->Release();
        HRESULT hr = S_OK;
        // The old stream stands at its last frame and has no way back, so the next case would get
        // too few samples or none.
        source = new CToneSource(&hr);
        source->AddRef();
        graph->AddFilter(source, u"Tone");
    }
}

TEST_F(CompressorTest, AFormatChangeMidStreamAbortsAndKeepsWhatWasWritten)
{
    // Samples 0 to 4 keep the first type, which makes 0.5 s before the change.
    source->Stream()->changeAt = 5;
    source->Stream()->changeTo = PcmType(22050, 2);
    IBaseFilter* mp3 = Compressor(u"MPEG Layer-3");
    ASSERT_NE(mp3, nullptr);
    ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(mp3, PINDIR_INPUT), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(Pin(mp3, PINDIR_OUTPUT), &sink->Pin(), nullptr), S_OK);
    // Run by hand because RunToEnd reports just success or failure, and here the event code itself
    // is checked.
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(30000, &code), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    control->Stop();
    // Half a second went in before the change (at the first type, 320 kb/s):
    // its frames were delivered, nothing after.
    const size_t bytes = sink->Bytes().size();
    EXPECT_GT(bytes, 4000u);
    // The upper limit is half a second at 320 kb/s: 320000 / 8 / 2 = 20000 bytes. More would mean
    // that data after the change was encoded.
    EXPECT_LE(bytes, 320000u / 8 / 2);
}

// A wave file of any format: the format block as it is, then the data.
void WriteWave(const std::string& path, const AM_MEDIA_TYPE& mt, const std::vector<BYTE>& data)
{
    std::string h = "RIFF";
    // The RIFF size counts what follows its own 8 bytes: the WAVE mark, two chunk headers of 8
    // bytes, the format and the data. A format of 28 bytes with 1000 bytes of data gives 4 + 8 +
    // 28 + 8 + 1000 = 1048.
    tone::Put32(h, static_cast<uint32_t>(4 + 8 + mt.cbFormat + 8 + data.size()));
    h += "WAVEfmt ";
    tone::Put32(h, mt.cbFormat);
    // The whole block goes in, including any codec data behind the WAVEFORMATEX, which a decoder
    // of a compressed format may need.
    h.append(reinterpret_cast<const char*>(mt.pbFormat), mt.cbFormat);
    h += "data";
    tone::Put32(h, static_cast<uint32_t>(data.size()));
    h.append(reinterpret_cast<const char*>(data.data()), data.size());
    std::ofstream out(path, std::ios::binary);
    // Writes by the string's length, so zero bytes in the header or data do not cut it short.
    out << h;
}

TEST_F(CompressorTest, WindowsMediaAudioInAWaveFile)
{
    IBaseFilter* wma = Compressor(u"Windows Media Audio V2");
    ASSERT_NE(wma, nullptr);
    ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(wma, PINDIR_INPUT), nullptr), S_OK);
    IAMStreamConfig* config = nullptr;
    ASSERT_EQ(Pin(wma, PINDIR_OUTPUT)->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    // The chosen type is kept beyond the loop, because its format block becomes the file's header;
    // the others are freed as they are passed over.
    AM_MEDIA_TYPE* chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps{};
        config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps));
        // 128 kb/s are 16000 bytes per second. A type that matches but is refused by SetFormat is
        // freed, and the search goes on.
        if (reinterpret_cast<WAVEFORMATEX*>(mt->pbFormat)->nAvgBytesPerSec == 128000 / 8 && config->SetFormat(mt) == S_OK)
            chosen = mt;
        else
            DeleteMediaType(mt);
    }
    config->Release();
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(graph->ConnectDirect(Pin(wma, PINDIR_OUTPUT), &sink->Pin(), nullptr), S_OK);
    ASSERT_TRUE(RunToEnd());
    std::string file = temp / "tone.wav";
    // The sink holds bare codec data that does not describe itself, so the file needs the format
    // that was set on the encoder.
    WriteWave(file, *chosen, sink->Bytes());
    DeleteMediaType(chosen);
    EXPECT_EQ(tone::Probe(file, "codec_name"), "wmav2");
    EXPECT_EQ(tone::Probe(file, "sample_rate"), "44100");
    EXPECT_EQ(tone::Probe(file, "channels"), "2");
    EXPECT_EQ(tone::Probe(file, "bit_rate"), "128000");
    auto pcm = tone::DecodeMono(file, temp / "tone.raw");
    // One frame is 2048 samples, about 0.046 s, so the decoded length may be off by about 0.093 s.
    const double frame = 2048.0 / 44100;
    // The decoder's delay of one frame comes on top.
    EXPECT_NEAR(static_cast<double>(pcm.size()) / 44100, 2.0, 2 * frame);
    // Skips 8820 samples, 0.2 s, at both ends, which is more than the delay of one frame.
    EXPECT_NEAR(tone::Frequency(pcm.data() + 8820, pcm.size() - 17640, 1, 44100), 1000.0, 2.0);
    EXPECT_EQ(sink->samples.front().start, 0);
    // The encoder's own times do not include the decoder's delay, so one frame of tolerance is
    // enough here.
    EXPECT_NEAR(static_cast<double>(sink->samples.back().stop) / UNITS, 2.0, frame);
}

} // namespace
