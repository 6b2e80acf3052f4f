// What the list view and its header control share.
#pragma once

#include "plat/gdi.h"
#include "plat/user.h"

#include <string>

namespace platctl {

LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The longest prefix of at most n bytes that does not split a UTF-8
// character.
inline size_t Utf8Cut(const std::string& text, size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Fills with any colour through the DC brush.
inline void FillColor(HDC hdc, const RECT& rc, COLORREF color)
{
    SetDCBrushColor(hdc, color);
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

} // namespace platctl
