// A panel: a piece of a settings window designed as a child dialog
// template and placed into a window, a tab control or an accordion section.
// The panel routes commands only through its own message map, and Enter
// and Escape inside it close nothing.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"

// Broadcast by a panel when its enabled flag changes; no data.
constexpr LONG kPanelEnableChanged = 775342;

class ZKWINUI_API CPanel : public CDialog, public CBroadcaster {
public:
    CPanel(unsigned templateId, CWnd* parent);
    ~CPanel() override;

    // Creates the panel from its template (the program's or the resource
    // module's, else the toolkit's own), puts it into the window, hidden,
    // and fits it to the window's client area.
    bool CreateInWindow(CWnd* window);
    // The same inside a tab control, fitted to its display area.
    bool CreateInWindow(CTabCtrl* tab);
    void FitInWindow(CWnd* window);
    void FitInWindow(CTabCtrl* tab);

    CRect& GetNativeRect() { return mNativeRect; }
    unsigned GetId() const { return mTemplateId; }
    void SetId(unsigned id) { mTemplateId = id; }

    // Broadcasts kPanelEnableChanged when the value changes.
    void SetEnable(bool enabled);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    virtual bool IsEnabled();
    // Re-reads the edited model into the controls.
    virtual void Refresh();
    // A one-line summary for a collapsed caption; `ok` false asks for a
    // warning colour.
    virtual CString GetDetailedText(bool& ok);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    bool CreateFromTemplate(CWnd* window);

    unsigned mTemplateId;
    CRect mNativeRect;
    bool mEnabled;
};
