#pragma once

#include "zkbase/PersistObject.h"

#include <new>

// Shared steps of the property setters of zktimedata.
namespace zktimedata {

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

template <class T>
CPersistObject* CloneOf(const T& source)
{
    T* copy = new (std::nothrow) T();
    if (copy)
        *copy = source;
    return copy;
}

} // namespace zktimedata

#define ZKTIMEDATA_PERSIST_IMPLEMENT(Class)                                      \
    LONG Class::GetObjectType() { return kType; }                                \
    CPersistObject* Class::Clone() { return zktimedata::CloneOf(*this); }        \
    CPersistObject* Class::Create() { return new (std::nothrow) Class(); }       \
    bool Class::Initialize()                                                     \
    {                                                                            \
        sMetaClass.SetType(kType);                                               \
        sMetaClass.SetNewObjectFunc(&Class::Create);                             \
        return true;                                                             \
    }

// The setter of property Name (field mName): validate, return false when
// nothing changes, assign, notify `code`, then the side effect.
#define ZKTIMEDATA_PROPERTY_SETTER(Class, Name, Type, code)                                \
    bool Class::Set##Name(Type value)                                                     \
    {                                                                                     \
        if (!zktimedata::AssignProperty(*this, m##Name, Validate##Name(value), (code)))   \
            return false;                                                                 \
        SideEffect##Name##Changed();                                                      \
        return true;                                                                      \
    }
