// CSoundCardInputFilters: the input side of a recording from a sound card.
// The capture filter of the device (with its input line enabled and
// levelled) feeds the Double Buffer, whose output goes through the infinite
// pin tee; the tee's first output drives the Audio Indicator (the level
// picture, the chain's video pin) and its second output is the chain's
// audio pin. Either the double buffer or the tee and indicator can be left
// out; the screen capture chain leaves out the indicator.
#pragma once

#include "plat/afx.h"

#include "zkengine/InputFilters.h"

class CAudioCaptureFilter;
class CDoubleBufferWrapper;
class CInfTeeWrapper;
class CAudioIndicatorWrapper;

class ZKENGINE_API CSoundCardInputFilters : public CInputFilters {
public:
    explicit CSoundCardInputFilters(CDirectShowGraph* graph);
    ~CSoundCardInputFilters() override;

    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override;
    bool ConnectFilters() override;
    void DisconnectFilters() override;

    void SetDeviceName(const char* name) { mDeviceName = name ? name : ""; }
    void SetConnectorName(const char* name) { mConnectorName = name ? name : ""; }
    // Stores the level; passes it on at once once the capture wrapper exists.
    void SetVolume(bool automatic, unsigned char level);

    const CString& GetDeviceName() const { return mDeviceName; }
    const CString& GetConnectorName() const { return mConnectorName; }
    bool GetAutomaticVolume() const { return mAutomaticVolume; }
    unsigned char GetLevel() const { return mLevel; }
    CAudioCaptureFilter* GetCapture() const { return mCapture; }
    CDoubleBufferWrapper* GetDoubleBuffer() const { return mDoubleBuffer; }
    CInfTeeWrapper* GetTee() const { return mTee; }
    CAudioIndicatorWrapper* GetIndicator() const { return mIndicator; }

protected:
    CAudioCaptureFilter* mCapture;
    CDoubleBufferWrapper* mDoubleBuffer;
    CString mDeviceName;
    CString mConnectorName;
    CInfTeeWrapper* mTee;
    CAudioIndicatorWrapper* mIndicator;
    bool mUseIndicator;
    bool mAutomaticVolume;
    bool mUseDoubleBuffer;
    unsigned char mLevel;
};
