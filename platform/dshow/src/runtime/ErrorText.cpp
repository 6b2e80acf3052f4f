/*
 * Finds the message for an HRESULT in a switch built from the PLAT_DSHOW_ERROR_TEXTS list, where a
 * code listed twice would not compile. The two entry points return the length without the
 * terminator, or 0 with the buffer untouched.
 */
#include "plat/dshow.h"

#include <cstring>

#include "../WideText.h"

namespace {
const char* TextOf(HRESULT hr)
{
    switch (hr) {
#define PLAT_DSHOW_ERROR_CASE(code, text) \
    case code:                            \
        return text;
        PLAT_DSHOW_ERROR_TEXTS(PLAT_DSHOW_ERROR_CASE)
#undef PLAT_DSHOW_ERROR_CASE
    default:
        return nullptr;
    }
}
} // namespace

DWORD AMGetErrorTextA(HRESULT hr, LPSTR pbuffer, DWORD MaxLen)
{
    const char* text = TextOf(hr);
    if (text == nullptr || pbuffer == nullptr || MaxLen == 0)
        return 0;
    size_t n = std::strlen(text);
    // The terminator needs room too: a text of 10 characters fits MaxLen 11, not 10.
    if (n >= MaxLen)
        return 0;
    std::memcpy(pbuffer, text, n + 1);
    return DWORD(n);
}

DWORD AMGetErrorTextW(HRESULT hr, LPWSTR pbuffer, DWORD MaxLen)
{
    const char* text = TextOf(hr);
    if (text == nullptr || pbuffer == nullptr || MaxLen == 0)
        return 0;
    std::u16string wide = platdshow::Utf8ToWide(text);
    if (wide.size() >= MaxLen)
        return 0;
    platdshow::WideCopy(pbuffer, MaxLen, wide.c_str());
    return DWORD(wide.size());
}
