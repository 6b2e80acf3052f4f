/*
 * Builds the audio output part of a dialog from three panels: the codec rows, the Windows Media
 * rows, and an outer panel that holds both and the file type list. SetVideoType on the outer panel
 * hands the type and its codecs down to controllers, which drive the controls, and to monitors,
 * which correct the settings. A model may be bound before the windows exist; each OnInitDialog
 * binds the controls and then refreshes to show it. The destructors undo this, releasing the
 * models first and the control pointers after.
 */
#include "zkpanels/AudioOutputPanel.h"

#include "zkpanels/PanelTemplates.h"

#include "zkbase/ApplicationId.h"
#include "zkmedia/VideoType.h"
#include "zkwinui/WindowsUtils.h"

#include "../res/PanelIds.h"

// The codec rows.

BEGIN_MESSAGE_MAP(CAudioCodecPanel, CPanel)
ON_CBN_SELCHANGE(IDC_CODEC_COMPRESSOR, OnCodec)
ON_CBN_SELCHANGE(IDC_CODEC_RATE, OnSampleRate)
ON_CBN_SELCHANGE(IDC_CODEC_BITS, OnBits)
ON_CBN_SELCHANGE(IDC_CODEC_BITRATE, OnBitrate)
ON_BN_CLICKED(IDC_CODEC_STEREO, OnStereo)
ON_BN_CLICKED(IDC_CODEC_MONO, OnMono)
END_MESSAGE_MAP()

CAudioCodecPanel::CAudioCodecPanel(unsigned long applicationId, CWnd* parent)
    : CPanel(UPanelTemplates::AudioCodec(applicationId), parent)
{
}

// The codec goes first, while the controls are still alive, since dropping it makes the controller
// disable them. Clearing the pointers then keeps the controller's own destructor away from
// controls that may already be destroyed.
CAudioCodecPanel::~CAudioCodecPanel()
{
    SetAudioCodec(nullptr);
    mController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mController.SetStatics(nullptr, nullptr, nullptr);
}

// The controller is bound first so that it is already listening when the monitor corrects the
// codec, and can show those corrections.
void CAudioCodecPanel::SetAudioCodec(CAudioCodec* codec)
{
    mController.SetAudioCodec(codec);
    mMonitor.SetAudioCodec(codec);
}

// Here the monitor goes first: it may replace the compressor for the new container, and the
// controller then fills its lists from the settled codec.
void CAudioCodecPanel::SetSplitterType(ESplitterType type)
{
    mMonitor.SetSplitterType(type);
    mController.SetSplitterType(type);
}

// Both need the same answer. The controller uses it to offer the remux row, and the monitor to
// leave a pass-through codec alone.
void CAudioCodecPanel::SetAllowRemux(bool allow)
{
    mController.SetAllowRemux(allow);
    mMonitor.SetAllowRemux(allow);
}

CString CAudioCodecPanel::GetDetailedText(bool& ok)
{
    return mController.GetText(ok);
}

void CAudioCodecPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CODEC_RATE_LABEL, mSampleRateLabel);
    DDX_Control(pDX, IDC_CODEC_BITRATE_LABEL, mBitrateLabel);
    DDX_Control(pDX, IDC_CODEC_LABEL, mCodecLabel);
    DDX_Control(pDX, IDC_CODEC_BITS_LABEL, mResolutionLabel);
    DDX_Control(pDX, IDC_CODEC_BITRATE, mBitrateCombo);
    DDX_Control(pDX, IDC_CODEC_BITS, mResolutionCombo);
    DDX_Control(pDX, IDC_CODEC_MONO, mMonoButton);
    DDX_Control(pDX, IDC_CODEC_STEREO, mStereoButton);
    DDX_Control(pDX, IDC_CODEC_RATE, mSampleRateCombo);
    DDX_Control(pDX, IDC_CODEC_KEEP_ORIGINAL, mKeepOriginal);
    DDX_Control(pDX, IDC_CODEC_COMPRESSOR, mCodecCombo);
}

BOOL CAudioCodecPanel::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members to their windows. The
    // controller skips controls without a window, so binding and refreshing come after it.
    CDialog::OnInitDialog();
    mController.SetControls(&mCodecCombo, &mSampleRateCombo, &mResolutionCombo, &mStereoButton, &mMonoButton,
                            &mBitrateCombo);
    mController.SetStatics(&mSampleRateLabel, &mResolutionLabel, &mBitrateLabel);
    // A codec bound before the window existed shows now.
    mController.Refresh();
    return TRUE;
}

// The Windows Media rows.

namespace {

// The products whose Windows Media panel also shows picture rows: the
// aspect ratio and scaling, or the frame rate.
const ULONG kAspectProduct = 55381;
const ULONG kFrameRateProduct = 71371;

} // namespace

BEGIN_MESSAGE_MAP(CWindowsMediaPanel, CPanel)
ON_CBN_SELCHANGE(IDC_WM_VERSION, OnVersion)
ON_CBN_SELCHANGE(IDC_WM_PROFILE, OnProfile)
ON_BN_CLICKED(IDC_WM_SELECT, OnSelect)
ON_BN_CLICKED(IDC_WM_PREVIOUS, OnPrevious)
ON_BN_CLICKED(IDC_WM_NEXT, OnNext)
// Typed rates and ratios are taken when the combo commits its text (Enter
// or leaving it), not at each key: the model's limits would rewrite a
// number half typed.
ON_CBN_SELCHANGE(IDC_WM_FRAME_RATE, OnFrameRate)
ON_CBN_SELCHANGE(IDC_WM_ASPECT, OnAspectRatio)
ON_CBN_SELCHANGE(IDC_WM_SCALING, OnScaling)
END_MESSAGE_MAP()

CWindowsMediaPanel::CWindowsMediaPanel(unsigned long applicationId, bool audioOnly, CWnd* parent)
    : CPanel(UPanelTemplates::WindowsMedia(applicationId), parent), mController(audioOnly)
{
}

// Both controllers let go of their model before their control pointers are cleared, so nothing
// they do while unbinding meets a destroyed control.
CWindowsMediaPanel::~CWindowsMediaPanel()
{
    mController.SetWmCodec(nullptr);
    mController.SetControls(nullptr, nullptr);
    mController.SetProfileControls(nullptr, nullptr, nullptr, nullptr);
    mOutputController.SetVideoOutput(nullptr);
    mOutputController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
}

// The combo and its label, which is not bound.
void CWindowsMediaPanel::ShowFrameRateRow(bool show)
{
    UWindowsUtils::ShowWindow(&mFrameRateCombo, show);
    UWindowsUtils::ShowWindow(GetDlgItem(IDC_WM_FRAME_RATE_LABEL), show);
}

CString CWindowsMediaPanel::GetDetailedText(bool& ok)
{
    return mController.GetText(ok);
}

void CWindowsMediaPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WM_FRAME_RATE, mFrameRateCombo);
    DDX_Control(pDX, IDC_WM_SCALING_LABEL, mScalingLabel);
    DDX_Control(pDX, IDC_WM_ASPECT_LABEL, mAspectLabel);
    DDX_Control(pDX, IDC_WM_PROFILE_TEXT, mProfileText);
    DDX_Control(pDX, IDC_WM_NEXT, mNextButton);
    DDX_Control(pDX, IDC_WM_PREVIOUS, mPreviousButton);
    DDX_Control(pDX, IDC_WM_SELECT, mSelectButton);
    DDX_Control(pDX, IDC_WM_SCALING, mScalingCombo);
    DDX_Control(pDX, IDC_WM_ASPECT, mAspectCombo);
    DDX_Control(pDX, IDC_WM_PROFILE, mProfileCombo);
    DDX_Control(pDX, IDC_WM_VERSION, mVersionCombo);
}

BOOL CWindowsMediaPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Widens just the opened list; the closed combo keeps its size.
    mProfileCombo.SetDroppedWidth(320);
    mController.SetControls(&mVersionCombo, &mProfileCombo);
    mController.SetProfileControls(&mProfileText, &mSelectButton, &mPreviousButton, &mNextButton);
    // The frame-rate, scaling and aspect-ratio rows belong to two video
    // products; every other program shows the version and profile lists
    // only.
    CWnd* aspectRows[] = {&mAspectCombo, &mScalingCombo, &mAspectLabel, &mScalingLabel};
    // The product decides which picture rows are both bound and shown. Rows that are hidden are
    // passed as null or not bound at all, so the output controller does not drive them.
    const ULONG product = StApplicationId::Id();
    if (product == kAspectProduct) {
        mOutputController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &mAspectCombo, &mScalingCombo, nullptr);
        for (CWnd* window : aspectRows)
            UWindowsUtils::ShowWindow(window, true);
        ShowFrameRateRow(false);
    } else if (product == kFrameRateProduct) {
        mOutputController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &mFrameRateCombo, nullptr, nullptr, nullptr);
        ShowFrameRateRow(true);
        for (CWnd* window : aspectRows)
            UWindowsUtils::ShowWindow(window, false);
    } else {
        ShowFrameRateRow(false);
        for (CWnd* window : aspectRows)
            UWindowsUtils::ShowWindow(window, false);
    }
    mNextButton.SetTooltipText("Select the next profile");
    mPreviousButton.SetTooltipText("Select the previous profile");
    mSelectButton.SetTooltipText("Select profile from the complete list");
    // Refreshing waits until the controls are bound, so that a codec or output set before the
    // window was created appears now.
    mController.Refresh();
    mOutputController.Refresh();
    return TRUE;
}

// The whole output row.

BEGIN_MESSAGE_MAP(CAudioOutputPanel, CPanel)
ON_CBN_SELCHANGE(IDC_OUTPUT_TYPE, OnFileType)
END_MESSAGE_MAP()

CAudioOutputPanel::CAudioOutputPanel(unsigned long applicationId, CWnd* parent)
    : CPanel(UPanelTemplates::AudioOutput(applicationId), parent), mTypeController(true),
      mCodecPanel(applicationId, nullptr), mWmPanel(applicationId, true, nullptr), mWmMonitor(true)
{
}

// Unbinding the type also empties the two inner panels and the monitors, and has to happen while
// these members still exist.
CAudioOutputPanel::~CAudioOutputPanel()
{
    SetVideoType(nullptr);
    mTypeController.SetControls(nullptr);
    mTypeController.SetWindows(nullptr, nullptr);
}

// A null type is passed on as null codecs, so one call releases everything. The type controller
// and the writer monitor take the whole type, while the inner panels and the Windows Media monitor
// take just the codec they work on.
void CAudioOutputPanel::SetVideoType(CVideoType* type)
{
    mTypeController.SetVideoType(type);
    CAudioCodec* codec = type ? &type->GetAudioCodec() : nullptr;
    CWmCodec* wmCodec = type ? &type->GetWmCodec() : nullptr;
    mCodecPanel.SetAudioCodec(codec);
    mWmPanel.SetWmCodec(wmCodec);
    mWmMonitor.SetWmCodec(wmCodec);
    mWriterMonitor.SetVideoType(type);
}

// Describes the output through the type controller; the inner panels are not asked directly from
// here.
CString CAudioOutputPanel::GetDetailedText(bool& ok)
{
    return mTypeController.GetText(ok);
}

void CAudioOutputPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OUTPUT_CODEC_AREA, mCodecArea);
    DDX_Control(pDX, IDC_OUTPUT_TYPE, mFileTypeCombo);
}

BOOL CAudioOutputPanel::OnInitDialog()
{
    CDialog::OnInitDialog();
    mTypeController.SetControls(&mFileTypeCombo);
    mTypeController.SetWindows(&mCodecPanel, &mWmPanel);
    // Both inner panels are placed over the same mCodecArea, as they are alternatives. Creating a
    // panel runs its own OnInitDialog, which shows any codec SetVideoType has already given it. A
    // panel that cannot be created is not placed.
    if (mCodecPanel.CreateInWindow(this))
        UWindowsUtils::ReplaceWindow(&mCodecPanel, &mCodecArea);
    if (mWmPanel.CreateInWindow(this))
        UWindowsUtils::ReplaceWindow(&mWmPanel, &mCodecArea);
    // Which inner panel applies, now that both windows exist.
    mTypeController.Refresh();
    return TRUE;
}
