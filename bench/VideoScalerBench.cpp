// Frame conversion against libswscale (for every pair the faster of its
// point and fast bilinear scaling in each round) and, for pairs of one RGB
// format, against pixman's nearest scaling too. Outputs are compared before
// the timing; the table gives our time per frame over the peer's.

#include "zkbase/ColorSpace.h"
#include "zkbase/VideoConverter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

// Converts and scales one synthetic picture per case with our converter and with each peer, checks
// that the outputs lie close together, and registers the timings. Ours, Swscale and Pixman have
// the same shape: the constructor builds input, output and converter state, and Run converts one
// frame from in to out. That lets the templates Timed and CheckAgainst work with any of them.
// Picture is deterministic, so each side gets the same input though it owns its copy. The checks
// run while main registers the cases, before cmp.Run.
struct Case {
    const char* name;
    EColorFormat in;
    AVPixelFormat avIn;
    int w, h;
    EColorFormat out;
    AVPixelFormat avOut;
    int tw, th;
};

// The two format columns must name the same memory layout. Our RGB formats store blue first, so
// RGB24 pairs with BGR24 and RGB32 with BGR0, whose fourth byte is unused.
const Case kCases[] = {
    {"RGB24 720x576 -> YUY2 320x240", kColorRgb24, AV_PIX_FMT_BGR24, 720, 576, kColorYuy2, AV_PIX_FMT_YUYV422, 320,
     240},
    {"YUY2 640x480 -> RGB32 640x480", kColorYuy2, AV_PIX_FMT_YUYV422, 640, 480, kColorRgb32, AV_PIX_FMT_BGR0, 640,
     480},
    {"IYUV 1280x720 -> RGB24 640x360", kColorIyuv, AV_PIX_FMT_YUV420P, 1280, 720, kColorRgb24, AV_PIX_FMT_BGR24, 640,
     360},
    {"RGB32 1920x1080 -> RGB32 960x540", kColorRgb32, AV_PIX_FMT_BGR0, 1920, 1080, kColorRgb32, AV_PIX_FMT_BGR0, 960,
     540},
    {"RGB24 1280x720 -> RGB24 960x540", kColorRgb24, AV_PIX_FMT_BGR24, 1280, 720, kColorRgb24, AV_PIX_FMT_BGR24, 960,
     540},
};

// pixman's format for an RGB format of ours, or 0 when it has none.
pixman_format_code_t PixmanFormat(EColorFormat f)
{
    // pixman names channels from the high bits of a pixel down, so on a little-endian machine
    // x8r8g8b8 lies in memory as blue, green, red, spare. The zero of the default case is what
    // main tests for.
    switch (f) {
    case kColorRgb32: return PIXMAN_x8r8g8b8;
    case kColorRgb24: return PIXMAN_r8g8b8;
    default: return pixman_format_code_t(0);
    }
}

// A triangle wave of period 512 from 0 to 255 and back. Neighbouring values differ by at most 1,
// even at the turns: 255 and 256 both give 255, 511 and 512 both give 0.
unsigned Tri(int t)
{
    t &= 511;
    return static_cast<unsigned>(t < 256 ? t : 511 - t);
}

// A smooth picture of the format, so that two point-sampling rules that
// take neighbouring pixels give near outputs.
std::vector<BYTE> Picture(EColorFormat format, int w, int h)
{
    std::vector<BYTE> bytes(CVideoConverter::GetBufferSize(format, static_cast<USHORT>(w), static_cast<USHORT>(h)));
    // Keeps luma in the video range: 16 for a wave value of 0, 16 + 219 = 235 for 255. The chroma
    // below runs from 64 to 64 + 127 = 191.
    const auto luma = [](int t) { return static_cast<BYTE>(16 + Tri(t) * 219 / 255); };
    const auto chroma = [](int t) { return static_cast<BYTE>(64 + Tri(t) / 2); };
    const int line = UColorSpace::GetLineSize(format, static_cast<USHORT>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            switch (format) {
            case kColorRgb24:
            case kColorRgb32: {
                BYTE* p = &bytes[static_cast<size_t>(y) * line + static_cast<size_t>(x) * (format == kColorRgb24 ? 3 : 4)];
                p[0] = static_cast<BYTE>(Tri(x));
                p[1] = static_cast<BYTE>(Tri(y));
                p[2] = static_cast<BYTE>(Tri(x + y));
                break;
            }
            case kColorYuy2: {
                BYTE* p = &bytes[static_cast<size_t>(y) * line + static_cast<size_t>(x) * 2];
                p[0] = luma(x + y);
                // In YUY2 the byte after each luma is U at even pixels and V at odd ones, so two
                // pixels share one chroma pair.
                p[1] = x % 2 ? chroma(y) : chroma(x);
                break;
            }
            case kColorIyuv: {
                bytes[static_cast<size_t>(y) * w + x] = luma(x + y);
                // One chroma sample serves a 2x2 block, written from its top left pixel. At
                // 1280x720 the luma takes 921600 bytes, U starts there and V at 1152000. The
                // planes have no row padding, and width and height must be even.
                if (x % 2 == 0 && y % 2 == 0) {
                    const size_t c = static_cast<size_t>(y / 2) * (w / 2) + x / 2;
                    bytes[static_cast<size_t>(w) * h + c] = chroma(x);
                    bytes[static_cast<size_t>(w) * h * 5 / 4 + c] = chroma(y);
                }
                break;
            }
            default: break;
            }
        }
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
    // These offsets must match the plane layout Picture writes: U after w * h bytes, V a quarter
    // of that further on, both with rows of half the width.
    if (format == kColorIyuv) {
        strides[0] = w;
        planes[1] = data + w * h;
        planes[2] = data + w * h * 5 / 4;
        strides[1] = strides[2] = w / 2;
    } else {
        strides[0] = UColorSpace::GetLineSize(format, static_cast<USHORT>(w));
    }
}

std::vector<BYTE> OutputFrame(const Case& c)
{
    return std::vector<BYTE>(
        CVideoConverter::GetBufferSize(c.out, static_cast<USHORT>(c.tw), static_cast<USHORT>(c.th)));
}

struct Ours {
    explicit Ours(const Case& c) : in(Picture(c.in, c.w, c.h)), out(OutputFrame(c))
    {
        converter.SetInputFormat(c.in, static_cast<USHORT>(c.w), static_cast<USHORT>(c.h));
        converter.SetOutputFormat(c.out, static_cast<USHORT>(c.tw), static_cast<USHORT>(c.th));
        // The peers take the first row in memory as the top one, so both of our frames are
        // declared the same way; otherwise the outputs could not be compared byte by byte.
        converter.SetInputTopDown(true);
        converter.SetOutputTopDown(true);
    }
    void Run() { converter.Convert(in.data(), out.data(), 0); }
    std::vector<BYTE> in, out;
    CVideoConverter converter;
};

// The plane pointers refer to the storage of in and out, and the context is freed in the
// destructor, so an object must not be copied nor its vectors resized. Timed and CheckAgainst
// build it in place.
struct Swscale {
    Swscale(const Case& c, int flags) : in(Picture(c.in, c.w, c.h)), out(OutputFrame(c)), h(c.h)
    {
        ctx = sws_getContext(c.w, c.h, c.avIn, c.tw, c.th, c.avOut, flags, nullptr, nullptr, nullptr);
        Planes(c.in, in.data(), c.w, c.h, src, srcStride);
        Planes(c.out, out.data(), c.tw, c.th, dst, dstStride);
    }
    ~Swscale() { sws_freeContext(ctx); }
    void Run() { sws_scale(ctx, src, srcStride, 0, h, dst, dstStride); }
    std::vector<BYTE> in, out;
    int h;
    SwsContext* ctx;
    uint8_t* src[4];
    uint8_t* dst[4];
    int srcStride[4], dstStride[4];
};

// One pixman format serves both images, so this fits only cases whose input and output format are
// the same. The images use the pixels of in and out without owning them.
struct Pixman {
    explicit Pixman(const Case& c) : in(Picture(c.in, c.w, c.h)), out(OutputFrame(c)), tw(c.tw), th(c.th)
    {
        const pixman_format_code_t f = PixmanFormat(c.in);
        // pixman takes the stride in bytes, as a multiple of four: 1280 RGB24 pixels make 3840,
        // 960 make 2880.
        src = pixman_image_create_bits(f, c.w, c.h, reinterpret_cast<uint32_t*>(in.data()),
                                       UColorSpace::GetLineSize(c.in, static_cast<USHORT>(c.w)));
        dst = pixman_image_create_bits(f, c.tw, c.th, reinterpret_cast<uint32_t*>(out.data()),
                                       UColorSpace::GetLineSize(c.out, static_cast<USHORT>(c.tw)));
        // The transform leads from destination to source, so the factor is source size over target
        // size: 1920 / 960 = 2 for a picture that is halved. pixman keeps its own copy, so t may
        // be a local.
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(c.w) / c.tw),
                                    pixman_double_to_fixed(double(c.h) / c.th));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    ~Pixman()
    {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    void Run() { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, tw, th); }
    std::vector<BYTE> in, out;
    int tw, th;
    pixman_image_t* src;
    pixman_image_t* dst;
};

// Makes a body that builds its side before the timing loop, so only Run is measured. The case is
// captured by reference and must outlive the benchmark run, as the entries of kCases do; the extra
// arguments are copied.
template <class Side, class... Args>
zkbench::Body Timed(const Case& c, Args... args)
{
    return [&c, args...](benchmark::State& state) {
        Side side(c, args...);
        for (auto _ : state) {
            side.Run();
            benchmark::DoNotOptimize(side.out.data());
            benchmark::ClobberMemory();
        }
        // As a rate, the iteration count is divided by the elapsed time: 300 frames in half a
        // second show as 600.
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    };
}

// Compares our output with a peer's, leaving out the spare byte of RGB32.
template <class Side, class... Args>
zkbench::Check CheckAgainst(const Case& c, int maxDiff, double maxMean, Args... args)
{
    Ours ours(c);
    ours.Run();
    Side peer(c, args...);
    peer.Run();
    // RGB32 has four bytes a pixel and rows without padding, so every index with i % 4 == 3 is a
    // spare byte, which the converters may fill differently.
    const bool spare = c.out == kColorRgb32;
    return zkbench::CompareBytes(ours.out.data(), peer.out.data(), ours.out.size(), maxDiff, maxMean,
                                 [spare](size_t i) { return spare && i % 4 == 3; });
}

// The worse of two checks.
zkbench::Check Worse(const zkbench::Check& a, const zkbench::Check& b)
{
    if (!a.ok)
        return a;
    if (!b.ok)
        return b;
    // When both pass, the first is reported unless it was an exact match; then the second tells
    // more.
    return a.text == "equal" ? b : a;
}

}  // namespace

int main(int argc, char** argv)
{
    zkbench::Comparison cmp;
    for (const Case& c : kCases) {
        // Point sampling picks neighbouring pixels where the two rules part,
        // and the colour conversions round apart: near, not equal.
        const zkbench::Check sws = Worse(CheckAgainst<Swscale>(c, 16, 3.0, SWS_POINT),
                                         CheckAgainst<Swscale>(c, 16, 3.0, SWS_FAST_BILINEAR));
        cmp.Add(std::string(c.name) + " vs swscale", Timed<Ours>(c),
                {{"swscale-point", Timed<Swscale>(c, SWS_POINT)},
                 {"swscale-fast-bilinear", Timed<Swscale>(c, SWS_FAST_BILINEAR)}},
                sws);
        // Of the cases above, the RGB32 and the RGB24 downscale get this second row. A pair of one
        // YUV format would be kept out by the zero from PixmanFormat.
        if (c.in == c.out && PixmanFormat(c.in))
            cmp.Add(std::string(c.name) + " vs pixman", Timed<Ours>(c), {{"pixman-nearest", Timed<Pixman>(c)}},
                    CheckAgainst<Pixman>(c, 4, 2.0));
    }
    return cmp.Run(argc, argv, "<= 1.0 against pixman for one RGB format; below 1 against swscale");
}
