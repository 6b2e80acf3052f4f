// UTF-16 text helpers of the library.
#pragma once

#include <new>
#include <string>

#include "plat/dshow.h"

namespace platdshow {

inline size_t WideLength(const WCHAR* text)
{
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0)
            ++n;
    }
    return n;
}

inline bool WideEqual(const WCHAR* a, const WCHAR* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::u16string_view(a) == std::u16string_view(b);
}

// Copies at most cch - 1 characters and a NUL.
inline void WideCopy(WCHAR* dest, size_t cch, const WCHAR* src)
{
    if (cch == 0)
        return;
    size_t n = 0;
    if (src != nullptr) {
        for (; n + 1 < cch && src[n] != 0; ++n)
            dest[n] = src[n];
    }
    dest[n] = 0;
}

// A copy with new[]; null for null or when memory runs out.
inline WCHAR* WideDuplicate(const WCHAR* src)
{
    if (src == nullptr)
        return nullptr;
    size_t n = WideLength(src);
    WCHAR* copy = new (std::nothrow) WCHAR[n + 1];
    if (copy != nullptr)
        WideCopy(copy, n + 1, src);
    return copy;
}

// A copy in task memory for an out parameter.
inline HRESULT WideToTaskMem(const WCHAR* src, LPWSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    size_t n = WideLength(src);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
    if (*out == nullptr)
        return E_OUTOFMEMORY;
    WideCopy(*out, n + 1, src != nullptr ? src : u"");
    return S_OK;
}

std::string WideToUtf8(const WCHAR* text);
std::u16string Utf8ToWide(const char* text);

} // namespace platdshow
