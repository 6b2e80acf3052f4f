/*
 * Encodes a test tone to Vorbis, multiplexes it into Ogg and reads the result back with ffprobe,
 * ffmpeg and a look at the raw page headers. A fixture helper builds the filter chain into the
 * fixture's sink; one test swaps that sink for the system file writer, another checks that the
 * multiplexer refuses PCM. The graph outlives a single pass, so each loop takes its filters out
 * and puts a fresh source in before the chain is built again.
 */
#include "CodecGraph.h"
#include "MediaTimeSeeking.h"

#include <fstream>

namespace {

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The granule position of the last page of the file, and the flags byte.
bool LastPage(const std::vector<BYTE>& file, LONGLONG& granule, BYTE& flags)
{
    // A page header takes 27 bytes before its segment table, so a page with at least one segment
    // starts 28 bytes or more from the end. The decrement in the condition runs before the body:
    // for a 100-byte file the first offset tried is 72. This keeps the field reads inside the
    // buffer, and a file under 28 bytes gives false.
    for (size_t i = file.size() >= 27 ? file.size() - 27 : 0; i-- > 0;) {
        if (std::memcmp(file.data() + i, "OggS", 4) == 0) {
            // The field is 8 bytes, little-endian, and need not be aligned, hence the copy rather
            // than a cast.
            std::memcpy(&granule, file.data() + i + 6, 8);
            flags = file[i + 5];
            return true;
        }
    }
    return false;
}

class OggMuxTest : public CodecGraphTest {
protected:
    // Tone -> Vorbis Encoder (the type at `typeIndex`) -> Ogg Mux -> sink.
    void Build(DWORD rate, WORD channels, int typeIndex)
    {
        // The type has to be in place before the source is connected below, as that connection
        // settles the format.
        source->Stream()->type = PcmType(rate, channels);
        vorbis = Compressor(u"Vorbis Encoder");
        ASSERT_NE(vorbis, nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_OggMux, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&mux)),
                  S_OK);
        added.push_back(mux);
        ASSERT_EQ(graph->AddFilter(mux, u"Ogg Mux"), S_OK);
        ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(vorbis, PINDIR_INPUT), nullptr), S_OK);
        IAMStreamConfig* config = nullptr;
        ASSERT_EQ(Pin(vorbis, PINDIR_OUTPUT)->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)),
                  S_OK);
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps{};
        ASSERT_EQ(config->GetStreamCaps(typeIndex, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
        // The format is copied out because DeleteMediaType frees the block that mt points to.
        std::memcpy(&chosen, mt->pbFormat, sizeof chosen);
        EXPECT_EQ(config->SetFormat(mt), S_OK);
        DeleteMediaType(mt);
        config->Release();
        // SetFormat comes before this connection so that the multiplexer is offered the chosen
        // type.
        ASSERT_EQ(graph->ConnectDirect(Pin(vorbis, PINDIR_OUTPUT), Pin(mux, PINDIR_INPUT), nullptr), S_OK);
        // A connected input leaves a free one after it.
        IPin* second = Pin(mux, PINDIR_INPUT, 1);
        ASSERT_NE(second, nullptr);
        IPin* peer = nullptr;
        EXPECT_EQ(second->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
        ASSERT_EQ(graph->ConnectDirect(Pin(mux, PINDIR_OUTPUT), &sink->Pin(), nullptr), S_OK);
    }

    IBaseFilter* vorbis = nullptr;
    IBaseFilter* mux = nullptr;
    VORBISFORMAT chosen{};
};

TEST_F(OggMuxTest, VorbisToneInOggReadsBack)
{
    struct Case {
        DWORD rate;
        WORD channels;
        int typeIndex; // 0: quality 4; 3: 64 kb/s
    };
    const Case cases[] = {{44100, 2, 0}, {22050, 1, 3}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Build(c.rate, c.channels, c.typeIndex);
        // An ASSERT inside Build only returns from Build, so the caller has to check for itself
        // whether to go on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RunToEnd());

        auto bytes = sink->PlacedBytes();
        std::string file = temp / ("tone" + std::to_string(run++) + ".ogg");
        WriteFile(file, bytes);
        EXPECT_EQ(tone::Probe(file, "codec_name"), "vorbis");
        EXPECT_EQ(tone::Probe(file, "sample_rate"), std::to_string(c.rate));
        EXPECT_EQ(tone::Probe(file, "channels"), std::to_string(c.channels));
        // A type without a nominal bit rate has zero here, and ffprobe's value is then not
        // compared.
        if (chosen.nAvgBitsPerSec) {
            EXPECT_EQ(tone::Probe(file, "bit_rate"), std::to_string(chosen.nAvgBitsPerSec));
        }
        // Granule positions: the last page ends the stream at its length.
        LONGLONG granule = -1;
        BYTE flags = 0;
        ASSERT_TRUE(LastPage(bytes, granule, flags));
        // A Vorbis granule position counts samples per channel, whatever the number of channels:
        // two seconds give 88200 at 44100 Hz and 44100 at 22050 Hz.
        EXPECT_EQ(granule, static_cast<LONGLONG>(2 * c.rate));
        EXPECT_TRUE(flags & 0x04); // end of stream
        // Both lengths may be off by 2048 samples: about 46 ms at 44100 Hz and 93 ms at 22050 Hz.
        const double frame = 2048.0 / c.rate;
        EXPECT_NEAR(std::stod(tone::Probe(file, "format.duration")), 2.0, frame);
        auto pcm = tone::DecodeMono(file, temp / "tone.raw");
        EXPECT_NEAR(static_cast<double>(pcm.size()) / c.rate, 2.0, frame);
        // A tenth of a second is left out at each end, away from the edges of the tone: at 44100
        // Hz the pointer moves by 4410 samples and the count drops by 8820.
        EXPECT_NEAR(tone::Frequency(pcm.data() + c.rate / 10, pcm.size() - c.rate / 5, 1, c.rate), 1000.0, 2.0);
        // The position written, as progress reads it.
        IMediaSeeking* seeking = nullptr;
        ASSERT_EQ(mux->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
        LONGLONG position = 0;
        EXPECT_EQ(seeking->GetCurrentPosition(&position), S_OK);
        // Media time runs in units of 100 ns, so two seconds are 20000000.
        EXPECT_EQ(position, 2 * UNITS);
        ExpectMediaTimeOnly(seeking, AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration);
        seeking->Release();

        // Take the graph apart for the next case.
        control->Stop();
        for (IBaseFilter* f : {vorbis, mux}) {
            graph->RemoveFilter(f);
        }
        graph->RemoveFilter(source);
        // The fixture holds a reference of its own, which keeps the source alive after it leaves
        // the graph. The AddRef on the new source replaces that reference.
        source->Release();
        HRESULT hr = S_OK;
        source = new CToneSource(&hr);
        source->AddRef();
        graph->AddFilter(source, u"Tone");
        // Samples left here would be mixed into the bytes of the next case.
        sink->samples.clear();
    }
}

// Through the system file writer, run to the end and stopped early: the
// last pages are written through the writer's stream as the graph stops.
TEST_F(OggMuxTest, ThroughTheFileWriter)
{
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "stopped early" : "to the end");
        // Ten minutes of tone make sure that Stop, not the end of the stream, finishes this pass.
        if (early)
            source->Stream()->seconds = 600;
        Build(44100, 2, 0);
        if (HasFatalFailure())
            return;
        // Build has joined the multiplexer to the sink. Disconnect works on one pin at a time, so
        // both ends are freed before the writer takes the sink's place.
        graph->Disconnect(&sink->Pin());
        graph->Disconnect(Pin(mux, PINDIR_OUTPUT));
        graph->RemoveFilter(sink);
        IBaseFilter* writer = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&writer)),
                  S_OK);
        added.push_back(writer);
        graph->AddFilter(writer, u"File Writer");
        const std::string path = temp / (early ? "early.ogg" : "whole.ogg");
        IFileSinkFilter* fileSink = nullptr;
        writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&fileSink));
        std::u16string wide(path.begin(), path.end());
        ASSERT_EQ(fileSink->SetFileName(wide.c_str(), nullptr), S_OK);
        fileSink->Release();
        ASSERT_EQ(graph->ConnectDirect(Pin(mux, PINDIR_OUTPUT), Pin(writer, PINDIR_INPUT), nullptr), S_OK);
        IMediaSeeking* seeking = nullptr;
        mux->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        LONGLONG position = 0;
        if (early) {
            ASSERT_EQ(control->Run(), S_OK);
            // Polls up to 500 times, 10 ms apart, until one second of media has been written.
            for (int i = 0; i < 500 && position < UNITS; ++i) {
                Sleep(10);
                seeking->GetCurrentPosition(&position);
            }
            control->Stop();
        } else {
            ASSERT_TRUE(RunToEnd());
        }
        // Read again after the stop, because the pages written by Stop can move the position past
        // the last polled value. The file's duration is held against this final figure.
        seeking->GetCurrentPosition(&position);
        seeking->Release();
        EXPECT_GE(position, UNITS);
        EXPECT_EQ(tone::Probe(path, "codec_name"), "vorbis");
        EXPECT_NEAR(std::stod(tone::Probe(path, "format.duration")), static_cast<double>(position) / UNITS, 0.05);
        if (!early) {
            EXPECT_EQ(position, 2 * UNITS);
        }

        control->Stop();
        for (IBaseFilter* f : {vorbis, mux, writer})
            graph->RemoveFilter(f);
        graph->RemoveFilter(source);
        source->Release();
        HRESULT hr = S_OK;
        source = new CToneSource(&hr);
        source->AddRef();
        graph->AddFilter(source, u"Tone");
        // The sink made way for the writer, and Build connects to it again in the next pass.
        graph->AddFilter(sink, u"Sink");
    }
}

TEST_F(OggMuxTest, OnlyVorbisIsTaken)
{
    IBaseFilter* pcm = Compressor(u"PCM");
    ASSERT_NE(pcm, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_OggMux, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&mux)),
              S_OK);
    added.push_back(mux);
    graph->AddFilter(mux, u"Ogg Mux");
    // This link must succeed, so that a failure below comes from joining PCM to the multiplexer.
    ASSERT_EQ(graph->ConnectDirect(Pin(source, PINDIR_OUTPUT), Pin(pcm, PINDIR_INPUT), nullptr), S_OK);
    EXPECT_NE(graph->ConnectDirect(Pin(pcm, PINDIR_OUTPUT), Pin(mux, PINDIR_INPUT), nullptr), S_OK);
}

} // namespace
