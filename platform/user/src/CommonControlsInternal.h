// What the common controls (trackbar, up-down, tab, tooltip) share beyond
// the standard controls' helpers.
#pragma once

#include "ControlsInternal.h"
#include "plat/user/commctrl.h"

namespace platctl {

// Registers a global control class unless it exists already.
inline void RegisterCommonClass(const char* name, WNDPROC proc, UINT style)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(nullptr, name, &existing))
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

// Sends WM_NOTIFY with `hdr` (filled in here) to `to`; answers its result.
inline LRESULT SendNotify(HWND from, HWND to, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    if (!to)
        return 0;
    return SendMessageA(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

} // namespace platctl
