// The Audio Resampler in a graph, against libsoxr called directly.
#include "FilterGraphKit.h"

#include <soxr.h>

#include <cmath>

#include "AudioResamplerFilter.h"

namespace {

// Interleaved stereo with the same value in both channels. The peak of 12000 stays well inside the
// 16-bit range, so filter overshoot does not clip.
std::vector<short> Tone(size_t frames, double hz, ULONG rate)
{
    std::vector<short> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        short v = short(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * double(i) / double(rate))));
        s[i * 2] = v;
        s[i * 2 + 1] = v;
    }
    return s;
}

// Frequency of a channel from its zero crossings.
double Frequency(const std::vector<short>& s, ULONG rate)
{
    // Steps of two read the left channel alone. A sine crosses zero twice per cycle, so 2000
    // crossings in one second mean 1000 Hz.
    size_t crossings = 0;
    for (size_t i = 2; i < s.size(); i += 2)
        if ((s[i - 2] < 0) != (s[i] < 0))
            ++crossings;
    return double(crossings) / 2.0 / (double(s.size() / 2) / double(rate));
}

// Runs the tone through source, resampler and sink in a real graph and returns the samples the
// sink received. Blocks of blockFrames imitate streaming; bufferBytes must hold one block, at 4
// bytes a frame.
std::vector<short> Resample(ULONG inRate, ULONG outRate, const std::vector<short>& tone, size_t blockFrames,
                            LONG bufferBytes)
{
    KitGraph kit;
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    // The test's own reference keeps the source usable until the Release at the end; the sink is
    // held in the same way.
    source->AddRef();
    source->stream->type = KitPcmType(inRate, 2, 16);
    source->stream->bufferSize = bufferBytes;
    const size_t frames = tone.size() / 2;
    for (size_t at = 0; at < frames; at += blockFrames) {
        size_t n = std::min(blockFrames, frames - at);
        KitBlock b;
        b.bytes.assign(reinterpret_cast<const BYTE*>(tone.data() + at * 2),
                       reinterpret_cast<const BYTE*>(tone.data() + (at + n) * 2));
        // Times are worked out from the frame index and not added up block by block, so rounding
        // does not accumulate. Frame 4410 at 44100 Hz is 1000000 units.
        b.start = REFERENCE_TIME(double(at) * 1e7 / inRate);
        b.stop = REFERENCE_TIME(double(at + n) * 1e7 / inRate);
        source->stream->blocks.push_back(std::move(b));
    }
    CAudioResamplerFilter* resampler = MakeFilter<CAudioResamplerFilter>();
    CKitSink* sink = new CKitSink();
    sink->AddRef();
    // The sink offers and accepts one format, which forces the resampler's output to the wanted
    // rate.
    sink->offered = {KitPcmType(outRate, 2, 16)};
    sink->accepted = sink->offered;
    std::vector<short> out;
    EXPECT_EQ(kit.Add(source, u"Source"), S_OK);
    EXPECT_EQ(kit.Add(resampler, u"Audio Resampler"), S_OK);
    EXPECT_EQ(kit.Add(sink, u"Sink"), S_OK);
    // The input side comes first because the filter's CheckTransform fails until its input is
    // connected.
    EXPECT_EQ(kit.Connect(source, resampler), S_OK);
    EXPECT_EQ(kit.Connect(resampler, sink), S_OK);
    EXPECT_EQ(resampler->Resampler().GetOutputRate(), outRate);
    EXPECT_EQ(kit.control->Run(), S_OK);
    // Stopping earlier would lose the tail, which the resampler sends just ahead of the end of the
    // stream.
    EXPECT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == 1; }));
    kit.control->Stop();
    for (const KitBlock& b : sink->Received()) {
        const short* p = reinterpret_cast<const short*>(b.bytes.data());
        out.insert(out.end(), p, p + b.bytes.size() / 2);
    }
    resampler->Release();
    sink->Release();
    source->Release();
    return out;
}

} // namespace

// The count stops at the first position that is refused. Positions 24 and 31 check the first entry
// of a rate's group and the last of the table, and so the order within a group.
TEST(AudioResampler, OffersThirtyTwoPcmFormats)
{
    CAudioResamplerFilter* resampler = MakeFilter<CAudioResamplerFilter>();
    CMediaType type;
    int count = 0;
    while (resampler->GetMediaType(count, &type) == S_OK)
        ++count;
    EXPECT_EQ(count, 32);
    ASSERT_EQ(resampler->GetMediaType(24, &type), S_OK);
    const WAVEFORMATEX* wf = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
    EXPECT_EQ(wf->nSamplesPerSec, 44100u);
    EXPECT_EQ(wf->nChannels, 2);
    EXPECT_EQ(wf->wBitsPerSample, 16);
    ASSERT_EQ(resampler->GetMediaType(31, &type), S_OK);
    wf = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
    EXPECT_EQ(wf->nSamplesPerSec, 48000u);
    EXPECT_EQ(wf->nChannels, 1);
    EXPECT_EQ(wf->wBitsPerSample, 8);
    EXPECT_EQ(resampler->GetMediaType(-1, &type), E_FAIL);
    // Non-PCM input is refused.
    CMediaType mp3 = KitPcmType(44100, 2, 16);
    // Nothing but the tag differs from an accepted type, so the refusal must come from the tag.
    reinterpret_cast<WAVEFORMATEX*>(mp3.Format())->wFormatTag = 0x55;
    EXPECT_EQ(resampler->CheckInputType(&mp3), E_FAIL);
    resampler->Release();
}

TEST(AudioResampler, ConverterLeavesPartialBlocksForTheNextSample)
{
    CAcmResampler acm;
    acm.SetInputFormat(44100, 2, 16);
    acm.SetOutputFormat(8000, 1, 8);
    // 17640 bytes are 4410 whole frames of 4 bytes, or 0.1 s; the 2 extra bytes are half a frame.
    // The output has room for 4 s at 8000 bytes a second.
    std::vector<BYTE> in(17640 + 2, 0), out(32000);
    ULONG capacity = ULONG(out.size());
    double start = 1.0, duration = 0;
    ASSERT_TRUE(acm.Convert(in.data(), ULONG(in.size()), out.data(), capacity, start, duration));
    // About 800 bytes, less the few milliseconds the rate converter holds
    // back until the end of the stream.
    EXPECT_GT(capacity, 400u);
    EXPECT_LE(capacity, 810u);
    // The duration covers the whole frames used, 17640 / 176400 s, and not the 2 bytes held back.
    EXPECT_NEAR(duration, 0.1, 1e-9);
    EXPECT_EQ(acm.LeftoverBytes(), 2u);
    // The next sample starts back by the remainder's half frame.
    start = 2.0;
    capacity = ULONG(out.size());
    // Two more bytes complete the held half frame, so nothing is left over. The start moves back
    // by 2 / 176400 s, about 11.3 microseconds.
    ASSERT_TRUE(acm.Convert(in.data(), 2, out.data(), capacity, start, duration));
    EXPECT_NEAR(start, 2.0 - 2.0 * 8 / (2 * 16 * 44100.0), 1e-12);
    EXPECT_EQ(acm.LeftoverBytes(), 0u);
}

TEST(AudioResampler, MatchesLibsoxrForAToneBothWays)
{
    struct Case {
        ULONG in, out;
    };
    for (Case c : {Case{44100, 48000}, Case{48000, 44100}}) {
        const size_t frames = c.in; // one second
        std::vector<short> tone = Tone(frames, 1000.0, c.in);
        // Ten blocks of a tenth of a second, each filling the source's buffer exactly: 4410
        // frames, or 17640 bytes, at 44100 Hz.
        std::vector<short> ours = Resample(c.in, c.out, tone, c.in / 10, LONG(c.in / 10 * 4));
        const size_t expected = size_t(std::lround(double(frames) * c.out / c.in));
        // The 64 extra shorts are the 32 spare stereo frames that soxr_oneshot is told it may
        // write.
        std::vector<short> peer(expected * 2 + 64);
        size_t done = 0;
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        ASSERT_EQ(soxr_oneshot(c.in, c.out, 2, tone.data(), frames, nullptr, peer.data(), expected + 32, &done, &io,
                               &q, nullptr),
                  nullptr);
        peer.resize(done * 2);
        // An exact count holds only if the end of the stream drained the converter; without the
        // tail the output would be short.
        EXPECT_EQ(ours.size() / 2, expected) << c.in;
        EXPECT_EQ(peer.size() / 2, expected) << c.in;
        // One crossing more or less in a second shifts the result by 0.5 Hz, so 5 Hz leaves room
        // for the edges.
        EXPECT_NEAR(Frequency(ours, c.out), 1000.0, 5.0) << c.in;
        // Away from the edges the two agree closely.
        double worst = 0;
        // 2000 shorts are 1000 frames, skipped at both ends where the filters run in and out. The
        // limit of 120 is 1% of the tone's peak.
        for (size_t i = 2000; i + 2000 < std::min(ours.size(), peer.size()); ++i)
            worst = std::max(worst, std::fabs(double(ours[i]) - double(peer[i])));
        EXPECT_LT(worst, 120.0) << c.in;
    }
}

TEST(AudioResampler, ConverterKeepsWhatDoesNotFitTheOutput)
{
    // One second in, room for about a quarter of it out: the rest waits for
    // the next calls, and the total is the whole second's output.
    CAcmResampler acm;
    acm.SetInputFormat(44100, 2, 16);
    acm.SetOutputFormat(48000, 2, 16);
    std::vector<short> tone = Tone(44100, 1000.0, 44100);
    // 48000 bytes are 0.25 s at 192000 bytes a second. About a quarter of the 176400 source bytes
    // is used, so well over half must remain.
    std::vector<BYTE> out(48000);
    size_t total = 0;
    double start = 0, duration = 0, used = 0;
    ULONG capacity = ULONG(out.size());
    ASSERT_TRUE(acm.Convert(reinterpret_cast<const BYTE*>(tone.data()), ULONG(tone.size() * 2), out.data(), capacity,
                            start, duration));
    EXPECT_GT(capacity, 0u);
    EXPECT_LT(duration, 0.3);
    EXPECT_GT(acm.LeftoverBytes(), 44100u * 4 / 2);
    total += capacity;
    used += duration;
    // Each call should use about another quarter second, so a few suffice; the cap of 8 keeps a
    // converter that makes no progress from looping forever.
    for (int i = 0; i < 8 && acm.LeftoverBytes() > 0; ++i) {
        // Convert overwrites capacity with the bytes it made, so the room has to be set again
        // before each call.
        capacity = ULONG(out.size());
        ASSERT_TRUE(acm.Convert(nullptr, 0, out.data(), capacity, start, duration));
        total += capacity;
        used += duration;
    }
    EXPECT_EQ(acm.LeftoverBytes(), 0u);
    EXPECT_NEAR(used, 1.0, 1e-9);
    capacity = ULONG(out.size());
    // The source is used up by now, but the rate converter still holds some output. Only with this
    // last call does the total reach 48000 frames of 4 bytes.
    ASSERT_TRUE(acm.Convert(nullptr, 0, out.data(), capacity, start, duration, true));
    total += capacity;
    EXPECT_EQ(total, 48000u * 4);
}
