#pragma once

#include "zkbase/Broadcaster.h"

// The base of the controllers that bind controls to a settings object. A
// controller listens to the object (it never owns it) and refreshes itself
// each time the object was loaded; property notifications are its
// subclass's business.
class ZKBASE_API CObjectController : public CListener, public CBroadcaster {
public:
    CObjectController();
    ~CObjectController() override;

    // Notification 1 (the object was loaded): Refresh, then NotifyChange.
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    virtual void Refresh();
    virtual void Enable();
    virtual void Disable();
    // A summary of the setting, in the shared scratch area; empty here.
    virtual char* GetText();
    virtual void NotifyChange();
};
