#include "zkcapture/RecorderApp.h"

#include "zkcapture/RecorderMainDialog.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/WriterWrappers.h"
#include "zkpanels/EngineSettingsDialogs.h"

#include "../res/CaptureIds.h"

BEGIN_MESSAGE_MAP(CRecorderApp, CZelkoraDirectShowApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_HELP_WEB, OnWeb)
ON_COMMAND(ID_DOWNLOAD_DX, OnDownloadDirectShow)
ON_COMMAND(ID_DOWNLOAD_WMF, OnDownloadWindowsMediaFormat)
ON_COMMAND(ID_DOWNLOAD_LAME, OnDownloadLameAcm)
ON_COMMAND(ID_EDIT_OPTIONS, OnOptions)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CRecorderApp::CRecorderApp()
{
    // An audio recorder: capture interleaving for the AVI multiplexer, no
    // video compressors, but the capture devices (a DV camcorder can be a
    // source).
    CAviMux::sCapturing = true;
    CDirectShowSystem::sNeedsVideo = false;
    CDirectShowSystem::sNeedsVideoCapture = true;
    mApplicationId.SetId(kApplicationId);
    mSplashBitmapId = kSplashBitmap;
}

CRecorderApp::~CRecorderApp() = default;

BOOL CRecorderApp::InitInstance()
{
    if (!CZelkoraDirectShowApp::InitInstance())
        return FALSE;
    AfxEnableControlContainer();
    Enable3dControls();

    CRecorderMainDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    if (dialog.GetSafeHwnd())
        dialog.DestroyWindow();
    m_pMainWnd = nullptr;
    // The program ends without an idle pass of the loop: the temporary
    // window, DC and GDI objects of the dialog's life go now.
    AfxLockTempMaps();
    AfxUnlockTempMaps();
    return FALSE;
}

void CRecorderApp::OnOptions()
{
    CSoundcardSettingsDialog::Do();
}
