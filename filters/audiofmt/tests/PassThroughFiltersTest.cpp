// The Mp3 Mux and the LPCM Decoder in small graphs.
#include "FilterGraphKit.h"

#include "PassThroughFilters.h"

namespace {

CMediaType AudioWithSubtype(const GUID& subtype, WORD channels, WORD blockAlign)
{
    CMediaType type = KitPcmType(48000, channels, 16);
    type.SetSubtype(&subtype);
    WAVEFORMATEX* wf = reinterpret_cast<WAVEFORMATEX*>(type.Format());
    // The block is changed in place, so only the subtype and the frame size differ from what
    // KitPcmType built. The format tag and the byte rate still describe the PCM type.
    wf->nBlockAlign = blockAlign;
    return type;
}

// Runs source -> filter -> sink over the blocks; what the sink got.
std::vector<KitBlock> Through(IBaseFilter* filter, const CMediaType& type, std::vector<KitBlock> blocks,
                              CMediaType* connected = nullptr)
{
    KitGraph kit;
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    // A new base-class object starts with a reference count of zero. This reference keeps the
    // source alive whatever the graph does with its own, and it pairs with the Release at the end;
    // the sink is held the same way.
    source->AddRef();
    source->stream->type = type;
    source->stream->blocks = std::move(blocks);
    CKitSink* sink = new CKitSink();
    sink->AddRef();
    EXPECT_EQ(kit.Add(source, u"Source"), S_OK);
    EXPECT_EQ(kit.Add(filter, u"Filter"), S_OK);
    EXPECT_EQ(kit.Add(sink, u"Sink"), S_OK);
    EXPECT_EQ(kit.Connect(source, filter), S_OK);
    EXPECT_EQ(kit.Connect(filter, sink), S_OK);
    // The type is copied while the pins are connected, because the filter leaves the graph before
    // this function returns.
    if (connected != nullptr)
        *connected = sink->Pin()->CurrentMediaType();
    EXPECT_EQ(kit.control->Run(), S_OK);
    EXPECT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == 1; }));
    // Stop comes before Received, so the blocks are collected once streaming has ended.
    kit.control->Stop();
    std::vector<KitBlock> got = sink->Received();
    // The filter belongs to the caller, who still holds a reference and releases it later. Only
    // the graph's hold on it ends here.
    kit.graph->RemoveFilter(filter);
    sink->Release();
    source->Release();
    return got;
}

// The two subtypes differ only in their first field, 0x55 against 0x50, so a check that looked at
// the common tail alone would let both through.
DEFINE_GUID(kMp3, 0x00000055, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
DEFINE_GUID(kMp2, 0x00000050, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

} // namespace

TEST(Mp3Mux, AdmitsOnlyMp3AndPassesItUnchanged)
{
    CMp3MuxFilter* mux = MakeFilter<CMp3MuxFilter>();
    CMediaType pcm = KitPcmType(44100, 2, 16);
    CMediaType mp2 = AudioWithSubtype(kMp2, 2, 1);
    CMediaType mp3 = AudioWithSubtype(kMp3, 2, 1);
    // The exact code is expected, not just some failure. The checks need no graph, since
    // CheckInputType is called on the bare filter.
    EXPECT_EQ(mux->CheckInputType(&pcm), E_FAIL);
    EXPECT_EQ(mux->CheckInputType(&mp2), E_FAIL);
    EXPECT_EQ(mux->CheckInputType(&mp3), S_OK);
    KitBlock frame;
    frame.bytes = {0xFF, 0xFB, 0x90, 0x64, 1, 2, 3};
    frame.start = 1234;
    frame.stop = 5678;
    // The frame goes through twice and the second copy is checked, so anything the mux carried
    // over from the first one would show in its bytes or stamps.
    std::vector<KitBlock> got = Through(mux, mp3, {frame, frame});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].bytes, frame.bytes);
    EXPECT_EQ(got[1].start, 1234);
    EXPECT_EQ(got[1].stop, 5678);
    mux->Release();
}

TEST(LpcmDecoder, SwapsWordsAndFixesTheBlockAlign)
{
    BYTE bytes[] = {1, 2, 3, 4, 5};
    // Five bytes make two pairs and one byte left over: the pairs swap and the last byte stays
    // where it is.
    CLpcmDecoderFilter::SwapWords(bytes, 5);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 5), (std::vector<BYTE>{2, 1, 4, 3, 5}));

    CLpcmDecoderFilter* decoder = MakeFilter<CLpcmDecoderFilter>();
    // Mono 16-bit: two bytes a frame, whatever the input said.
    CMediaType lpcm = AudioWithSubtype(MEDIASUBTYPE_DVD_LPCM_AUDIO, 1, 4);
    CMediaType pcm = KitPcmType(44100, 2, 16);
    EXPECT_EQ(decoder->CheckInputType(&pcm), E_FAIL);
    KitBlock b;
    // Two 16-bit samples with the high byte first, 0x1234 and 0x5678; they have to come out with
    // the low byte first.
    b.bytes = {0x12, 0x34, 0x56, 0x78};
    CMediaType connected;
    std::vector<KitBlock> got = Through(decoder, lpcm, {b}, &connected);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, (std::vector<BYTE>{0x34, 0x12, 0x78, 0x56}));
    EXPECT_EQ(*connected.Subtype(), MEDIASUBTYPE_PCM);
    const WAVEFORMATEX* wf = reinterpret_cast<const WAVEFORMATEX*>(connected.Format());
    EXPECT_EQ(wf->wFormatTag, WAVE_FORMAT_PCM);
    // One channel of 16 bits gives 1 * 16 / 8 = 2 bytes a frame, although the input type claimed
    // 4.
    EXPECT_EQ(wf->nBlockAlign, 2);
    // 48,000 frames of 2 bytes are 96,000 bytes a second; the input's 4 would have given 192,000.
    EXPECT_EQ(wf->nAvgBytesPerSec, 96000u);
    decoder->Release();
}

// The output connected, taken down and connected again with another PCM
// format: each output connection reconnects the input once (so upstream
// renegotiates its allocator), and samples then flow in the new format.
TEST(LpcmDecoder, OutputReconnectsWithAnotherFormatAndReconnectsItsInputEachTime)
{
    KitGraph kit;
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    source->AddRef();
    source->stream->type = AudioWithSubtype(MEDIASUBTYPE_DVD_LPCM_AUDIO, 2, 4);
    KitBlock b;
    b.bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    b.start = 0;
    b.stop = 10000;
    source->stream->blocks = {b, b};
    CLpcmDecoderFilter* decoder = MakeFilter<CLpcmDecoderFilter>();
    CKitSink* sink = new CKitSink();
    sink->AddRef();
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(decoder, u"LPCM Decoder"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
    ASSERT_EQ(kit.Connect(source, decoder), S_OK);
    // The baseline for the counts below: one connection made by the graph, none yet caused by the
    // output side.
    EXPECT_EQ(source->stream->connections.load(), 1);

    IPin* out = KitGraph::PinOf(decoder, PINDIR_OUTPUT, 0);
    IPin* in = sink->Pin();
    ASSERT_NE(out, nullptr);
    // ConnectDirect puts no other filter between the pins, and the null type leaves the choice of
    // format to them.
    ASSERT_EQ(kit.graph->ConnectDirect(out, in, nullptr), S_OK);
    EXPECT_EQ(source->stream->connections.load(), 2);
    EXPECT_TRUE(decoder->GetPin(0)->IsConnected());
    EXPECT_EQ(*sink->Pin()->CurrentMediaType().Subtype(), MEDIASUBTYPE_PCM);
    EXPECT_EQ(*sink->Pin()->CurrentMediaType().FormatType(), FORMAT_WaveFormatEx);
    EXPECT_EQ(sink->Pin()->CurrentMediaType().FormatLength(), sizeof(WAVEFORMATEX));

    // A second time, with the same audio as WAVEFORMATEXTENSIBLE.
    ASSERT_EQ(kit.graph->Disconnect(out), S_OK);
    // Disconnect acts on one pin only, so both ends have to be taken down before they can connect
    // again.
    ASSERT_EQ(kit.graph->Disconnect(in), S_OK);
    WAVEFORMATEXTENSIBLE wx{};
    wx.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    wx.Format.nChannels = 2;
    wx.Format.nSamplesPerSec = 48000;
    wx.Format.wBitsPerSample = 16;
    wx.Format.nBlockAlign = 4;
    wx.Format.nAvgBytesPerSec = 192000;
    // cbSize counts the bytes after the plain WAVEFORMATEX: 40 - 18 = 22.
    wx.Format.cbSize = sizeof wx - sizeof(WAVEFORMATEX);
    wx.Samples.wValidBitsPerSample = 16;
    wx.dwChannelMask = 3;
    wx.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    CMediaType extensible = KitPcmType(48000, 2, 16);
    extensible.SetFormat(reinterpret_cast<const BYTE*>(&wx), sizeof wx);
    ASSERT_EQ(kit.graph->ConnectDirect(out, in, &extensible), S_OK);
    EXPECT_EQ(source->stream->connections.load(), 3);
    EXPECT_TRUE(decoder->GetPin(0)->IsConnected());
    // The reconnected input must come back with its LPCM type and not with the PCM type offered on
    // the output.
    EXPECT_EQ(*decoder->GetPin(0)->CurrentMediaType().Subtype(), MEDIASUBTYPE_DVD_LPCM_AUDIO);
    // The whole type is compared, its 40-byte format block included, so the offered type has to
    // arrive as it is and not be cut down to the plain form.
    EXPECT_TRUE(sink->Pin()->CurrentMediaType() == extensible);

    // A type that is not PCM is refused and leaves the output unconnected.
    ASSERT_EQ(kit.graph->Disconnect(out), S_OK);
    ASSERT_EQ(kit.graph->Disconnect(in), S_OK);
    CMediaType lpcm = AudioWithSubtype(MEDIASUBTYPE_DVD_LPCM_AUDIO, 2, 4);
    EXPECT_NE(kit.graph->ConnectDirect(out, in, &lpcm), S_OK);
    EXPECT_FALSE(sink->Pin()->IsConnected());
    // A refused type must not reconnect the input, so the count stays at 3 until the next good
    // connection.
    EXPECT_EQ(source->stream->connections.load(), 3);
    ASSERT_EQ(kit.graph->ConnectDirect(out, in, &extensible), S_OK);
    EXPECT_EQ(source->stream->connections.load(), 4);

    ASSERT_EQ(kit.control->Run(), S_OK);
    EXPECT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == 1; }));
    kit.control->Stop();
    std::vector<KitBlock> got = sink->Received();
    ASSERT_EQ(got.size(), 2u);
    for (const KitBlock& g : got)
        EXPECT_EQ(g.bytes, (std::vector<BYTE>{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE}));
    EXPECT_EQ(got[1].stop, 10000);

    // PinOf's pointer is released here, while the one from sink->Pin() is only borrowed and is
    // not.
    out->Release();
    kit.graph->RemoveFilter(decoder);
    decoder->Release();
    sink->Release();
    source->Release();
}
