// Registration of the standard controls and what they share.
#include "ControlsInternal.h"

#include <cstring>

namespace platctl {

// Registers the button, static and progress classes and holds the helpers for borders, parent
// colours, disabled text and window text. Registration runs from a static object while the program
// loads and again from either InitCommonControls entry point. A class that exists already is
// skipped, so repeating it changes nothing.
void RegisterControlClasses()
{
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
    };
    const Entry entries[] = {
        {WC_BUTTONA, &ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW},
        {WC_STATICA, &StaticProc, CS_DBLCLKS | CS_PARENTDC},
        {PROGRESS_CLASSA, &ProgressProc, CS_HREDRAW | CS_VREDRAW},
    };
    for (const Entry& e : entries)
        RegisterControlClass(e.name, e.proc, e.style);
}

bool HasControlBorder(HWND hwnd)
{
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    return (WindowStyle(hwnd) & WS_BORDER) || (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
}

void DrawControlBorder(HWND hwnd)
{
    if (!HasControlBorder(hwnd))
        return;
    DWORD style = WindowStyle(hwnd);
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return;
    RECT window;
    GetWindowRect(hwnd, &window);
    // A window DC has its origin at the window's corner, so the screen rectangle is moved there:
    // (100, 50) to (180, 75) becomes {0, 0, 80, 25}.
    RECT rc{0, 0, window.right - window.left, window.bottom - window.top};
    // BF_ADJUST shrinks rc past the edge just drawn, so a WS_BORDER frame lands inside it. With
    // both extended styles only the client edge is drawn.
    if (exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (exStyle & WS_EX_STATICEDGE)
        DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (style & WS_BORDER)
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    ReleaseDC(hwnd, hdc);
}

HBRUSH ParentColors(HWND hwnd, HDC hdc, UINT ctlColorMsg)
{
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, ctlColorMsg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush) {
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        brush = GetSysColorBrush(COLOR_BTNFACE);
    }
    return brush;
}

void DrawDisabledText(HDC hdc, const char* text, RECT rect, UINT format)
{
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
    // The highlight goes one pixel right and down and is drawn first, so the grey text covers it
    // where they overlap.
    RECT shifted = rect;
    OffsetRect(&shifted, 1, 1);
    DrawTextA(hdc, text, -1, &shifted, format);
    SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(hdc, text, -1, &rect, format);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
}

WindowText::WindowText(HWND hwnd)
{
    int length = GetWindowTextLengthA(hwnd);
    // An empty title or a failed allocation leaves text_ null, which c_str() answers as an empty
    // string.
    if (length <= 0)
        return;
    text_ = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (text_)
        GetWindowTextA(hwnd, text_, length + 1);
}

namespace {

struct ControlRegistration {
    ControlRegistration() { RegisterControlClasses(); }
} gControls;

} // namespace

} // namespace platctl

void InitCommonControls()
{
    platctl::RegisterControlClasses();
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // dwICC is not read: the same three classes are registered whatever was asked for.
    platctl::RegisterControlClasses();
    return TRUE;
}
