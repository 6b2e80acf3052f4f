// Keeps a CAudioSource on an existing sound capture device and, when the
// device changes, picks the input line whose name says microphone. The
// device is named as the catalogue finds it (its display name).
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/Broadcaster.h"

class CAudioSource;

class ZKPANELS_API CAudioSourceMonitor : public CListener {
public:
    CAudioSourceMonitor();
    ~CAudioSourceMonitor() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    virtual void SetAudioSource(CAudioSource* source);
    virtual void FirstDevice();
    virtual void SideEffectDeviceChanged();

    CAudioSource* GetAudioSource() const { return mSource; }

private:
    CAudioSource* mSource;
};
