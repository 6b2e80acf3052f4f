// The table of notification-area icons.
#include "plat/shell/notifyicon.h"

#include "TrayDisplay.h"

#include "plat/kernel/error.h"
#include "plat/user/message.h"
#include "plat/user/window.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guards the table behind Icons(). A function-local static is built on first use, so a call made
// during another file's static initialisation still finds it ready.
std::mutex& IconLock()
{
    static std::mutex m;
    return m;
}

// Callers hold IconLock() for as long as they use the reference or an iterator into it.
std::vector<PlatNotifyIcon>& Icons()
{
    static std::vector<PlatNotifyIcon> icons;
    return icons;
}

// An icon is identified by window and id together. A miss gives end(), and a hit stays valid only
// until the table is next added to or erased from.
std::vector<PlatNotifyIcon>::iterator FindLocked(HWND hwnd, UINT id)
{
    auto& icons = Icons();
    return std::find_if(icons.begin(), icons.end(),
                        [&](const PlatNotifyIcon& i) { return i.hWnd == hwnd && i.uID == id; });
}

// Whether the first `size` bytes of the record hold the field at
// [offset, offset + length).
bool Holds(size_t size, size_t offset, size_t length)
{
    return offset + length <= size;
}

// Copies the given fields of the record into the icon.
void Apply(PlatNotifyIcon& icon, const NOTIFYICONDATAA& d, size_t size)
{
    // Only flagged fields are copied, so NIM_MODIFY leaves the rest alone, and icon.uFlags gathers
    // the fields set so far.
    if ((d.uFlags & NIF_MESSAGE) != 0) {
        icon.uCallbackMessage = d.uCallbackMessage;
        icon.uFlags |= NIF_MESSAGE;
    }
    if ((d.uFlags & NIF_ICON) != 0) {
        icon.hIcon = d.hIcon;
        icon.uFlags |= NIF_ICON;
    }
    if ((d.uFlags & NIF_TIP) != 0) {
        // The oldest record layout has a 64-byte tip. The room includes the terminator, so such a
        // tip keeps at most 63 bytes.
        size_t room = Holds(size, offsetof(NOTIFYICONDATAA, szTip), sizeof d.szTip) ? sizeof d.szTip : 64;
        size_t n = 0;
        while (n + 1 < room && d.szTip[n])
            ++n;
        // Never end the tip inside a UTF-8 character.
        if (n + 1 == room && d.szTip[n])
            while (n > 0 && (static_cast<unsigned char>(d.szTip[n]) & 0xC0) == 0x80)
                --n;
        // With room 64 and a two-byte character at bytes 62 and 63, n steps back from 63 to 62 and
        // the whole character is dropped.
        std::memcpy(icon.szTip, d.szTip, n);
        icon.szTip[n] = 0;
        icon.uFlags |= NIF_TIP;
    }
    if ((d.uFlags & NIF_STATE) != 0 && Holds(size, offsetof(NOTIFYICONDATAA, dwStateMask), sizeof(DWORD))) {
        // Only bits in the mask change: mask NIS_HIDDEN with state 0 unhides the icon and keeps
        // its other bits.
        icon.dwState = (icon.dwState & ~d.dwStateMask) | (d.dwState & d.dwStateMask);
        icon.uFlags |= NIF_STATE;
    }
}

}  // namespace

extern "C" {

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data)
{
    if (!data || data->cbSize < NOTIFYICONDATAA_V1_SIZE || !data->hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A caller built with a larger structure is cut to the fields known here.
    size_t size = std::min<size_t>(data->cbSize, sizeof(NOTIFYICONDATAA));
    // Copy taken under the lock for the display calls after it. It stays zeroed for NIM_DELETE,
    // which is why the message is tested there too. A hidden icon leaves the tray but keeps its
    // table entry, so a later NIM_MODIFY can bring it back.
    PlatNotifyIcon shown{};
    {
        std::lock_guard<std::mutex> lock(IconLock());
        auto it = FindLocked(data->hWnd, data->uID);
        bool exists = it != Icons().end();
        switch (message) {
        case NIM_ADD: {
            if (exists)
                return FALSE;
            PlatNotifyIcon icon{};
            icon.hWnd = data->hWnd;
            icon.uID = data->uID;
            Apply(icon, *data, size);
            Icons().push_back(icon);
            shown = icon;
            break;
        }
        case NIM_MODIFY:
            if (!exists)
                return FALSE;
            Apply(*it, *data, size);
            shown = *it;
            break;
        case NIM_DELETE:
            if (!exists)
                return FALSE;
            Icons().erase(it);
            break;
        case NIM_SETFOCUS:
            return exists ? TRUE : FALSE;
        case NIM_SETVERSION:
            if (!exists || !Holds(size, offsetof(NOTIFYICONDATAA, uVersion), sizeof(UINT)))
                return FALSE;
            it->uVersion = data->uVersion;
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // The display is told with the table's lock released.
    if (message == NIM_DELETE || (shown.dwState & NIS_HIDDEN))
        platshell::TrayRemove(data->hWnd, data->uID);
    else
        platshell::TrayShow(shown.hWnd, shown.uID, (shown.uFlags & NIF_MESSAGE) ? shown.uCallbackMessage : 0,
                            shown.hIcon);
    return TRUE;
}

// Returns how many icons there are, not how many were copied: with five icons and max 2, two are
// copied and 5 comes back. A null array just counts.
int PlatGetNotifyIcons(PlatNotifyIcon* icons, int max)
{
    std::vector<PlatNotifyIcon> dead;
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(IconLock());
        auto& all = Icons();
        // Entries whose window is gone move to the back while the living ones keep their order.
        // They are saved before the erase because the tray is updated after unlocking.
        auto gone = std::stable_partition(all.begin(), all.end(),
                                          [](const PlatNotifyIcon& i) { return IsWindow(i.hWnd) != FALSE; });
        dead.assign(gone, all.end());
        all.erase(gone, all.end());
        for (int i = 0; icons && i < max && i < static_cast<int>(all.size()); ++i)
            icons[i] = all[static_cast<size_t>(i)];
        count = static_cast<int>(all.size());
    }
    for (const PlatNotifyIcon& icon : dead)
        platshell::TrayRemove(icon.hWnd, icon.uID);
    return count;
}

BOOL PlatClickNotifyIcon(HWND hwnd, UINT id, UINT mouseMessage)
{
    UINT callback = 0;
    {
        std::lock_guard<std::mutex> lock(IconLock());
        auto it = FindLocked(hwnd, id);
        if (it == Icons().end() || (it->uFlags & NIF_MESSAGE) == 0)
            return FALSE;
        // Copied out so the lock is free during SendMessageA: the window procedure may call
        // Shell_NotifyIconA, which would deadlock on this non-recursive mutex.
        callback = it->uCallbackMessage;
    }
    if (!IsWindow(hwnd))
        return FALSE;
    SendMessageA(hwnd, callback, id, mouseMessage);
    return TRUE;
}

void PlatResetNotifyIcons()
{
    {
        std::lock_guard<std::mutex> lock(IconLock());
        Icons().clear();
    }
    platshell::TrayCloseAll();
}
}
