// The chains of a DV camcorder on the IEEE 1394 bus: the camcorder's
// capture filter is the source and the live DV splitter the splitter, on
// the file input machinery. CDvCamcorderInputFilters plays the tape and
// drives its transport; CDvCamcorderRecordingFilters sends the audio
// through a tee to the Audio Indicator (the level picture, the video pin)
// and to the output side (the audio pin), like the sound card chain.
#pragma once

#include "plat/afx.h"

#include "zkengine/FileInputFilters.h"

class CVideoCaptureFilter;
class CDvTapeTransport;
class CInfTeeWrapper;
class CAudioIndicatorWrapper;

class ZKENGINE_API CDvCamcorderInputFilters : public CFileInputFilters {
public:
    explicit CDvCamcorderInputFilters(CDirectShowGraph* graph);

    // Makes the "DV Camcorder" (its pin found by "A/V") and the "Live DV
    // Splitter" unless a source exists.
    bool BuildFilters() override;
    // A camcorder has no seekable position.
    bool GetPosition(double& seconds) override;
    // The DV video decoder when the flag is set; no audio decoder.
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;

    void SetDeviceName(const char* name) { mDeviceName = name ? name : ""; }
    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    void SetAddDvDecoder(bool add) { mAddDvDecoder = add; }
    const CString& GetDeviceName() const { return mDeviceName; }
    const CString& GetDisplayName() const { return mDisplayName; }
    bool GetAddDvDecoder() const { return mAddDvDecoder; }
    CVideoCaptureFilter* GetCamcorder() const { return mCamcorder; }

    // Tape transport: false (or null) without a camcorder wrapper or when
    // the device offers no tape control; nothing is sent then.
    CDvTapeTransport* GetTransport();
    bool HasTapeControl();
    bool TapePlay();
    bool TapePause();
    bool TapeStop();
    bool TapeRewind();
    bool TapeFastForward();
    bool TapeStepBackward();
    bool TapeStepForward();

protected:
    // The transport when the device answers its interfaces, else null.
    CDvTapeTransport* ControlledTransport();

    CString mDeviceName;
    CString mDisplayName;
    bool mAddDvDecoder;
    CVideoCaptureFilter* mCamcorder; // the source, typed
};

class ZKENGINE_API CDvCamcorderRecordingFilters : public CDvCamcorderInputFilters {
public:
    explicit CDvCamcorderRecordingFilters(CDirectShowGraph* graph);
    ~CDvCamcorderRecordingFilters() override;

    bool CreateFilters() override;
    bool ConnectFilters() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override;
    void DisconnectFilters() override;
    void Release() override;

    CInfTeeWrapper* GetTee() const { return mTee; }
    CAudioIndicatorWrapper* GetIndicator() const { return mIndicator; }

protected:
    CInfTeeWrapper* mTee;
    CAudioIndicatorWrapper* mIndicator;
};
