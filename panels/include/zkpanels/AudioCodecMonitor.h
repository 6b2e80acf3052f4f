// Keeps a CAudioCodec (compressor, rate, channels, bits, bitrate) to what
// an installed compressor can write into the chosen container.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/Broadcaster.h"
#include "zkmedia/MediaTypes.h"

// Listens to one codec object and brings its settings into line when they change. Container, audio
// type, sample rate, channel count and bit depth each have an overridable step, so a subclass can
// replace one rule and keep the rest. The owner supplies the container through SetSplitterType.
class CAudioCodec;
class CAudioCompressor;

class ZKPANELS_API CAudioCodecMonitor : public CListener {
public:
    CAudioCodecMonitor();
    ~CAudioCodecMonitor() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    virtual void SetAudioCodec(CAudioCodec* codec);
    virtual void SideEffectSplitterTypeChanged();
    virtual void SideEffectAudioTypeChanged();
    virtual void SideEffectSampleRateChanged();
    virtual void SideEffectChannelCountChanged();
    virtual void SideEffectBitsPerSampleChanged();

    void SetSplitterType(ESplitterType type);
    ESplitterType GetSplitterType() const { return mSplitterType; }
    void SetAllowRemux(bool allow) { mAllowRemux = allow; }
    bool Remux() const;
    CAudioCompressor* GetCompressor() const;
    CAudioCodec* GetAudioCodec() const { return mCodec; }

private:
    ESplitterType mSplitterType;
    bool mAllowRemux;
    // Borrowed in the way ModelBinding.h describes: the monitor listens to the codec but does not
    // own it, and null means that no codec is followed.
    CAudioCodec* mCodec;
};
