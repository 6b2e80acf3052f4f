// Capture device entries of the system catalogue: the name shown and
// looked up (the friendly name) and the name bound (the moniker's display
// name). A device is selected only while its input lines are asked for.
#pragma once

#include "plat/afx.h"

#include "zkengine/ZkEngineExport.h"

class CCaptureFilter;
class CAudioCaptureFilter;
class CDirectShowGraph;

// One input line of an audio capture device ("Microphone", "Line-in"...).
class ZKENGINE_API CCaptureConnector {
public:
    void SetName(const char* name) { mName = name ? name : ""; }
    const CString& GetName() const { return mName; }

private:
    CString mName;
};

class ZKENGINE_API CCaptureDevice {
public:
    CCaptureDevice();
    CCaptureDevice(const CCaptureDevice&) = delete;
    CCaptureDevice& operator=(const CCaptureDevice&) = delete;
    virtual ~CCaptureDevice();
    virtual CCaptureFilter* CreateCaptureFilter() { return nullptr; }

    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    const CString& GetDisplayName() const { return mDisplayName; }
    void SetDeviceName(const char* name) { mDeviceName = name ? name : ""; }
    const CString& GetDeviceName() const { return mDeviceName; }

    void Select();
    void Deselect();
    bool IsSelected() const { return mGraph != nullptr; }

protected:
    CString mDisplayName;
    CString mDeviceName;
    CDirectShowGraph* mGraph;
    CCaptureFilter* mCaptureFilter;
};

class ZKENGINE_API CVideoCaptureDevice : public CCaptureDevice {
public:
    CVideoCaptureDevice();
    void SetHasStream(bool has) { mHasStream = has; }
    bool GetHasStream() const { return mHasStream; }
    void SetIsDv(bool dv) { mIsDv = dv; }
    bool GetIsDv() const { return mIsDv; }

private:
    bool mHasStream;
    bool mIsDv;
};

class ZKENGINE_API CAudioCaptureDevice : public CCaptureDevice {
public:
    CCaptureFilter* CreateCaptureFilter() override;

    long GetAudioConnectorCount() const;
    CCaptureConnector* GetAudioConnector(long index) const;
    CCaptureConnector* FindAudioConnector(const char* name) const;

private:
    CAudioCaptureFilter* AudioFilter() const;
};
