// CPU of a recording: capture -> infinite tee -> file writer of a 60-second
// 440 Hz tone through an ALSA file device, as a whole process, against
// arecord writing the same sound as a WAV from the same device. Rounds
// alternate the two; both files' samples are checked equal. Prints each
// round's CPU (user + system) and the median ratio with its spread.
// Goal: at most 1.3x arecord's CPU.
//
//   CaptureBench [--rounds=N] [--seconds=S]
#include "plat/dshow.h"
#include "plat/streams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Children get this environment, which is how ALSA_CONFIG_PATH, set in main, reaches both the
// recorder and arecord.
extern char** environ;

namespace {

// The arecord command line in main spells the same rate as text, so the two must change together.
constexpr unsigned kRate = 44100;

// The recording side: runs in a child of its own.
int Record(const std::string& path, double seconds)
{
    // Loads the runtime (its start-up registers the system's filters).
    PlatDShowRegisterClasses();
    ICreateDevEnum* devEnum = nullptr;
    IGraphBuilder* graph = nullptr;
    // Each stage that fails returns its own code from 2 to 5. That becomes the child's exit
    // status, and RunChild treats anything but 0 as a failed run.
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devEnum))) ||
        FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
        return 2;
    IEnumMoniker* monikers = nullptr;
    IBaseFilter* capture = nullptr;
    // An empty category answers S_FALSE, which SUCCEEDED would let through with no enumerator to
    // call, hence the test for S_OK itself.
    if (devEnum->CreateClassEnumerator(CLSID_AudioInputDeviceCategory, &monikers, 0) == S_OK) {
        IMoniker* m = nullptr;
        while (capture == nullptr && monikers->Next(1, &m, nullptr) == S_OK) {
            IPropertyBag* bag = nullptr;
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
                // This name must match the hint description in the asound.conf that main writes.
                // Without a match capture stays null and the function returns 3.
                if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)) && v.vt == VT_BSTR &&
                    std::u16string(v.bstrVal) == u"Bench Tone")
                    m->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&capture));
                // VariantInit has marked the variant empty, so clearing it is also valid when Read
                // failed; otherwise this frees the string.
                VariantClear(&v);
                bag->Release();
            }
            m->Release();
        }
        monikers->Release();
    }
    devEnum->Release();
    IBaseFilter *tee = nullptr, *writer = nullptr;
    CoCreateInstance(CLSID_InfTee, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&tee));
    CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&writer));
    if (!capture || !tee || !writer)
        return 3;
    IFileSinkFilter* sink = nullptr;
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    sink->SetFileName(std::u16string(path.begin(), path.end()).c_str(), nullptr);
    sink->Release();
    graph->AddFilter(capture, u"Capture");
    graph->AddFilter(tee, u"Tee");
    graph->AddFilter(writer, u"Writer");
    IPin *out = nullptr, *teeIn = nullptr, *teeOut = nullptr, *in = nullptr;
    capture->FindPin(u"Capture", &out);
    tee->FindPin(u"Input", &teeIn);
    tee->FindPin(u"Output1", &teeOut);
    writer->FindPin(u"in", &in);
    // The chain is joined from the source down, because the tee's output passes on the media type
    // agreed at its input. ConnectDirect inserts no filters in between, so just these three are
    // measured.
    if (graph->ConnectDirect(out, teeIn, nullptr) != S_OK || graph->ConnectDirect(teeOut, in, nullptr) != S_OK)
        return 4;
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    // Four bytes per frame of 16-bit stereo: 60 s * 44100 * 4 = 10584000 bytes.
    const uintmax_t bytes = uintmax_t(seconds * kRate) * 4;
    if (control->Run() != S_OK)
        return 5;
    // The device reads faster than real time and never ends: stop soon
    // after the length arecord records, so little is written beyond it.
    std::error_code error;
    // On an error, such as the file not existing yet, file_size returns the largest uintmax_t,
    // which would pass the length test. The error flag is therefore tested too, and after the call
    // that sets it.
    while (!(std::filesystem::file_size(path, error) >= bytes && !error))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopping comes before the cut below, so that no later write lengthens the file again.
    control->Stop();
    // The same length as arecord's.
    std::filesystem::resize_file(path, bytes, error);
    // The graph holds references of its own to the filters, so it goes last, after ours to the
    // pins and filters.
    for (IUnknown* p : {static_cast<IUnknown*>(control), static_cast<IUnknown*>(in), static_cast<IUnknown*>(teeOut),
                        static_cast<IUnknown*>(teeIn), static_cast<IUnknown*>(out), static_cast<IUnknown*>(writer),
                        static_cast<IUnknown*>(tee), static_cast<IUnknown*>(capture), static_cast<IUnknown*>(graph)})
        p->Release();
    return 0;
}

// CPU seconds of one child run.
double RunChild(std::vector<std::string> args)
{
    // The pointers lead into args, which is a copy owned by this call and so outlives the spawn.
    // The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // RUSAGE_CHILDREN adds up all children already waited for. The difference is this child's
    // share only because children run one at a time and the second reading follows waitpid.
    rusage before = {}, after = {};
    getrusage(RUSAGE_CHILDREN, &before);
    pid_t pid = 0;
    // A bare name such as arecord is looked up in PATH, while the path of this program contains
    // slashes and is used as it is.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    getrusage(RUSAGE_CHILDREN, &after);
    // The -1 cannot be mistaken for a time: main rejects any result that is not above zero.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto cpu = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    return cpu(after) - cpu(before);
}

// A file that cannot be opened gives an empty string, which main's length test on the WAV then
// turns into a mismatch.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The program has two roles: started by itself with --record, a path and a length, it is the
// recorder; otherwise it drives the rounds. Recording in a child means process start and runtime
// loading count for our side as they do for arecord.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--record") == 0)
        return Record(argv[2], std::atof(argv[3]));
    int rounds = 5;
    double seconds = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::max(1.0, std::atof(argv[i] + 10));
    }
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "zkbench-capture-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    std::string dir = pattern;
    // The tone and the device that reads it.
    {
        // Interleaved stereo with the same value on both channels; 60 s make 5292000 samples. The
        // sine peaks at 10000, first at about frame 25, a quarter of the 100.2-frame period.
        std::vector<int16_t> tone(size_t(seconds * kRate) * 2);
        for (size_t i = 0; i < tone.size() / 2; ++i)
            tone[2 * i] = tone[2 * i + 1] =
                int16_t(std::lround(10000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate)));
        // The stream is a temporary, closed at the end of the statement, so the whole tone is on
        // disk before a child opens it.
        std::ofstream(dir + "/tone.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
        // The null slave needs no sound hardware; captured data comes from infile instead. The
        // hint makes the device show up in listings under the name Record searches for.
        std::ofstream(dir + "/asound.conf")
            << "pcm.benchtone {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" << dir
            << "/tone.raw\"\n format \"raw\"\n hint { show on description \"Bench Tone\" }\n}\n";
    }
    setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
    // The link names the running binary whatever argv[0] says, so the recorder is this same build.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Both sides get whole seconds: --seconds=2.9 records 2 s from a 2.9 s tone.
    std::string secondsText = std::to_string(int(seconds));
    std::vector<double> ratios;
    bool equal = true;
    for (int r = 0; r < rounds; ++r) {
        double ours = 0, peer = 0;
        for (int side = 0; side < 2; ++side) {
            // Round 0 runs ours first; in round 1, side 0 gives true == false, so arecord goes
            // first.
            bool oursNow = (side == 0) == (r % 2 == 0);
            // Each writes a new file: neither pays for emptying its last one.
            std::filesystem::remove(dir + (oursNow ? "/ours.raw" : "/arecord.wav"));
            if (oursNow)
                ours = RunChild({self, "--record", dir + "/ours.raw", secondsText});
            else
                peer = RunChild({"arecord", "-q", "-D", "benchtone", "-f", "S16_LE", "-r", "44100", "-c", "2", "-t",
                                 "wav", "-d", secondsText, dir + "/arecord.wav"});
        }
        if (ours <= 0 || peer <= 0) {
            std::fprintf(stderr, "a side failed (ours %.3f s, arecord %.3f s)\n", ours, peer);
            return 1;
        }
        std::string a = ReadAll(dir + "/ours.raw"), b = ReadAll(dir + "/arecord.wav");
        // The first 44 bytes of the WAV are its header. The size test must come first, since
        // substr throws when it starts beyond the end. One differing round keeps the flag false
        // for good.
        equal = equal && b.size() >= 44 && a == b.substr(44);
        ratios.push_back(ours / peer);
        std::printf("round %d: ours %.3f s CPU, arecord %.3f s CPU, ratio %.2f\n", r + 1, ours, peer, ours / peer);
    }
    // Once sorted, the ends are the spread and the middle is the median: index 2 of 5 rounds. An
    // even count takes the upper of the two middle values.
    std::sort(ratios.begin(), ratios.end());
    std::printf("capture -> tee -> file writer vs arecord, %s s of tone: median ratio %.2f (spread %.2f-%.2f), "
                "outputs %s; goal <= 1.30\n",
                secondsText.c_str(), ratios[ratios.size() / 2], ratios.front(), ratios.back(),
                equal ? "equal" : "DIFFER");
    std::filesystem::remove_all(dir);
    // Only unequal samples fail the run here; a ratio above the goal is just printed.
    return equal ? 0 : 1;
}
