// The ALSA side of the wave-out device: one playback PCM in blocking,
// interleaved mode.
#pragma once

#include "plat/kernel/mmsystem.h"

#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace platwave {

// The ALSA PCM name of a wave-out device id; empty for an id that names
// no device.
std::string AlsaDeviceName(UINT deviceId);

class CAlsaPcm {
public:
    CAlsaPcm() = default;
    ~CAlsaPcm();
    CAlsaPcm(const CAlsaPcm&) = delete;
    CAlsaPcm& operator=(const CAlsaPcm&) = delete;

    // Opens `device` for the format; answers an MMSYSERR_ or WAVERR_ code.
    MMRESULT Open(const std::string& device, const WAVEFORMATEX& format);
    // Plays `frames` whole frames, waiting while the device is full.
    // Answers false when the device failed for good.
    bool Write(const BYTE* data, unsigned long frames);
    // Drops what the device still holds, or plays it to the end.
    void Drop();
    void Drain();
    void Close();

    unsigned long PeriodFrames() const { return mPeriodFrames; }

private:
    snd_pcm_t* mPcm = nullptr;
    unsigned int mFrameBytes = 0;
    unsigned long mPeriodFrames = 1024;
};

} // namespace platwave
