// Focus, activation, capture, the cursor and the mouse position.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

extern "C" {

// Focus and activation follow the one input state of the display.
PLATUSER_API HWND SetFocus(HWND hwnd);
PLATUSER_API HWND GetFocus();
PLATUSER_API HWND SetActiveWindow(HWND hwnd);
PLATUSER_API HWND GetActiveWindow();
PLATUSER_API BOOL SetForegroundWindow(HWND hwnd);
PLATUSER_API HWND GetForegroundWindow();

PLATUSER_API HWND SetCapture(HWND hwnd);
PLATUSER_API BOOL ReleaseCapture();
PLATUSER_API HWND GetCapture();

// The cursor shown; a null cursor hides it.
PLATUSER_API HCURSOR SetCursor(HCURSOR cursor);
PLATUSER_API HCURSOR GetCursor();
PLATUSER_API int ShowCursor(BOOL show);
PLATUSER_API BOOL GetCursorPos(LPPOINT point);
// Moves the pointer; the window under it gets WM_MOUSEMOVE as from the mouse.
PLATUSER_API BOOL SetCursorPos(int x, int y);

PLATUSER_API UINT GetDoubleClickTime();
PLATUSER_API BOOL MessageBeep(UINT type);
}
