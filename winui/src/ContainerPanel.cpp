/*
 * A panel that leaves the arranging and painting of its contents to mManager. Size requests go to
 * its listeners with the address of the caller's own rectangle.
 */
#include "zkwinui/ContainerPanel.h"

BEGIN_MESSAGE_MAP(CContainerPanel, CPanel)
ON_WM_PAINT()
END_MESSAGE_MAP()

CContainerPanel::CContainerPanel(CWnd* parent) : CPanel(IDD, parent), mManager(this) {}

CContainerPanel::~CContainerPanel() = default;

void CContainerPanel::Arrange()
{
    CPanelManager& manager = mManager;
    manager.Arrange();
}

void CContainerPanel::ArrangeToWidth(int width)
{
    CPanelManager& manager = mManager;
    manager.ArrangeToWidth(width);
}

void CContainerPanel::RequestSize(CRect& size)
{
    Broadcast(kContainerSizeRequest, this, &size);
}

BOOL CContainerPanel::OnInitDialog()
{
    CPanel::OnInitDialog();
    // The constructor already named this panel as parent; it is named again now that its window
    // exists.
    mManager.SetParent(this);
    return TRUE;
}

void CContainerPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
}

void CContainerPanel::OnPaint()
{
    CPaintDC dc(this);
    mManager.Paint(&dc);
}
