// The codecs against their libraries' own users: MP3 encoding of a 60-second
// tone through our "MPEG Layer-3" compressor in a graph against the `lame`
// program on the same PCM at the same bit rate, and the ACM's 44.1 to 48 kHz
// conversion against libsoxr called directly (one call, 16-bit in and out,
// high quality). Outputs are checked before the timing.
#include "CodecFilters.h"

#include "plat/codecs.h"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kSeconds = 60;
// Used twice: as lame's -b argument and to pick our compressor's format, where 128 kb/s means
// 16000 bytes per second.
constexpr unsigned kKbps = 128;

// Interleaved stereo, a 1 kHz sine on both channels. The peak of 16384 is half of full scale,
// which leaves the filters room to overshoot without clipping.
std::vector<int16_t> Tone(unsigned rate, unsigned seconds)
{
    std::vector<int16_t> pcm(size_t(rate) * seconds * 2);
    for (size_t f = 0; f < pcm.size() / 2; ++f) {
        auto v = static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * 1000.0 * double(f) / rate)));
        pcm[2 * f] = pcm[2 * f + 1] = v;
    }
    return pcm;
}

// Owns a temporary folder for the length of main: the WAV, the MP3 and the registry root live in
// it, so it must outlast the benchmark runs.
struct Folder {
    std::string path;
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zkcodecbench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder()
    {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code e;
        std::filesystem::remove_all(path, e);
    }
};

// Appends the low bytes of v in memory order, which on a little-endian machine is the order WAV
// wants: Put(h, 16, 2) adds 16, then 0. At most 4 bytes can be asked for.
void Put(std::string& s, uint32_t v, int bytes) { s.append(reinterpret_cast<const char*>(&v), size_t(bytes)); }

void WriteWav(const std::string& path, const std::vector<int16_t>& pcm)
{
    std::string h = "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36. For
    // 60 s it is 10584036.
    Put(h, uint32_t(36 + pcm.size() * 2), 4);
    h += "WAVEfmt ";
    // The format chunk has 16 bytes: PCM tag, channels, frame rate, bytes per second, bytes per
    // frame and bits per sample. The channel count and sample size are fixed here, so pcm must be
    // 16-bit stereo.
    Put(h, 16, 4);
    Put(h, 1, 2);
    Put(h, 2, 2);
    Put(h, kRate, 4);
    Put(h, kRate * 4, 4);
    Put(h, 4, 2);
    Put(h, 16, 2);
    h += "data";
    Put(h, uint32_t(pcm.size() * 2), 4);
    std::ofstream out(path, std::ios::binary);
    out.write(h.data(), std::streamsize(h.size()));
    out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
}

// The `lame` program at the same constant bit rate, without tags.
bool RunLame(const std::string& wav, const std::string& mp3)
{
    // Kept in a named variable because argv stores only a pointer to its characters.
    std::string rate = std::to_string(kKbps);
    const char* argv[] = {"lame", "--silent", "--cbr", "-b", rate.c_str(), "-t", "--noreplaygain",
                          wav.c_str(), mp3.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Tone source -> our MP3 compressor -> sink, run to the end.
size_t EncodeOurs(const std::vector<int16_t>& pcm)
{
    // Building and releasing the graph is part of each call and so of the timing, as process start
    // is for lame. If the graph or compressor cannot be created the result is 0 bytes, which fails
    // the size check.
    IGraphBuilder* graph = nullptr;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(&graph));
    IBaseFilter* mp3 = nullptr;
    CoCreateInstance(CLSID_PlatMp3Compressor, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&mp3));
    if (!graph || !mp3)
        return 0;
    HRESULT hr = S_OK;
    auto* source = new CToneSource(&hr);
    source->AddRef();
    source->Stream()->type = PcmType(kRate, 2);
    // The source gets a pointer to the caller's samples, so the vector must live until the graph
    // has stopped.
    source->Stream()->pcm = &pcm;
    auto* sink = new CCodecSink(&hr);
    sink->AddRef();
    graph->AddFilter(source, u"Tone");
    graph->AddFilter(mp3, u"MP3");
    graph->AddFilter(sink, u"Sink");
    // The pins are taken by position: the code relies on the compressor listing its input before
    // its output.
    IEnumPins* pins = nullptr;
    mp3->EnumPins(&pins);
    IPin* in = nullptr;
    IPin* out = nullptr;
    pins->Next(1, &in, nullptr);
    pins->Next(1, &out, nullptr);
    pins->Release();
    // The input is joined before the output is asked for its capabilities, as the formats an
    // encoder offers can depend on what it is fed.
    graph->ConnectDirect(source->GetPin(0), in, nullptr);
    IAMStreamConfig* config = nullptr;
    out->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config));
    int count = 0, size = 0;
    config->GetNumberOfCapabilities(&count, &size);
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps{};
        config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps));
        // Matches 16000 * 8 == 128 * 1000. If several formats match, the last one set stays; if
        // none does, the compressor keeps its default. The choice has to be made before the output
        // is connected, as it decides the type agreed there.
        if (reinterpret_cast<WAVEFORMATEX*>(mt->pbFormat)->nAvgBytesPerSec * 8 == kKbps * 1000)
            config->SetFormat(mt);
        // GetStreamCaps allocates a media type on each call, which the caller must free.
        DeleteMediaType(mt);
    }
    config->Release();
    graph->ConnectDirect(out, &sink->Pin(), nullptr);
    in->Release();
    out->Release();
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    control->Run();
    LONG code = 0;
    // Waits for the end of the stream, at most 120 s. The code is not looked at, so after a
    // timeout the bytes gathered so far are what counts.
    events->WaitForCompletion(120000, &code);
    control->Stop();
    // Read after Stop, when no more data arrives, and before the sink is released.
    size_t bytes = sink->Bytes().size();
    events->Release();
    control->Release();
    graph->Release();
    mp3->Release();
    source->Release();
    sink->Release();
    return bytes;
}

// 44.1 -> 48 kHz stereo through the ACM in 100 ms pieces, as the resampler does.
std::vector<int16_t> ConvertAcm(const std::vector<int16_t>& pcm)
{
    WAVEFORMATEX src{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    WAVEFORMATEX dst{WAVE_FORMAT_PCM, 2, 48000, 48000 * 4, 4, 16, 0};
    HACMSTREAM has = nullptr;
    std::vector<int16_t> out;
    // An empty result makes the comparison in main fail, as it requires at least one common
    // sample.
    if (acmStreamOpen(&has, nullptr, &src, &dst, nullptr, 0, 0, 0) != MMSYSERR_NOERROR)
        return out;
    // Room for the expected 5292000 * 48000 / 44100 = 5760000 samples plus 48000 more, half a
    // second of stereo.
    out.resize(pcm.size() * 48000 / kRate + 48000);
    size_t produced = 0;
    // 4410 frames of two samples, so a piece never splits a frame; 60 s take 600 pieces.
    const size_t chunk = kRate / 10 * 2;
    for (size_t at = 0; at < pcm.size(); at += chunk) {
        const size_t n = std::min(chunk, pcm.size() - at);
        ACMSTREAMHEADER h{};
        h.cbStruct = sizeof h;
        h.pbSrc = reinterpret_cast<BYTE*>(const_cast<int16_t*>(pcm.data() + at));
        h.cbSrcLength = DWORD(n * 2);
        h.pbDst = reinterpret_cast<BYTE*>(out.data() + produced);
        h.cbDstLength = DWORD((out.size() - produced) * 2);
        acmStreamPrepareHeader(has, &h, 0);
        // START goes with the first piece and END with the last, so that the converter begins
        // afresh and gives out what it still holds. In between its state carries over, which keeps
        // the joins seamless. Input that fits one piece gets both flags.
        DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (at == 0 ? ACM_STREAMCONVERTF_START : 0) |
                      (at + n == pcm.size() ? ACM_STREAMCONVERTF_END : 0);
        acmStreamConvert(has, &h, flags);
        acmStreamUnprepareHeader(has, &h, 0);
        // The converter reports bytes, two per sample. The next piece is written right behind,
        // whatever amount this one yielded.
        produced += h.cbDstLengthUsed / 2;
    }
    acmStreamClose(has, 0);
    out.resize(produced);
    return out;
}

// libsoxr at its high quality, one call over the whole input.
std::vector<int16_t> ConvertSoxr(const std::vector<int16_t>& pcm)
{
    std::vector<int16_t> out(pcm.size() * 48000 / kRate + 2);
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    size_t done = 0;
    // soxr counts frames per channel, not samples, so sizes are halved on the way in and done is
    // doubled afterwards.
    soxr_oneshot(kRate, 48000, 2, pcm.data(), pcm.size() / 2, nullptr, out.data(), out.size() / 2, &done, &io, &q,
                 nullptr);
    out.resize(done * 2);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("ZK_HEADLESS", "1", 1);
    Folder folder;
    setenv("ZK_REGISTRY_ROOT", folder.path.c_str(), 1);
    CoInitialize(nullptr);
    // These are static so that the lambdas below can use them without capturing.
    static const std::vector<int16_t> pcm = Tone(kRate, kSeconds);
    static const std::string wav = folder.path + "/tone.wav";
    static const std::string mp3 = folder.path + "/tone.mp3";
    WriteWav(wav, pcm);

    zkbench::Comparison cmp;
    {
        // Constant bit rate: both files hold the same frames, give or take
        // the tags and the last frame.
        size_t ours = EncodeOurs(pcm);
        bool lame = RunLame(wav, mp3);
        // The size is asked for only after lame succeeded, since this form of file_size throws
        // when the file is missing.
        auto theirs = lame ? std::filesystem::file_size(mp3) : 0;
        zkbench::Check check;
        // At 16000 bytes per second 60 s come to about 960000 bytes, so the 1% limit allows some
        // 9600. A size of zero counts as a full mismatch.
        const double d = theirs ? std::abs(double(ours) - double(theirs)) / double(theirs) : 1.0;
        check.ok = lame && d < 0.01;
        check.text = "bytes " + std::to_string(ours) + " vs " + std::to_string(theirs);
        cmp.Add("MP3 128 kb/s, 60 s stereo vs lame",
                [](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(EncodeOurs(pcm));
                },
                {{"lame", [](benchmark::State& state) {
                      // The comparison reads wall-clock time, so lame's work counts although this
                      // process merely waits for it.
                      for (auto _ : state)
                          benchmark::DoNotOptimize(RunLame(wav, mp3));
                  }}},
                check);
    }
    {
        auto ours = ConvertAcm(pcm);
        auto theirs = ConvertSoxr(pcm);
        zkbench::Check check;
        int maxDiff = 0;
        const size_t n = std::min(ours.size(), theirs.size());
        for (size_t i = 0; i < n; ++i)
            maxDiff = std::max(maxDiff, std::abs(int(ours[i]) - int(theirs[i])));
        // Samples are compared at equal positions, so a shift between the outputs would show as a
        // difference. The lengths may differ by 4 samples, two stereo frames, and each value by 2
        // steps.
        check.ok = n > 0 && std::abs(double(ours.size()) - double(theirs.size())) <= 4 && maxDiff <= 2;
        check.text = "samples " + std::to_string(ours.size()) + " vs " + std::to_string(theirs.size()) +
                     ", max |d| " + std::to_string(maxDiff);
        cmp.Add("ACM 44.1 -> 48 kHz, 60 s stereo vs soxr",
                [](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(ConvertAcm(pcm).size());
                },
                {{"soxr-oneshot", [](benchmark::State& state) {
                      for (auto _ : state)
                          benchmark::DoNotOptimize(ConvertSoxr(pcm).size());
                  }}},
                check);
    }
    // The result is 1 if a check above failed; the goal is only printed.
    int result = cmp.Run(argc, argv, "at most 1.05");
    // Comes after the runs, because their bodies still create COM objects.
    CoUninitialize();
    return result;
}
