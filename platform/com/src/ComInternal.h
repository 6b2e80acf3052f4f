// Shared internals of platcom: reference counting for the objects of the
// library and UTF-16 helpers.
#pragma once

#include "plat/com.h"

#include <atomic>
#include <string>

namespace platcom {

// AddRef and Release for a class with an `std::atomic<ULONG> mRefs` member
// that starts at 1 and a virtual destructor.
#define PLATCOM_REFCOUNT                                          \
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }    \
    STDMETHODIMP_(ULONG) Release() override                       \
    {                                                             \
        ULONG left = --mRefs;                                     \
        if (left == 0)                                            \
            delete this;                                          \
        return left;                                              \
    }                                                             \
    std::atomic<ULONG> mRefs{1}

// Hands out `object` with one more reference.
template <class T>
HRESULT Answer(T* object, void** ppv)
{
    object->AddRef();
    *ppv = object;
    return S_OK;
}

// A function found by GetProcAddress as the type it has. The cast goes
// through void (*)(), the one function type that converts without warning.
template <class To>
To ProcAs(FARPROC proc)
{
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(proc));
}

std::u16string ToU16(const char* text);
std::string ToUtf8(const OLECHAR* text);
// Length of a NUL-terminated UTF-16 text.
size_t Length(const OLECHAR* text);
// ASCII-case-insensitive equality of UTF-16 texts.
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
// A copy in CoTaskMemAlloc memory; null when memory runs out.
LPOLESTR TaskCopy(const OLECHAR* text);

} // namespace platcom
