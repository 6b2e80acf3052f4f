// Icons in the notification area (the tray). The shell keeps a table of the
// icons added, by window and id; clicks on an icon reach its window as the
// icon's callback message (wParam the id, lParam the mouse message).
//
// A record is read only as far as its cbSize reaches: cbSize must cover at
// least the first version of the record (NOTIFYICONDATAA_V1_SIZE, a 64-byte
// tip); a size that covers the whole 128-byte tip takes the long tip. Larger
// sizes are read up to the full record.
//
// Under the X11 display the icons are docked in the system tray (see
// platform/shell/README.md); headless they are only kept. Tests read the
// table with PlatGetNotifyIcons and click with PlatClickNotifyIcon.
#pragma once

#include "plat/kernel/types.h"
#include "plat/shell/export.h"

#include <cstddef>


#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004

#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020

#define NIS_HIDDEN 0x00000001
#define NIS_SHAREDICON 0x00000002

#define NIIF_NONE 0x00000000
#define NIIF_INFO 0x00000001
#define NIIF_WARNING 0x00000002
#define NIIF_ERROR 0x00000003

#define NOTIFYICON_VERSION 3

struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
};
typedef NOTIFYICONDATAA NOTIFYICONDATA;
typedef NOTIFYICONDATAA* PNOTIFYICONDATAA;
typedef PNOTIFYICONDATAA PNOTIFYICONDATA;

#define NOTIFYICONDATAA_V1_SIZE (offsetof(NOTIFYICONDATAA, szTip) + 64)
#define NOTIFYICONDATAA_V2_SIZE offsetof(NOTIFYICONDATAA, guidItem)
#define NOTIFYICONDATAA_V3_SIZE offsetof(NOTIFYICONDATAA, hBalloonIcon)

// One icon of the table, as tests see it.
struct PlatNotifyIcon {
    HWND hWnd;
    UINT uID;
    UINT uFlags;  // the NIF_ flags the icon has been given so far
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    UINT uVersion;
};

extern "C" {

// NIM_ADD fails for an icon that exists, NIM_MODIFY, NIM_DELETE,
// NIM_SETFOCUS and NIM_SETVERSION for one that does not; a record that is
// null, too short or has no window fails too.
PLATSHELL_API BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);

// The icons of live windows, in the order they were added: answers their
// number and fills up to `max`. Icons of destroyed windows are dropped.
PLATSHELL_API int PlatGetNotifyIcons(PlatNotifyIcon* icons, int max);
// Sends the icon's callback message to its window (wParam the id, lParam
// the mouse message, such as WM_RBUTTONUP); FALSE when there is no such
// icon or it has no callback message.
PLATSHELL_API BOOL PlatClickNotifyIcon(HWND hwnd, UINT id, UINT mouseMessage);
// Forgets every icon (and closes the tray's display connection).
PLATSHELL_API void PlatResetNotifyIcons();
}

#define Shell_NotifyIcon Shell_NotifyIconA
