/*
 * A dialog with an icon in the taskbar's notification area. When mIconSource reports a new icon,
 * ListenToMessage calls SetTrayIcon, which adds or updates it. Mouse events on the icon come back
 * as kTrayMessage to OnSystemTray, which shows the dialog on a double click and the menu on a
 * right click. Closing the dialog removes the icon.
 */
#include "zkwinui/TaskBarDialog.h"

#include "plat/shell.h"

#include <cstring>

namespace {

// The record of the icon, its tip cut to 127 bytes without splitting a
// character.
void FillRecord(NOTIFYICONDATAA& data, HWND window, HICON icon, const char* tip)
{
    // Also ends the tip: at most 127 bytes are copied, so a zero byte follows them.
    std::memset(&data, 0, sizeof data);
    // The version 5 record: everything up to the item's GUID.
    data.cbSize = NOTIFYICONDATAA_V3_SIZE;
    // The shell knows an icon by window and id together, so add, modify and delete must pass the
    // same pair.
    data.hWnd = window;
    data.uID = CTaskBarDialog::kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = CTaskBarDialog::kTrayMessage;
    data.hIcon = icon;
    size_t length = tip ? std::strlen(tip) : 0;
    if (length > 127) {
        length = 127;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character sits at
        // 126 and 127, the length drops to 126 and the whole character is left out.
        while (length > 0 && (static_cast<unsigned char>(tip[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length)
        std::memcpy(data.szTip, tip, length);
}

} // namespace

BEGIN_MESSAGE_MAP(CTaskBarDialog, CDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(CTaskBarDialog::kTrayMessage, OnSystemTray)
END_MESSAGE_MAP()

CTaskBarDialog::CTaskBarDialog(unsigned int templateId, CWnd* parent)
    : CDialog(templateId, parent), mMinimizeToTray(false), mIconShown(false)
{
    mIconSource.AddListener(this);
}

CTaskBarDialog::~CTaskBarDialog() = default;

void CTaskBarDialog::SetTrayIcon()
{
    NOTIFYICONDATAA data;
    FillRecord(data, m_hWnd, mIconSource.GetIcon(), mTipText);
    // The flag is set after a successful add, so a failed one is tried again at the next change.
    if (!mIconShown) {
        if (::Shell_NotifyIconA(NIM_ADD, &data))
            mIconShown = true;
    } else {
        ::Shell_NotifyIconA(NIM_MODIFY, &data);
    }
}

void CTaskBarDialog::ResetTrayIcon()
{
    NOTIFYICONDATAA data;
    FillRecord(data, m_hWnd, mIconSource.GetIcon(), mTipText);
    ::Shell_NotifyIconA(NIM_DELETE, &data);
    mIconShown = false;
}

bool CTaskBarDialog::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CIconRotator::kIconChanged)
        SetTrayIcon();
    return CListener::ListenToMessage(message, p1, p2);
}

LRESULT CTaskBarDialog::OnSystemTray(WPARAM id, LPARAM mouseMessage)
{
    if (id != kTrayIconId)
        return 0;
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        ShowWindow(SW_SHOWNORMAL);
        SetForegroundWindow();
        SetFocus();
    } else if (mouseMessage == WM_RBUTTONUP) {
        mMenu.PopupRight(this);
    }
    return 0;
}

void CTaskBarDialog::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED && mMinimizeToTray) {
        // A hidden window has no taskbar button; a double click on the icon brings it back.
        ShowWindow(SW_HIDE);
        return;
    }
    CDialog::OnSize(type, cx, cy);
}

void CTaskBarDialog::OnClose()
{
    // Done while the window still exists, since the record names its handle.
    ResetTrayIcon();
    CDialog::OnClose();
}
