/*
 * Keeps a panel's audio codec controls and one CAudioCodec in step, in both directions. The
 * Populate methods fill the lists with what the codec's compressor supports, the Reflect methods
 * select the codec's current values, and the Enter methods write the user's choice back.
 * Reflecting runs as a chain from codec to sample rate, channels, bits and bitrate, since the
 * choices at each step depend on the values before it. Changes broadcast by the codec arrive in
 * Respond, which joins the chain at the value that changed. The controls are borrowed, and most
 * methods do nothing until their windows exist.
 */
#include "zkpanels/AudioCodecController.h"

#include "zkpanels/ModelBinding.h"

#include "zkbase/PointerList.h"
#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkmedia/AudioCodec.h"
#include "zkwinui/WindowsUtils.h"

#include <cstring>

// These texts are both shown and compared: the Enter methods recognise a choice by matching the
// selected text with the same constant. Two entries of one list must therefore never share a text.
const char* const CAudioCodecController::kAudioRemuxText = "Do not re-encode";
const char* const CAudioCodecController::k8khzText = "8 khz - Poor";
const char* const CAudioCodecController::k11khzText = "11.025 khz - Low";
const char* const CAudioCodecController::k12khzText = "12 khz";
const char* const CAudioCodecController::k16khzText = "16 khz";
const char* const CAudioCodecController::k22khzText = "22.05 khz - Medium";
const char* const CAudioCodecController::k24khzText = "24 khz";
const char* const CAudioCodecController::k32khzText = "32 khz";
const char* const CAudioCodecController::k44khzText = "44.1 khz - CD Quality";
const char* const CAudioCodecController::k48khzText = "48 khz - DVD Quality";
const char* const CAudioCodecController::k8bitText = "8 bits - Low";
const char* const CAudioCodecController::k16bitText = "16 bits - Normal";

namespace {

// Display name of a codec that passes the audio through. ReflectAudioCodec and EnterAudioCodec
// translate between it and the kAudioRemuxText row.
const char* const kPassThrough = "*";

// The text field holds the address of the class constant, so the string itself is *rate.text.
struct SRate {
    unsigned long hz;
    const char* const* text;
};

// Every rate text, in list order; 12 kHz is matched but never offered.
const SRate kRates[] = {
    {8000, &CAudioCodecController::k8khzText},   {11025, &CAudioCodecController::k11khzText},
    {12000, &CAudioCodecController::k12khzText}, {16000, &CAudioCodecController::k16khzText},
    {22050, &CAudioCodecController::k22khzText}, {24000, &CAudioCodecController::k24khzText},
    {32000, &CAudioCodecController::k32khzText}, {44100, &CAudioCodecController::k44khzText},
    {48000, &CAudioCodecController::k48khzText},
};

// True when the control is bound and its window has been created; a CWnd object can exist without
// a window.
bool Has(CWnd* window)
{
    return window && window->GetSafeHwnd();
}

// The -1 searches the list from its start. When nothing matches, FindStringExact returns -1 as
// well, and SetCurSel(-1) clears the selection.
void SelectExact(CComboBox* combo, const char* text)
{
    combo->SetCurSel(combo->FindStringExact(-1, text));
}

// Gives an empty string when nothing is selected, because GetCurSel is then negative. The callers
// need no separate test for that.
CString SelectedText(CComboBox* combo)
{
    CString text;
    const int index = combo->GetCurSel();
    if (index >= 0)
        combo->GetLBText(index, text);
    return text;
}

// Null for a rate outside the table. It does return the 12 kHz text, which the list never
// contains, so callers deal with that rate themselves.
const char* RateTableText(unsigned long hz)
{
    for (const SRate& rate : kRates)
        if (rate.hz == hz)
            return *rate.text;
    return nullptr;
}

} // namespace

CAudioCodecController::CAudioCodecController()
    : mSplitterType(0), mAllowRemux(false), mRemux(false), mCodec(nullptr), mCodecCombo(nullptr),
      mSampleRateCombo(nullptr), mBitsCombo(nullptr), mStereoButton(nullptr), mMonoButton(nullptr),
      mBitrateCombo(nullptr), mSampleRateLabel(nullptr), mBitsLabel(nullptr), mBitrateLabel(nullptr)
{
}

CAudioCodecController::~CAudioCodecController()
{
    // When this drops a bound codec, Refresh disables the controls, so they must still exist here
    // or have been cleared through SetControls.
    SetAudioCodec(nullptr);
}

// Stores the pointers without taking ownership or filling anything. Call Refresh afterwards to
// show a codec that is already bound.
void CAudioCodecController::SetControls(CComboBox* codec, CComboBox* sampleRate, CComboBox* bitsPerSample,
                                        CButton* stereo, CButton* mono, CComboBox* bitrate)
{
    mCodecCombo = codec;
    mSampleRateCombo = sampleRate;
    mBitsCombo = bitsPerSample;
    mStereoButton = stereo;
    mMonoButton = mono;
    mBitrateCombo = bitrate;
}

void CAudioCodecController::SetStatics(CStatic* sampleRateLabel, CStatic* bitsLabel, CStatic* bitrateLabel)
{
    mSampleRateLabel = sampleRateLabel;
    mBitsLabel = bitsLabel;
    mBitrateLabel = bitrateLabel;
}

void CAudioCodecController::SetAudioCodec(CAudioCodec* codec)
{
    if (ZkPanels::Rebind(this, mCodec, codec))
        Refresh();
}

// Fills each list before reflecting. ReflectAudioCodec selects in the codec list but doesn't
// refill it, and its chain stops at the first missing control, so the separate calls also reach
// lists beyond such a gap.
void CAudioCodecController::SetSplitterType(ESplitterType type)
{
    if (type == mSplitterType)
        return;
    mSplitterType = type;
    PopulateAudioCodecCombo();
    PopulateSampleRateCombo();
    PopulateChannelCount();
    PopulateBitsPerSampleCombo();
    PopulateBitrateCombo();
    ReflectAudioCodec();
}

// Looks the compressor up by display name at each call, so the result follows a changed codec. It
// is null without a catalogue or a codec, and callers must expect that.
CAudioCompressor* CAudioCodecController::GetCompressor() const
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mCodec)
        return nullptr;
    const CString name = mCodec->GetDisplayName();
    return system->FindAudioCompressor(static_cast<const char*>(name));
}

// Clears the list first, so without a codec or a catalogue it is left empty. Rows carry friendly
// names, and selecting or reading one must go through the same translation.
void CAudioCodecController::PopulateAudioCodecCombo()
{
    if (!Has(mCodecCombo))
        return;
    mCodecCombo->ResetContent();
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!mCodec || !system)
        return;
    // The remux row goes in ahead of the compressors because ReflectAudioCodec selects it as row
    // 0.
    if (mSplitterType == kSplitterAvi && mAllowRemux)
        mCodecCombo->AddString(kAudioRemuxText);
    for (int i = 0; i < system->GetAudioCompressorCount(); ++i) {
        CAudioCompressor* compressor = system->GetAudioCompressor(i);
        if (compressor && compressor->GetMuxSupport(mSplitterType) == kMuxSupported)
            mCodecCombo->AddString(CDirectShowSystem::AudioCodecToFriendlyName(compressor->GetDisplayName()));
    }
}

// Offers a rate if the compressor has some setting with it for this container, whatever the
// channels or bits.
void CAudioCodecController::PopulateSampleRateCombo()
{
    if (!Has(mSampleRateCombo))
        return;
    mSampleRateCombo->ResetContent();
    CAudioCompressor* compressor = GetCompressor();
    if (!compressor)
        return;
    for (const SRate& rate : kRates)
        if (rate.hz != 12000 && compressor->HasSetting(mSplitterType, rate.hz))
            mSampleRateCombo->AddString(*rate.text);
}

// Enables each button by the current sample rate. If the compressor has just mono settings at 8000
// Hz, Stereo is greyed out at that rate and may return at another. Without a compressor nothing is
// ruled out, so both stay enabled.
void CAudioCodecController::PopulateChannelCount()
{
    if (!Has(mStereoButton) || !Has(mMonoButton))
        return;
    if (!mCodec) {
        mStereoButton->EnableWindow(FALSE);
        mMonoButton->EnableWindow(FALSE);
        return;
    }
    CAudioCompressor* compressor = GetCompressor();
    const unsigned long rate = mCodec->GetSampleRate();
    mStereoButton->EnableWindow(!compressor || compressor->HasSetting(mSplitterType, rate, 2));
    mMonoButton->EnableWindow(!compressor || compressor->HasSetting(mSplitterType, rate, 1));
}

// Tests 8 and 16 bits against the current rate and channel count. If neither fits, the list stays
// empty and ReflectBitsPerSample hides the row.
void CAudioCodecController::PopulateBitsPerSampleCombo()
{
    if (!Has(mBitsCombo))
        return;
    mBitsCombo->ResetContent();
    CAudioCompressor* compressor = GetCompressor();
    if (!compressor)
        return;
    const unsigned long rate = mCodec->GetSampleRate();
    const unsigned short channels = mCodec->GetChannelCount();
    if (compressor->HasSetting(mSplitterType, rate, channels, 8))
        mBitsCombo->AddString(k8bitText);
    if (compressor->HasSetting(mSplitterType, rate, channels, 16))
        mBitsCombo->AddString(k16bitText);
}

void CAudioCodecController::PopulateBitrateCombo()
{
    if (!Has(mBitrateCombo))
        return;
    mBitrateCombo->ResetContent();
    CAudioCompressor* compressor = GetCompressor();
    if (!compressor)
        return;
    CPointerList settings;
    if (!compressor->CollectSettings(mCodec->GetSampleRate(), mCodec->GetChannelCount(), mCodec->GetBitsPerSample(),
                                     settings))
        return;
    for (int i = 0; i < settings.GetItemCount(); ++i)
        if (auto* setting = static_cast<CAudioCompressorSetting*>(settings.GetAt(i)))
            AddBitrateChoice(setting->GetBitrate());
}

void CAudioCodecController::AddBitrateChoice(unsigned long bitrate)
{
    if (!Has(mBitrateCombo))
        return;
    const int index = mBitrateCombo->AddString(GetBitrateText(bitrate));
    if (index >= 0)
        mBitrateCombo->SetItemData(index, bitrate);
}

// Takes bits per second and divides by 1000, not 1024, so 128000 gives "128.0 kb/sec".
// ReflectBitrate finds its row by this text, so both sides must use this format.
CString CAudioCodecController::GetBitrateText(unsigned long bitrate)
{
    CString text;
    text.Format("%.1f kb/sec", static_cast<double>(bitrate) / 1000.0);
    return text;
}

// Empty for 12 kHz, which is not offered, and for rates missing from the table.
CString CAudioCodecController::GetSampleRateText(unsigned long rate)
{
    if (rate == 12000)
        return CString();
    const char* text = RateTableText(rate);
    return CString(text ? text : "");
}

CString CAudioCodecController::GetChannelText(unsigned short channels)
{
    return CString(channels == 1 ? "Mono" : channels == 2 ? "Stereo" : "");
}

// Sets mRemux before going down the chain, since the later steps read it to decide whether their
// rows are shown. Re-encoding settings mean nothing when the audio is passed through.
void CAudioCodecController::ReflectAudioCodec()
{
    if (Has(mCodecCombo) && CDirectShowSystem::sSystem && mCodec) {
        const CString name = mCodec->GetDisplayName();
        if (name == kPassThrough) {
            mCodecCombo->SetCurSel(0);
            mRemux = true;
        } else {
            SelectExact(mCodecCombo, CDirectShowSystem::AudioCodecToFriendlyName(name));
            mRemux = false;
        }
    }
    PopulateSampleRateCombo();
    ReflectSampleRate();
}

// Selects the rate, then refills what depends on it. A rate without a row, 12 kHz included, leaves
// the combo with no selection. Without a sample rate combo the chain ends here.
void CAudioCodecController::ReflectSampleRate()
{
    if (!Has(mSampleRateCombo) || !mCodec)
        return;
    UWindowsUtils::ShowWindow(mSampleRateLabel, !mRemux);
    UWindowsUtils::ShowWindow(mSampleRateCombo, !mRemux);
    const char* text = RateTableText(mCodec->GetSampleRate());
    mSampleRateCombo->SetCurSel(text ? mSampleRateCombo->FindStringExact(-1, text) : -1);
    PopulateChannelCount();
    ReflectChannelCount();
}

void CAudioCodecController::ReflectChannelCount()
{
    if (!Has(mStereoButton) || !Has(mMonoButton) || !mCodec)
        return;
    UWindowsUtils::ShowWindow(mStereoButton, !mRemux);
    UWindowsUtils::ShowWindow(mMonoButton, !mRemux);
    // Any count other than 2 checks Mono, so exactly one button is checked.
    const bool stereo = mCodec->GetChannelCount() == 2;
    mStereoButton->SetCheck(stereo ? BST_CHECKED : BST_UNCHECKED);
    mMonoButton->SetCheck(stereo ? BST_UNCHECKED : BST_CHECKED);
    PopulateBitsPerSampleCombo();
    ReflectBitsPerSample();
}

// Needs the list filled beforehand, as its emptiness decides whether the row is shown. A depth
// other than 8 or 16 clears the selection.
void CAudioCodecController::ReflectBitsPerSample()
{
    if (!Has(mBitsCombo) || !mCodec)
        return;
    const bool filled = mBitsCombo->GetCount() > 0;
    UWindowsUtils::ShowWindow(mBitsLabel, filled && !mRemux);
    UWindowsUtils::ShowWindow(mBitsCombo, filled && !mRemux);
    if (filled) {
        const USHORT bits = mCodec->GetBitsPerSample();
        if (bits == 8)
            SelectExact(mBitsCombo, k8bitText);
        else if (bits == 16)
            SelectExact(mBitsCombo, k16bitText);
        else
            mBitsCombo->SetCurSel(-1);
    }
    PopulateBitrateCombo();
    ReflectBitrate();
}

// Last step of the chain. It doesn't refill the list, so a bitrate change alone costs just a new
// selection.
void CAudioCodecController::ReflectBitrate()
{
    if (!Has(mBitrateCombo) || !mCodec)
        return;
    const bool filled = mBitrateCombo->GetCount() > 0;
    UWindowsUtils::ShowWindow(mBitrateLabel, filled && !mRemux);
    UWindowsUtils::ShowWindow(mBitrateCombo, filled && !mRemux);
    if (filled)
        SelectExact(mBitrateCombo, GetBitrateText(mCodec->GetBitrate()));
}

// If the codec refuses the name, the combo is put back to the codec's value. An accepted name is
// reflected through Respond when the codec announces it.
void CAudioCodecController::EnterAudioCodec()
{
    if (!Has(mCodecCombo) || !CDirectShowSystem::sSystem || !mCodec)
        return;
    CString text = SelectedText(mCodecCombo);
    if (text == kAudioRemuxText)
        text = kPassThrough;
    if (!mCodec->SetDisplayName(CDirectShowSystem::AudioCodecFromFriendlyName(text)))
        ReflectAudioCodec();
}

// Turns the selected text back into hertz through kRates. No selection gives an empty text that
// matches no rate, so the old value is shown again.
void CAudioCodecController::EnterSampleRate()
{
    if (!Has(mSampleRateCombo) || !mCodec)
        return;
    const CString text = SelectedText(mSampleRateCombo);
    for (const SRate& rate : kRates)
        if (text == *rate.text) {
            if (!mCodec->SetSampleRate(rate.hz))
                ReflectSampleRate();
            return;
        }
    ReflectSampleRate();
}

// Reflects whether or not the codec took the count, because the click may already have moved the
// check mark.
void CAudioCodecController::EnterMono()
{
    if (mCodec)
        mCodec->SetChannelCount(1);
    ReflectChannelCount();
}

void CAudioCodecController::EnterStereo()
{
    if (mCodec)
        mCodec->SetChannelCount(2);
    ReflectChannelCount();
}

// Zero stands for a text that is neither choice, and is never passed to the codec.
void CAudioCodecController::EnterBitsPerSample()
{
    if (!Has(mBitsCombo) || !mCodec)
        return;
    const CString text = SelectedText(mBitsCombo);
    const USHORT bits = text == k8bitText ? 8 : text == k16bitText ? 16 : 0;
    if (bits == 0 || !mCodec->SetBitsPerSample(bits))
        ReflectBitsPerSample();
}

void CAudioCodecController::EnterBitrate()
{
    if (!Has(mBitrateCombo) || !mCodec)
        return;
    const int index = mBitrateCombo->GetCurSel();
    if (index < 0 || !mCodec->SetBitrate(static_cast<ULONG>(mBitrateCombo->GetItemData(index))))
        ReflectBitrate();
}

void CAudioCodecController::EnableAll(bool enable)
{
    UWindowsUtils::EnableWindow(mCodecCombo, enable);
    UWindowsUtils::EnableWindow(mSampleRateCombo, enable);
    UWindowsUtils::EnableWindow(mBitsCombo, enable);
    UWindowsUtils::EnableWindow(mStereoButton, enable);
    UWindowsUtils::EnableWindow(mMonoButton, enable);
    UWindowsUtils::EnableWindow(mBitrateCombo, enable);
}

// Enabling comes first because PopulateChannelCount may then disable Stereo or Mono again; in the
// other order an unsupported choice could be clicked. Without a codec the controls are just
// disabled and keep their contents.
void CAudioCodecController::Refresh()
{
    if (!mCodec) {
        EnableAll(false);
        return;
    }
    EnableAll(true);
    PopulateAudioCodecCombo();
    PopulateSampleRateCombo();
    PopulateChannelCount();
    PopulateBitsPerSampleCombo();
    PopulateBitrateCombo();
    ReflectAudioCodec();
}

// Refresh has the last word, so without a codec the controls end up disabled after all.
void CAudioCodecController::Enable()
{
    EnableAll(true);
    Refresh();
}

// Lasts until the next Refresh, which enables the controls again if a codec is bound.
void CAudioCodecController::Disable()
{
    EnableAll(false);
}

// For 44100 Hz and two channels this gives "44.1 khz - CD Quality Stereo". An unknown rate or
// count leaves its part empty, but the space between them stays.
char* CAudioCodecController::GetText(bool&)
{
    if (!mCodec)
        return UStringBuffer::Text("");
    return UStringBuffer::Text(GetSampleRateText(mCodec->GetSampleRate()) + " " +
                               GetChannelText(mCodec->GetChannelCount()));
}

// Message 0 may report that the codec is gone, so its pointer is checked before the base class
// handles the message.
bool CAudioCodecController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0)
        ZkPanels::ForgetIfGone(mCodec, p1);
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CAudioCodecController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    switch (what) {
    case CAudioCodec::kDisplayNameChanged:
        ReflectAudioCodec();
        return true;
    case CAudioCodec::kBitrateChanged:
        ReflectBitrate();
        return true;
    case CAudioInfo::kSampleRateChanged:
        ReflectSampleRate();
        return true;
    case CAudioInfo::kChannelCountChanged:
        ReflectChannelCount();
        return true;
    case CAudioInfo::kBitsPerSampleChanged:
        ReflectBitsPerSample();
        return true;
    default:
        return CObjectController::Respond(what, sender, a, b);
    }
}
