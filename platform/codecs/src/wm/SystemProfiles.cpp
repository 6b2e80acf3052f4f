// The system profiles: Windows Media Audio at the usual constant bit rates,
// the same table for each version. The one place they are written.
#include "wm/ProfileData.h"

#include "plat/codecs/wmsdk.h"

#include <cstring>
#include <string>

namespace platcodecs {
namespace {

struct AudioRow {
    DWORD kbps;
    DWORD rate;
    WORD channels;
};

// The row order is the index that LoadSystemProfile takes, so a new row belongs at the end if the
// existing indexes are to keep their meaning.
const AudioRow kAudio[] = {
    {32, 44100, 2}, {48, 44100, 2}, {64, 44100, 2}, {96, 44100, 2}, {128, 44100, 2}, {160, 44100, 2},
    {192, 44100, 2}, {32, 22050, 1}, {48, 32000, 1},
};

} // namespace

std::vector<ProfileData> SystemProfiles(DWORD version)
{
    int number = 0;
    switch (version) {
    case WMT_VER_4_0: number = 4; break;
    case WMT_VER_7_0: number = 7; break;
    case WMT_VER_8_0: number = 8; break;
    case WMT_VER_9_0: number = 9; break;
    // An unknown version yields an empty list, which SetSystemProfileVersion in WmProfile.cpp
    // takes as its sign to refuse the version.
    default: return {};
    }
    std::vector<ProfileData> profiles;
    for (const AudioRow& row : kAudio) {
        ProfileData p;
        p.version = version;
        // Whole kHz by integer division: 44100 shows as 44 and 22050 as 22.
        std::string name = "Windows Media Audio " + std::to_string(number) + ", " + std::to_string(row.kbps) +
                           " kb/s, " + std::to_string(row.rate / 1000) + " kHz, " +
                           (row.channels == 2 ? "stereo" : "mono");
        p.name = ToUtf16(name);
        p.description = ToUtf16("Audio for files at " + std::to_string(row.kbps) + " kb/s");
        StreamData s;
        s.majortype = MEDIATYPE_Audio;
        s.subtype = WMMEDIASUBTYPE_WMAudioV8;
        s.formattype = FORMAT_WaveFormatEx;
        s.fixedSize = TRUE;
        s.number = 1;
        s.name = u"Audio Stream";
        s.connection = u"Audio";
        // A kilobit is 1000 bits here, so 128 becomes 128000, and 16000 bytes a second below.
        s.bitrate = row.kbps * 1000;
        s.bufferWindow = 3000;
        WAVEFORMATEX w{};
        w.wFormatTag = WAVE_FORMAT_WMAUDIO2;
        w.nChannels = row.channels;
        w.nSamplesPerSec = row.rate;
        w.nAvgBytesPerSec = row.kbps * 1000 / 8;
        // One block is one frame of 2048 samples (1024 below 32 kHz).
        const DWORD frame = row.rate >= 32000 ? 2048 : 1024;
        // Bytes per frame, rounded down: 128 kb/s at 44100 Hz gives 16000 * 2048 / 44100 = 743.
        // Multiplying first keeps the precision, and the largest product, 24000 * 2048 = 49152000,
        // fits a DWORD.
        w.nBlockAlign = static_cast<WORD>(w.nAvgBytesPerSec * frame / row.rate);
        w.wBitsPerSample = 16;
        s.sampleSize = w.nBlockAlign;
        s.format.resize(sizeof w);
        std::memcpy(s.format.data(), &w, sizeof w);
        p.streams.push_back(std::move(s));
        profiles.push_back(std::move(p));
    }
    return profiles;
}

} // namespace platcodecs
