// The file-type labels of every output list, and the prompt that asks
// which video file type to export to.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkmedia/MediaTypes.h"

class CAudioWriter;
class CSelector;

class ZKPANELS_API UOutputFormatSelector {
public:
    static const char* const kAudioWavText;
    static const char* const kAudioMp3Text;
    static const char* const kAudioWmaText;
    static const char* const kAudioAacText;
    static const char* const kAudioAviText;
    static const char* const kAudioAiffText;
    static const char* const kAudioOggText;
    static const char* const kVideoAviText;
    static const char* const kVideoWmvText;
    static const char* const kVideo3ivxText;
    static const char* const kVideoDivxText;
    static const char* const kVideoXvidText;
    static const char* const kVideoDvText;
    static const char* const kVideoMpeg1Text;
    static const char* const kVideoMpeg2Text;
    static const char* const kVideoMovText;
    static const char* const kVideoMobileText;
    static const char* const kVideoAnimatedGifText;
    static const char* const kVideoOggText;
    static const char* const kVideoMatroskaText;
    static const char* const kVideoImageFilesText;
    static const char* const kVideoFlashText;

    // The chosen type, or 0 when cancelled, unknown or not installed.
    static ESplitterType PromptSelection(CAudioWriter& writer);
    static void AddSelection(CAudioWriter& writer, CSelector& selector, ESplitterType type, const char* label);
};
