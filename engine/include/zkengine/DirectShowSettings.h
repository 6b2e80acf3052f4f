// UDirectShowSettings: the engine's two switches in settings.ini of the
// program directory, read into the statics when an object is built and
// written back when it goes. The DirectShow application holds one for the
// life of the process.
//
//   [Mpeg Audio] Decode=3          1 left, 2 right, anything else both mixed
//   [Sound Card] Hardware Buffer=0 1: ask the sound card for three buffers
#pragma once

#include "plat/afx.h"

#include "zkengine/ZkEngineExport.h"

class ZKENGINE_API UDirectShowSettings {
public:
    UDirectShowSettings();
    UDirectShowSettings(const UDirectShowSettings&) = delete;
    UDirectShowSettings& operator=(const UDirectShowSettings&) = delete;
    virtual ~UDirectShowSettings();

    // The program directory's settings.ini, or the file SetSettingsFile
    // named (tests point it into a folder of their own).
    static CString GetSettingsFile();
    static void SetSettingsFile(const char* path);

    static long sMpegAudioChannel;
    static bool sUseSoundCardBuffer;
};
