/*
 * Maps a wave-out device id to an ALSA PCM name and plays interleaved frames through one PCM
 * handle. A caller opens the handle, writes frames, then drops or drains them, and closes; Write
 * depends on the frame size that Open stored. Open closes an earlier handle first, so one object
 * can be reopened, and a null handle marks the closed state.
 */
#include "WaveOutAlsa.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdlib>

namespace platwave {

std::string AlsaDeviceName(UINT deviceId)
{
    // The mapper and id 0 share one device, so the environment override reaches both.
    if (deviceId != WAVE_MAPPER && deviceId != 0)
        return std::string();
    const char* chosen = std::getenv("ZK_WAVEOUT_DEVICE");
    if (chosen != nullptr && chosen[0] != '\0')
        return chosen;
    return "default";
}

static bool AlsaFormat(const WAVEFORMATEX& format, snd_pcm_format_t& out)
{
    if (format.wFormatTag == WAVE_FORMAT_PCM) {
        switch (format.wBitsPerSample) {
        case 8: out = SND_PCM_FORMAT_U8; return true;
        case 16: out = SND_PCM_FORMAT_S16_LE; return true;
        // Three packed bytes per sample; S24_LE would expect each sample in four.
        case 24: out = SND_PCM_FORMAT_S24_3LE; return true;
        case 32: out = SND_PCM_FORMAT_S32_LE; return true;
        default: return false;
        }
    }
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && format.wBitsPerSample == 32) {
        out = SND_PCM_FORMAT_FLOAT_LE;
        return true;
    }
    return false;
}

CAlsaPcm::~CAlsaPcm()
{
    Close();
}

MMRESULT CAlsaPcm::Open(const std::string& device, const WAVEFORMATEX& format)
{
    Close();
    snd_pcm_format_t alsaFormat;
    if (!AlsaFormat(format, alsaFormat))
        return WAVERR_BADFORMAT;
    int err = snd_pcm_open(&mPcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        // Keeps null meaning closed, so Close does not touch a handle that never opened.
        mPcm = nullptr;
        return err == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
    }
    // Let ALSA convert and resample when the device cannot take the
    // format as it is; 100 ms of latency.
    err = snd_pcm_set_params(mPcm, alsaFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                             format.nSamplesPerSec, 1, 100000);
    if (err < 0) {
        Close();
        return WAVERR_BADFORMAT;
    }
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    // If ALSA gives no period, the earlier value stays, 1024 on a fresh object.
    if (snd_pcm_get_params(mPcm, &bufferFrames, &periodFrames) == 0 && periodFrames > 0)
        mPeriodFrames = periodFrames;
    mFrameBytes = format.nBlockAlign;
    return MMSYSERR_NOERROR;
}

bool CAlsaPcm::Write(const BYTE* data, unsigned long frames)
{
    if (mPcm == nullptr)
        return false;
    while (frames > 0) {
        snd_pcm_sframes_t done = snd_pcm_writei(mPcm, data, frames);
        if (done < 0) {
            // An underrun (or a suspend) is recovered; anything else ends
            // the playback of this data.
            if (snd_pcm_recover(mPcm, static_cast<int>(done), 1) < 0)
                return false;
            continue;
        }
        // A write may be short: with 4-byte frames, 100 done of 256 leaves 156 and moves data by
        // 400 bytes.
        frames -= static_cast<unsigned long>(done);
        data += static_cast<size_t>(done) * mFrameBytes;
    }
    return true;
}

void CAlsaPcm::Drop()
{
    if (mPcm == nullptr)
        return;
    snd_pcm_drop(mPcm);
    // After a drop the PCM must be prepared again before it takes new frames.
    snd_pcm_prepare(mPcm);
}

void CAlsaPcm::Drain()
{
    if (mPcm != nullptr)
        snd_pcm_drain(mPcm);
}

void CAlsaPcm::Close()
{
    if (mPcm != nullptr) {
        snd_pcm_close(mPcm);
        mPcm = nullptr;
    }
}

} // namespace platwave
