// The audio compressor the user chose by its friendly name, found in the
// system's audio compressor category.
#pragma once

#include "zkbase/Handle.h"
#include "zkengine/FilterWrappers.h"

// "Audio In" of any type, "Audio Out" audio. A second Create on a bound
// wrapper keeps its compressor.
class ZKENGINE_API CAudioCompressorFilter : public CAudioTransformFilterWrapper {
public:
    CAudioCompressorFilter(CDirectShowGraph* graph, const char* name);
    bool Create() override;

    void SetFriendlyName(const char* name) { mFriendlyName = name ? name : ""; }
    // The moniker's display name, for two compressors of one friendly name.
    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    const CString& GetFriendlyName() const { return mFriendlyName; }

protected:
    CString mFriendlyName;
    CString mDisplayName;
};

struct IAMVfwCompressDialogs;
struct IAMVideoCompression;
struct IDVEnc;

// A video compressor by the catalogue's class id or, for one listed only
// by name, by friendly name; it gets the saved codec state and quality, and
// a DV encoder its format by the frame rate.
class ZKENGINE_API CVideoCompressorFilter : public CTransformFilterWrapper {
public:
    CVideoCompressorFilter(CDirectShowGraph* graph, const char* name);
    ~CVideoCompressorFilter() override;
    bool Create() override;
    void Release() override;
    virtual bool IsDv();

    void SetFriendlyName(const char* name) { mFriendlyName = name ? name : ""; }
    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    void SetFrameRate(double rate) { mFrameRate = rate; }
    void SetQuality(unsigned char percent) { mQuality = percent; }
    CHandle& GetState() { return mState; }

    bool HasAboutDialog();
    bool ShowAboutDialog(HWND owner);
    bool HasConfigDialog();
    bool ShowConfigDialog(HWND owner);

    // The DV video format for a frame rate: NTSC from 27.5 up, else PAL.
    static int DvVideoFormatOf(double frameRate);

protected:
    void ReadState();

    double mFrameRate;
    unsigned char mQuality;
    IAMVfwCompressDialogs* mDialogs;
    IAMVideoCompression* mCompression;
    CHandle mState;
    CString mFriendlyName;
    CString mDisplayName;
    IDVEnc* mDvEncoder;
};

// Binds the first moniker of the category whose "FriendlyName" equals the
// name exactly and, when displayName is not empty, whose display name
// equals it; null when none.
ZKENGINE_API IBaseFilter* BindCompressorByName(REFCLSID category, const char* friendlyName, const char* displayName);
