// What the list view and its header control share.
#pragma once

#include "plat/gdi.h"
#include "plat/user.h"

#include <string>

namespace platctl {

LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Fills with any colour through the DC brush.
inline void FillColor(HDC hdc, const RECT& rc, COLORREF color)
{
    SetDCBrushColor(hdc, color);
    FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

} // namespace platctl
