/*
 * Asks the user for a video export format and turns the answer into a splitter type. One table of
 * label and type pairs fills the selector and also decodes the chosen text, so the two cannot
 * drift apart. The result is 0 both when the prompt is cancelled and when the booster pack check
 * turns the choice down.
 */
#include "zkpanels/OutputFormatSelector.h"

#include "zkpanels/ZelkoraBoosterPack.h"

#include "zkmedia/AudioWriter.h"
#include "zkmedia/VideoType.h"
#include "zkwinui/Selector.h"

#include <cstring>

// These texts are keys as well as captions, since PromptSelection recognises the answer by
// comparing it with them. Labels used in the prompt table must therefore differ from one another;
// the audio labels are not in that table.
const char* const UOutputFormatSelector::kAudioWavText = "WAV - Waveform";
const char* const UOutputFormatSelector::kAudioMp3Text = "MP3 - MPEG Layer-3";
const char* const UOutputFormatSelector::kAudioWmaText = "WMA - Windows Media Audio";
const char* const UOutputFormatSelector::kAudioAacText = "AAC - MPEG-4 AAC Audio";
const char* const UOutputFormatSelector::kAudioAviText = "AVI (Audio Only)";
const char* const UOutputFormatSelector::kAudioAiffText = "AIFF - Audio Interchanged File Format";
const char* const UOutputFormatSelector::kAudioOggText = "OGG - OGG Vorbis";
const char* const UOutputFormatSelector::kVideoAviText = "AVI - Audio Video Interleave";
const char* const UOutputFormatSelector::kVideoWmvText = "WMV - Windows Media Video";
const char* const UOutputFormatSelector::kVideo3ivxText = "MP4 - MPEG-4";
const char* const UOutputFormatSelector::kVideoDivxText = "DivX ;)";
const char* const UOutputFormatSelector::kVideoXvidText = "XviD";
const char* const UOutputFormatSelector::kVideoDvText = "DV - Digital Video";
const char* const UOutputFormatSelector::kVideoMpeg1Text = "MPEG-1";
const char* const UOutputFormatSelector::kVideoMpeg2Text = "MPEG-2";
const char* const UOutputFormatSelector::kVideoMovText = "MOV - QuickTime Movie";
const char* const UOutputFormatSelector::kVideoMobileText = "3GPP - Mobile Video";
const char* const UOutputFormatSelector::kVideoAnimatedGifText = "Animated GIF";
const char* const UOutputFormatSelector::kVideoOggText = "OGM - OGG Media";
const char* const UOutputFormatSelector::kVideoMatroskaText = "MKV - Matroska";
const char* const UOutputFormatSelector::kVideoImageFilesText = "Image Files";
const char* const UOutputFormatSelector::kVideoFlashText = "SWF - Flash";

namespace {

struct Entry {
    // Address of the label constant, not the text itself, so it is dereferenced once to get the
    // string.
    const char* const* label;
    ESplitterType type;
};

// The order here is the order in which formats are added to the selector. A new format needs a row
// here to be offered and recognised.
const Entry kPromptEntries[] = {
    {&UOutputFormatSelector::kVideoAviText, kSplitterAvi},
    {&UOutputFormatSelector::kVideoWmvText, kSplitterWindowsMedia},
    {&UOutputFormatSelector::kVideo3ivxText, kSplitterMp4},
    {&UOutputFormatSelector::kVideoDivxText, kSplitterDivX},
    {&UOutputFormatSelector::kVideoXvidText, kSplitterXviD},
    {&UOutputFormatSelector::kVideoDvText, kSplitterDvFile},
    {&UOutputFormatSelector::kVideoMpeg1Text, kSplitterMpeg1},
    {&UOutputFormatSelector::kVideoMpeg2Text, kSplitterMpeg2},
    {&UOutputFormatSelector::kVideoMovText, kSplitterQuickTime},
    {&UOutputFormatSelector::kVideoOggText, kSplitterOgg},
    {&UOutputFormatSelector::kVideoMatroskaText, kSplitterMatroska},
    {&UOutputFormatSelector::kVideoMobileText, kSplitter3gpp},
    {&UOutputFormatSelector::kVideoAnimatedGifText, kSplitterAnimatedGif},
    {&UOutputFormatSelector::kVideoImageFilesText, kSplitterImageFiles},
    {&UOutputFormatSelector::kVideoFlashText, kSplitterSwf},
};

} // namespace

void UOutputFormatSelector::AddSelection(CAudioWriter& writer, CSelector& selector, ESplitterType type,
                                         const char* label)
{
    // The flag is true for the row whose type equals the writer's current video type, and false
    // for the others. If the current type has no row, no entry is flagged.
    selector.AddSelection(label, writer.GetVideoType().GetSplitterType() == type);
}

ESplitterType UOutputFormatSelector::PromptSelection(CAudioWriter& writer)
{
    CSelector selector(nullptr);
    selector.SetTitle("Select Export File Type");
    selector.SetPromptText("Which format do you want to export to?");
    for (const Entry& entry : kPromptEntries)
        AddSelection(writer, selector, entry.type, *entry.label);
    ESplitterType result = 0;
    if (selector.Prompt()) {
        const CString& answer = selector.GetResponseText();
        for (const Entry& entry : kPromptEntries) {
            // The comparison is exact and case-sensitive. Choosing "MKV - Matroska" passes ten
            // rows, matches the eleventh and yields kSplitterMatroska, which then goes to the
            // booster pack check. If that returns false, the caller gets 0, just as after a
            // cancelled prompt.
            if (std::strcmp(answer, *entry.label) == 0) {
                result = entry.type;
                break;
            }
        }
        // Only a real choice is checked: a cancelled prompt says nothing.
        if (!UZelkoraBoosterPack::CheckVideoOutputWithPrompt(result))
            result = 0;
    }
    return result;
}
