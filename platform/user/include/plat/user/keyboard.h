// Keyboard state. The display backend records key presses and releases with
// PlatSetKeyState; the headless backend and tests set it directly.
#pragma once

#include "plat/kernel/types.h"
#include "plat/user/export.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

extern "C" {

// The state of a virtual key: the high bit (0x8000, a negative SHORT) is set
// while the key is down; the low bit toggles with each press. Asking for
// VK_SHIFT, VK_CONTROL or VK_MENU also answers for their left and right keys.
PLATUSER_API SHORT GetKeyState(int virtualKey);
PLATUSER_API SHORT GetAsyncKeyState(int virtualKey);

// Records a press (down) or release of a virtual key.
PLATUSER_API void PlatSetKeyState(int virtualKey, BOOL down);
// Releases every key and clears the toggles.
PLATUSER_API void PlatResetKeyState();
}
