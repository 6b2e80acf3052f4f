/*
 * Connects a Windows Media codec model to a version combo, a profile combo and a text field. The
 * Populate methods fill the lists from the system's profiles, the Reflect methods show the model's
 * values, and the Enter methods write a choice to the model and restore the display when it is
 * refused. Changes reported by the model come back through Respond and use the same Reflect
 * methods. The profile list depends on the version, so it must be rebuilt before a profile is
 * selected in it.
 */
#include "zkpanels/WindowsMediaController.h"

#include "zkpanels/ModelBinding.h"

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/WmProfile.h"
#include "zkmedia/WmCodec.h"
#include "zkwinui/Selector.h"

#include <cstdlib>

namespace {

bool Has(CWnd* window)
{
    return window && window->GetSafeHwnd();
}

// An index below zero, which a combo gives when nothing is selected, yields an empty text. The
// combo itself must be valid; callers check it with Has.
CString EntryText(CComboBox* combo, int index)
{
    CString text;
    if (index >= 0)
        combo->GetLBText(index, text);
    return text;
}

} // namespace

CWindowsMediaController::CWindowsMediaController(bool audioOnly)
    : mAudioOnly(audioOnly), mVersionCombo(nullptr), mProfileCombo(nullptr), mProfileText(nullptr),
      mSelectButton(nullptr), mPreviousButton(nullptr), mNextButton(nullptr), mCodec(nullptr)
{
}

CWindowsMediaController::~CWindowsMediaController()
{
    // Unbinding a codec runs Refresh, which touches the controls, so controls handed to this
    // object must still exist when it is destroyed with a codec bound.
    SetWmCodec(nullptr);
}

void CWindowsMediaController::SetControls(CComboBox* version, CComboBox* profile)
{
    mVersionCombo = version;
    mProfileCombo = profile;
}

void CWindowsMediaController::SetProfileControls(CStatic* profileText, CButton* select, CButton* previous,
                                                 CButton* next)
{
    mProfileText = profileText;
    mSelectButton = select;
    mPreviousButton = previous;
    mNextButton = next;
}

void CWindowsMediaController::SetWmCodec(CWmCodec* codec)
{
    if (ZkPanels::Rebind(this, mCodec, codec))
        Refresh();
}

void CWindowsMediaController::PopulateVersionCombo()
{
    if (!Has(mVersionCombo))
        return;
    mVersionCombo->ResetContent();
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system)
        return;
    // Lists just the versions that have profiles. They are all single digits, so the prefix search
    // in ReflectVersion cannot hit a longer number.
    for (unsigned short version = 1; version <= 9; ++version)
        if (system->HasProfile(version)) {
            CString text;
            text.Format("%d", version);
            mVersionCombo->AddString(text);
        }
}

void CWindowsMediaController::PopulateProfileCombo()
{
    if (!Has(mProfileCombo) || !mCodec)
        return;
    mProfileCombo->ResetContent();
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system)
        return;
    for (int i = 0; i < system->GetProfileCount(); ++i) {
        CWmProfile* profile = system->GetProfile(i);
        // Audio is required in both modes. Audio-only mode then takes profiles without video, and
        // the other mode takes those with it.
        if (profile && profile->GetVersion() == mCodec->GetVersion() && profile->HasAudio() &&
            profile->HasVideo() != mAudioOnly)
            mProfileCombo->AddString(profile->GetName());
    }
}

void CWindowsMediaController::ReflectVersion()
{
    if (Has(mVersionCombo) && mCodec) {
        CString text;
        text.Format("%d", mCodec->GetVersion());
        // A version that is not listed gives -1, and setting that clears the selection rather than
        // leaving a wrong one showing.
        mVersionCombo->SetCurSel(mVersionCombo->FindString(-1, text));
    }
    // The profile list is rebuilt for the version first; doing so drops its selection, which
    // ReflectProfile then restores.
    PopulateProfileCombo();
    ReflectProfile();
}

void CWindowsMediaController::ReflectProfile()
{
    if (!mCodec)
        return;
    if (Has(mProfileCombo))
        mProfileCombo->SetCurSel(mProfileCombo->FindStringExact(-1, mCodec->GetProfile()));
    if (Has(mProfileText))
        mProfileText->SetWindowText(mCodec->GetProfile());
}

void CWindowsMediaController::EnterVersion()
{
    if (!Has(mVersionCombo) || !mCodec)
        return;
    const CString text = EntryText(mVersionCombo, mVersionCombo->GetCurSel());
    // An empty choice or a version the codec refuses puts the display back to the model's value.
    if (text.IsEmpty() || !mCodec->SetVersion(static_cast<USHORT>(std::strtoul(text, nullptr, 10))))
        ReflectVersion();
}

void CWindowsMediaController::EnterProfile()
{
    if (!Has(mProfileCombo) || !mCodec)
        return;
    const int index = mProfileCombo->GetCurSel();
    if (index < 0 || !mCodec->SetProfile(EntryText(mProfileCombo, index)))
        ReflectProfile();
}

// Offers the entries of the profile combo, so the choice has already been narrowed to the current
// version and mode. The current profile is preselected, and cancelling leaves the codec as it was.
void CWindowsMediaController::PromptProfile()
{
    if (!mCodec || !Has(mProfileCombo))
        return;
    CSelector selector(nullptr);
    selector.SetTitle("Select Windows Media Profile");
    selector.SetPromptText("Please select a Windows Media profile from the list:");
    const CString current = mCodec->GetProfile();
    for (int i = 0; i < mProfileCombo->GetCount(); ++i) {
        const CString entry = EntryText(mProfileCombo, i);
        selector.AddSelection(entry, entry == current);
    }
    if (selector.Prompt() && mCodec->SetProfile(selector.GetResponseText()))
        ReflectProfile();
}

// Makes no checks of its own: callers must have a codec, a combo with a window and an index within
// the list.
void CWindowsMediaController::SetProfileAt(int index)
{
    if (mCodec->SetProfile(EntryText(mProfileCombo, index)))
        ReflectProfile();
}

void CWindowsMediaController::PreviousProfile()
{
    if (!mCodec || !Has(mProfileCombo))
        return;
    const int index = mProfileCombo->GetCurSel();
    // Does nothing at the first entry or when nothing is selected.
    if (index > 0)
        SetProfileAt(index - 1);
}

void CWindowsMediaController::NextProfile()
{
    if (!mCodec || !Has(mProfileCombo))
        return;
    const int index = mProfileCombo->GetCurSel();
    // With no selection it starts at entry 0. With three entries, index 2 is the last and stays;
    // with an empty list, -1 < -1 is false, so nothing happens.
    if (index < mProfileCombo->GetCount() - 1)
        SetProfileAt(index < 0 ? 0 : index + 1);
}

void CWindowsMediaController::Refresh()
{
    PopulateVersionCombo();
    PopulateProfileCombo();
    ReflectVersion();
    ReflectProfile();
}

char* CWindowsMediaController::GetText(bool&)
{
    if (!mCodec)
        return UStringBuffer::Text("");
    return UStringBuffer::Text(mCodec->GetProfile());
}

bool CWindowsMediaController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0)
        ZkPanels::ForgetIfGone(mCodec, p1);
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CWindowsMediaController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    case CWmCodec::kVersionChanged:
        ReflectVersion();
        return true;
    case CWmCodec::kProfileChanged:
        ReflectProfile();
        return true;
    default:
        return CObjectController::Respond(what, sender, a, b);
    }
}
