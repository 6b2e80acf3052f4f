#pragma once

#include "zkbase/PointerList.h"

class CListener;
class CBroadcaster;

// The record passed by address as p1 of message 1. `a` and `b` may carry
// pointers, so they are pointer-wide.
struct SNotification {
    LONG what;
    CBroadcaster* sender;
    LPARAM a;
    LPARAM b;
};

// The sending side of the notification scheme. A broadcast reaches each
// listener registered when it starts at most once, the last registered
// first; message 0 (the broadcaster is going away) reaches every listener.
class ZKBASE_API CBroadcaster {
public:
    CBroadcaster();
    // Copies the broadcasting switch only; the copy has no listeners.
    CBroadcaster(const CBroadcaster& other);
    virtual ~CBroadcaster();

    // Copies the broadcasting switch only; registrations stay as they are.
    CBroadcaster& operator=(const CBroadcaster& other);

    void AddListener(CListener* listener);
    void RemoveListener(CListener* listener);
    void StartBroadcasting() { mBroadcasting = true; }
    void StopBroadcasting() { mBroadcasting = false; }
    bool IsBroadcasting() const { return mBroadcasting; }
    bool Broadcast(LONG message, const void* p1, const void* p2);
    bool Notify(LONG what, LPARAM a, LPARAM b);

    int GetListenerCount() const { return mListeners.GetItemCount(); }
    bool HasListener(const CListener* listener) const { return mListeners.GetIndex(listener) >= 0; }

private:
    CPointerList mListeners;
    bool mBroadcasting;
};

// The receiving side. A class that listens overrides Respond for
// notifications or ListenToMessage for numbered events, and hands every
// message it does not handle to the base.
class ZKBASE_API CListener {
public:
    CListener();
    // Copies the listening switch only; the copy is registered nowhere.
    CListener(const CListener& other);
    virtual ~CListener();

    CListener& operator=(const CListener& other);

    void AddBroadcaster(CBroadcaster* broadcaster);
    void RemoveBroadcaster(CBroadcaster* broadcaster);
    void StartListening() { mListening = true; }
    void StopListening() { mListening = false; }
    bool IsListening() const { return mListening; }

    virtual bool ListenToMessage(LONG message, const void* p1, const void* p2);
    virtual bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b);

    int GetBroadcasterCount() const { return mBroadcasters.GetItemCount(); }
    bool IsListeningTo(const CBroadcaster* broadcaster) const { return mBroadcasters.GetIndex(broadcaster) >= 0; }

private:
    CPointerList mBroadcasters;
    bool mListening;
};
