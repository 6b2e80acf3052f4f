#include "zkwinui/TooltipWindow.h"

BEGIN_MESSAGE_MAP(CTooltipWindow, CWnd)
END_MESSAGE_MAP()

CTooltipWindow::CTooltipWindow() = default;

CTooltipWindow::~CTooltipWindow() = default;

void CTooltipWindow::InitToolTip()
{
    if (mTooltip.GetSafeHwnd() || !GetSafeHwnd())
        return;
    if (!mTooltip.Create(this, 0))
        return;
    mTooltip.Activate(FALSE);
    mTooltip.SetMaxTipWidth(400);
}

void CTooltipWindow::SetTooltipText(const char* text)
{
    if (!text)
        return;
    InitToolTip();
    if (!mTooltip.GetSafeHwnd())
        return;
    if (mTooltip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        mTooltip.AddTool(this, text, &client, 1);
    }
    mTooltip.UpdateTipText(text, this, 1);
    mTooltip.Activate(TRUE);
}

void CTooltipWindow::ActivateTooltip(bool on)
{
    if (mTooltip.GetSafeHwnd() && mTooltip.GetToolCount() > 0)
        mTooltip.Activate(on ? TRUE : FALSE);
}

BOOL CTooltipWindow::PreTranslateMessage(MSG* msg)
{
    InitToolTip();
    if (mTooltip.GetSafeHwnd())
        mTooltip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}
