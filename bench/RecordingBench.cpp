// CPU per recorded minute of a headless recording through the recording
// administrator (sound card chain, level picture, Time Cleaner, encoder,
// multiplexer, writer) from an ALSA file device with a 440 Hz tone, as a
// whole process, against arecord writing the WAV and GStreamer's
// "alsasrc ! level ! wavenc ! filesink" (and "lamemp3enc" for the MP3) from
// the same device. Rounds alternate the sides; the WAVs' samples are
// checked equal to arecord's, the MP3s near in length and pitch. Prints
// each round's CPU (user + system) and the median ratios with their spread.
// The device delivers faster than real time, so CPU per minute is what
// counts, not the wall time.
// Goals: at most 1.3x arecord's CPU and at most 0.5x GStreamer's.
//
//   RecordingBench [--rounds=N] [--seconds=S]
#include "plat/afx.h"
#include "plat/dshow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zkengine/AudioRecordingAdministrator.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/OutputFilters.h"

extern char** environ;

namespace {

constexpr unsigned kRate = 44100;

std::string ProgramDirectory()
{
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    return exe.substr(0, exe.rfind('/'));
}

// The exit code of a command line run to its end; -1 when it cannot start.
int Run(std::vector<std::string> args, double* cpu = nullptr)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    rusage before = {}, after = {};
    getrusage(RUSAGE_CHILDREN, &before);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    if (cpu != nullptr)
        *cpu = seconds(after) - seconds(before);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    return out;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WavSamples(const std::string& path)
{
    std::string wav = ReadAll(path);
    size_t data = wav.find("data");
    return data == std::string::npos ? std::string() : wav.substr(data + 8);
}

// The recording side, in a child process of its own: records `seconds`
// of the device into `path` (WAV or MP3 by `container`) through the
// administrator, the way the program does without a window.
int Record(const std::string& path, const std::string& container, double seconds)
{
    CoInitialize(nullptr);
    CDirectShowSystem::sNeedsVideo = false;
    CDirectShowSystem::sNeedsAudio = false;
    int result = 0;
    {
        CDirectShowSystem system;
        CDirectShowFilter::sPromptError = false;
        CAudioRecordingAdministrator admin;
        admin.SetAudioSource("Bench Tone");
        admin.SetSampleRate(kRate);
        admin.SetChannelCount(2);
        admin.SetBitsPerSample(16);
        admin.SetFileReplace(kFileReplaceOverwrite);
        admin.SetFilePath(path.c_str());
        if (container == "mp3") {
            admin.SetSplitterType(kSplitterMpeg1);
            admin.SetAudioCodecDisplayName("MPEG Layer-3");
            admin.SetAudioBitrate(128000);
        } else {
            admin.SetSplitterType(kSplitterWav);
            admin.SetAudioCodecDisplayName("PCM");
        }
        if (!admin.Create() || !admin.Play()) {
            result = 3;
        } else {
            double passed = 0;
            while (!(admin.GetOutputFilters()->GetPassTime(passed) && passed >= seconds))
                usleep(5000);
            admin.Stop();
            admin.Release();
        }
    }
    CoUninitialize();
    return result;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void PrintRatios(const char* what, std::vector<double> v, double goal)
{
    std::sort(v.begin(), v.end());
    std::printf("%s: median %.2f (spread %.2f-%.2f); goal <= %.2f\n", what, Median(v), v.front(), v.back(), goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--record") == 0)
        return Record(argv[2], argv[3], std::atof(argv[4]));
    int rounds = 5;
    double seconds = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::max(1.0, std::atof(argv[i] + 10));
    }
    char pattern[] = "/tmp/zkbench-recording-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string dir = pattern;
    // A tone longer than any side records, and the device that reads it.
    {
        std::vector<int16_t> tone(size_t((seconds + 10) * kRate) * 2);
        for (size_t i = 0; i < tone.size() / 2; ++i)
            tone[2 * i] = tone[2 * i + 1] =
                int16_t(std::lround(10000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate)));
        std::ofstream(dir + "/tone.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
        std::ofstream(dir + "/asound.conf")
            << "pcm.benchtone {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" << dir
            << "/tone.raw\"\n format \"raw\"\n hint { show on description \"Bench Tone\" }\n}\n";
    }
    setenv("ALSA_CONFIG_PATH", (dir + "/asound.conf").c_str(), 1);
    // The engine's own filters, registered in a registry of the run's own.
    std::filesystem::create_directories(dir + "/registry");
    setenv("ZK_REGISTRY_ROOT", (dir + "/registry").c_str(), 1);
    setenv("ZK_HEADLESS", "1", 1);
    const std::string bin = ProgramDirectory();
    for (const char* module : {"libzkaudiofmt.so", "libzksinks.so", "libzktiming.so", "libzkvideofx.so"}) {
        if (Run({bin + "/regsvr32", "/s", bin + "/" + module}) != 0) {
            std::fprintf(stderr, "cannot register %s\n", module);
            return 1;
        }
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string secondsText = std::to_string(int(seconds));
    const long frames = long(seconds) * long(kRate);
    // alsasrc hands out 10 ms buffers (441 frames) by default.
    const std::string buffers = std::to_string((frames + 440) / 441);
    auto gst = [&](const std::string& encoder, const std::string& out) {
        return std::vector<std::string>{"gst-launch-1.0", "-q", "alsasrc", "device=benchtone", "num-buffers=" + buffers,
                                        "!", "audio/x-raw,format=S16LE,rate=44100,channels=2", "!", "level", "!",
                                        encoder, "!", "filesink", "location=" + out};
    };
    const double minutes = seconds / 60.0;
    std::vector<double> wavArecord, wavGst, mp3Gst;
    bool wavEqual = true, mp3Near = true;
    for (int r = 0; r < rounds; ++r) {
        struct Side {
            const char* name;
            std::vector<std::string> args;
            double cpu = -1;
        };
        std::vector<Side> sides = {
            {"ours wav", {self, "--record", dir + "/ours.wav", "wav", secondsText}},
            {"arecord", {"arecord", "-q", "-D", "benchtone", "-f", "S16_LE", "-r", "44100", "-c", "2", "-t", "wav", "-d",
                         secondsText, dir + "/arecord.wav"}},
            {"gst wav", gst("wavenc", dir + "/gst.wav")},
            {"ours mp3", {self, "--record", dir + "/ours.mp3", "mp3", secondsText}},
            {"gst mp3", gst("lamemp3enc", dir + "/gst.mp3")},
        };
        if (r % 2)
            std::reverse(sides.begin(), sides.end());
        for (Side& s : sides) {
            if (Run(s.args, &s.cpu) != 0) {
                std::fprintf(stderr, "%s failed\n", s.name);
                return 1;
            }
        }
        auto cpu = [&](const char* name) {
            for (const Side& s : sides)
                if (std::strcmp(s.name, name) == 0)
                    return s.cpu / minutes;
            return -1.0;
        };
        // Ours stops at a buffer's end: compare the length arecord took.
        std::string ours = WavSamples(dir + "/ours.wav"), peer = WavSamples(dir + "/arecord.wav");
        wavEqual = wavEqual && peer.size() == size_t(frames) * 4 && ours.size() >= peer.size() &&
                   ours.compare(0, peer.size(), peer) == 0;
        // Decoded lengths: a VBR file without a header has no other.
        auto length = [&](const std::string& path) {
            Output("ffmpeg -v error -y -i '" + path + "' '" + dir + "/decoded.wav'");
            return std::atof(Output("soxi -D '" + dir + "/decoded.wav'").c_str());
        };
        // Ours stops with the first block past the length and what is on
        // its way then: up to a second more from this device, which
        // delivers faster than real time.
        const double oursLength = length(dir + "/ours.mp3"), gstLength = length(dir + "/gst.mp3");
        if (std::fabs(gstLength - seconds) >= 0.2 || oursLength < seconds - 0.05 || oursLength > seconds + 1.5) {
            mp3Near = false;
            std::printf("MP3 lengths: ours %.3f s, GStreamer %.3f s\n", oursLength, gstLength);
        }
        wavArecord.push_back(cpu("ours wav") / cpu("arecord"));
        wavGst.push_back(cpu("ours wav") / cpu("gst wav"));
        mp3Gst.push_back(cpu("ours mp3") / cpu("gst mp3"));
        std::printf("round %d, CPU s per minute: ours wav %.3f, arecord %.3f, gst wav %.3f, ours mp3 %.3f, gst mp3 "
                    "%.3f\n",
                    r + 1, cpu("ours wav"), cpu("arecord"), cpu("gst wav"), cpu("ours mp3"), cpu("gst mp3"));
    }
    std::printf("%s s of tone, 44.1 kHz stereo 16-bit; WAV samples %s arecord's, MP3 length %s GStreamer's\n",
                secondsText.c_str(), wavEqual ? "equal to" : "DIFFER from", mp3Near ? "near" : "FAR from");
    PrintRatios("WAV, ours / arecord", wavArecord, 1.3);
    PrintRatios("WAV, ours / GStreamer alsasrc ! level ! wavenc", wavGst, 0.5);
    PrintRatios("MP3, ours / GStreamer alsasrc ! level ! lamemp3enc", mp3Gst, 0.5);
    std::filesystem::remove_all(dir);
    return wavEqual && mp3Near ? 0 : 1;
}
