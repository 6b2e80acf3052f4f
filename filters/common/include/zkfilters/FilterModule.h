#pragma once

// What the four filter modules share: the creation function of a factory
// table entry and the registration records of their pins.

#include <new>

#include "plat/streams.h"

// Creation function of a table entry: the object, or null with
// E_OUTOFMEMORY; a constructor's failure stands in result, and the class
// factory then destroys the object.
template <class T>
CUnknown* ZkCreateFilter(LPUNKNOWN outer, HRESULT* result)
{
    CUnknown* object = new (std::nothrow) T(outer, result);
    if (object == nullptr && result != nullptr)
        *result = E_OUTOFMEMORY;
    return object;
}

// A 100-ns time in seconds.
inline double ZkSeconds(REFERENCE_TIME t) { return double(t) * 1e-7; }
