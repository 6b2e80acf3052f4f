/*
 * Links picture size, frame rate, aspect ratio, scaling and timecode settings of a CVideoOutput to
 * their controls, and shows just those controls that suit the codec's compressor. Enter methods
 * read a control and set the output; a false return makes them redraw the control from the output.
 * Broadcasts from codec and output reach Respond, which calls the matching Reflect methods, and
 * commits in the entry controls reach ListenToMessage. List texts act as keys in both directions,
 * so the texts that are written and the ones that are compared must stay the same. Refresh redraws
 * it all in a fixed order.
 */
#include "zkpanels/VideoOutputController.h"

#include "zkpanels/ModelBinding.h"

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkmedia/VideoCodec.h"
#include "zkmedia/VideoOutput.h"
#include "zkwinui/EntryCombo.h"
#include "zkwinui/EntryField.h"
#include "zkwinui/WindowsUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const CVideoOutputController::kScaleToFitText = "Scale to Fit";
const char* const CVideoOutputController::kLetterBoxText = "Letterbox / Pillarbox";
const char* const CVideoOutputController::kPanScanText = "Pan & Scan / Tilt & Scan";

namespace {

// GetFrameRateText compares with ==, so a rate that has a label must be written with the same
// literal in both places. The same goes for the aspect ratios below and GetAspectRatioText.
const double kFrameRates[] = {5, 10, 12, 15, 23.976, 24, 25, 29.97, 30, 50, 60};
const double kAspectRatios[] = {4.0 / 3.0, 16.0 / 9.0, 2.11, 2.35};

// The fixed sizes in list order.
const struct {
    unsigned long bit;
    // Must keep the form "W x H" with single spaces: ReflectSize builds that form to find the
    // entry, and EnterSize splits it at the x.
    const char* text;
} kFixedSizes[] = {
    {0x4000, "128 x 96"},   {1, "160 x 120"},     {2, "160 x 144"},   {0x10000, "176 x 144"},
    {4, "320 x 240"},       {8, "320 x 288"},     {16, "352 x 240"},  {32, "352 x 288"},
    {64, "352 x 480"},      {128, "352 x 576"},   {256, "480 x 480"}, {512, "480 x 576"},
    {1024, "704 x 480"},    {2048, "704 x 576"},  {4096, "720 x 480"}, {8192, "720 x 576"},
    {0x40000, "1408 x 1152"},
};

bool Has(CWnd* window)
{
    return window && window->GetSafeHwnd();
}

void Show(CWnd* window, bool show)
{
    UWindowsUtils::ShowWindow(window, show);
}

// Gives an empty string when nothing is selected.
CString SelectedText(CComboBox* combo)
{
    CString text;
    const int index = combo->GetCurSel();
    if (index >= 0)
        combo->GetLBText(index, text);
    return text;
}

// A decimal side length; what does not fit 16 bits is taken as the
// largest, never wrapped.
USHORT ReadSide(const char* text)
{
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise turn a good number into 65535.
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // Text without leading digits reads as 0, and negative numbers are taken as 0 too: "abc" and
    // "-5" both give 0, while "70000" gives 65535 below.
    if (value <= 0)
        return 0;
    if (value > 0xFFFF || errno == ERANGE)
        return 0xFFFF;
    return USHORT(value);
}

// Selects the entry of exactly this text or, when there is none, shows the
// text in the edit part.
void SelectOrShow(CComboBox* combo, const CString& text)
{
    const int index = combo->FindStringExact(-1, text);
    // Must come before SetWindowText: selecting -1 clears the edit part and would wipe the text
    // just shown.
    combo->SetCurSel(index);
    if (index < 0)
        combo->SetWindowText(text);
}

} // namespace

CVideoOutputController::CVideoOutputController()
    : mSameSizeButton(nullptr), mSpecifySizeButton(nullptr), mWidthField(nullptr), mHeightField(nullptr),
      mSizeCombo(nullptr), mSameFrameRateButton(nullptr), mSpecifyFrameRateButton(nullptr),
      mFrameRateCombo(nullptr), mAspectRatioCombo(nullptr), mScalingCombo(nullptr),
      mRegulateTimecodeButton(nullptr), mSizeLabel(nullptr), mXLabel(nullptr), mFrameRateLabel(nullptr),
      mCodec(nullptr), mOutput(nullptr), mRemux(false)
{
}

CVideoOutputController::~CVideoOutputController() = default;

void CVideoOutputController::SetControls(CButton* sameSize, CButton* specifySize, CEntryField* width,
                                         CEntryField* height, CComboBox* size, CButton* sameFrameRate,
                                         CButton* specifyFrameRate, CEntryCombo* frameRate,
                                         CEntryCombo* aspectRatio, CComboBox* scaling, CButton* regulateTimecode)
{
    mSameSizeButton = sameSize;
    mSpecifySizeButton = specifySize;
    // The two fields and the two entry combos are bound through Rebind because ListenToMessage
    // handles their commits and their end. The other controls are plain pointers that the owner
    // must keep valid. Nothing is drawn here; that takes a Refresh.
    ZkPanels::Rebind(this, mWidthField, width);
    ZkPanels::Rebind(this, mHeightField, height);
    mSizeCombo = size;
    mSameFrameRateButton = sameFrameRate;
    mSpecifyFrameRateButton = specifyFrameRate;
    ZkPanels::Rebind(this, mFrameRateCombo, frameRate);
    ZkPanels::Rebind(this, mAspectRatioCombo, aspectRatio);
    mScalingCombo = scaling;
    mRegulateTimecodeButton = regulateTimecode;
}

void CVideoOutputController::SetStatics(CStatic* sizeLabel, CStatic* xLabel, CStatic* frameRateLabel)
{
    mSizeLabel = sizeLabel;
    mXLabel = xLabel;
    mFrameRateLabel = frameRateLabel;
}

void CVideoOutputController::SetVideoCodec(CVideoCodec* codec)
{
    if (ZkPanels::Rebind(this, mCodec, codec))
        Refresh();
}

void CVideoOutputController::SetVideoOutput(CVideoOutput* output)
{
    if (ZkPanels::Rebind(this, mOutput, output))
        Refresh();
}

// Looked up by name on each call and not kept, so the result follows the codec's current name.
// Null when there is no system or codec, and callers must allow for that.
CVideoCompressor* CVideoOutputController::GetCompressor() const
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mCodec)
        return nullptr;
    const CString name = mCodec->GetDisplayName();
    return system->FindVideoCompressor(static_cast<const char*>(name));
}

// A block size of 0 marks a compressor that works from a list of fixed sizes. DV is left out
// although it has no free size either, since it gets no size controls at all.
CVideoCompressor* CVideoOutputController::GetFixedSizeCompressor() const
{
    CVideoCompressor* compressor = GetCompressor();
    if (!compressor || compressor->IsDv() || compressor->GetBlockSize() != 0)
        return nullptr;
    return compressor;
}

CString CVideoOutputController::GetFrameRateText(double rate)
{
    // Without its own text this rate would be formatted as "23.98", and reading that back would
    // give a different rate.
    if (rate == 23.976)
        return "23.976";
    if (rate == 24)
        return "24 fps - Film";
    if (rate == 25)
        return "25 fps - PAL";
    if (rate == 29.97)
        return "29.97 fps - NTSC";
    CString text;
    text.Format("%.2f", rate);
    return text;
}

CString CVideoOutputController::GetAspectRatioText(double ratio)
{
    if (ratio == 4.0 / 3.0)
        return "4 x 3 - TV";
    if (ratio == 16.0 / 9.0)
        return "16 x 9 - Wide";
    if (ratio == 2.11)
        return "2.11";
    if (ratio == 2.35)
        return "2.35";
    CString text;
    text.Format("%.2f", ratio);
    return text;
}

CString CVideoOutputController::GetFixedSizeText(unsigned long size)
{
    // Looks for one exact bit; a value with several bits set matches no entry and gives an empty
    // string.
    for (const auto& fixed : kFixedSizes)
        if (fixed.bit == size)
            return fixed.text;
    return "";
}

// Gives the text if the mask offers the size, otherwise an empty string, which AddFixedSize takes
// as a sign to add nothing.
CString CVideoOutputController::GetFixedSizeText(unsigned long mask, unsigned long size)
{
    return (mask & size) != 0 ? GetFixedSizeText(size) : CString();
}

void CVideoOutputController::AddFixedSize(unsigned long mask, unsigned long size)
{
    const CString text = GetFixedSizeText(mask, size);
    if (Has(mSizeCombo) && !text.IsEmpty())
        mSizeCombo->AddString(text);
}

void CVideoOutputController::PopulateSizeCombo()
{
    if (!Has(mSizeCombo))
        return;
    mSizeCombo->ResetContent();
    // The compressor's mask picks the entries, in table order: a mask of 0x4004 lists "128 x 96"
    // and then "320 x 240". Without a fixed-size compressor the list stays empty.
    if (CVideoCompressor* compressor = GetFixedSizeCompressor())
        for (const auto& fixed : kFixedSizes)
            AddFixedSize(compressor->GetFixedSizes(), fixed.bit);
}

void CVideoOutputController::PopulateFrameRateCombo()
{
    if (!Has(mFrameRateCombo))
        return;
    mFrameRateCombo->ResetContent();
    for (double rate : kFrameRates)
        mFrameRateCombo->AddString(GetFrameRateText(rate));
}

void CVideoOutputController::PopulateAspectRatioCombo()
{
    if (!Has(mAspectRatioCombo))
        return;
    mAspectRatioCombo->ResetContent();
    for (double ratio : kAspectRatios)
        mAspectRatioCombo->AddString(GetAspectRatioText(ratio));
}

void CVideoOutputController::PopulateScalingCombo()
{
    if (!Has(mScalingCombo))
        return;
    mScalingCombo->ResetContent();
    mScalingCombo->AddString(kScaleToFitText);
    mScalingCombo->AddString(kLetterBoxText);
    mScalingCombo->AddString(kPanScanText);
}

// Chooses the visible rows by kind of compressor. DV shows the frame rate rows alone; a block size
// of 0 shows the size list, any other value the width and height fields; with no compressor found
// they are all hidden. Remuxing hides the rows of non-DV compressors.
void CVideoOutputController::ReflectVideoCodec()
{
    if (!mCodec || !CDirectShowSystem::sSystem)
        return;
    CVideoCompressor* compressor = GetCompressor();
    CWnd* sizeRows[] = {mSizeLabel, mSameSizeButton, mSpecifySizeButton};
    CWnd* freeSizeRows[] = {mWidthField, mXLabel, mHeightField};
    CWnd* rateRows[] = {mFrameRateLabel, mSameFrameRateButton, mSpecifyFrameRateButton, mRegulateTimecodeButton};
    bool size = false, freeSize = false, fixedSize = false, rate = false;
    if (compressor && compressor->IsDv()) {
        rate = true;
    } else if (compressor) {
        size = !mRemux;
        freeSize = compressor->GetBlockSize() != 0 && !mRemux;
        fixedSize = compressor->GetBlockSize() == 0 && !mRemux;
        rate = !mRemux;
    }
    for (CWnd* window : sizeRows)
        Show(window, size);
    for (CWnd* window : freeSizeRows)
        Show(window, freeSize);
    Show(mSizeCombo, fixedSize);
    for (CWnd* window : rateRows)
        Show(window, rate);
    // The size list depends on the compressor, so it is refilled here, before Refresh calls
    // ReflectSize to select in it.
    if (compressor)
        PopulateSizeCombo();
}

void CVideoOutputController::ReflectSizing()
{
    if (!mOutput || !Has(mSameSizeButton) || !Has(mSpecifySizeButton))
        return;
    // The sizing mode decides whether the source's values may be kept: a fixed-size compressor
    // rules out keeping the size, and DV rules out keeping the frame rate as well.
    switch (mOutput->GetSizing()) {
    case kSizeFree:
        UWindowsUtils::EnableWindow(mSameSizeButton, true);
        UWindowsUtils::EnableWindow(mSameFrameRateButton, true);
        break;
    case kSizeCompressorFixed:
        UWindowsUtils::EnableWindow(mSameSizeButton, false);
        UWindowsUtils::EnableWindow(mSameFrameRateButton, true);
        break;
    case kSizeDv:
        UWindowsUtils::EnableWindow(mSameSizeButton, false);
        UWindowsUtils::EnableWindow(mSameFrameRateButton, false);
        break;
    default:
        break;
    }
}

void CVideoOutputController::ReflectKeepSize()
{
    if (!mOutput || !Has(mSameSizeButton) || !Has(mSpecifySizeButton))
        return;
    const bool keep = mOutput->GetKeepSize();
    mSameSizeButton->SetCheck(keep ? BST_CHECKED : BST_UNCHECKED);
    mSpecifySizeButton->SetCheck(keep ? BST_UNCHECKED : BST_CHECKED);
    CVideoCompressor* compressor = GetCompressor();
    // Narrows what ReflectVideoCodec has shown: the free size fields remain visible just while a
    // size is being specified. The fixed size list is not touched by this choice.
    if (compressor && !compressor->IsDv() && compressor->GetBlockSize() != 0)
        for (CWnd* window : {static_cast<CWnd*>(mWidthField), static_cast<CWnd*>(mXLabel),
                             static_cast<CWnd*>(mHeightField)})
            Show(window, !keep && !mRemux);
}

void CVideoOutputController::ReflectSize()
{
    if (!mOutput || !Has(mSizeCombo) || !GetFixedSizeCompressor())
        return;
    CString text;
    // For 320 and 240 this gives "320 x 240", the exact form of the entries in kFixedSizes.
    text.Format("%d x %d", int(mOutput->GetWidth()), int(mOutput->GetHeight()));
    // A size the compressor does not offer shows as no selection.
    mSizeCombo->SetCurSel(mSizeCombo->FindStringExact(-1, text));
}

void CVideoOutputController::ReflectWidth()
{
    if (!mOutput || !Has(mWidthField))
        return;
    CString text;
    text.Format("%d", int(mOutput->GetWidth()));
    mWidthField->SetWindowText(text);
}

void CVideoOutputController::ReflectHeight()
{
    if (!mOutput || !Has(mHeightField))
        return;
    CString text;
    text.Format("%d", int(mOutput->GetHeight()));
    mHeightField->SetWindowText(text);
}

void CVideoOutputController::ReflectKeepFrameRate()
{
    if (!mOutput || !Has(mSameFrameRateButton))
        return;
    const bool keep = mOutput->GetKeepFrameRate();
    mSameFrameRateButton->SetCheck(keep ? BST_CHECKED : BST_UNCHECKED);
    if (Has(mSpecifyFrameRateButton))
        mSpecifyFrameRateButton->SetCheck(keep ? BST_UNCHECKED : BST_CHECKED);
    // A rate can be picked just while the source's rate is not kept, and not at all when remuxing.
    Show(mFrameRateCombo, !keep && !mRemux);
}

void CVideoOutputController::ReflectFrameRate()
{
    // A rate outside the list, such as 48, has no entry and is shown as "48.00" in the edit part.
    if (mOutput && Has(mFrameRateCombo))
        SelectOrShow(mFrameRateCombo, GetFrameRateText(mOutput->GetFrameRate()));
}

void CVideoOutputController::ReflectAspectRatio()
{
    if (mOutput && Has(mAspectRatioCombo))
        SelectOrShow(mAspectRatioCombo, GetAspectRatioText(mOutput->GetAspectRatio()));
}

void CVideoOutputController::ReflectScaling()
{
    if (!mOutput || !Has(mScalingCombo))
        return;
    const char* text = nullptr;
    switch (mOutput->GetScaling()) {
    case kVideoScaleToFit: text = kScaleToFitText; break;
    case kVideoPanAndScan: text = kPanScanText; break;
    case kVideoLetterBox: text = kLetterBoxText; break;
    default: return;
    }
    // Found by text, so the order of the list need not match the values of the scaling constants.
    mScalingCombo->SetCurSel(mScalingCombo->FindStringExact(-1, text));
}

void CVideoOutputController::ReflectRegulateTimecode()
{
    if (mOutput && Has(mRegulateTimecodeButton))
        mRegulateTimecodeButton->SetCheck(mOutput->GetRegulateTimecode() ? BST_CHECKED : BST_UNCHECKED);
}

void CVideoOutputController::EnterSameSize()
{
    if (mOutput && Has(mSameSizeButton) && !mOutput->SetKeepSize(true))
        ReflectKeepSize();
}

void CVideoOutputController::EnterSpecifySize()
{
    if (mOutput && Has(mSameSizeButton) && !mOutput->SetKeepSize(false))
        ReflectKeepSize();
}

void CVideoOutputController::EnterSize()
{
    if (!mOutput || !Has(mSizeCombo) || !GetFixedSizeCompressor() || mSizeCombo->GetCurSel() < 0)
        return;
    // Copied before the output is touched. Going from 160 x 120 to 320 x 240, the width's
    // broadcast makes ReflectSize look for "320 x 120", which is not in the list, and the
    // selection is dropped until the height follows.
    const CString text = SelectedText(mSizeCombo);
    const char* all = text;
    const char* x = std::strchr(all, 'x');
    if (!x)
        return;
    // For "320 x 240" the part before the x is "320 " and the part after it " 240"; strtol skips
    // the leading space and stops at the trailing one.
    const USHORT width = ReadSide(std::string(all, size_t(x - all)).c_str());
    const USHORT height = ReadSide(x + 1);
    const bool widthChanged = mOutput->SetWidth(width);
    // The width's broadcast may have unbound the output.
    const bool heightChanged = mOutput && mOutput->SetHeight(height);
    // One accepted side is enough to count as a change; the list is redrawn here when both calls
    // return false.
    if (!widthChanged && !heightChanged)
        ReflectSize();
}

void CVideoOutputController::EnterWidth()
{
    if (!mOutput || !Has(mWidthField))
        return;
    CString text;
    mWidthField->GetWindowText(text);
    // The side is read as 0 to 65535, and the field gets the output's value back if SetWidth
    // returns false.
    if (!mOutput->SetWidth(ReadSide(text)))
        ReflectWidth();
}

void CVideoOutputController::EnterHeight()
{
    if (!mOutput || !Has(mHeightField))
        return;
    CString text;
    mHeightField->GetWindowText(text);
    if (!mOutput->SetHeight(ReadSide(text)))
        ReflectHeight();
}

void CVideoOutputController::EnterSameFrameRate()
{
    if (mOutput && Has(mSameFrameRateButton) && !mOutput->SetKeepFrameRate(true))
        ReflectKeepFrameRate();
}

void CVideoOutputController::EnterSpecifyFrameRate()
{
    if (mOutput && Has(mSameFrameRateButton) && !mOutput->SetKeepFrameRate(false))
        ReflectKeepFrameRate();
}

void CVideoOutputController::EnterFrameRateText(const CString& text)
{
    if (!mOutput)
        return;
    // The number at the start of the text is the fallback for typed rates: "48 fps" gives 48. A
    // text equal to a listed label takes the exact value from the table instead.
    double rate = std::atof(text);
    for (double listed : kFrameRates) {
        if (GetFrameRateText(listed) == text) {
            rate = listed;
            break;
        }
    }
    if (!mOutput->SetFrameRate(rate))
        ReflectFrameRate();
}

void CVideoOutputController::EnterFrameRate()
{
    if (Has(mFrameRateCombo))
        EnterFrameRateText(SelectedText(mFrameRateCombo));
}

// Reads the edit part and not the selection, because a typed text need not be in the list.
// EnterFrameRate is the counterpart for a picked entry.
void CVideoOutputController::EnterFrameRateByEditing()
{
    if (!Has(mFrameRateCombo))
        return;
    CString text;
    mFrameRateCombo->GetWindowText(text);
    EnterFrameRateText(text);
}

void CVideoOutputController::EnterAspectRatioText(const CString& text)
{
    if (!mOutput)
        return;
    double ratio = std::atof(text);
    // The labels must be looked up, since the leading number alone would mislead: "4 x 3 - TV"
    // reads as 4 where the table gives 4/3, and "16 x 9 - Wide" reads as 16.
    for (double listed : kAspectRatios) {
        if (GetAspectRatioText(listed) == text) {
            ratio = listed;
            break;
        }
    }
    if (!mOutput->SetAspectRatio(ratio))
        ReflectAspectRatio();
}

void CVideoOutputController::EnterAspectRatio()
{
    if (Has(mAspectRatioCombo))
        EnterAspectRatioText(SelectedText(mAspectRatioCombo));
}

void CVideoOutputController::EnterAspectRatioByEditing()
{
    if (!Has(mAspectRatioCombo))
        return;
    CString text;
    mAspectRatioCombo->GetWindowText(text);
    EnterAspectRatioText(text);
}

void CVideoOutputController::EnterScalingText(const CString& text)
{
    if (!mOutput)
        return;
    TVideoScaling scaling;
    if (text == kScaleToFitText)
        scaling = kVideoScaleToFit;
    else if (text == kLetterBoxText)
        scaling = kVideoLetterBox;
    else if (text == kPanScanText)
        scaling = kVideoPanAndScan;
    else {
        // There is no scaling to derive from an unknown or empty text, so the output is left as it
        // is and the combo shows its mode again.
        ReflectScaling();
        return;
    }
    if (!mOutput->SetScaling(scaling))
        ReflectScaling();
}

void CVideoOutputController::EnterScaling()
{
    if (Has(mScalingCombo))
        EnterScalingText(SelectedText(mScalingCombo));
}

void CVideoOutputController::EnterScalingByEditing()
{
    if (!Has(mScalingCombo))
        return;
    CString text;
    mScalingCombo->GetWindowText(text);
    EnterScalingText(text);
}

void CVideoOutputController::EnterRegulateTimecode()
{
    // The new value is read from the button's own mark, so the mark must have changed before this
    // runs.
    if (mOutput && Has(mRegulateTimecodeButton) &&
        !mOutput->SetRegulateTimecode(mRegulateTimecodeButton->GetCheck() == BST_CHECKED))
        ReflectRegulateTimecode();
}

void CVideoOutputController::Refresh()
{
    // Worked out first, because the Reflect methods for codec, size and frame rate read it to
    // decide what to show.
    mRemux = mCodec && std::strcmp(mCodec->GetDisplayName(), kPassThroughCodecName) == 0;
    // Precedes ReflectKeepSize, which hides the free size fields again when the size is kept; the
    // other way round they would stay visible. The lists must likewise be filled before an entry
    // is selected in them.
    ReflectVideoCodec();
    PopulateFrameRateCombo();
    PopulateAspectRatioCombo();
    PopulateScalingCombo();
    ReflectSizing();
    ReflectKeepSize();
    ReflectSize();
    ReflectWidth();
    ReflectHeight();
    ReflectKeepFrameRate();
    ReflectFrameRate();
    ReflectAspectRatio();
    ReflectScaling();
    ReflectRegulateTimecode();
}

char* CVideoOutputController::GetText(bool&)
{
    CVideoCompressor* compressor = GetCompressor();
    // DV is described by its standard: a frame rate of exactly 25 gives "PAL", and any other rate,
    // or no output, gives "NTSC".
    if (compressor && compressor->IsDv())
        return UStringBuffer::Text(mOutput && mOutput->GetFrameRate() == 25 ? "PAL" : "NTSC");
    // A size is named when one is specified; when the source's size is kept the text is empty.
    if (mOutput && !mOutput->GetKeepSize()) {
        CString text;
        text.Format("%d x %d", int(mOutput->GetWidth()), int(mOutput->GetHeight()));
        return UStringBuffer::Text(text);
    }
    return UStringBuffer::Text("");
}

bool CVideoOutputController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CEntryField::kEntryCommitted && p1) {
        if (mWidthField && p1 == static_cast<const void*>(mWidthField)) {
            EnterWidth();
            return true;
        }
        if (mHeightField && p1 == static_cast<const void*>(mHeightField)) {
            EnterHeight();
            return true;
        }
        // The cast takes the address of the combo's CBroadcaster part, which can differ from the
        // address of the combo itself, so that it can match p1.
        if (mAspectRatioCombo && p1 == static_cast<const CBroadcaster*>(mAspectRatioCombo)) {
            EnterAspectRatioByEditing();
            return true;
        }
        if (mFrameRateCombo && p1 == static_cast<const CBroadcaster*>(mFrameRateCombo)) {
            EnterFrameRateByEditing();
            return true;
        }
    }
    // Message 0 reports the end of the object in p1. The six pointers bound through Rebind are
    // checked against it and dropped on a match, so later calls find null.
    if (message == 0) {
        ZkPanels::ForgetIfGone(mCodec, p1);
        ZkPanels::ForgetIfGone(mOutput, p1);
        ZkPanels::ForgetIfGone(mWidthField, p1);
        ZkPanels::ForgetIfGone(mHeightField, p1);
        ZkPanels::ForgetIfGone(mFrameRateCombo, p1);
        ZkPanels::ForgetIfGone(mAspectRatioCombo, p1);
    }
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CVideoOutputController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    // A side is shown in two places, the fixed size list and its own field, so both are redrawn.
    case CImageInfo::kWidthChanged: ReflectSize(); ReflectWidth(); return true;
    case CImageInfo::kHeightChanged: ReflectSize(); ReflectHeight(); return true;
    case CImageInfo::kAspectRatioChanged: ReflectAspectRatio(); return true;
    // A new codec name can mean another kind of compressor and a change to or from remuxing, so
    // the whole panel is redrawn.
    case CVideoCodec::kDisplayNameChanged: Refresh(); return true;
    case CVideoInfo::kFrameRateChanged: ReflectFrameRate(); return true;
    case CVideoOutput::kSizingChanged: ReflectSizing(); return true;
    case CVideoOutput::kKeepSizeChanged: ReflectKeepSize(); return true;
    case CVideoOutput::kKeepFrameRateChanged: ReflectKeepFrameRate(); return true;
    case CVideoOutput::kRegulateTimecodeChanged: ReflectRegulateTimecode(); return true;
    case CVideoOutput::kScalingChanged: ReflectScaling(); return true;
    default: return CObjectController::Respond(what, sender, a, b);
    }
}
