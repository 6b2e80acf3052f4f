/*
 * Application layer that owns two heap objects, a StDirectShow and a media catalogue, and opens
 * web pages for downloadable components. InitInstance runs the base start-up first, then creates
 * the StDirectShow before the catalogue; ExitInstance and the destructor delete them in the
 * reverse order. One flag, mUseWindowsMedia, picks both the catalogue class and the version check
 * that decides whether the start succeeds. The download methods use none of this state: each hands
 * an address from UWebAddresses to UShellUtils::Open.
 */
#include "zkengine/ZelkoraDirectShowApp.h"

#include <new>

#include "zkengine/DirectShowInterface.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/WmProfile.h"
#include "zkwinui/DirectShowScope.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"

// The flag starts as true, so InitInstance builds a CWindowsMediaSystem unless it is changed
// before then.
CZelkoraDirectShowApp::CZelkoraDirectShowApp() : mDirectShow(nullptr), mSystem(nullptr), mUseWindowsMedia(true) {}

CZelkoraDirectShowApp::~CZelkoraDirectShowApp()
{
    // Normally gone with ExitInstance; the catalogue never outlives COM.
    delete mSystem;
    mSystem = nullptr;
    delete mDirectShow;
    mDirectShow = nullptr;
}

BOOL CZelkoraDirectShowApp::InitInstance()
{
    // When the base refuses, nothing has been allocated yet and both pointers stay null.
    if (!CZelkoraApp::InitInstance())
        return FALSE;
    mDirectShow = new (std::nothrow) StDirectShow;
    if (mUseWindowsMedia)
        mSystem = new (std::nothrow) CWindowsMediaSystem;
    else
        mSystem = new (std::nothrow) CDirectShowSystem;
    // A FALSE here leaves both objects allocated; whichever of ExitInstance and the destructor
    // runs first frees them.
    return UDirectShowInterface::CheckValidVersion(mUseWindowsMedia) ? TRUE : FALSE;
}

int CZelkoraDirectShowApp::ExitInstance()
{
    // Nulling each pointer after its delete turns the destructor's second delete into a no-op.
    delete mSystem;
    mSystem = nullptr;
    delete mDirectShow;
    mDirectShow = nullptr;
    return CZelkoraApp::ExitInstance();
}

void CZelkoraDirectShowApp::DownloadDirectShow()
{
    UShellUtils::Open(UWebAddresses::GetDxDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadWindowsMediaFormat()
{
    UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadAspi()
{
    UShellUtils::Open(UWebAddresses::GetAspiDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadOggVorbis()
{
    UShellUtils::Open(UWebAddresses::GetOggVorbisDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadAc3Decoder()
{
    UShellUtils::Open(UWebAddresses::GetAc3DownloadAddress());
}

void CZelkoraDirectShowApp::DownloadDivxCodec()
{
    UShellUtils::Open(UWebAddresses::GetDivxDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadQuickTime()
{
    UShellUtils::Open(UWebAddresses::GetQuickTimeDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadTtsEngine()
{
    UShellUtils::Open(UWebAddresses::GetTtsEngineDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadXvidCodec()
{
    UShellUtils::Open(UWebAddresses::GetXvidDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadLameAcm()
{
    UShellUtils::Open(UWebAddresses::GetLameAcmDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadffdShow()
{
    UShellUtils::Open(UWebAddresses::GetffdShowDownloadAddress());
}

void CZelkoraDirectShowApp::Download3ivx()
{
    UShellUtils::Open(UWebAddresses::Get3ivxDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadRealAlternative()
{
    UShellUtils::Open(UWebAddresses::GetRealAlternativeDownloadAddress());
}

void CZelkoraDirectShowApp::DownloadMatroska()
{
    UShellUtils::Open(UWebAddresses::GetMatroskaDownloadAddress());
}
