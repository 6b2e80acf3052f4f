/*
 * Keeps a file type combo, the model's splitter type and three codec panels in step. SetVideoType
 * binds the model, and Refresh fills the combo before selecting in it. A user's choice comes in
 * through EnterSplitterType, which asks the booster pack whether the type can be written before it
 * changes the model. Both directions end in ReflectSplitterType, which copies the model's type to
 * the combo and panels and then enables or shows each panel. The audio-only flag given at
 * construction picks the label table and the output check.
 */
#include "zkpanels/VideoTypeController.h"

#include "zkpanels/CodecPanelLink.h"
#include "zkpanels/ModelBinding.h"
#include "zkpanels/OutputFormatSelector.h"
#include "zkpanels/ZelkoraBoosterPack.h"

#include "zkbase/StringBuffer.h"
#include "zkengine/CodecUtils.h"
#include "zkmedia/VideoType.h"
#include "zkwinui/ExpandPanel.h"
#include "zkwinui/Panel.h"

#include <cstring>

namespace {

// Holds the address of the label variable rather than its text, so the string is read at each
// lookup and the tables do not depend on the labels being set first.
struct TypeLabel {
    const char* const* label;
    ESplitterType type;
};

using U = UOutputFormatSelector;

// A splitter type can have a different label in each table: kSplitterMp4 is the AAC text here and
// the 3ivx text in kVideoTypes. No type occurs twice within one table, so the first match in
// LabelOf is the only one.
const TypeLabel kAudioTypes[] = {
    {&U::kAudioAacText, kSplitterMp4},  {&U::kAudioAiffText, kSplitterAiff},
    {&U::kAudioAviText, kSplitterAvi},  {&U::kAudioMp3Text, kSplitterMpeg1},
    {&U::kAudioOggText, kSplitterOgg},  {&U::kAudioWavText, kSplitterWav},
    {&U::kAudioWmaText, kSplitterWindowsMedia},
};

const TypeLabel kVideoTypes[] = {
    {&U::kVideoMobileText, kSplitter3gpp},
    {&U::kVideoAviText, kSplitterAvi},
    {&U::kVideoDivxText, kSplitterDivX},
    {&U::kVideoDvText, kSplitterDvFile},
    {&U::kVideoAnimatedGifText, kSplitterAnimatedGif},
    {&U::kVideoMatroskaText, kSplitterMatroska},
    {&U::kVideoMovText, kSplitterQuickTime},
    {&U::kVideoMpeg1Text, kSplitterMpeg1},
    {&U::kVideoMpeg2Text, kSplitterMpeg2},
    {&U::kVideo3ivxText, kSplitterMp4},
    {&U::kVideoOggText, kSplitterOgg},
    {&U::kVideoFlashText, kSplitterSwf},
    {&U::kVideoWmvText, kSplitterWindowsMedia},
    {&U::kVideoXvidText, kSplitterXviD},
    {&U::kVideoImageFilesText, kSplitterImageFiles},
};

template <size_t N>
const char* LabelOf(const TypeLabel (&table)[N], ESplitterType type)
{
    for (const TypeLabel& entry : table)
        if (entry.type == type)
            return *entry.label;
    return nullptr;
}

// The inverse of LabelOf. On a miss it returns false and leaves type as the caller set it, so the
// result must be tested before type is used.
template <size_t N>
bool TypeOf(const TypeLabel (&table)[N], const char* label, ESplitterType& type)
{
    for (const TypeLabel& entry : table) {
        if (std::strcmp(*entry.label, label) == 0) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

} // namespace

CVideoTypeController::CVideoTypeController(bool audioOnly)
    : mAutoPanel(true), mAudioOnly(audioOnly), mFileTypeCombo(nullptr), mVideoType(nullptr), mVideoExpand(nullptr),
      mVideoCodecPanel(nullptr), mAudioExpand(nullptr), mAudioCodecPanel(nullptr), mWmExpand(nullptr),
      mWmPanel(nullptr)
{
}

CVideoTypeController::~CVideoTypeController() = default;

// Returns null for a type the chosen table does not list: kSplitterDivX has a label in video mode
// but none in audio-only mode.
const char* CVideoTypeController::GetLabel(bool audioOnly, ESplitterType type)
{
    return audioOnly ? LabelOf(kAudioTypes, type) : LabelOf(kVideoTypes, type);
}

// Selects the current type but does not fill the list; that is left to Refresh, so a combo handed
// over after the model was bound is still empty here.
void CVideoTypeController::SetControls(CComboBox* fileType)
{
    mFileTypeCombo = fileType;
    ReflectSplitterType();
}

void CVideoTypeController::SetWindows(ICodecPanelLink* audioCodec, ICodecPanelLink* windowsMedia)
{
    mAudioCodecPanel = audioCodec;
    mWmPanel = windowsMedia;
}

// An expand panel may be null. Decide then shows or hides the codec panel's own window instead of
// enabling it, and GetText adds that panel's details to the summary.
void CVideoTypeController::SetExpandPanels(CExpandPanel* videoExpand, ICodecPanelLink* videoCodec,
                                           CExpandPanel* audioExpand, ICodecPanelLink* audioCodec,
                                           CExpandPanel* wmExpand, ICodecPanelLink* windowsMedia)
{
    mVideoExpand = videoExpand;
    mVideoCodecPanel = videoCodec;
    mAudioExpand = audioExpand;
    mAudioCodecPanel = audioCodec;
    mWmExpand = wmExpand;
    mWmPanel = windowsMedia;
    ReflectSplitterType();
}

void CVideoTypeController::SetVideoType(CVideoType* type)
{
    if (ZkPanels::Rebind(this, mVideoType, type))
        Refresh();
}

bool CVideoTypeController::ShowVideoCodecPanel()
{
    return mVideoType && !mAudioOnly && UCodecUtils::HasVideoCodec(mVideoType->GetSplitterType());
}

// The mode goes into the query because the same container can answer differently for audio-only
// output, whereas ShowVideoCodecPanel rules that mode out beforehand.
bool CVideoTypeController::ShowAudioCodecPanel()
{
    return mVideoType && UCodecUtils::HasAudioCodec(mVideoType->GetSplitterType(), mAudioOnly);
}

bool CVideoTypeController::ShowWindowsMediaPanel()
{
    return mVideoType && mVideoType->GetSplitterType() == kSplitterWindowsMedia;
}

void CVideoTypeController::PopulateSplitterTypeCombo()
{
    if (!mFileTypeCombo || !mFileTypeCombo->GetSafeHwnd())
        return;
    // Clearing first keeps a repeated Refresh from doubling the entries. It also drops the
    // selection, which is why Refresh calls ReflectSplitterType afterwards.
    mFileTypeCombo->ResetContent();
    if (mAudioOnly) {
        for (const TypeLabel& entry : kAudioTypes)
            mFileTypeCombo->AddString(*entry.label);
    } else {
        for (const TypeLabel& entry : kVideoTypes)
            mFileTypeCombo->AddString(*entry.label);
    }
}

// Applies one visibility decision in one of two ways. A panel inside an expand panel is enabled or
// disabled, with a broadcast if announce is set; one without is shown or hidden, provided
// mAutoPanel is on and its window exists.
void CVideoTypeController::Decide(CExpandPanel* expand, ICodecPanelLink* link, bool show, bool announce)
{
    if (!link)
        return;
    CPanel& panel = link->GetLinkedPanel();
    if (expand) {
        panel.SetEnable(show);
        if (announce)
            panel.Broadcast(kPanelEnableChanged, nullptr, nullptr);
    } else if (mAutoPanel && panel.GetSafeHwnd()) {
        panel.ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CVideoTypeController::ReflectSplitterType()
{
    if (mVideoType) {
        const ESplitterType type = mVideoType->GetSplitterType();
        const bool hasCombo = mFileTypeCombo && mFileTypeCombo->GetSafeHwnd();
        if (hasCombo) {
            // A type outside the list leaves the selection as it was.
            if (const char* label = GetLabel(mAudioOnly, type)) {
                // Looks the entry up by text, so the selection does not depend on the order in
                // which the combo keeps its strings. The -1 starts the search at the first entry.
                const int index = mFileTypeCombo->FindStringExact(-1, label);
                if (index >= 0)
                    mFileTypeCombo->SetCurSel(index);
            }
        }
        // Audio-only mode passes the type to the audio panel even without a combo; video mode
        // passes it to the panels only while the combo has a window.
        if (mAudioOnly) {
            if (mAudioCodecPanel)
                mAudioCodecPanel->SetSplitterType(type);
        } else if (hasCombo) {
            if (mVideoCodecPanel)
                mVideoCodecPanel->SetSplitterType(type);
            if (mAudioCodecPanel)
                mAudioCodecPanel->SetSplitterType(type);
        }
    }
    // Runs without a model too: the three Show methods then return false, so the linked panels are
    // disabled or hidden.
    Decide(mVideoExpand, mVideoCodecPanel, ShowVideoCodecPanel(), true);
    Decide(mAudioExpand, mAudioCodecPanel, ShowAudioCodecPanel(), false);
    Decide(mWmExpand, mWmPanel, ShowWindowsMediaPanel(), false);
}

// Takes the combo's choice into the model. The type is set only if the label is known and the
// output check passes.
void CVideoTypeController::EnterSplitterType()
{
    if (!mVideoType || !mFileTypeCombo || !mFileTypeCombo->GetSafeHwnd())
        return;
    const int index = mFileTypeCombo->GetCurSel();
    CString label;
    if (index >= 0)
        mFileTypeCombo->GetLBText(index, label);
    ESplitterType type = 0;
    const bool known = mAudioOnly ? TypeOf(kAudioTypes, label, type) : TypeOf(kVideoTypes, label, type);
    if (known) {
        const bool installed = mAudioOnly ? UZelkoraBoosterPack::CheckAudioOutputWithPrompt(type)
                                          : UZelkoraBoosterPack::CheckVideoOutputWithPrompt(type);
        // The check's message box may have let the model go.
        if (installed && mVideoType)
            mVideoType->SetSplitterType(type);
    }
    // Runs after a refusal as well, so the combo goes back to the type the model still holds.
    ReflectSplitterType();
}

void CVideoTypeController::Refresh()
{
    PopulateSplitterTypeCombo();
    ReflectSplitterType();
}

// Builds a short summary such as "WMV", followed by a space and the panel's details when that
// panel is linked without an expand panel. A type missing from the mode's table, such as
// kSplitterQuickTime in video mode, gives an empty text.
char* CVideoTypeController::GetText(bool& complete)
{
    if (!mVideoType)
        return UStringBuffer::Text("");
    struct Summary {
        ESplitterType type;
        const char* text;
        int panel; // 0 video codec, 1 audio codec, 2 Windows Media
    };
    static const Summary kAudio[] = {
        {kSplitterAvi, "AVI", 1},  {kSplitterMpeg1, "MP3", 1}, {kSplitterWindowsMedia, "WMA", 2},
        {kSplitterWav, "WAV", 1},  {kSplitterAiff, "AIFF", 1}, {kSplitterOgg, "OGG", 1},
    };
    static const Summary kVideo[] = {
        {kSplitterAvi, "AVI", 0},           {kSplitterWindowsMedia, "WMV", 2},  {kSplitterDvFile, "DV", 0},
        {kSplitterMp4, "MP4", 0},           {kSplitterOgg, "OGM", 0},           {kSplitterDivX, "DivX", 0},
        {kSplitterXviD, "XviD", 0},         {kSplitterAnimatedGif, "Animated GIF", 0},
        {kSplitterMatroska, "MKV", 0},      {kSplitterImageFiles, "Image Files", 0},
        {kSplitterSwf, "Flash", 0},
    };
    const ESplitterType type = mVideoType->GetSplitterType();
    const Summary* found = nullptr;
    if (mAudioOnly) {
        for (const Summary& s : kAudio)
            if (s.type == type)
                found = &s;
    } else {
        for (const Summary& s : kVideo)
            if (s.type == type)
                found = &s;
    }
    if (!found)
        return UStringBuffer::Text("");
    CString text = found->text;
    // The order here and in expands must follow the panel numbers in Summary, since found->panel
    // indexes both arrays.
    ICodecPanelLink* const panels[] = {mVideoCodecPanel, mAudioCodecPanel, mWmPanel};
    CExpandPanel* const expands[] = {mVideoExpand, mAudioExpand, mWmExpand};
    if (panels[found->panel] && !expands[found->panel])
        text += CString(" ") + panels[found->panel]->GetLinkedPanel().GetDetailedText(complete);
    return UStringBuffer::Text(text);
}

bool CVideoTypeController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // Drops the pointer to a model that is going away, so the null checks elsewhere stop later
    // calls from reaching it.
    if (message == 0)
        ZkPanels::ForgetIfGone(mVideoType, p1);
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CVideoTypeController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CMediaInfo::kSplitterTypeChanged) {
        ReflectSplitterType();
        return true;
    }
    return CObjectController::Respond(what, sender, a, b);
}
