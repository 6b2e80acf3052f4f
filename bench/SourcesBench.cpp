// Decoding files through our graph (file source, splitter, decoder, a sink
// that takes the samples) against `ffmpeg -f null` on the same files: a
// 60-second MP3 to 16-bit PCM and a 10-second MPEG-4 AVI to RGB32.
// Both sides are measured in CPU seconds: ours by the process's own usage
// around one decode (every thread), ffmpeg's by its -benchmark report, which
// leaves out its start-up and the opening of the file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

#include "BenchSupport.h"
#include "TempFolder.h"
#include "TestSink.h"
#include "plat/sources.h"

namespace {

// Makes an audio and a video file with ffmpeg, decodes each through a filter graph and through
// ffmpeg, and compares first the byte counts, then the CPU time. Ours builds, runs and tears down
// a whole graph on each call, using Link and PinOf to join the filters. main calls it once a file
// for the check, and the timed bodies call it again through OursCpu. The peer needs two commands:
// PeerBytes writes the raw output to be counted, PeerCpu discards it and reads the time report.
DEFINE_GUID(kMp3Decoder, 0x38be3000, 0xdbf4, 0x11d0, 0x86, 0x0e, 0x00, 0xa0, 0x24, 0xcf, 0xef, 0x6d);
DEFINE_GUID(kMpeg4Decoder, 0x82ccd3e0, 0xf71a, 0x11d0, 0x9f, 0xe5, 0x00, 0x60, 0x97, 0x78, 0xea, 0x66);

// One file and the way to decode it. The major type picks the splitter's output pin and the sink's
// input, and in main also the raw format and the tolerance of the byte check.
struct Case {
    const char* name;
    std::string path;
    GUID splitter;
    GUID decoder;
    GUID major;
    GUID out;
    const char* ffmpegOut; // the peer's output options
};

// Returns the first pin of the wanted direction, with a reference the caller must release, or null
// when none fits. With a major type given, only the first media type a pin offers is looked at; a
// null major takes the first pin of that direction.
IPin* PinOf(IBaseFilter* f, PIN_DIRECTION want, const GUID* major)
{
    IEnumPins* pins = nullptr;
    f->EnumPins(&pins);
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir;
        pin->QueryDirection(&dir);
        bool ok = dir == want;
        if (ok && major != nullptr) {
            IEnumMediaTypes* types = nullptr;
            AM_MEDIA_TYPE* mt = nullptr;
            pin->EnumMediaTypes(&types);
            ok = types->Next(1, &mt, nullptr) == S_OK && mt->majortype == *major;
            if (mt != nullptr)
                DeleteMediaType(mt);
            types->Release();
        }
        if (ok)
            break;
        pin->Release();
        // Without this, running out of pins would return the pin just released.
        pin = nullptr;
    }
    pins->Release();
    return pin;
}

// ConnectDirect joins the two pins with no filter put between them, so a pair that cannot agree on
// a type fails here. Both pin references are dropped whatever the outcome.
bool Link(IGraphBuilder* g, IBaseFilter* up, const GUID* major, IBaseFilter* down)
{
    IPin* out = PinOf(up, PINDIR_OUTPUT, major);
    IPin* in = PinOf(down, PINDIR_INPUT, nullptr);
    bool ok = out != nullptr && in != nullptr && SUCCEEDED(g->ConnectDirect(out, in, nullptr));
    if (out != nullptr)
        out->Release();
    if (in != nullptr)
        in->Release();
    return ok;
}

// One decode of the whole file through a graph; the bytes the sink took.
long long Ours(const Case& c)
{
    IGraphBuilder* g = nullptr;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&g));
    // Each byte becomes one UTF-16 unit, so the path must be ASCII.
    std::u16string wide(c.path.begin(), c.path.end());
    IBaseFilter* source = nullptr;
    IBaseFilter* split = nullptr;
    IBaseFilter* decoder = nullptr;
    g->AddSourceFilter(wide.c_str(), u"File", &source);
    CoCreateInstance(c.splitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&split));
    CoCreateInstance(c.decoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&decoder));
    g->AddFilter(split, u"Splitter");
    g->AddFilter(decoder, u"Decoder");
    HRESULT hr = S_OK;
    TestSink* sink = new TestSink(&hr, c.major, c.out);
    sink->NonDelegatingAddRef();
    g->AddFilter(sink, u"Sink");
    long long bytes = -1;
    // The order matters: a splitter offers its output pins only once its input is connected and it
    // has read the file's format, so the second link would find no pin before the first.
    if (Link(g, source, nullptr, split) && Link(g, split, &c.major, decoder) && Link(g, decoder, nullptr, sink)) {
        IMediaControl* control = nullptr;
        IMediaEvent* events = nullptr;
        g->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        g->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        LONG code = 0;
        control->Run();
        events->WaitForCompletion(120000, &code);
        control->Stop();
        // An error or the two-minute time-out leaves bytes at -1. The count is read after Stop,
        // when no more samples arrive.
        if (code == EC_COMPLETE)
            bytes = sink->Get().bytes;
        control->Release();
        events->Release();
    }
    sink->Release();
    decoder->Release();
    split->Release();
    source->Release();
    g->Release();
    return bytes;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// User and system time of this process over all its threads; child processes such as ffmpeg are
// not in it. For 1 s 900000 us user and 0 s 300000 us system it gives 1 + 1200000e-6 = 2.2.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// CPU seconds of one decode of ours.
double OursCpu(const Case& c)
{
    double before = CpuSeconds();
    benchmark::DoNotOptimize(Ours(c));
    return CpuSeconds() - before;
}

// CPU seconds ffmpeg reports for its decode; negative when it reports none.
double PeerCpu(const Case& c)
{
    // The order of the redirections matters: stderr, which carries the report, goes to the pipe
    // first, and only then is stdout discarded. The other way round both would be discarded.
    std::string cmd = "ffmpeg -nostdin -hide_banner -nostats -benchmark -i " + Quote(c.path) + " " + c.ffmpegOut +
                      " -f null - 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return -1;
    // A user time still negative after the loop means that no report line was found. A line with
    // utime=1.250s stime=0.050s gives 1.3.
    double user = -1, sys = 0;
    char line[512];
    while (fgets(line, sizeof line, p) != nullptr) {
        const char* at = strstr(line, "bench: utime=");
        if (at != nullptr)
            sscanf(at, "bench: utime=%lfs stime=%lfs", &user, &sys);
    }
    pclose(p);
    return user < 0 ? -1 : user + sys;
}

// The bytes the peer's decoding gives, written out.
long long PeerBytes(const Case& c, const char* format)
{
    std::string cmd = "ffmpeg -nostdin -v error -i " + Quote(c.path) + " " + c.ffmpegOut + " -f " + format + " -";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return -1;
    long long total = 0;
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        total += static_cast<long long>(n);
    pclose(p);
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    PlatSourcesRegisterClasses();
    CoInitialize(nullptr);
    static TempFolder dir("zksourcesbench");
    std::string mp3 = dir / "a.mp3", avi = dir / "v.avi";
    std::string make = "ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=440:sample_rate=44100:duration=60 "
                       "-ac 2 -c:a libmp3lame -b:a 192k " +
                       Quote(mp3) +
                       " && ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=640x480:rate=25:duration=10 "
                       "-c:v mpeg4 -q:v 3 -vtag XVID " +
                       Quote(avi);
    if (system(make.c_str()) != 0) {
        fprintf(stderr, "cannot make the files with ffmpeg\n");
        return 1;
    }
    static const Case cases[] = {
        {"MP3 60 s to PCM", mp3, CLSID_MPEG1Splitter, kMp3Decoder, MEDIATYPE_Audio, MEDIASUBTYPE_PCM,
         "-c:a pcm_s16le"},
        {"MPEG-4 AVI 10 s to RGB32", avi, CLSID_AviSplitter, kMpeg4Decoder, MEDIATYPE_Video, MEDIASUBTYPE_RGB32,
         "-pix_fmt bgr0"},
    };
    zkbench::Comparison cmp;
    for (const Case& c : cases) {
        long long ours = Ours(c);
        // Both formats are bare samples with no header, so the byte counts can be compared
        // directly.
        long long peer = PeerBytes(c, c.major == MEDIATYPE_Audio ? "s16le" : "rawvideo");
        zkbench::Check check;
        // Audio: the two may part by the encoder's delay, at most two frames.
        long long slack = c.major == MEDIATYPE_Audio ? 2 * 1152 * 4 : 0;
        // Requiring ours > 0 keeps a failed decode from passing: -1 against a peer's 0 lies well
        // within the audio slack of 9216 bytes.
        check.ok = ours > 0 && llabs(ours - peer) <= slack;
        check.text = "bytes " + std::to_string(ours) + " / " + std::to_string(peer);
        // The bodies run later, inside cmp.Run, so they hold a pointer into the static array and
        // not a reference to the loop variable.
        const Case* pc = &c;
        cmp.Add(c.name,
                [pc](benchmark::State& st) {
                    for (auto _ : st)
                        st.SetIterationTime(OursCpu(*pc));
                },
                {{"ffmpeg -f null", [pc](benchmark::State& st) {
                      for (auto _ : st) {
                          double cpu = PeerCpu(*pc);
                          // SkipWithError does not leave the loop by itself, hence the break.
                          if (cpu < 0) {
                              st.SkipWithError("ffmpeg reported no CPU time");
                              break;
                          }
                          st.SetIterationTime(cpu);
                      }
                  }}},
                check);
    }
    // The bodies report CPU seconds through SetIterationTime, which counts only under manual
    // timing; the benchmark's own CPU clock would miss the ffmpeg child process. This must be set
    // before Run.
    cmp.UseManualTime();
    return cmp.Run(argc, argv, "at most 1.2x its CPU");
}
