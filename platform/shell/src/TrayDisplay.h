// The icons on the display's system tray. With the X11 display they are
// docked in the freedesktop system tray; otherwise these do nothing.
#pragma once

#include "plat/kernel/types.h"

namespace platshell {

#if PLATSHELL_HAVE_X11
// Shows the icon (again, when it changed); callback 0: no clicks wanted.
void TrayShow(HWND hwnd, UINT id, UINT callback, HICON icon);
void TrayRemove(HWND hwnd, UINT id);
// Removes every icon and closes the connection to the display.
void TrayCloseAll();
#else
inline void TrayShow(HWND, UINT, UINT, HICON) {}
inline void TrayRemove(HWND, UINT) {}
inline void TrayCloseAll() {}
#endif

} // namespace platshell
