// A panel that holds an accordion of its own. When its sections are
// arranged it asks, by broadcast, for the rectangle they need.
#pragma once

#include "zkwinui/Panel.h"
#include "zkwinui/PanelManager.h"
#include "zkwinui/ZkWinuiExport.h"

// Broadcast by a container panel: the first data pointer is the container,
// the second the CRect it asks for.
constexpr LONG kContainerSizeRequest = 55437734;

class ZKWINUI_API CContainerPanel : public CPanel {
public:
    enum { IDD = 10090 };

    explicit CContainerPanel(CWnd* parent);
    ~CContainerPanel() override;

    void AddPanel(CExpandPanel* section, CPanel* panel) { mManager.AddPanel(section, panel); }
    void AttachChildPanel(CExpandPanel* section, CPanel* panel) { mManager.AttachChildPanel(section, panel); }
    void Arrange();
    void ArrangeToWidth(int width);
    void RequestSize(CRect& size);

    CWindowPanelManager& GetManager() { return mManager; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CWindowPanelManager mManager;
};
