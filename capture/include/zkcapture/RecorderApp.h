// CRecorderApp: the recording program's application object. Its
// construction sets the engine's switches for an audio-only recorder; its
// InitInstance starts the engine and runs the main dialog modally, and
// always answers FALSE, so the program ends when the dialog closes.
#pragma once

#include "zkcapture/ZkCaptureExport.h"
#include "zkengine/ZelkoraDirectShowApp.h"

class ZKCAPTURE_API CRecorderApp : public CZelkoraDirectShowApp {
public:
    enum { kApplicationId = 49853, kSplashBitmap = 132 };

    CRecorderApp();
    ~CRecorderApp() override;

    BOOL InitInstance() override;

    void OnAppAbout() { About(); }
    void OnWeb() { Web(); }
    void OnDownloadDirectShow() { DownloadDirectShow(); }
    void OnDownloadWindowsMediaFormat() { DownloadWindowsMediaFormat(); }
    void OnDownloadLameAcm() { DownloadLameAcm(); }
    void OnOptions();

protected:
    DECLARE_MESSAGE_MAP()
};
