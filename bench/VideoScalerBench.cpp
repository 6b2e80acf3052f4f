// Frame conversion against libswscale with point sampling: frames per
// second of each conversion, and our time per frame over swscale's.

#include "zkbase/ColorSpace.h"
#include "zkbase/VideoConverter.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    EColorFormat in;
    AVPixelFormat avIn;
    int w, h;
    EColorFormat out;
    AVPixelFormat avOut;
    int tw, th;
};

const Case kCases[] = {
    {"RGB24 720x576 -> YUY2 320x240", kColorRgb24, AV_PIX_FMT_BGR24, 720, 576, kColorYuy2, AV_PIX_FMT_YUYV422, 320,
     240},
    {"YUY2 640x480 -> RGB32 640x480", kColorYuy2, AV_PIX_FMT_YUYV422, 640, 480, kColorRgb32, AV_PIX_FMT_BGR0, 640,
     480},
    {"IYUV 1280x720 -> RGB24 640x360", kColorIyuv, AV_PIX_FMT_YUV420P, 1280, 720, kColorRgb24, AV_PIX_FMT_BGR24, 640,
     360},
    {"RGB32 1920x1080 -> RGB32 960x540", kColorRgb32, AV_PIX_FMT_BGR0, 1920, 1080, kColorRgb32, AV_PIX_FMT_BGR0, 960,
     540},
};

std::vector<BYTE> Pattern(size_t size)
{
    std::vector<BYTE> bytes(size);
    unsigned v = 12345;
    for (BYTE& b : bytes) {
        v = v * 1103515245u + 12345u;
        b = static_cast<BYTE>(v >> 16);
    }
    return bytes;
}

// Plane pointers and strides of one of our frames in swscale's terms.
void Planes(EColorFormat format, BYTE* data, int w, int h, uint8_t* planes[4], int strides[4])
{
    for (int i = 0; i < 4; ++i) {
        planes[i] = nullptr;
        strides[i] = 0;
    }
    planes[0] = data;
    if (format == kColorIyuv) {
        strides[0] = w;
        planes[1] = data + w * h;
        planes[2] = data + w * h * 5 / 4;
        strides[1] = strides[2] = w / 2;
    } else {
        strides[0] = UColorSpace::GetLineSize(format, static_cast<USHORT>(w));
    }
}

void Ours(benchmark::State& state, const Case& c)
{
    std::vector<BYTE> in = Pattern(CVideoConverter::GetBufferSize(c.in, c.w, c.h));
    std::vector<BYTE> out(CVideoConverter::GetBufferSize(c.out, c.tw, c.th));
    CVideoConverter converter;
    converter.SetInputFormat(c.in, static_cast<USHORT>(c.w), static_cast<USHORT>(c.h));
    converter.SetOutputFormat(c.out, static_cast<USHORT>(c.tw), static_cast<USHORT>(c.th));
    converter.SetInputTopDown(true);
    converter.SetOutputTopDown(true);
    for (auto _ : state) {
        converter.Convert(in.data(), out.data(), 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Swscale(benchmark::State& state, const Case& c)
{
    std::vector<BYTE> in = Pattern(CVideoConverter::GetBufferSize(c.in, c.w, c.h));
    std::vector<BYTE> out(CVideoConverter::GetBufferSize(c.out, c.tw, c.th));
    SwsContext* ctx = sws_getContext(c.w, c.h, c.avIn, c.tw, c.th, c.avOut, SWS_POINT, nullptr, nullptr, nullptr);
    if (!ctx) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    uint8_t* src[4];
    uint8_t* dst[4];
    int srcStride[4], dstStride[4];
    Planes(c.in, in.data(), c.w, c.h, src, srcStride);
    Planes(c.out, out.data(), c.tw, c.th, dst, dstStride);
    for (auto _ : state) {
        sws_scale(ctx, src, srcStride, 0, c.h, dst, dstStride);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(ctx);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Keeps the time per iteration of each run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0)
                continue;
            // The best repetition: the machine may be busy with other work.
            const double t = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.function_name;
            auto it = seconds.find(name);
            if (it == seconds.end() || t < it->second)
                seconds[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("ours/") + c.name).c_str(), Ours, c)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->MinTime(0.1);
        benchmark::RegisterBenchmark((std::string("swscale/") + c.name).c_str(), Swscale, c)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->MinTime(0.1);
    }
    // Repetitions of all rows interleave, so a busy spell hits both sides.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nbest of 5 repetitions\n%-34s %12s %12s %10s\n", "conversion", "ours fps", "swscale fps", "ours/sws");
    for (const Case& c : kCases) {
        const auto ours = reporter.seconds.find(std::string("ours/") + c.name);
        const auto sws = reporter.seconds.find(std::string("swscale/") + c.name);
        if (ours == reporter.seconds.end() || sws == reporter.seconds.end())
            continue;
        std::printf("%-34s %12.1f %12.1f %9.2fx\n", c.name, 1.0 / ours->second, 1.0 / sws->second,
                    ours->second / sws->second);
    }
    return 0;
}
