// UDirectShowBridge: copies a settings document into the engine's
// administrator that carries it out. It holds no state and checks
// nothing: each value is passed through unchanged, so the engine never
// sees the settings classes and the settings never see the engine.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

class CAudioCaptureSetting2;
class CAudioCodec;
class CAudioRecordingAdministrator;
class CAudioSource;
class CAudioType;
class CAudioWriter;
class CAudioWriterAdministrator;
class CSaveFile;
class CWmCodec;

class ZKPANELS_API UDirectShowBridge {
public:
    static void Apply(CSaveFile& file, CAudioWriterAdministrator& administrator);
    static void Apply(CAudioCodec& codec, CAudioWriterAdministrator& administrator);
    static void Apply(CWmCodec& codec, CAudioWriterAdministrator& administrator);
    static void Apply(CAudioType& type, CAudioWriterAdministrator& administrator);
    // The type's overload, then the output file's.
    static void Apply(CAudioWriter& writer, CAudioWriterAdministrator& administrator);
    static void Apply(CAudioSource& source, CAudioRecordingAdministrator& administrator);
    // Before every new recording: the writer's overload, then the source's.
    static void Apply(CAudioCaptureSetting2& setting, CAudioRecordingAdministrator& administrator);
};
