// Tones for codec tests: PCM generation, a WAV writer, a frequency estimate
// and ffprobe/sox read-back.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tone {

// Interleaved 16-bit PCM of a sine at `hz`, amplitude 0.5.
inline std::vector<int16_t> Sine(double hz, unsigned rate, unsigned channels, size_t frames)
{
    std::vector<int16_t> pcm(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        auto v = static_cast<int16_t>(std::lround(16384.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(f) / rate)));
        for (unsigned c = 0; c < channels; ++c)
            pcm[f * channels + c] = v;
    }
    return pcm;
}

// The frequency of the strongest bin between 20 Hz and rate/2 of channel 0
// (a 1 Hz grid of Goertzel filters around the zero-crossing estimate).
inline double Frequency(const int16_t* pcm, size_t frames, unsigned channels, unsigned rate)
{
    size_t crossings = 0;
    for (size_t f = 1; f < frames; ++f)
        if ((pcm[(f - 1) * channels] < 0) != (pcm[f * channels] < 0))
            ++crossings;
    double guess = static_cast<double>(crossings) * rate / (2.0 * static_cast<double>(frames));
    double best = guess;
    double bestPower = -1;
    for (double hz = std::max(20.0, guess - 20); hz <= guess + 20; hz += 0.5) {
        double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
        double s1 = 0, s2 = 0;
        for (size_t f = 0; f < frames; ++f) {
            double s = pcm[f * channels] + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

inline void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
inline void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }

inline bool WriteWav(const std::string& path, const void* data, size_t bytes, unsigned rate, unsigned channels,
                     unsigned bits)
{
    std::string h = "RIFF";
    Put32(h, static_cast<uint32_t>(36 + bytes));
    h += "WAVEfmt ";
    Put32(h, 16);
    Put16(h, 1);
    Put16(h, static_cast<uint16_t>(channels));
    Put32(h, rate);
    Put32(h, rate * channels * bits / 8);
    Put16(h, static_cast<uint16_t>(channels * bits / 8));
    Put16(h, static_cast<uint16_t>(bits));
    h += "data";
    Put32(h, static_cast<uint32_t>(bytes));
    std::ofstream out(path, std::ios::binary);
    out.write(h.data(), static_cast<std::streamsize>(h.size()));
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out);
}

// The output of a command (arguments are our own temporary paths).
inline std::string Run(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// One ffprobe value of the first audio stream ("sample_rate", "channels",
// "bit_rate", "codec_name", "duration") or of the format ("format.duration").
inline std::string Probe(const std::string& path, const std::string& key)
{
    std::string entry = key.rfind("format.", 0) == 0 ? "format=" + key.substr(7) : "stream=" + key;
    std::string out = Run("ffprobe -v error -select_streams a:0 -show_entries " + entry +
                          " -of default=noprint_wrappers=1:nokey=1 '" + path + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Decodes any file to 16-bit mono PCM at its own rate through ffmpeg.
inline std::vector<int16_t> DecodeMono(const std::string& path, const std::string& rawPath)
{
    Run("ffmpeg -v error -y -i '" + path + "' -ac 1 -f s16le '" + rawPath + "'");
    std::ifstream in(rawPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(bytes.size() / 2);
    if (!pcm.empty())
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

} // namespace tone
