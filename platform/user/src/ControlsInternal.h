// What the standard controls share: their window procedures, the per-window
// state kept in the first extra window word, and drawing helpers.
#pragma once

#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/controls.h"

#include <new>

namespace platctl {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers the three classes (again, when one was unregistered).
void RegisterControlClasses();

template <class T>
T* State(HWND hwnd)
{
    return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}

// Makes the state on WM_NCCREATE (FALSE fails the creation) and frees it
// on WM_NCDESTROY.
template <class T>
bool CreateState(HWND hwnd)
{
    T* state = new (std::nothrow) T();
    if (!state)
        return false;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return true;
}

template <class T>
void DestroyState(HWND hwnd)
{
    delete State<T>(hwnd);
    SetWindowLongPtrA(hwnd, 0, 0);
}

// The font a control draws with: the one given by WM_SETFONT, else the
// dialog font.
inline HFONT ControlFont(HFONT font)
{
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Asks the parent for the colours (WM_CTLCOLORxxx) and answers its brush;
// without an answer the DC gets the button face and button text colours.
HBRUSH ParentColors(HWND hwnd, HDC hdc, UINT ctlColorMsg);

// Text in the disabled look: an embossed highlight under grey text.
void DrawDisabledText(HDC hdc, const char* text, RECT rect, UINT format);

// The window text in a buffer that lives until the object goes.
class WindowText {
public:
    explicit WindowText(HWND hwnd);
    ~WindowText() { delete[] text_; }
    WindowText(const WindowText&) = delete;
    WindowText& operator=(const WindowText&) = delete;
    const char* c_str() const { return text_ ? text_ : ""; }
    bool empty() const { return !text_ || !*text_; }

private:
    char* text_ = nullptr;
};

} // namespace platctl
