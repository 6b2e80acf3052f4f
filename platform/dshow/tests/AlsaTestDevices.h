// ALSA devices of a test's own, defined in a configuration in the test's
// temporary folder (ALSA_CONFIG_PATH), so the real ALSA path runs without
// a sound card:
//   "zkcap"   capture (file plugin) reading tone.raw, a 440 Hz tone
//   "zkplay"  playback (file plugin) writing play.raw
//   "zklost"  capture that delivers lostAfter frames of tone, then fails
//             with ENODEV as an unplugged card does
//   "zkxrun"  capture of a tone that overruns once after 11025 frames and
//             vanishes after lostAfter frames
//   "zkmic"   capture of the tone on a card with a mixer (ctl "zkmic", the
//             tests' control plugin, its values in mic.state): lines
//             "Mic", "Line", "CD"
//   "zkagc"   the same with an "Auto Gain" switch (agc.state)
//   "zksrc"   the same on a card that records what its enumerated "Input
//             Source" selects ("Front Mic", "Rear Mic", "Line", "CD"), at
//             the level of its "Capture" element (src.state); these three
//             only where the tests build the control plugin (ZK_MIXER_PLUGIN)
//   "default" the same as zkcap for capture and zkplay for playback
#pragma once

#include "TempFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class AlsaTestDevices {
public:
    static constexpr unsigned kRate = 44100;
    static constexpr unsigned kChannels = 2;

    // seconds of tone at 44100 Hz, 16 bits, stereo.
    explicit AlsaTestDevices(const TempFolder& folder, double seconds = 2.0, long lostAfter = 22050)
        : mDir(folder.Dir())
    {
        size_t frames = static_cast<size_t>(seconds * kRate);
        mTone.resize(frames * kChannels);
        for (size_t i = 0; i < frames; ++i) {
            auto s = static_cast<int16_t>(std::lround(10000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate)));
            for (unsigned c = 0; c < kChannels; ++c)
                mTone[i * kChannels + c] = s;
        }
        std::ofstream(mDir + "/tone.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(mTone.data()), std::streamsize(mTone.size() * 2));
        std::ostringstream config;
        config << "pcm_type.zkvanish { lib \"" << ZK_VANISH_PLUGIN << "\" }\n"
               << "pcm.zkcap {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" << mDir
               << "/tone.raw\"\n format \"raw\"\n hint { show on description \"ZK Tone Capture\nreads a tone\" }\n}\n"
               << "pcm.zkplay {\n type file\n slave { pcm { type null } }\n file \"" << mDir
               << "/play.raw\"\n format \"raw\"\n hint { show on description \"ZK File Playback\" }\n}\n"
               << "pcm.zklost {\n type zkvanish\n frames " << lostAfter
               << "\n hint { show on description \"ZK Vanishing Capture\" }\n}\n"
               << "pcm.zkxrun {\n type zkvanish\n frames " << lostAfter
               << "\n xrun 11025\n hint { show on description \"ZK Overrunning Capture\" }\n}\n"
               << "pcm.default {\n type asym\n capture.pcm \"zkcap\"\n playback.pcm \"zkplay\"\n"
               << " hint { show on description \"Default Test Device\" }\n}\n";
#ifdef ZK_MIXER_PLUGIN
        // Only where the tests built the control plugin.
        config << "ctl_type.zkmixer { lib \"" << ZK_MIXER_PLUGIN << "\" }\n"
               << "pcm.zkmic {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" << mDir
               << "/tone.raw\"\n format \"raw\"\n hint { show on description \"ZK Mixer Capture\" }\n}\n"
               << "ctl.zkmic {\n type zkmixer\n state \"" << mDir << "/mic.state\"\n}\n"
               << "pcm.zkagc {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" << mDir
               << "/tone.raw\"\n format \"raw\"\n hint { show on description \"ZK Auto Gain Capture\" }\n}\n"
               << "ctl.zkagc {\n type zkmixer\n state \"" << mDir << "/agc.state\"\n autogain on\n}\n"
               << "pcm.zksrc {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" << mDir
               << "/tone.raw\"\n format \"raw\"\n hint { show on description \"ZK Source Capture\" }\n}\n"
               << "ctl.zksrc {\n type zkmixer\n state \"" << mDir << "/src.state\"\n source on\n}\n";
#endif
        mConfig = config.str();
        Reconfigure("");
        setenv("ALSA_CONFIG_PATH", (mDir + "/asound.conf").c_str(), 1);
    }
    ~AlsaTestDevices() { unsetenv("ALSA_CONFIG_PATH"); }

    // Rewrites the configuration with extra at its end, as a device is
    // configured while a program runs: a new file renamed over the old.
    void Reconfigure(const std::string& extra)
    {
        std::string path = mDir + "/asound.conf";
        {
            std::ofstream out(path + ".new");
            out << mConfig << extra;
        }
        std::rename((path + ".new").c_str(), path.c_str());
    }

    // The tone's samples, interleaved.
    const std::vector<int16_t>& Tone() const { return mTone; }
    std::string PlayFile() const { return mDir + "/play.raw"; }
    const std::string& Dir() const { return mDir; }

private:
    std::string mDir;
    std::string mConfig;
    std::vector<int16_t> mTone;
};
