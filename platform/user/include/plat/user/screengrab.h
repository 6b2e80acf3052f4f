// Reading the X display's screen: the root window's pixels and the cursor
// shown, whichever program's windows they belong to. The two read calls fit
// the graphics library's screen grabber (PlatScreenGrabber in
// plat/gdi/screengrab.h), which is how the screen DC reaches them.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

extern "C" {

// Opens a connection of its own to the X display (null: $DISPLAY) for the
// reads below, in place of any earlier one. FALSE when it cannot be opened,
// or when the library was built without X11.
PLATUSER_API BOOL PlatOpenX11ScreenGrab(LPCSTR displayName);
PLATUSER_API void PlatCloseX11ScreenGrab();
// Copies the root window's pixels of `area` into `bits` as 0x00RRGGBB
// words, top row first, `stride` bytes a row; what lies outside the X
// screen is black. FALSE without a connection or when the area is empty.
PLATUSER_API BOOL PlatX11GrabScreen(const RECT* area, BYTE* bits, LONG stride);
// The pointer on the X screen and the cursor image shown at it (XFixes):
// size, hot spot and 0xAARRGGBB pixels with straight alpha, written when
// width * height fits in `capacity`. FALSE without a connection or XFixes.
PLATUSER_API BOOL PlatX11GrabCursor(POINT* position, POINT* hotSpot, LONG* width, LONG* height, DWORD* pixels,
                                    LONG capacity);
}
