// CProgressDialog: a modeless window showing a long operation's text,
// progress, elapsed time and estimate, with the detail of its current step
// when it has one. It refreshes every second from its action. "Cancel"
// (the button, Escape or the close box) freezes the display and
// broadcasts kCancelled; the owner stops its work and calls End. Odd values
// from an action are bounded: the bars stay within 0 to 100 and a time
// that is negative or not a number shows as 0 seconds.
#pragma once

#include "zkwinui/Timer.h"
#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class CWindowsProgressAction;

class ZKWINUI_API CProgressDialog : public CDialog, public CBroadcaster, public CListener {
public:
    enum { kCancelled = 665034 };

    explicit CProgressDialog(CWnd* parent = nullptr);
    ~CProgressDialog() override;

    // Not owned; set before Start and alive until End.
    void SetAction(CWindowsProgressAction* action) { mAction = action; }
    // Makes the window when there is none, captions it with the title,
    // shows it and starts the refresh.
    void Start(const char* title);
    void End();
    // One refresh from the action; nothing without an action or a window.
    void UpdateProgress();

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    CTimer mRefreshTimer;
    CStatic mDetailTimeLeft;
    CStatic mMainTimeLeft;
    CStatic mDetailElapsedTime;
    CStatic mMainElapsedTime;
    CProgressCtrl mDetailBar;
    CStatic mDetailText;
    CProgressCtrl mMainBar;
    CStatic mMainText;
    CWindowsProgressAction* mAction;
};
