#pragma once

#include <new>
#include <string>

#include "zkbase/Broadcaster.h"
#include "zkbase/PersistObject.h"
#include "zkwinui/PersistUtils.h"

// Shared steps of the property setters and the record readers of zkmedia.
namespace zkmedia {

// Compares the validated candidate with the stored value; when they differ,
// stores it and notifies `code`. Answers whether the value changed (the
// caller then runs the side effect).
template <class T>
bool AssignProperty(CPersistObject& owner, T& field, const T& candidate, LONG code)
{
    if (field == candidate)
        return false;
    field = candidate;
    owner.Notify(code, 0, 0);
    return true;
}

// Moves a monitor's watch from the object in `field` to `value`: it stops
// listening to the old one, stores the new one and listens to it.
// `registered` remembers the object as the broadcaster it was registered
// with, to know it in message 0 once its derived parts are gone. Setting
// the object already watched does nothing, except that a copied monitor,
// registered nowhere, registers again. Answers whether anything changed.
template <class T>
bool RebindWatch(CListener& self, T*& field, const CBroadcaster*& registered, T* value)
{
    if (value == field && (value == nullptr || self.IsListeningTo(registered)))
        return false;
    if (field != nullptr && field != value && self.IsListeningTo(registered))
        field->RemoveListener(&self);
    field = value;
    registered = value;
    if (value != nullptr && !self.IsListeningTo(value))
        value->AddListener(&self);
    return true;
}

// Message 0 from `gone`: forgets the watched object when it is the one.
template <class T>
void ForgetWatch(const void* gone, T*& field, const CBroadcaster*& registered)
{
    if (gone != nullptr && gone == registered) {
        field = nullptr;
        registered = nullptr;
    }
}

// The aspect-ratio snap: within 0.0001 of 4/3 or 16/9 becomes exactly that.
double SnapAspectRatio(double ratio);

} // namespace zkmedia

namespace zkmedia {

// A new default-constructed object assigned from `source`; null when memory
// runs out.
template <class T>
CPersistObject* CloneOf(const T& source)
{
    T* copy = new (std::nothrow) T();
    if (copy)
        *copy = source;
    return copy;
}

} // namespace zkmedia

// Defines the stubs that ZKMEDIA_PERSIST_STUBS declares, but IsInstanceOf.
#define ZKMEDIA_PERSIST_IMPLEMENT(Class)                                         \
    LONG Class::GetObjectType() { return kType; }                                \
    CPersistObject* Class::Clone() { return zkmedia::CloneOf(*this); }           \
    CPersistObject* Class::Create() { return new (std::nothrow) Class(); }       \
    bool Class::Initialize()                                                     \
    {                                                                            \
        sMetaClass.SetType(kType);                                               \
        sMetaClass.SetNewObjectFunc(&Class::Create);                             \
        return true;                                                             \
    }

// Defines the setter of property Name (field mName) that follows the
// pattern: validate, return false when nothing changes, assign, notify
// `code`, then the side effect.
#define ZKMEDIA_PROPERTY_SETTER(Class, Name, Type, code)                                \
    bool Class::Set##Name(Type value)                                                  \
    {                                                                                  \
        if (!zkmedia::AssignProperty(*this, m##Name, Validate##Name(value), (code)))   \
            return false;                                                              \
        SideEffect##Name##Changed();                                                   \
        return true;                                                                   \
    }
