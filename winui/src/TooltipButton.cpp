/*
 * A button that hands its messages to its tooltip before the normal handling.
 */
#include "zkwinui/TooltipButton.h"

BEGIN_MESSAGE_MAP(CTooltipButton, CButton)
END_MESSAGE_MAP()

CTooltipButton::CTooltipButton() = default;

CTooltipButton::~CTooltipButton() = default;

BOOL CTooltipButton::PreTranslateMessage(MSG* msg)
{
    UOwnTooltip::Relay(mTooltip, this, msg);
    return CButton::PreTranslateMessage(msg);
}
