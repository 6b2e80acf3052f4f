/*
 * Wraps an MPEG audio decoder filter and gives it the channel choice kept in UDirectShowSettings
 * each time the filter is created.
 */
#include "zkengine/DecoderWrappers.h"

#include "zkengine/DirectShowSettings.h"

CMpegAudioDecoder::CMpegAudioDecoder(CDirectShowGraph* graph, const SFilterRow& row)
    : CAudioDecoderWrapper(graph, row), mMpegAudio(nullptr)
{
}

CMpegAudioDecoder::~CMpegAudioDecoder()
{
    CMpegAudioDecoder::Release();
}

unsigned long CMpegAudioDecoder::DualModeOf(long channel)
{
    // Values other than 1 and 2 merge both channels, so the default setting of 3 gives a merge.
    if (channel == 1)
        return AM_MPEG_AUDIO_DUAL_LEFT;
    if (channel == 2)
        return AM_MPEG_AUDIO_DUAL_RIGHT;
    return AM_MPEG_AUDIO_DUAL_MERGE;
}

bool CMpegAudioDecoder::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CDirectShowFilter::Create())
        return false;
    // The interface is optional: without it Create still succeeds and Configure does nothing.
    if (FAILED(mFilter->QueryInterface(IID_IMpegAudioDecoder, reinterpret_cast<void**>(&mMpegAudio))))
        mMpegAudio = nullptr;
    Configure();
    return true;
}

void CMpegAudioDecoder::Release()
{
    if (mMpegAudio != nullptr) {
        mMpegAudio->Release();
        mMpegAudio = nullptr;
    }
    CAudioDecoderWrapper::Release();
}

void CMpegAudioDecoder::Configure()
{
    if (mMpegAudio != nullptr)
        mMpegAudio->put_DualMode(DualModeOf(UDirectShowSettings::sMpegAudioChannel));
}
