// Capture device wrappers: the device is found by name in its system
// category, bound and added to the graph. The sound card wrapper then
// enables the chosen input line, sets its level and may negotiate the
// capture buffers; the video wrapper finds the pin of the raw stream; a DV
// camcorder offers a tape transport.
#pragma once

#include "zkbase/PointerList.h"
#include "zkengine/FilterWrappers.h"

class CCaptureConnector;
class CDvTapeTransport;

class ZKENGINE_API CCaptureFilter : public CSourceFilterWrapper {
public:
    CCaptureFilter(CDirectShowGraph* graph, const char* name);

    bool Create() override { return CreateDeviceFilter(); }
    virtual bool CreateDeviceFilter();
    virtual bool FindDevice(GUID category);

    void SetFriendlyName(const char* name) { mFriendlyName = name ? name : ""; }
    void SetDeviceName(const char* name) { mDeviceName = name ? name : ""; }
    const CString& GetFriendlyName() const { return mFriendlyName; }
    const CString& GetDeviceName() const { return mDeviceName; }

protected:
    // Walks the category's monikers until Matches binds one.
    bool WalkDevices(GUID category, bool (CCaptureFilter::*matches)(const char* displayName, const char* friendlyName));
    bool MatchesExactly(const char* displayName, const char* friendlyName);

    CString mFriendlyName;
    CString mDeviceName;
    GUID mDeviceCategory;
};

// The part of a name after its first backslash (all of it without one).
ZKENGINE_API const char* CaptureNameTail(const char* name);
// Both tails equal without regard to case.
ZKENGINE_API bool CaptureNamesMatch(const char* a, const char* b);

class ZKENGINE_API CAudioCaptureFilter : public CCaptureFilter {
public:
    CAudioCaptureFilter(CDirectShowGraph* graph, const char* name);
    ~CAudioCaptureFilter() override;

    bool Create() override;
    void Release() override;
    bool FindDevice(GUID category) override;

    void SetConnector(const char* name) { mConnectorName = name ? name : ""; }
    const CString& GetConnector() const { return mConnectorName; }
    void SetVolume(bool automatic, unsigned char percent);

    long GetAudioConnectorCount() const { return mConnectors.GetItemCount(); }
    CCaptureConnector* GetAudioConnector(long index) const;
    CCaptureConnector* FindAudioConnector(const char* name) const;

private:
    bool MatchesLoosely(const char* displayName, const char* friendlyName);
    void DeleteConnectors();
    // The input pin of the chosen line (one reference), or null.
    IPin* FindConnectorPin();
    bool ApplyLevel(IPin* pin);

    CString mConnectorName;
    CPointerList mConnectors;
    bool mAutomaticLevel;
    unsigned char mLevel;
};

class ZKENGINE_API CVideoCaptureFilter : public CCaptureFilter {
public:
    CVideoCaptureFilter(CDirectShowGraph* graph, const char* name);
    ~CVideoCaptureFilter() override;

    bool Create() override;
    void Release() override;
    virtual CFilterPin* GetStreamPin() { return mStreamPin; }
    CDvTapeTransport* GetTapeTransport();

private:
    CFilterPin* mStreamPin;
    CDvTapeTransport* mTapeTransport;
};

class ZKENGINE_API CTapeTransport {
public:
    virtual ~CTapeTransport();
};

class ZKENGINE_API CDvTapeTransport : public CTapeTransport {
public:
    explicit CDvTapeTransport(CDirectShowFilter* owner);
    CDvTapeTransport(const CDvTapeTransport&) = delete;
    CDvTapeTransport& operator=(const CDvTapeTransport&) = delete;
    ~CDvTapeTransport() override;

    bool IsAvailable();
    void Play();
    void Stop();
    void Pause();
    void FastForward();
    void Rewind();
    void StepForward();
    void StepBackward();
    // 1 playing, 2 stopped, 4 paused, 8 winding forward, 16 winding back,
    // 9 and 17 playing fast forward and backward; 0 unknown.
    int GetMode();

private:
    bool Obtain();
    void SendMode(LONG mode);

    CDirectShowFilter* mOwner;
    IAMExtDevice* mDevice;
    IAMExtTransport* mTransport;
};
