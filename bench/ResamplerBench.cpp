// The Audio Resampler's converter (the ACM stream it opens) against libsoxr
// called directly with the same quality, both fed 100 ms blocks of a stereo
// 16-bit tone, one second a run.
#include <soxr.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AcmResampler.h"
#include "BenchSupport.h"

namespace {

// Resamples one second of stereo tone through both converters in equal blocks and gathers all they
// return. Add registers the two timed bodies, which share one tone and each keep an output buffer
// across iterations, and passes along the check Compare makes from one untimed run of each side. A
// converter is created and destroyed inside each run, so set-up and final flush count in both
// times. The block loops of Ours and Soxr follow one rule and must stay alike, or the lengths
// Compare holds against each other would part.
std::vector<short> Tone(ULONG rate)
{
    std::vector<short> s(size_t(rate) * 2);
    for (size_t i = 0; i < rate; ++i) {
        short v = short(std::lround(12000.0 * std::sin(2.0 * M_PI * 997.0 * double(i) / double(rate))));
        s[i * 2] = v;
        s[i * 2 + 1] = v;
    }
    return s;
}

// Four seconds of 16-bit stereo, as the filter asks of its allocator.
size_t OurBufferBytes(ULONG out) { return size_t(out) * 4 * 4; }
// One second of stereo, two shorts a frame: 96000 shorts at 48000, ten times what a 100 ms block
// yields.
size_t SoxrBufferShorts(ULONG out) { return size_t(out) * 2; }

// Each side's output buffer is made once, as the filter's allocator makes
// its four seconds once a connection.
std::vector<short> Ours(ULONG in, ULONG out, const std::vector<short>& tone, std::vector<BYTE>& buffer)
{
    CAcmResampler acm;
    acm.SetInputFormat(in, 2, 16);
    acm.SetOutputFormat(out, 2, 16);
    std::vector<short> result;
    result.reserve(size_t(out) * 2 + 64);
    const size_t block = in / 10;
    // The inclusive bound gives one pass after the last full block: at 44100 the blocks start at 0
    // to 39690, then at = 44100 makes end true and sends no samples, only the flush. The rate must
    // divide by ten for the blocks to cover the whole tone.
    for (size_t at = 0; at <= tone.size() / 2; at += block) {
        const bool end = at + block > tone.size() / 2;
        const size_t n = end ? 0 : block;
        // Goes in as the room in the buffer and is read back below as the bytes written, so each
        // pass must set it afresh.
        ULONG capacity = ULONG(buffer.size());
        double start = 0, duration = 0;
        acm.Convert(reinterpret_cast<const BYTE*>(tone.data() + at * 2), ULONG(n * 4), buffer.data(), capacity, start,
                    duration, end);
        const short* p = reinterpret_cast<const short*>(buffer.data());
        result.insert(result.end(), p, p + capacity / 2);
    }
    return result;
}

std::vector<short> Soxr(ULONG in, ULONG out, const std::vector<short>& tone, std::vector<short>& buffer)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t soxr = soxr_create(in, out, 2, nullptr, &io, &q, nullptr);
    std::vector<short> result;
    result.reserve(size_t(out) * 2 + 64);
    const size_t block = in / 10;
    for (size_t at = 0; at <= tone.size() / 2; at += block) {
        const bool end = at + block > tone.size() / 2;
        size_t done = 0;
        // A null input tells soxr the stream has ended and draws out what its filter still holds.
        // The count of input taken is not asked for, since the buffer has far more room than one
        // block fills.
        soxr_process(soxr, end ? nullptr : tone.data() + at * 2, end ? 0 : block, nullptr, buffer.data(),
                     buffer.size() / 2, &done);
        result.insert(result.end(), buffer.begin(), buffer.begin() + done * 2);
    }
    soxr_delete(soxr);
    return result;
}

zkbench::Check Compare(ULONG in, ULONG out)
{
    std::vector<short> tone = Tone(in);
    std::vector<BYTE> ourBuffer(OurBufferBytes(out));
    std::vector<short> soxrBuffer(SoxrBufferShorts(out));
    std::vector<short> a = Ours(in, out, tone, ourBuffer), b = Soxr(in, out, tone, soxrBuffer);
    zkbench::Check c;
    double worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
    // The loop above stops at the shorter result, so the lengths are compared as well.
    c.ok = a.size() == b.size() && worst <= 2;
    c.text = std::to_string(a.size() / 2) + " and " + std::to_string(b.size() / 2) + " frames, max |d| " +
             std::to_string(int(worst));
    return c;
}

void Add(zkbench::Comparison& cmp, const char* name, ULONG in, ULONG out)
{
    // The bodies run after Add has returned; they copy this pointer, which keeps the tone alive.
    auto tone = std::make_shared<const std::vector<short>>(Tone(in));
    cmp.Add(
        name,
        [=](benchmark::State& st) {
            std::vector<BYTE> buffer(OurBufferBytes(out));
            for (auto _ : st)
                benchmark::DoNotOptimize(Ours(in, out, *tone, buffer).size());
        },
        {{"libsoxr",
          [=](benchmark::State& st) {
              std::vector<short> buffer(SoxrBufferShorts(out));
              for (auto _ : st)
                  benchmark::DoNotOptimize(Soxr(in, out, *tone, buffer).size());
          }}},
        Compare(in, out));
}

} // namespace

int main(int argc, char** argv)
{
    zkbench::Comparison cmp;
    Add(cmp, "Resample44100to48000", 44100, 48000);
    Add(cmp, "Resample48000to44100", 48000, 44100);
    return cmp.Run(argc, argv, "resampler <= 1.1");
}
