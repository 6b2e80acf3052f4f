/*
 * Keeps a CAudioCodec on settings that its compressor can write into the current container. A
 * changed container may replace the compressor; after that sample rate, channel count, bits and
 * bitrate are checked in that order, each against the values already settled. A setting that fits
 * is left alone. The codec's own broadcasts re-enter the same chain through Respond, so a setter
 * called here can run the later steps before it returns, and the codec pointer is tested again at
 * each step.
 */
#include "zkpanels/AudioCodecMonitor.h"

#include "zkpanels/ModelBinding.h"

#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkmedia/AudioCodec.h"

#include <cstring>

CAudioCodecMonitor::CAudioCodecMonitor() : mSplitterType(0), mAllowRemux(false), mCodec(nullptr) {}

CAudioCodecMonitor::~CAudioCodecMonitor() = default;

void CAudioCodecMonitor::SetAudioCodec(CAudioCodec* codec)
{
    if (!ZkPanels::Rebind(this, mCodec, codec))
        return;
    SideEffectSplitterTypeChanged();
    SideEffectAudioTypeChanged();
}

void CAudioCodecMonitor::SetSplitterType(ESplitterType type)
{
    if (type == mSplitterType)
        return;
    mSplitterType = type;
    SideEffectSplitterTypeChanged();
}

// Needs both the permission and the pass-through name. With remuxing not allowed, a pass-through
// codec is treated like any other and may be given a real compressor.
bool CAudioCodecMonitor::Remux() const
{
    return mCodec && mAllowRemux && std::strcmp(mCodec->GetDisplayName(), kPassThroughCodecName) == 0;
}

CAudioCompressor* CAudioCodecMonitor::GetCompressor() const
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mCodec)
        return nullptr;
    return system->FindAudioCompressor(static_cast<const char*>(mCodec->GetDisplayName()));
}

// Keeps a compressor the container accepts, except for WAV, where the choice is always made
// afresh. The replacement is looked up by the codec's temporary audio type first, and by the
// container if that gives nothing usable. A codec being remuxed keeps its name.
void CAudioCodecMonitor::SideEffectSplitterTypeChanged()
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (mCodec && !Remux() && system) {
        CAudioCompressor* compressor = GetCompressor();
        if (compressor && compressor->GetMuxSupport(mSplitterType) != kMuxSupported)
            compressor = nullptr;
        if (mSplitterType == kSplitterWav || !compressor) {
            compressor = nullptr;
            CString name = system->FindAudioCodec(mCodec->GetTempAudioType());
            if (!name.IsEmpty()) {
                compressor = system->FindAudioCompressor(static_cast<const char*>(name));
                if (compressor && compressor->GetMuxSupport(mSplitterType) != kMuxSupported)
                    compressor = nullptr;
            }
            if (!compressor)
                compressor = system->FindAudioCompressor(mSplitterType);
        }
        // The codec may have gone inside the change's broadcast.
        if (compressor && mCodec)
            mCodec->SetDisplayName(compressor->GetDisplayName());
    }
    SideEffectAudioTypeChanged();
}

// An unsupported rate becomes the highest one available: at 48000 Hz, with 44100 as the
// compressor's top rate for this container, the codec moves to 44100. A compressor was found, so
// sSystem is not null here.
void CAudioCodecMonitor::SideEffectAudioTypeChanged()
{
    CAudioCompressor* compressor = GetCompressor();
    if (compressor && mCodec && !compressor->HasSetting(mSplitterType, mCodec->GetSampleRate()))
        mCodec->SetSampleRate(CDirectShowSystem::sSystem->GetHighestSampleRate(compressor, mSplitterType));
    SideEffectSampleRateChanged();
}

// Switches between the two counts: 1 becomes 2, and any other count becomes 1.
void CAudioCodecMonitor::SideEffectSampleRateChanged()
{
    CAudioCompressor* compressor = GetCompressor();
    if (compressor && mCodec &&
        !compressor->HasSetting(mSplitterType, mCodec->GetSampleRate(), mCodec->GetChannelCount()))
        mCodec->SetChannelCount(mCodec->GetChannelCount() == 1 ? 2 : 1);
    SideEffectChannelCountChanged();
}

void CAudioCodecMonitor::SideEffectChannelCountChanged()
{
    CAudioCompressor* compressor = GetCompressor();
    if (compressor && mCodec &&
        !compressor->HasSetting(mSplitterType, mCodec->GetSampleRate(), mCodec->GetChannelCount(),
                                mCodec->GetBitsPerSample())) {
        unsigned short bits = 0;
        // Order of preference, with 16 bits first and 8 next. If no candidate has a setting, bits
        // stays 0 and that is what the codec gets.
        for (unsigned short candidate : {16, 8, 0, 1, 2, 4}) {
            if (compressor->HasSetting(mSplitterType, mCodec->GetSampleRate(), mCodec->GetChannelCount(),
                                       candidate)) {
                bits = candidate;
                break;
            }
        }
        mCodec->SetBitsPerSample(bits);
    }
    SideEffectBitsPerSampleChanged();
}

// End of the chain. The bitrate is matched last because the nearest one depends on the rate,
// channels and bits chosen above.
void CAudioCodecMonitor::SideEffectBitsPerSampleChanged()
{
    CAudioCompressor* compressor = GetCompressor();
    if (!compressor || !mCodec)
        return;
    if (!compressor->HasSetting(mSplitterType, mCodec->GetSampleRate(), mCodec->GetChannelCount(),
                                mCodec->GetBitsPerSample(), mCodec->GetBitrate()))
        mCodec->SetBitrate(compressor->GetClosestBirate(mSplitterType, mCodec->GetSampleRate(),
                                                        mCodec->GetChannelCount(), mCodec->GetBitsPerSample(),
                                                        mCodec->GetBitrate()));
}

bool CAudioCodecMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0)
        ZkPanels::ForgetIfGone(mCodec, p1);
    return CListener::ListenToMessage(message, p1, p2);
}

// Each change starts the chain at the step after it, so a new channel count never alters the
// sample rate. A bitrate change has no case here and goes to the base class.
bool CAudioCodecMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    case CAudioCodec::kDisplayNameChanged:
        SideEffectAudioTypeChanged();
        return true;
    case CAudioInfo::kSampleRateChanged:
        SideEffectSampleRateChanged();
        return true;
    case CAudioInfo::kChannelCountChanged:
        SideEffectChannelCountChanged();
        return true;
    case CAudioInfo::kBitsPerSampleChanged:
        SideEffectBitsPerSampleChanged();
        return true;
    default:
        return CListener::Respond(what, sender, a, b);
    }
}
