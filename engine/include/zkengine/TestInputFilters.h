// Input chains of the codec and device probes: the audio and video test
// sources that feed a compressor its candidate input types, and a chain
// of one capture filter that reads what a video capture device offers.
// Their filters connect to nothing inside the chain.
#pragma once

#include "plat/afx.h"

#include "zkengine/InputFilters.h"

class CAudioTestWrapper;
class CVideoTestWrapper;
class CVideoCaptureFilter;

class ZKENGINE_API CAudioTestInputFilters : public CInputFilters {
public:
    explicit CAudioTestInputFilters(CDirectShowGraph* graph);
    ~CAudioTestInputFilters() override;

    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetVideoPin() override { return nullptr; }
    CFilterPin* GetAudioPin() override;
    bool ConnectFilters() override { return true; }

    CAudioTestWrapper* GetSource() const { return mSource; }

private:
    CAudioTestWrapper* mSource;
};

class ZKENGINE_API CVideoTestInputFilters : public CInputFilters {
public:
    explicit CVideoTestInputFilters(CDirectShowGraph* graph);
    ~CVideoTestInputFilters() override;

    // Makes a new source each time.
    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override { return nullptr; }
    bool ConnectFilters() override { return true; }

    // True: the standard frame sizes; false: the square probe sizes. False
    // without a created source.
    bool SetStandardSizes(bool standard);

    CVideoTestWrapper* GetSource() const { return mSource; }

private:
    CVideoTestWrapper* mSource;
};

// Creating the chain reads whether the device offers a stream pin and
// whether it answers the tape transport (a DV camcorder).
class ZKENGINE_API CVideoCaptureProbeFilters : public CInputFilters {
public:
    explicit CVideoCaptureProbeFilters(CDirectShowGraph* graph);
    ~CVideoCaptureProbeFilters() override;

    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    bool ConnectFilters() override { return true; }

    // The friendly name and the moniker's display name.
    void SetDeviceName(const char* name) { mDeviceName = name ? name : ""; }
    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    bool GetHasStream() const { return mHasStream; }
    bool GetHasTapeControl() const { return mHasTapeControl; }
    CVideoCaptureFilter* GetCapture() const { return mCapture; }

private:
    CVideoCaptureFilter* mCapture;
    CString mDeviceName;
    CString mDisplayName;
    bool mHasStream;
    bool mHasTapeControl;
};
