/*
 * Holds what the encoders share: a check of an output type against those an encoder lists, and the
 * building of wave media types.
 */
#include "encoders/AudioEncoder.h"

namespace platcodecs {

bool AudioEncoder::AcceptsOutput(const WAVEFORMATEX& in, const CMediaType& out) const
{
    CMediaType candidate;
    for (int i = 0; OutputType(in, i, &candidate); ++i) {
        if (candidate == out)
            return true;
    }
    return false;
}

void SetWaveType(CMediaType* mt, const WAVEFORMATEX* wfx, ULONG size)
{
    // The old format block must go first, because InitMediaType clears the structure and would
    // lose the pointer to it.
    mt->ResetFormatBuffer();
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Audio);
    FOURCCMap subtype(wfx->wFormatTag);
    mt->SetSubtype(&subtype);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    mt->SetFormat(reinterpret_cast<const BYTE*>(wfx), size);
    if (wfx->wFormatTag == WAVE_FORMAT_PCM)
        mt->SetSampleSize(wfx->nBlockAlign);
    else
        mt->SetVariableSize();
    mt->SetTemporalCompression(FALSE);
}

} // namespace platcodecs
