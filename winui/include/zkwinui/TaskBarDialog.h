// CTaskBarDialog: a dialog with an icon in the notification area of the
// task bar. The derived dialog fills the tip text, the menu and the icon
// source; every change of the source's icon shows in the notification
// area. A right click on the icon pops the menu up, a double click brings
// the dialog back; with minimize to tray set, minimising leaves only the
// icon.
#pragma once

#include "zkwinui/IconRotator.h"
#include "zkwinui/PopupMenu.h"
#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class ZKWINUI_API CTaskBarDialog : public CDialog, public CListener {
public:
    enum { kTrayIconId = 100, kTrayMessage = WM_USER + 2 };

    CTaskBarDialog(unsigned int templateId, CWnd* parent);
    ~CTaskBarDialog() override;

    void SetMinimizeToSystemTray(bool minimize) { mMinimizeToTray = minimize; }
    // Adds the icon the first time (once the add succeeds), then modifies it.
    void SetTrayIcon();
    void ResetTrayIcon();

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

protected:
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnSystemTray(WPARAM id, LPARAM mouseMessage);

    DECLARE_MESSAGE_MAP()

    CString mTipText; // at most 127 bytes are shown, cut between characters
    bool mMinimizeToTray;
    CPopupMenu mMenu;
    CIconRotator mIconSource;
    bool mIconShown;
};
