/*
 * Runs a tooltip that covers the client area of one window. The control is created on the first
 * SetText or Relay call with an existing owner window, and it stays off until SetText gives it a
 * text. The owner passes its messages through Relay.
 */
#include "zkwinui/OwnTooltip.h"

void UOwnTooltip::Init(CToolTipCtrl& tooltip, CWnd* owner)
{
    if (tooltip.GetSafeHwnd() || !owner || !owner->GetSafeHwnd())
        return;
    if (!tooltip.Create(owner, 0))
        return;
    tooltip.Activate(FALSE);
    // A maximum width also lets long text wrap onto several lines.
    tooltip.SetMaxTipWidth(400);
}

void UOwnTooltip::SetText(CToolTipCtrl& tooltip, CWnd* owner, const char* text)
{
    if (!text)
        return;
    Init(tooltip, owner);
    if (!tooltip.GetSafeHwnd())
        return;
    // The tool is added once, under ID 1; later calls only replace its text.
    if (tooltip.GetToolCount() == 0) {
        CRect client;
        owner->GetClientRect(&client);
        tooltip.AddTool(owner, text, &client, 1);
    }
    tooltip.UpdateTipText(text, owner, 1);
    tooltip.Activate(TRUE);
}

void UOwnTooltip::Activate(CToolTipCtrl& tooltip, bool on)
{
    if (tooltip.GetSafeHwnd() && tooltip.GetToolCount() > 0)
        tooltip.Activate(on ? TRUE : FALSE);
}

void UOwnTooltip::Relay(CToolTipCtrl& tooltip, CWnd* owner, MSG* msg)
{
    Init(tooltip, owner);
    if (tooltip.GetSafeHwnd() && msg)
        tooltip.RelayEvent(msg);
}
