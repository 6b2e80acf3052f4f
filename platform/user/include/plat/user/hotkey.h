// System-wide hot keys and global atoms.
#pragma once

#include "plat/user/export.h"
#include "plat/user/types.h"

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000

// The first atom of names; smaller atoms are integer atoms (MAKEINTATOM).
#define MAXINTATOM 0xC000

extern "C" {

// Atoms count their additions; GlobalDeleteAtom removes one. Names compare
// ASCII case-insensitively; "#123" names the integer atom 123.
PLATUSER_API ATOM GlobalAddAtomA(LPCSTR name);
PLATUSER_API ATOM GlobalFindAtomA(LPCSTR name);
PLATUSER_API ATOM GlobalDeleteAtom(ATOM atom);
PLATUSER_API UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size);

// WM_HOTKEY (wParam the id, lParam MAKELPARAM(modifiers, virtual key)) is
// posted to the window when the key combination is pressed anywhere. Fails
// (ERROR_HOTKEY_ALREADY_REGISTERED) when the combination is taken.
PLATUSER_API BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
PLATUSER_API BOOL UnregisterHotKey(HWND hwnd, int id);
}

#define GlobalAddAtom GlobalAddAtomA
#define GlobalFindAtom GlobalFindAtomA
#define GlobalGetAtomName GlobalGetAtomNameA
