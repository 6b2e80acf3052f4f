// Windows Media profiles: CWmProfile reads the facts the user interface
// shows (name, version, streams, frame size and rate, total bitrate) and
// makes modified copies for the writer; CWindowsMediaSystem is the
// catalogue with the system profiles of versions 4, 7, 8 and 9 and the
// custom .prx profiles of the program's "WM Profiles" folder. The runtime
// comes from "wmvcore.dll", loaded when the catalogue is built.
#pragma once

#include "plat/afx.h"
#include "plat/codecs/wmsdk.h"

#include "zkengine/DirectShowSystem.h"
#include "zkengine/ZkEngineExport.h"
#include "zksystem/Library.h"

class CPath;

class ZKENGINE_API CWmProfile {
public:
    // Takes a reference to the manager and owns the profile's.
    CWmProfile(IWMProfileManager* manager, IWMProfile* profile, unsigned short version);
    CWmProfile(const CWmProfile&) = delete;
    CWmProfile& operator=(const CWmProfile&) = delete;
    virtual ~CWmProfile();

    void GetProfileInfo();
    unsigned short GetVersion() const { return mVersion; }
    const CString& GetName() const { return mName; }
    bool HasVideo() const { return mHasVideo; }
    unsigned short GetWidth() const { return mWidth; }
    unsigned short GetHeight() const { return mHeight; }
    double GetFrameRate() const { return mFrameRate; }
    bool HasAudio() const { return mHasAudio; }
    unsigned long GetBitrate() const { return mBitrate; }
    IWMProfile* GetProfile() const { return mProfile; }

    // Copies the caller owns; null when a step fails.
    CWmProfile* Clone();
    CWmProfile* CloneVideoOnly();
    CWmProfile* CloneWith(unsigned short width, unsigned short height, double frameRate, bool keepAudio);

    void Modify(unsigned short width, unsigned short height, double frameRate);
    bool ModifyType(IWMMediaProps* props, unsigned short width, unsigned short height, double frameRate);
    static void ModifyInfo(VIDEOINFOHEADER* header, unsigned short width, unsigned short height, double frameRate);
    void MakeVideoOnly();
    void RetrieveType(IWMMediaProps* props);
    void Dump();

    static unsigned short GetVersionNumber(WMT_VERSION version);

private:
    IWMProfileManager* mManager;
    IWMProfile* mProfile;
    unsigned short mVersion;
    CString mName;
    bool mHasVideo;
    unsigned short mWidth;
    unsigned short mHeight;
    double mFrameRate;
    bool mHasAudio;
    unsigned long mBitrate;
};

// "wmvcore.dll" with its WMCreateProfileManager, looked up once.
class ZKENGINE_API CWmvCoreLibrary : public CLibrary {
public:
    CWmvCoreLibrary();
    virtual bool Load();
    IWMProfileManager* CreateProfileManager();

private:
    typedef HRESULT (*CreateProfileManagerFunction)(IWMProfileManager**);
    CreateProfileManagerFunction mCreate;
    bool mLookedUp;
};

class ZKENGINE_API CWindowsMediaSystem : public CDirectShowSystem {
public:
    CWindowsMediaSystem();
    ~CWindowsMediaSystem() override;

    void PopulateWmvProfiles();
    void PopulateSystemWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2);
    void PopulateWmvProfile(IWMProfileManager* manager, IWMProfileManager2* manager2, WMT_VERSION wmtVersion,
                            unsigned short version);
    void QueryProfiles(IWMProfileManager* manager, unsigned short version);
    void PopulateCustomWmvProfiles(IWMProfileManager* manager, IWMProfileManager2* manager2);
    void PopulateCustomWmvProfileFromPath(IWMProfileManager* manager, IWMProfileManager2* manager2, CPath* path);
    // The file's bytes followed by two zero bytes; the caller deletes it.
    static char* ReadProfile(const char* path);
    void ClearWmvProfiles();

private:
    CWmvCoreLibrary mLibrary;
};
