// How controllers and monitors hold the settings objects they follow: a
// borrowed pointer, listened to, and dropped when the object goes away.
#pragma once

#include "zkbase/Broadcaster.h"

namespace ZkPanels {

// Moves `listener` from `*slot` to `object`; false when it is the same one.
template <class T>
bool Rebind(CListener* listener, T*& slot, T* object)
{
    if (slot == object)
        return false;
    if (slot)
        static_cast<CBroadcaster*>(slot)->RemoveListener(listener);
    slot = object;
    if (slot)
        static_cast<CBroadcaster*>(slot)->AddListener(listener);
    return true;
}

// Message 0 from the object in `slot`: forget it.
template <class T>
void ForgetIfGone(T*& slot, const void* goneBroadcaster)
{
    if (slot && static_cast<const CBroadcaster*>(slot) == goneBroadcaster)
        slot = nullptr;
}

} // namespace ZkPanels
