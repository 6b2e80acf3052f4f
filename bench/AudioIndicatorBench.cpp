// The Audio Indicator's work per audio block (measure, queue, draw the bar)
// against a plain RMS loop over the same block giving the same 0..255 level.
#include <cmath>
#include <vector>

#include "BenchSupport.h"
#include "zkbase/AudioIndicator.h"

namespace {

// 100 ms of 44.1 kHz stereo 16-bit, a square wave: its mean absolute value
// equals its RMS, so both sides must find the same level.
constexpr size_t kFrames = 4410;
constexpr short kAmplitude = 12000;

const std::vector<unsigned char>& Block()
{
    static std::vector<unsigned char> block = [] {
        std::vector<unsigned char> b(kFrames * 4);
        for (size_t i = 0; i < kFrames * 2; ++i) {
            short v = ((i / 2) / 50) % 2 ? kAmplitude : short(-kAmplitude);
            b[i * 2] = static_cast<unsigned char>(v & 0xFF);
            b[i * 2 + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        }
        return b;
    }();
    return block;
}

int IndicatorLevel(CAudioLevelIndicator& indicator, std::vector<unsigned char>& frame)
{
    const std::vector<unsigned char>& block = Block();
    indicator.AddSamples(block.data(), ULONG(block.size()), 0.0, 0.1);
    double start = 0, stop = 0;
    indicator.GetFrame(frame.data(), start, stop);
    // Lit rows from the bottom (top-down picture: the last rows).
    int lit = 0;
    const size_t row = size_t(indicator.GetWidth()) * 4;
    for (int r = 255; r >= 0 && (frame[size_t(r) * row + 1] | frame[size_t(r) * row + 2]) != 0; --r)
        ++lit;
    return lit - 1;
}

int RmsLevel()
{
    const std::vector<unsigned char>& block = Block();
    const short* samples = reinterpret_cast<const short*>(block.data());
    double sum = 0;
    for (size_t i = 0; i < kFrames * 2; ++i)
        sum += double(samples[i]) * double(samples[i]);
    int level = int(std::sqrt(sum / double(kFrames * 2))) >> 7;
    return level > 255 ? 255 : level;
}

struct Indicator {
    CAudioLevelIndicator indicator;
    std::vector<unsigned char> frame;
    Indicator()
    {
        UColorSpace::Initialize();
        indicator.SetSampleRate(44100);
        indicator.SetChannelCount(2);
        indicator.SetBitsPerSample(16);
        indicator.SetColor(kColorRgb32);
        indicator.SetWidth(4);
        indicator.SetTopDown(true);
        frame.resize(indicator.GetImageSize());
    }
};

void Ours(benchmark::State& state)
{
    Indicator i;
    for (auto _ : state)
        benchmark::DoNotOptimize(IndicatorLevel(i.indicator, i.frame));
}

void PlainRms(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RmsLevel());
}

zkbench::Check CheckLevels()
{
    Indicator i;
    int ours = IndicatorLevel(i.indicator, i.frame);
    int peer = RmsLevel();
    zkbench::Check c;
    c.ok = std::abs(ours - peer) <= 1;
    c.text = "levels " + std::to_string(ours) + " and " + std::to_string(peer);
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    zkbench::Comparison cmp;
    cmp.Add("IndicatorBlock100ms", Ours, {{"plain-rms", PlainRms}}, CheckLevels());
    return cmp.Run(argc, argv, "indicator <= 1.5");
}
