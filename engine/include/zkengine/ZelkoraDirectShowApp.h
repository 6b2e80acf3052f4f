// CZelkoraDirectShowApp: the application base of every program that runs
// the engine. It keeps the engine switches of settings.ini for the life of
// the process, initialises COM for the user-interface thread, builds the
// system catalogue (with the Windows Media profiles unless told otherwise)
// and refuses to start without the runtime versions it needs. The download
// handlers open the pages of components the engine can use; programs map
// their menu commands to them.
#pragma once

#include "zkengine/DirectShowSettings.h"
#include "zkengine/ZkEngineExport.h"
#include "zkwinui/ZelkoraApp.h"

class StDirectShow;
class CDirectShowSystem;

class ZKENGINE_API CZelkoraDirectShowApp : public CZelkoraApp {
public:
    CZelkoraDirectShowApp();
    ~CZelkoraDirectShowApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CDirectShowSystem* GetSystem() const { return mSystem; }
    void SetUseWindowsMedia(bool use) { mUseWindowsMedia = use; }
    bool GetUseWindowsMedia() const { return mUseWindowsMedia; }

    void DownloadDirectShow();
    void DownloadWindowsMediaFormat();
    void DownloadAspi();
    void DownloadOggVorbis();
    void DownloadAc3Decoder();
    void DownloadDivxCodec();
    void DownloadQuickTime();
    void DownloadTtsEngine();
    void DownloadXvidCodec();
    void DownloadLameAcm();
    void DownloadffdShow();
    void Download3ivx();
    void DownloadRealAlternative();
    void DownloadMatroska();

protected:
    StDirectShow* mDirectShow;
    CDirectShowSystem* mSystem;
    UDirectShowSettings mSettings;
    bool mUseWindowsMedia;
};
