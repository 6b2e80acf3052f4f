// Window placement helpers. Null windows are ignored (false where a bool
// is answered).
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

enum EAlignWindow {
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignTop = 3,
    kAlignBottom = 4,
};

class ZKWINUI_API UWindowsUtils {
public:
    // The window's rectangle in its parent's client coordinates (screen
    // coordinates for a window without parent).
    static bool GetInParentRect(CWnd* window, CRect* rect);
    // Moves `window`, keeping its size, so that the edge `how` names lines
    // up with the reference's; other values leave it in place.
    static bool AlignWindow(CWnd* reference, CWnd* window, EAlignWindow how);
    static void ShowWindow(CWnd* window, bool show);
    static void EnableWindow(CWnd* window, bool enable);
    // Puts newWindow where oldWindow is, hides oldWindow, shows newWindow.
    static void ReplaceWindow(CWnd* newWindow, CWnd* oldWindow);
    // Sets the text only when it differs from the current one.
    static void SetWindowTextA(CWnd* window, const char* text);
};
