// The Audio Indicator between an audio source and a video sink.
#include "FilterGraphKit.h"

#include "AudioIndicatorFilter.h"
#include "zkengine/DirectShowUtils.h"

namespace {

// The sign of the height goes through unchanged, so -256 describes a top-down picture and 256 a
// bottom-up one. The target rectangle stays empty, which means the whole picture.
CMediaType VideoType(EColorFormat color, int width, int height)
{
    CMediaType type(&MEDIATYPE_Video);
    VIDEOINFOHEADER info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    type.SetFormat(reinterpret_cast<const BYTE*>(&info), sizeof info);
    type.SetFormatType(&FORMAT_VideoInfo);
    GUID subtype = UDirectShowUtils::GetColorType(color);
    type.SetSubtype(&subtype);
    return type;
}

// Makes 16-bit stereo, four bytes a frame, low byte first. i / 2 is the frame number, so both
// channels get the same value and the sign flips with every frame: -32767, 32767, -32767 and so on
// for a full-scale tone.
KitBlock Tone(size_t frames, short amplitude, REFERENCE_TIME start)
{
    KitBlock b;
    b.bytes.resize(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        short v = (i / 2) % 2 ? amplitude : short(-amplitude);
        b.bytes[i * 2] = BYTE(v & 0xFF);
        b.bytes[i * 2 + 1] = BYTE((v >> 8) & 0xFF);
    }
    b.start = start;
    // The stop time is a fixed 0.1 s after the start, whatever the number of frames.
    b.stop = start + 1000000;
    return b;
}

} // namespace

// Checks the formats on both pins without a graph: PCM of differing rates, channels and depths
// goes in, and pictures of a set height and colour come out.
TEST(AudioIndicator, TypesItTakesAndOffers)
{
    CAudioIndicatorFilter* indicator = MakeFilter<CAudioIndicatorFilter>();
    CMediaType mpeg(&MEDIATYPE_Audio);
    mpeg.SetSubtype(&MEDIASUBTYPE_MPEG1AudioPayload);
    EXPECT_EQ(indicator->Input()->CheckMediaType(&mpeg), E_FAIL);
    CMediaType pcm8 = KitPcmType(11025, 1, 8);
    CMediaType pcm16 = KitPcmType(96000, 6, 16);
    EXPECT_EQ(indicator->Input()->CheckMediaType(&pcm8), S_OK);
    EXPECT_EQ(indicator->Input()->CheckMediaType(&pcm16), S_OK);

    // The width is free and either sign of the height will do, but its magnitude matters: 333 by
    // -256 passes and 4 by 240 fails. The RGB24 type has a valid height and fails on its colour.
    CMediaType wide = VideoType(kColorRgb32, 333, -256);
    CMediaType low = VideoType(kColorRgb32, 4, 240);
    CMediaType other = VideoType(kColorRgb24, 4, 256);
    EXPECT_EQ(indicator->Output()->CheckMediaType(&wide), S_OK);
    EXPECT_EQ(indicator->Output()->CheckMediaType(&low), E_FAIL);
    EXPECT_EQ(indicator->Output()->CheckMediaType(&other), E_FAIL);
    CMediaType offered;
    EXPECT_EQ(indicator->Output()->GetMediaType(-1, &offered), E_INVALIDARG);
    int count = 0;
    // Walks the offers until the first answer other than S_OK; the count then proves that the list
    // was not empty.
    for (; indicator->Output()->GetMediaType(count, &offered) == S_OK; ++count)
        EXPECT_EQ(*offered.Type(), MEDIATYPE_Video);
    EXPECT_GT(count, 0);
    indicator->Release();
}

// Runs a loud and a silent block through a real graph and expects one picture for each, with the
// block's start time. It then stops the graph, runs it again and expects the end of the stream to
// reach the sink.
TEST(AudioIndicator, OnePictureABlockInOrderThenTheEnd)
{
    KitGraph kit;
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    // A reference held by the test keeps the source alive beside the graph's own; the Release at
    // the end gives it back.
    source->AddRef();
    source->stream->type = KitPcmType(44100, 2, 16);
    source->stream->blocks = {Tone(1024, 32767, 0), Tone(1024, 0, 1000000)};
    // The source goes on (silence), so the levels are shown before any end.
    source->stream->endless = true;
    CAudioIndicatorFilter* indicator = MakeFilter<CAudioIndicatorFilter>();
    CKitSink* sink = new CKitSink();
    sink->AddRef();
    sink->accepted = {VideoType(kColorRgb32, 4, -256)};
    sink->offered = sink->accepted;
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(indicator, u"Audio Indicator"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Video"), S_OK);
    ASSERT_EQ(kit.Connect(source, indicator), S_OK);
    ASSERT_EQ(kit.Connect(indicator, sink), S_OK);
    ASSERT_EQ(kit.control->Run(), S_OK);
    ASSERT_TRUE(KitGraph::WaitFor([&] { return sink->ReceivedCount() >= 2; }));
    std::vector<KitBlock> got = sink->Received();
    // Four pixels of four bytes in 256 rows: 4096 bytes.
    ASSERT_EQ(got[0].bytes.size(), 4u * 4u * 256u);
    EXPECT_EQ(got[0].start, 0);
    EXPECT_EQ(got[1].start, 1000000);
    // Top-down: the loud block lights the top row, the silent one does not.
    auto lit = [](const KitBlock& b) { return b.bytes[0] | b.bytes[1] | b.bytes[2]; };
    EXPECT_NE(lit(got[0]), 0);
    EXPECT_EQ(lit(got[1]), 0);
    // Stop while the output waits for levels: no deadlock.
    auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(kit.control->Stop(), S_OK);
    auto took = std::chrono::steady_clock::now() - before;
    // The limit is generous; it tells a prompt stop from one that waits on a blocked thread.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);

    // End of stream upstream ends the video stream.
    source->stream->sent = 0;
    // With the counter back at zero and silence switched off, the second run sends the two blocks
    // again and then ends.
    source->stream->endless = false;
    ASSERT_EQ(kit.control->Run(), S_OK);
    EXPECT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == 1; }));
    ASSERT_EQ(kit.control->Stop(), S_OK);
    indicator->Release();
    source->Release();
    sink->Release();
}

// Checks that the buffer size counts RGB24 rows padded to four bytes, then passes a short audio
// format to the filter.
TEST(AudioIndicator, RgbBuffersArePaddedRows)
{
    CAudioIndicatorFilter* indicator = MakeFilter<CAudioIndicatorFilter>();
    // The output pin takes the colour set on the indicator, so this has to come before
    // CheckMediaType; the default setting refuses RGB24.
    indicator->Indicator().SetColor(kColorRgb24);
    CMediaType type = VideoType(kColorRgb24, 5, 256);
    ASSERT_EQ(indicator->Output()->CheckMediaType(&type), S_OK);
    indicator->Output()->SetMediaType(&type);
    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                               reinterpret_cast<void**>(&allocator)),
              S_OK);
    ALLOCATOR_PROPERTIES props{};
    ASSERT_EQ(indicator->Output()->DecideBufferSize(allocator, &props), S_OK);
    allocator->GetProperties(&props);
    // Five pixels of three bytes make 15, rounded up to 16 a row, in 256 rows. The values are read
    // back from the allocator, so they are the ones it accepted.
    EXPECT_EQ(props.cbBuffer, 16 * 256);
    EXPECT_EQ(props.cBuffers, 1);
    allocator->Release();
    // A format block without the bit depth leaves the bits as they were.
    CMediaType shortFormat(&MEDIATYPE_Audio);
    shortFormat.SetSubtype(&MEDIASUBTYPE_PCM);
    shortFormat.SetFormatType(&FORMAT_WaveFormatEx);
    BYTE fourteen[14] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0};
    shortFormat.SetFormat(fourteen, sizeof fourteen);
    // No expectation follows; the call just has to return with this block.
    indicator->ConfigureAudio(&shortFormat);
    indicator->Release();
}
