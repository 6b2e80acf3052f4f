/*
 * Passes messages from broadcasters to listeners, with each side keeping a list of the other so
 * that either may be destroyed first. Broadcast hands a message to ListenToMessage; Notify wraps
 * its values in a record sent as message 1, which the base listener unpacks for Respond. Message 0
 * announces that the broadcaster is going away.
 */
#include "zkbase/Broadcaster.h"

CBroadcaster::CBroadcaster() : mBroadcasting(true) {}

// Only the flag is copied. The other object's listeners do not have this broadcaster in their own
// lists, so copying them would break the pairing.
CBroadcaster::CBroadcaster(const CBroadcaster& other) : mBroadcasting(other.mBroadcasting) {}

CBroadcaster::~CBroadcaster()
{
    // A muted broadcaster would return early from Broadcast, and its listeners would not hear of
    // the destruction.
    mBroadcasting = true;
    Broadcast(0, this, nullptr);
    // Listeners that override ListenToMessage without handing message 0 on
    // would keep a dangling pointer; detach whatever is left.
    for (int i = mListeners.GetItemCount() - 1; i >= 0; --i) {
        auto* listener = static_cast<CListener*>(mListeners.GetAt(i));
        if (listener)
            listener->RemoveBroadcaster(this);
    }
    mListeners.RemoveAll();
}

CBroadcaster& CBroadcaster::operator=(const CBroadcaster& other)
{
    mBroadcasting = other.mBroadcasting;
    return *this;
}

void CBroadcaster::AddListener(CListener* listener)
{
    if (!listener)
        return;
    mListeners.Add(listener, -1);
    listener->AddBroadcaster(this);
}

void CBroadcaster::RemoveListener(CListener* listener)
{
    if (!listener)
        return;
    listener->RemoveBroadcaster(this);
    mListeners.Remove(listener);
}

bool CBroadcaster::Broadcast(LONG message, const void* p1, const void* p2)
{
    if (!mBroadcasting)
        return true;
    // Listeners may add or remove themselves while being called, so the walk uses a copy of the
    // list.
    CPointerList snapshot(mListeners);
    for (int i = snapshot.GetItemCount() - 1; i >= 0; --i) {
        auto* listener = static_cast<CListener*>(snapshot.GetAt(i));
        // Skips a listener that an earlier callback removed or destroyed; its pointer is compared
        // but not followed.
        if (!listener || mListeners.GetIndex(listener) < 0)
            continue;
        // Message 0 also reaches listeners that are not listening, because they too must drop
        // their pointer.
        if (message != 0 && !listener->IsListening())
            continue;
        listener->ListenToMessage(message, p1, p2);
    }
    return true;
}

bool CBroadcaster::Notify(LONG what, LPARAM a, LPARAM b)
{
    // The record lives on the stack, so a listener must not keep its address after returning.
    SNotification record{what, this, a, b};
    return Broadcast(1, &record, nullptr);
}

CListener::CListener() : mListening(true) {}

CListener::CListener(const CListener& other) : mListening(other.mListening) {}

CListener::~CListener()
{
    // RemoveListener calls back into RemoveBroadcaster, which shortens this list, so the last
    // index is read afresh on each round.
    for (int i = mBroadcasters.GetItemCount() - 1; i >= 0; i = mBroadcasters.GetItemCount() - 1) {
        auto* broadcaster = static_cast<CBroadcaster*>(mBroadcasters.GetAt(i));
        if (broadcaster)
            broadcaster->RemoveListener(this);
        else
            mBroadcasters.RemoveAt(i);
    }
}

CListener& CListener::operator=(const CListener& other)
{
    mListening = other.mListening;
    return *this;
}

void CListener::AddBroadcaster(CBroadcaster* broadcaster)
{
    mBroadcasters.Add(broadcaster, -1);
}

void CListener::RemoveBroadcaster(CBroadcaster* broadcaster)
{
    mBroadcasters.Remove(broadcaster);
}

bool CListener::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0) {
        RemoveBroadcaster(static_cast<CBroadcaster*>(const_cast<void*>(p1)));
        return true;
    }
    if (message == 1 && p1) {
        const auto* record = static_cast<const SNotification*>(p1);
        return Respond(record->what, record->sender, record->a, record->b);
    }
    return false;
}

bool CListener::Respond(LONG, CBroadcaster*, LPARAM, LPARAM)
{
    return false;
}
