// Registration of the standard controls and what they share.
#include "ControlsInternal.h"

#include <cstring>

namespace platctl {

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
    for (const Entry& e : entries) {
        WNDCLASSEXA existing{};
        existing.cbSize = sizeof existing;
        // An existing class is left as it is, which lets this run at start-up and again from each
        // InitCommonControls call, where it restores only what was unregistered.
        if (GetClassInfoExA(nullptr, e.name, &existing))
            continue;
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = e.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = e.proc;
        // Room for the one pointer that State reads at offset 0; without it the controls have
        // nowhere to keep their state.
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = e.name;
        RegisterClassExA(&wc);
    }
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
    // The highlight copy goes one pixel right and down and is drawn first, so the grey text lies
    // over it. The background is transparent, or the second text would paint out the first.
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
    if (length <= 0)
        return;
    // When memory runs out text_ stays null, and c_str answers an empty string.
    text_ = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (text_)
        GetWindowTextA(hwnd, text_, length + 1);
}

namespace {

// Its constructor registers the classes during static initialisation, so programs can create these
// controls without calling InitCommonControls.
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
    platctl::RegisterControlClasses();
    return TRUE;
}
