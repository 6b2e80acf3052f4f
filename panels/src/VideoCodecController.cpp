/*
 * Links a video codec's name and quality to a compressor list, a quality slider and the about and
 * settings buttons. The list is built from the DirectShow compressors that the current splitter
 * type can mux. User input goes through the Enter methods to the codec, and the codec's broadcasts
 * come back through Respond to the Reflect methods. Refresh rebuilds the list first and then
 * selects in it, because emptying the list also drops its selection.
 */
#include "zkpanels/VideoCodecController.h"

#include "zkpanels/ModelBinding.h"

#include "zkbase/ApplicationId.h"
#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkengine/FilterUtils.h"
#include "zkmedia/VideoCodec.h"
#include "zkwinui/WindowsUtils.h"

#include <cstring>

// Serves both as list entry and as key: EnterVideoCodec compares the selected text with it and
// stores kPassThroughCodecName instead.
const char* const CVideoCodecController::kVideoRemuxText = "Do not re-encode";

namespace {

bool Has(CWnd* window)
{
    return window && window->GetSafeHwnd();
}

// The products whose encoders must take a free picture size.
bool WantsBlockSize()
{
    const ULONG id = StApplicationId::Id();
    return id == 70729 || id == 71371;
}

} // namespace

CVideoCodecController::CVideoCodecController()
    : mSplitterType(kSplitterAvi), mAllowRemux(false), mRemux(false), mCodec(nullptr), mCompressorCombo(nullptr),
      mAboutButton(nullptr), mSettingsButton(nullptr), mQualitySlider(nullptr), mQualityLabel(nullptr),
      mQualityValue(nullptr)
{
}

CVideoCodecController::~CVideoCodecController() = default;

void CVideoCodecController::SetControls(CComboBox* compressor, CButton* about, CButton* settings,
                                        CSliderCtrl* quality)
{
    mCompressorCombo = compressor;
    mAboutButton = about;
    mSettingsButton = settings;
    mQualitySlider = quality;
    // The range is set just here, so the slider must already have its window when it is passed in.
    if (Has(mQualitySlider))
        mQualitySlider->SetRange(0, CVideoCodec::kMaxQuality, FALSE);
}

void CVideoCodecController::SetStatic(CStatic* qualityLabel, CStatic* qualityValue)
{
    mQualityLabel = qualityLabel;
    mQualityValue = qualityValue;
}

void CVideoCodecController::SetVideoCodec(CVideoCodec* codec)
{
    if (ZkPanels::Rebind(this, mCodec, codec))
        Refresh();
}

// The type decides which compressors are listed and whether the remux entry appears, so a change
// rebuilds the list.
void CVideoCodecController::SetSplitterType(ESplitterType type)
{
    if (type == mSplitterType)
        return;
    mSplitterType = type;
    Refresh();
}

void CVideoCodecController::PopulateVideoCodecCombo()
{
    if (!Has(mCompressorCombo))
        return;
    // Emptied before the checks below, so that without a system or codec no stale names remain to
    // be picked.
    mCompressorCombo->ResetContent();
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mCodec)
        return;
    if (mSplitterType == kSplitterAvi && mAllowRemux)
        mCompressorCombo->AddString(kVideoRemuxText);
    const bool blockSizeOnly = WantsBlockSize();
    for (int i = 0; i < system->GetVideoCompressorCount(); ++i) {
        CVideoCompressor* compressor = system->GetVideoCompressor(i);
        if (!compressor || compressor->GetMuxSupport(mSplitterType) != kMuxSupported)
            continue;
        // For these application ids, compressors with block size 0 and DV ones are left out; both
        // lack a free choice of picture size.
        if (blockSizeOnly && (compressor->GetBlockSize() == 0 || compressor->IsDv()))
            continue;
        mCompressorCombo->AddString(compressor->GetDisplayName());
    }
}

void CVideoCodecController::ReflectVideoCodec()
{
    if (!mCodec)
        return;
    const CString name = mCodec->GetDisplayName();
    mRemux = name == kPassThroughCodecName;
    if (Has(mCompressorCombo) && CDirectShowSystem::sSystem) {
        // "*" shows as its own entry, which only AVI offers; a name the
        // list lacks shows as no selection.
        const char* shown = mRemux ? kVideoRemuxText : static_cast<const char*>(name);
        mCompressorCombo->SetCurSel(mCompressorCombo->FindStringExact(-1, shown));
    }
    // Pass-through has no encoder to describe or adjust, so the buttons, slider and quality labels
    // are hidden for it.
    UWindowsUtils::ShowWindow(mAboutButton, !mRemux && UFilterUtils::HasAboutDialog(name));
    UWindowsUtils::ShowWindow(mSettingsButton, !mRemux && UFilterUtils::HasSettingDialog(name));
    UWindowsUtils::ShowWindow(mQualitySlider, !mRemux);
    UWindowsUtils::ShowWindow(mQualityLabel, !mRemux);
    UWindowsUtils::ShowWindow(mQualityValue, !mRemux);
}

void CVideoCodecController::ReflectQuality()
{
    if (!mCodec || !Has(mQualitySlider))
        return;
    // Slider and number are both drawn from the codec, so the number follows the stored quality
    // and not a position the codec refused.
    mQualitySlider->SetPos(mCodec->GetQuality());
    if (Has(mQualityValue)) {
        CString text;
        text.Format("%d", int(mCodec->GetQuality()));
        mQualityValue->SetWindowText(text);
    }
}

void CVideoCodecController::EnterVideoCodec()
{
    if (!Has(mCompressorCombo) || !CDirectShowSystem::sSystem || !mCodec)
        return;
    const int index = mCompressorCombo->GetCurSel();
    // With no selection GetCurSel gives -1, and there is no text to read.
    if (index < 0)
        return;
    CString text;
    mCompressorCombo->GetLBText(index, text);
    if (text == kVideoRemuxText)
        text = kPassThroughCodecName;
    // Setting the name may broadcast, and a listener may unbind the codec during the call; hence
    // the second look at mCodec before redrawing.
    if (!mCodec->SetDisplayName(text) && mCodec)
        ReflectVideoCodec();
}

void CVideoCodecController::EnterQuality()
{
    if (!mCodec || !Has(mQualitySlider))
        return;
    const int position = mQualitySlider->GetPos();
    // Clamped before the cast to UCHAR, which would wrap: a position of 300 would otherwise turn
    // into 44, and -1 into 255.
    const UCHAR quality = UCHAR(position < 0 ? 0 : position > CVideoCodec::kMaxQuality ? CVideoCodec::kMaxQuality
                                                                                       : position);
    if (!mCodec->SetQuality(quality) && mCodec)
        ReflectQuality();
}

void CVideoCodecController::ShowAboutDialog()
{
    if (mCodec)
        UFilterUtils::PromptVideoAbout(mCodec->GetDisplayName());
}

void CVideoCodecController::ShowSettingsDialog()
{
    if (mCodec)
        UFilterUtils::PromptVideoSetting(mCodec->GetDisplayName(), mCodec->GetSettings());
}

void CVideoCodecController::Refresh()
{
    PopulateVideoCodecCombo();
    ReflectVideoCodec();
    ReflectQuality();
}

void CVideoCodecController::EnableAll(bool enable)
{
    // The casts give the list one element type, which the braces need in order to deduce it.
    for (CWnd* window : {static_cast<CWnd*>(mCompressorCombo), static_cast<CWnd*>(mAboutButton),
                         static_cast<CWnd*>(mSettingsButton), static_cast<CWnd*>(mQualitySlider)})
        UWindowsUtils::EnableWindow(window, enable);
}

void CVideoCodecController::Enable()
{
    EnableAll(true);
    Refresh();
}

void CVideoCodecController::Disable()
{
    EnableAll(false);
}

char* CVideoCodecController::GetText(bool&)
{
    // Uses the codec's stored name, so pass-through gives kPassThroughCodecName and not the
    // wording of the list. The flag is left alone.
    if (!mCodec)
        return UStringBuffer::Text("");
    return UStringBuffer::Text(mCodec->GetDisplayName());
}

bool CVideoCodecController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // Message 0 announces the end of the object in p1; the codec pointer is dropped if it is that
    // object.
    if (message == 0)
        ZkPanels::ForgetIfGone(mCodec, p1);
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CVideoCodecController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    case CVideoCodec::kDisplayNameChanged:
        // The name does not affect which compressors are listed, so the list is kept and just the
        // selection and visibility are redrawn.
        ReflectVideoCodec();
        return true;
    case CVideoCodec::kQualityChanged:
        ReflectQuality();
        return true;
    default:
        return CObjectController::Respond(what, sender, a, b);
    }
}
