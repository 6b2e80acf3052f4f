/*
 * A base window that leaves its tooltip to UOwnTooltip, with mTooltip shared by the calls;
 * messages are relayed to the tooltip before the normal handling.
 */
#include "zkwinui/TooltipWindow.h"

BEGIN_MESSAGE_MAP(CTooltipWindow, CWnd)
END_MESSAGE_MAP()

CTooltipWindow::CTooltipWindow() = default;

CTooltipWindow::~CTooltipWindow() = default;

void CTooltipWindow::InitToolTip()
{
    UOwnTooltip::Init(mTooltip, this);
}

void CTooltipWindow::SetTooltipText(const char* text)
{
    UOwnTooltip::SetText(mTooltip, this, text);
}

void CTooltipWindow::ActivateTooltip(bool on)
{
    UOwnTooltip::Activate(mTooltip, on);
}

BOOL CTooltipWindow::PreTranslateMessage(MSG* msg)
{
    UOwnTooltip::Relay(mTooltip, this, msg);
    return CWnd::PreTranslateMessage(msg);
}
