// CAudioRecordingAdministrator: records one audio source into one file:
// a sound capture device with one of its input lines at a chosen volume,
// or, when the name is not a sound capture device, a DV camcorder whose
// tape it starts with each Play. The output side is the writer's.
#pragma once

#include "plat/afx.h"

#include "zkengine/AudioWriterAdministrator.h"

class ZKENGINE_API CAudioRecordingAdministrator : public CAudioWriterAdministrator {
public:
    CAudioRecordingAdministrator();
    ~CAudioRecordingAdministrator() override;

    bool Create() override;
    bool CreateInputFilters() override;
    bool Play() override;
    void InformError() override;
    void SetupOutputFilters() override;
    bool ListenToMessage(LONG message, const void* first, const void* second) override;

    void SetAudioSource(const char* name) { mAudioSource = name ? name : ""; }
    void SetAudioConnector(const char* name) { mAudioConnector = name ? name : ""; }
    // Reaches a running sound card chain at once.
    void SetVolume(bool automatic, unsigned char percent);

    const CString& GetAudioSource() const { return mAudioSource; }
    const CString& GetAudioConnector() const { return mAudioConnector; }
    bool GetAutomaticVolume() const { return mAutomaticVolume; }
    unsigned char GetVolume() const { return mVolume; }
    // Overruns the capture recovered from since Create; the samples around
    // each are lost.
    long GetOverrunCount() const { return mOverrunCount; }

    // The final message of a failed Create or Play.
    static const char* const kCannotStartText;

protected:
    bool IsSoundCard() const;

    CString mAudioSource;
    CString mAudioConnector;
    bool mAutomaticVolume;
    unsigned char mVolume;
    long mOverrunCount;
};
