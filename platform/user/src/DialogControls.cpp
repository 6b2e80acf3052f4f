// Dialogs whose controls are made in code rather than by a template.
#include "plat/user.h"

#include "UserInternal.h"

#include <cstring>

namespace {

#pragma pack(push, 2)
// Opens a modal dialog from a template with no controls, built on the stack, and adds controls to
// a dialog one at a time, placed in dialog units and given the dialog's font.
struct EmptyTemplate {
    DLGTEMPLATE header;
    WORD menu;
    WORD cls;
    WORD title;
    WORD points;
    char16_t face[13];
};
#pragma pack(pop)

} // namespace

extern "C" {

INT_PTR PlatEmptyDialogBox(HWND owner, short cx, short cy, DLGPROC proc, LPARAM initParam)
{
    EmptyTemplate t{};
    t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.header.cdit = 0;
    t.header.cx = cx;
    t.header.cy = cy;
    t.points = 8;
    // The 12 letters and their closing null fill all 13 units of face.
    std::memcpy(t.face, u"MS Shell Dlg", sizeof t.face);
    return DialogBoxIndirectParamA(nullptr, &t.header, owner, proc, initParam);
}

HWND PlatCreateDialogControl(HWND dialog, LPCSTR className, LPCSTR text, DWORD style, int id, int x, int y, int cx,
                             int cy)
{
    // Both edges are mapped and then subtracted: with a base unit 8 pixels wide, x 7 and cx 50
    // give edges 14 and 114, so a width of 100.
    RECT rc{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &rc);
    DWORD exStyle = 0;
    style |= WS_CHILD | WS_VISIBLE;
    platuser::DialogControlBorder(style, exStyle);
    HWND c = CreateWindowExA(exStyle, className, text, style, rc.left, rc.top, rc.right - rc.left,
                             rc.bottom - rc.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                             nullptr);
    // A new control does not take on the dialog's font by itself.
    if (c)
        SendMessageA(c, WM_SETFONT, static_cast<WPARAM>(SendMessageA(dialog, WM_GETFONT, 0, 0)), FALSE);
    return c;
}

} // extern "C"
