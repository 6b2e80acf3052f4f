// File input chains as the engine builds them: source, splitter, decoders,
// played into sinks; the MPEG audio decoder's interface, the DMO wrapper
// and the Windows Media reader.
#include <gtest/gtest.h>

#include "../src/Classes.h"
#include "GraphHelpers.h"

using namespace mediafiles;
using namespace platsources;

namespace {

// Times are in 100 ns units, so this is one second, and kSecond / 25 is 400000, one frame at 25
// frames a second.
const REFERENCE_TIME kSecond = 10000000;
const GUID kAudio = MEDIATYPE_Audio;
const GUID kVideo = MEDIATYPE_Video;

} // namespace

// Builds a chain in two steps: Split makes source and splitter, Decode adds a decoder and a sink.
// Every filter made on the way goes through Hold, so the test keeps one reference to each until it
// is released. Tests that play several files take their chain down themselves and empty held.
class DecoderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Playback has to end before the filters are released, as a running graph still uses them.
        g.control->Stop();
        for (IBaseFilter* p : held)
            p->Release();
    }
    // Takes over the caller's reference and hands back the same pointer in its own type, so a
    // TestSink remains usable as one. A null pointer is passed through and not recorded, which
    // leaves the failure to the checks that follow.
    template <class T>
    T* Hold(T* p)
    {
        if (p != nullptr)
            held.push_back(static_cast<IBaseFilter*>(p));
        return p;
    }
    // Source and splitter for the path.
    IBaseFilter* Split(const std::string& path, REFCLSID splitter)
    {
        IBaseFilter* source = Hold(g.Source(path));
        IBaseFilter* split = Hold(g.Add(splitter, u"Splitter"));
        // EXPECT and not ASSERT, because a gtest ASSERT can only return from a void function.
        // After a failure the test goes on and reports more.
        EXPECT_EQ(ConnectPins(g, source, u"Output", nullptr, split, u"Input"), S_OK);
        return split;
    }
    // The splitter's stream of the major type through a decoder into a sink.
    TestSink* Decode(IBaseFilter* split, const GUID& major, REFCLSID decoderClsid, const WCHAR* name,
                     const GUID& outSubtype = GUID_NULL, IBaseFilter** decoderOut = nullptr)
    {
        IBaseFilter* decoder = Hold(g.Add(decoderClsid, name));
        EXPECT_NE(decoder, nullptr);
        if (decoderOut != nullptr)
            *decoderOut = decoder;
        // The splitter's pin is chosen by major type and not by name, since pin names differ
        // between splitters.
        EXPECT_EQ(ConnectPins(g, split, nullptr, &major, decoder, nullptr), S_OK);
        // The temporary string lives until the call to Sink has returned, so passing its c_str()
        // is sound.
        TestSink* sink = Hold(g.Sink(major, name == nullptr ? u"Sink" : (std::u16string(name) + u" sink").c_str(),
                                     outSubtype));
        EXPECT_EQ(ConnectPins(g, decoder, nullptr, nullptr, sink, nullptr), S_OK);
        return sink;
    }

    // Members are destroyed in reverse order, so the folder outlives the graph that may have its
    // files open.
    TempFolder dir{"zkdecode"};
    TestGraph g;
    std::vector<IBaseFilter*> held;
};

// Each codec is checked by amount as well as by format: one second of stereo at 44100 Hz should
// come out as about 44100 sample pairs. The rows also bring different decoder classes to the same
// kind of input, such as two for MP3 and two for Vorbis.
TEST_F(DecoderTest, AudioFilesDecodeToPcmOfTheirLength)
{
    struct Case {
        const char* name;
        std::string args;
        const GUID* splitter;
        const GUID* decoder;
        long tolerance; // samples: encoder delay and the last frame
    };
    // The tolerances are whole codec frames. For MP3 that is 2 * 1152 = 2304 samples, about 52 ms.
    const Case cases[] = {
        {"a.mp3", std::string(kSine) + " -c:a libmp3lame -b:a 128k", &CLSID_MPEG1Splitter, &CLSID_CMpegAudioCodec,
         2 * 1152},
        {"b.mp3", std::string(kSine) + " -c:a libmp3lame", &CLSID_MPEG1Splitter, &CLSID_Mp3Decoder, 2 * 1152},
        {"a.ogg", std::string(kSine) + " -c:a libvorbis", &CLSID_OggSplitter, &CLSID_OggVorbisDecoder, 2048},
        {"a.ac3", std::string(kSine) + " -c:a ac3", &CLSID_Ac3Splitter, &CLSID_Ac3Decoder, 2 * 1536},
        {"a.mkv", std::string(kSine) + " -c:a libvorbis", &CLSID_MatroskaSplitter, &CLSID_CoreVorbisDecoder, 2048},
        {"adpcm.wav", std::string(kSine) + " -c:a adpcm_ms", &CLSID_WAVEParser, &CLSID_ACMWrapper, 2048},
        {"mp2.wav", std::string(kSine) + " -c:a mp2", &CLSID_WAVEParser, &CLSID_AcmHandler, 2 * 1152},
    };
    for (const Case& c : cases) {
        // Names the file in every failure message of this turn, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        std::string path = Make(dir, c.name, c.args);
        ASSERT_FALSE(path.empty());
        IBaseFilter* split = Split(path, *c.splitter);
        TestSink* sink = Decode(split, kAudio, *c.decoder, u"Decoder");
        AM_MEDIA_TYPE mt{};
        // The call fills mt with a format block that belongs to the caller. wfx points into it, so
        // FreeMediaType comes after the last use of wfx.
        ASSERT_EQ(sink->Pin()->ConnectionMediaType(&mt), S_OK);
        const WAVEFORMATEX* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
        EXPECT_EQ(mt.subtype, MEDIASUBTYPE_PCM);
        EXPECT_EQ(wfx->nSamplesPerSec, 44100u);
        EXPECT_EQ(wfx->nChannels, 2);
        EXPECT_EQ(wfx->wBitsPerSample, 16);
        FreeMediaType(mt);
        EXPECT_EQ(g.Play(), EC_COMPLETE);
        TestSink::Totals t = sink->Get();
        // Two channels of 16 bits take 4 bytes, so bytes / 4 counts sample pairs: 176400 bytes are
        // 44100.
        EXPECT_NEAR(static_cast<double>(t.bytes / 4), 44100.0, c.tolerance);
        // The same tolerance turned into time: 2304 samples are 2304 * 1e7 / 44100, about 522449
        // units.
        EXPECT_NEAR(static_cast<double>(t.last), static_cast<double>(kSecond), c.tolerance * 1e7 / 44100);
        g.control->Stop();
        // Take the chain down for the next file.
        for (IBaseFilter* p : held) {
            g.graph->RemoveFilter(p);
            p->Release();
        }
        // The references are gone, so the list has to be emptied, or TearDown would release the
        // filters a second time.
        held.clear();
    }
}

// Covers the decoder's private interface first and then a seek on the same chain. The dual mode is
// put back to merge before playing, so the second half runs with both channels.
TEST_F(DecoderTest, MpegAudioDecoderSeeksAndTakesTheDualMode)
{
    std::string path = Make(dir, "tone.mp3", std::string(kSine) + " -c:a libmp3lame");
    IBaseFilter* split = Split(path, CLSID_MPEG1Splitter);
    IBaseFilter* decoder = nullptr;
    TestSink* sink = Decode(split, kAudio, CLSID_CMpegAudioCodec, u"MPEG Audio Decoder", GUID_NULL, &decoder);
    IMpegAudioDecoder* mpeg = nullptr;
    ASSERT_EQ(decoder->QueryInterface(IID_IMpegAudioDecoder, reinterpret_cast<void**>(&mpeg)), S_OK);
    EXPECT_EQ(mpeg->put_DualMode(AM_MPEG_AUDIO_DUAL_LEFT), S_OK);
    ULONG mode = 0;
    mpeg->get_DualMode(&mode);
    EXPECT_EQ(mode, static_cast<ULONG>(AM_MPEG_AUDIO_DUAL_LEFT));
    // The modes are merge, left and right, with the values 0 to 2, so 3 is the first value out of
    // range.
    EXPECT_EQ(mpeg->put_DualMode(3), E_INVALIDARG);
    EXPECT_EQ(mpeg->put_DualMode(AM_MPEG_AUDIO_DUAL_MERGE), S_OK);
    mpeg->Release();
    // Only the MPEG audio classes answer it.
    IBaseFilter* mp3 = Hold(g.Add(CLSID_Mp3Decoder, u"MP3"));
    IMpegAudioDecoder* none = nullptr;
    EXPECT_EQ(mp3->QueryInterface(IID_IMpegAudioDecoder, reinterpret_cast<void**>(&none)), E_NOINTERFACE);

    // Set while the graph is stopped, so playback begins at the half second.
    LONGLONG at = kSecond / 2;
    ASSERT_EQ(g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
    EXPECT_EQ(g.Play(), EC_COMPLETE);
    TestSink::Totals t = sink->Get();
    // One MP3 frame is 1152 samples, 26 ms.
    EXPECT_LE(t.first, 0);
    // Sample times count from the seek position, so data from before it has a negative time. The
    // start may lie up to two MP3 frames early: 1152 samples at 44100 Hz are 261224 units.
    EXPECT_GT(t.first, -2 * 261224);
    // Half of the one second clip is left, 22050 sample pairs, give or take three MP3 frames.
    EXPECT_NEAR(static_cast<double>(t.bytes / 4), 22050.0, 3 * 1152);
}

// Each row names the output subtype its sink asks for, so the decoder's colour conversion is
// tested along with the codec. The checks cover the agreed type, the number of frames, the size of
// each and the content of the last one.
TEST_F(DecoderTest, VideoDecodesToTheTypeTheSinkTakes)
{
    struct Case {
        const char* name;
        std::string args;
        const GUID* splitter;
        const GUID* decoder;
        GUID out;
        DWORD frameBytes;
    };
    // frameBytes is width * height * bytes per pixel: 57600 for 160x120 in RGB24. IYUV stores its
    // two colour planes at half width and half height, hence 3 / 2, or 28800. Rows of 480 and 2160
    // bytes are already multiples of four, so RGB24 needs no padding. DV allows only fixed picture
    // sizes, so that row makes its own 720x576 source.
    const Case cases[] = {
        {"mjpeg.avi", std::string(kPicture) + " -c:v mjpeg", &CLSID_AviSplitter, &CLSID_MjpegDecoder,
         MEDIASUBTYPE_RGB24, 160 * 120 * 3},
        {"mpeg1.mpg", std::string(kPicture) + " -c:v mpeg1video -f mpeg", &CLSID_MPEG1Splitter,
         &CLSID_CMpegVideoCodec, MEDIASUBTYPE_YUY2, 160 * 120 * 2},
        {"mpeg4.avi", std::string(kPicture) + " -c:v mpeg4 -vtag XVID", &CLSID_AviSplitter, &CLSID_XvidDecoder,
         MEDIASUBTYPE_RGB32, 160 * 120 * 4},
        {"mpeg4.mkv", std::string(kPicture) + " -c:v mpeg4 -bf 2", &CLSID_MatroskaSplitter, &CLSID_Mpeg4Decoder,
         MEDIASUBTYPE_IYUV, 160 * 120 * 3 / 2},
        {"handler.avi", std::string(kPicture) + " -c:v mjpeg", &CLSID_AviSplitter, &CLSID_IcmHandler,
         MEDIASUBTYPE_RGB32, 160 * 120 * 4},
        {"avidec.avi", std::string(kPicture) + " -c:v mpeg4 -vtag DX50", &CLSID_AviSplitter, &CLSID_AVIDec,
         MEDIASUBTYPE_RGB24, 160 * 120 * 3},
        {"dv.avi", "-f lavfi -i testsrc=size=720x576:rate=25:duration=1 -pix_fmt yuv420p -c:v dvvideo",
         &CLSID_AviSplitter, &CLSID_DVVideoCodec, MEDIASUBTYPE_RGB24, 720 * 576 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(dir, c.name, c.args);
        ASSERT_FALSE(path.empty());
        IBaseFilter* split = Split(path, *c.splitter);
        TestSink* sink = Decode(split, kVideo, *c.decoder, u"Decoder", c.out);
        AM_MEDIA_TYPE mt{};
        ASSERT_EQ(sink->Pin()->ConnectionMediaType(&mt), S_OK);
        EXPECT_EQ(mt.subtype, c.out);
        EXPECT_EQ(mt.formattype, FORMAT_VideoInfo);
        EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader.biSizeImage, c.frameBytes);
        FreeMediaType(mt);
        EXPECT_EQ(g.Play(), EC_COMPLETE);
        TestSink::Totals t = sink->Get();
        // One second at 25 frames a second. The count is exact, so a frame lost at the start or
        // held back at the end fails the test.
        EXPECT_EQ(t.samples, 25);
        EXPECT_EQ(t.bytes, 25LL * c.frameBytes);
        // A decoded picture of the test pattern is not one flat colour.
        std::vector<BYTE> last = sink->LastSample();
        // Must stop the test on a mismatch: the next line reads last[0], which an empty sample
        // does not have.
        ASSERT_EQ(last.size(), c.frameBytes);
        // Counts the bytes equal to the first one. In a buffer filled with a single value the
        // count would equal the size.
        EXPECT_NE(std::count(last.begin(), last.end(), last[0]), static_cast<long>(last.size()));
        // Same order as in the audio test: stop, remove, release, then empty the list so that
        // TearDown finds nothing to release.
        g.control->Stop();
        for (IBaseFilter* p : held) {
            g.graph->RemoveFilter(p);
            p->Release();
        }
        held.clear();
    }
}

// CodecFromMediaType maps PCM to a codec id instead of turning it down, so this checks the refusal
// at the level of the pins.
TEST_F(DecoderTest, DecoderRefusesWhatItCannotDecode)
{
    std::string path = Make(dir, "tone.wav", kSine);
    IBaseFilter* split = Split(path, CLSID_WAVEParser);
    // PCM is not a decoder's input; video decoders take no audio.
    for (const GUID* clsid : {&CLSID_CMpegAudioCodec, &CLSID_MjpegDecoder}) {
        IBaseFilter* decoder = Hold(g.Add(*clsid, nullptr));
        // Any failure code will do. Both decoders are tried on the same splitter output, which
        // stays unconnected as long as they refuse.
        EXPECT_TRUE(FAILED(ConnectPins(g, split, nullptr, &kAudio, decoder, nullptr)));
    }
}

// Plays a Windows Media file through a reader that is source and splitter in one, and through a
// decoder that the wrapper hosts. Split and Decode do not fit this chain, so it is built by hand.
TEST_F(DecoderTest, WindowsMediaReaderAndDmoWrapper)
{
    std::string path = Make(dir, "tone.wma", std::string(kSine) + " -c:a wmav2 -f asf");
    ASSERT_FALSE(path.empty());
    IBaseFilter* reader = Hold(g.Add(CLSID_WMAsfReader, u"File"));
    ASSERT_NE(reader, nullptr);
    IFileSourceFilter* fs = nullptr;
    ASSERT_EQ(reader->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&fs)), S_OK);
    // The reader has to load its file before its output pins can be looked up.
    EXPECT_EQ(fs->Load(Wide(path).c_str(), nullptr), S_OK);
    fs->Release();
    IPin* audio = FindPin(reader, PINDIR_OUTPUT, nullptr, &kAudio);
    ASSERT_NE(audio, nullptr);
    PIN_INFO info{};
    audio->QueryPinInfo(&info);
    // QueryPinInfo adds a reference to the filter it reports, and the caller must release it.
    info.pFilter->Release();
    // rfind with position 0 can match only at the beginning, so this tests a prefix and allows
    // anything after it.
    EXPECT_EQ(std::u16string(info.achName).rfind(u"Raw Audio", 0), 0u);
    AM_MEDIA_TYPE* mt = FirstType(audio);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(mt->pbFormat)->wFormatTag, WAVE_FORMAT_WMAUDIO2);
    // FirstType returns an allocated type, so both the structure and its format block are freed
    // here.
    DeleteMediaType(mt);
    audio->Release();

    IBaseFilter* dmo = Hold(g.Add(CLSID_DMOWrapperFilter, u"WM Audio Decoder DMO"));
    IDMOWrapperFilter* wrapper = nullptr;
    ASSERT_EQ(dmo->QueryInterface(IID_IDMOWrapperFilter, reinterpret_cast<void**>(&wrapper)), S_OK);
    // Before Init the wrapper takes nothing.
    EXPECT_TRUE(FAILED(ConnectPins(g, reader, nullptr, &kAudio, dmo, nullptr)));
    // Init chooses the decoder the wrapper hosts. The same two pins that could not be joined a
    // moment ago are connected next.
    EXPECT_EQ(wrapper->Init(CLSID_WmAudioDecoderDmo, DMOCATEGORY_AUDIO_DECODER), S_OK);
    wrapper->Release();
    TestSink* sink = Hold(g.Sink(kAudio, u"Sink"));
    ASSERT_EQ(ConnectPins(g, reader, nullptr, &kAudio, dmo, nullptr), S_OK);
    ASSERT_EQ(ConnectPins(g, dmo, nullptr, nullptr, sink, nullptr), S_OK);
    EXPECT_EQ(g.Play(), EC_COMPLETE);
    // One second of sample pairs, with room for two blocks of 2048 samples, or 4096.
    EXPECT_NEAR(static_cast<double>(sink->Get().bytes / 4), 44100.0, 2 * 2048);
}

// A class is served only under its own category: the audio decoder is refused both as a video
// decoder and as an audio encoder, with the same code as a class nobody knows.
TEST_F(DecoderTest, DmoWrapperInitRefusesWhatIsNotServed)
{
    struct Case {
        const GUID* clsid;
        const GUID* category;
        HRESULT hr;
    };
    const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Case cases[] = {
        {&CLSID_WmVideoDecoderDmo, &DMOCATEGORY_VIDEO_DECODER, S_OK},
        {&CLSID_WmSpeechDecoderDmo, &DMOCATEGORY_AUDIO_DECODER, S_OK},
        {&CLSID_WmAudioDecoderDmo, &DMOCATEGORY_VIDEO_DECODER, REGDB_E_CLASSNOTREG},
        {&unknown, &DMOCATEGORY_AUDIO_DECODER, REGDB_E_CLASSNOTREG},
        {&CLSID_WmAudioDecoderDmo, &DMOCATEGORY_AUDIO_ENCODER, REGDB_E_CLASSNOTREG},
    };
    for (const Case& c : cases) {
        IDMOWrapperFilter* wrapper = nullptr;
        // A new wrapper for each row, made outside the graph, so no Init follows an earlier one on
        // the same object.
        ASSERT_EQ(CoCreateInstance(CLSID_DMOWrapperFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IDMOWrapperFilter,
                                   reinterpret_cast<void**>(&wrapper)),
                  S_OK);
        EXPECT_EQ(wrapper->Init(*c.clsid, *c.category), c.hr);
        wrapper->Release();
    }
}

// Asks for classes that have no implementation here and expects the plain code for an unregistered
// class.
TEST_F(DecoderTest, AbsentReadersAreNotRegistered)
{
    const GUID absent[] = {
        {0x9b8c4620, 0x2c1a, 0x11d0, {0x84, 0x93, 0x00, 0xa0, 0x24, 0x38, 0xad, 0x48}}, // DVD navigator
        {0x49ae6e20, 0x7ae8, 0x43e8, {0x9e, 0x69, 0xaf, 0xa0, 0x1b, 0x49, 0x02, 0xce}}, // "Audio Track"
        {0x282c96d3, 0x8849, 0x457e, {0x88, 0x1e, 0x07, 0x49, 0xe5, 0x0e, 0x5f, 0xff}}, // "Screen Capture"
        {0x817983c2, 0x9cd0, 0x4bae, {0x88, 0x84, 0x48, 0x99, 0x1f, 0x78, 0xc3, 0xaa}}, // "Slide Shows"
        {0x960f8e8b, 0x8861, 0x4c04, {0x90, 0x85, 0x49, 0xbe, 0xcc, 0x63, 0x5c, 0x99}}, // the maker's "File"
    };
    for (const GUID& clsid : absent) {
        IBaseFilter* filter = nullptr;
        // Creation fails, so there is no filter to release.
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&filter)),
                  REGDB_E_CLASSNOTREG);
    }
}

// Plays one chain several times from different positions. Frame counts are compared exactly, so
// one frame too many before the position or one missing after it is noticed.
TEST_F(DecoderTest, VideoSeekLandsOnTheFrameThatHoldsThePosition)
{
    // Key frames every ten frames: the frames between the key frame and the
    // position are decoded but not delivered.
    std::string path = Make(dir, "gop.avi", std::string(kPicture) + " -c:v mpeg4 -g 10 -bf 0");
    IBaseFilter* split = Split(path, CLSID_AviSplitter);
    TestSink* sink = Decode(split, kVideo, CLSID_Mpeg4Decoder, u"Decoder", MEDIASUBTYPE_RGB24);
    struct Case {
        REFERENCE_TIME at;
        long frames;
    };
    // A frame lasts 400000 units. Position 5000000 lies in frame 12, which begins at 4800000, so
    // frames 12 to 24 are delivered, 13 in all. 5100000 is still in frame 12 and gives the same
    // count. 9600000 is exactly the start of frame 24, the last one. For the first two, decoding
    // starts at key frame 10, and frames 10 and 11 are not delivered.
    const Case cases[] = {{kSecond / 2, 13}, {kSecond / 2 + kSecond / 100, 13}, {0, 25}, {kSecond * 96 / 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // The sink adds up over runs, so it is cleared before each one.
        sink->Reset();
        LONGLONG at = c.at;
        ASSERT_EQ(g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
                  S_OK);
        EXPECT_EQ(g.Play(), EC_COMPLETE);
        // Stopped but not taken down, as the next position uses the same chain.
        g.control->Stop();
        TestSink::Totals t = sink->Get();
        EXPECT_EQ(t.samples, c.frames);
        EXPECT_LE(t.first, 0);
        // The first frame holds the position, so it starts at or before it by less than one frame:
        // -200000 for the first row, -300000 for the second.
        EXPECT_GT(t.first, -kSecond / 25);
    }
}

namespace {

// Marks every frame of an MPEG-1 Layer II stream as dual channel (the
// layout of stereo and dual channel is the same in Layer II).
bool MarkDualChannel(std::string& bytes)
{
    // Layer II bit rates in kbit/s, indexed by the four rate bits of the header. Index 0 is a
    // stream without a stated rate and 15 is not allowed, so both are refused before the table is
    // read.
    static const int kBitrates[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int kRates[] = {44100, 48000, 32000};
    size_t pos = 0;
    int frames = 0;
    // Steps from header to header by the computed frame length. Four bytes must be left for a
    // header, and the first position that does not hold one ends the walk with false. Frames
    // before that point have already been changed.
    while (pos + 4 <= bytes.size()) {
        const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
        // Accepts only MPEG-1 Layer II. The lowest bit of the second byte tells whether a checksum
        // follows, and the mask ignores it.
        if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFC)
            return false;
        int br = (h[2] >> 4) & 15, sr = (h[2] >> 2) & 3;
        if (br == 0 || br == 15 || sr == 3)
            return false;
        // A Layer II frame has 1152 samples, hence 144 bytes per unit of bit rate over sample
        // rate. At 192 kbit/s and 44100 Hz that is 27648000 / 44100 = 626, or 627 with the padding
        // bit.
        size_t length = static_cast<size_t>(144 * kBitrates[br] * 1000 / kRates[sr] + ((h[2] >> 1) & 1));
        // The top two bits of the fourth byte hold the channel mode, and binary 10 is dual
        // channel. The other six bits are kept.
        bytes[pos + 3] = static_cast<char>((h[3] & 0x3F) | 0x80);
        pos += length;
        ++frames;
    }
    // Input too short for even one header is a failure, not an empty success.
    return frames > 0;
}

// The mean absolute level of one channel of 16-bit stereo.
double Level(const std::vector<BYTE>& pcm, int channel)
{
    const int16_t* s = reinterpret_cast<const int16_t*>(pcm.data());
    size_t n = pcm.size() / 4;
    double sum = 0;
    // The channels alternate, so channel has to be 0 for left or 1 for right.
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(s[2 * i + channel]);
    // An empty sample has level 0, which avoids a division by zero.
    return n > 0 ? sum / static_cast<double>(n) : 0;
}

} // namespace

// With sound on one side only, the two output levels show which channel the decoder picked.
TEST_F(DecoderTest, DualModePicksOneChannelOfDualChannelAudio)
{
    // A tone on the left, silence on the right.
    std::string made = Make(dir, "stereo.mp2",
                            "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -af 'pan=stereo|c0=c0' "
                            "-c:a mp2 -b:a 192k -f mp2");
    ASSERT_FALSE(made.empty());
    std::string bytes = dir.Read("stereo.mp2");
    // The clip is encoded as ordinary stereo and relabelled in memory, then written under a second
    // name for the splitter to open.
    ASSERT_TRUE(MarkDualChannel(bytes));
    dir.Write("dual.mp2", bytes);
    struct Case {
        ULONG mode;
        bool leftLoud, rightLoud;
    };
    // Merge leaves the channels where they are, so only the left is loud. Left puts the tone on
    // both sides, and right puts the silence on both.
    const Case cases[] = {{AM_MPEG_AUDIO_DUAL_MERGE, true, false},
                          {AM_MPEG_AUDIO_DUAL_LEFT, true, true},
                          {AM_MPEG_AUDIO_DUAL_RIGHT, false, false}};
    // Each mode gets a new chain, so no decoder carries a mode over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        IBaseFilter* split = Split(dir / "dual.mp2", CLSID_MPEG1Splitter);
        IBaseFilter* decoder = nullptr;
        TestSink* sink = Decode(split, kAudio, CLSID_CMpegAudioCodec, u"MPEG Audio Decoder", GUID_NULL, &decoder);
        IMpegAudioDecoder* mpeg = nullptr;
        ASSERT_EQ(decoder->QueryInterface(IID_IMpegAudioDecoder, reinterpret_cast<void**>(&mpeg)), S_OK);
        // Set after the pins are connected and before playing, so it holds from the first frame.
        EXPECT_EQ(mpeg->put_DualMode(c.mode), S_OK);
        mpeg->Release();
        EXPECT_EQ(g.Play(), EC_COMPLETE);
        std::vector<BYTE> last = sink->LastSample();
        // Lossy coding may leave faint noise in the silent channel, so the limit is 1000 of 32768
        // and not zero.
        EXPECT_EQ(Level(last, 0) > 1000, c.leftLoud);
        EXPECT_EQ(Level(last, 1) > 1000, c.rightLoud);
        g.control->Stop();
        for (IBaseFilter* p : held) {
            g.graph->RemoveFilter(p);
            p->Release();
        }
        // As in the tests above, emptied so that the released filters are not released again.
        held.clear();
    }
}
