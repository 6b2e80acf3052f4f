// Whether the encoder an output file type needs is present, and the
// message (with a download offer) when it is not.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkmedia/MediaTypes.h"

// What the machine can write, as the system catalogue knows it.
class ZKPANELS_API IOutputCapabilities {
public:
    virtual ~IOutputCapabilities() = default;
    virtual bool HasAudioCompressor(ESplitterType type) = 0;
    virtual bool HasVideoCompressor(ESplitterType type) = 0;
    virtual bool HasWindowsMediaWriter() = 0;
};

class ZKPANELS_API UZelkoraBoosterPack {
public:
    // Answers in place of the system catalogue's (tests); null (the
    // default) asks CDirectShowSystem::sSystem, and without a catalogue
    // no compressor or profile dependent type counts as installed.
    static void SetCapabilities(IOutputCapabilities* capabilities);
    static IOutputCapabilities* GetCapabilities();

    static bool AudioOutputInstalled(ESplitterType type);
    static bool CheckAudioOutputWithPrompt(ESplitterType type);
    static bool VideoOutputInstalled(ESplitterType type);
    static bool CheckVideoOutputWithPrompt(ESplitterType type);
};
