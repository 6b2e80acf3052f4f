// The screen as the display shows it. A display backend that can read its
// screen installs a grabber: blits from the screen DC (GetDC(NULL)) then copy
// the display's current pixels, and PlatGetScreenPointer answers the pointer
// and the cursor shown at it, whichever program's it is. Without a grabber
// the screen DC reads the screen framebuffer (PlatSetScreenSurface) and
// PlatGetScreenPointer answers FALSE. The screen's size stays the screen
// framebuffer's: whoever installs a grabber sets a surface of the display's
// size, so GetSystemMetrics and the grabbed area agree.
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

// Both members may be null; they may be called from any thread.
struct PlatScreenGrabber {
    // Copies the pixels of `area` (screen coordinates, inside the screen)
    // into `bits`: 0x00RRGGBB words, top row first, `stride` bytes a row.
    // FALSE when the display cannot be read.
    BOOL (*grab)(const RECT* area, BYTE* bits, LONG stride);
    // The pointer's screen position and the cursor shown at it: its size,
    // its hot spot, and its width x height pixels as 0xAARRGGBB words with
    // straight alpha, top row first, written only when they fit in
    // `capacity` words. A hidden cursor has width and height 0. FALSE when
    // the display cannot tell.
    BOOL (*cursor)(POINT* position, POINT* hotSpot, LONG* width, LONG* height, DWORD* pixels, LONG capacity);
};

extern "C" {

// Copies the grabber (null removes it).
PLATGDI_API void PlatSetScreenGrabber(const PlatScreenGrabber* grabber);
// The pointer on the screen and the cursor shown at it as a cursor of the
// platform's own: the caller never destroys it, and it stays valid until a
// later call finds another cursor image. *cursor is null when no cursor is
// shown. FALSE without a grabber or when the display cannot tell.
PLATGDI_API BOOL PlatGetScreenPointer(POINT* position, HCURSOR* cursor);
}
