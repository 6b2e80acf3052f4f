// The operations of a window's own tooltip, shared by the toolkit's windows
// that carry one.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API UOwnTooltip {
public:
    // Makes the tooltip control once (when the owner has a window),
    // inactive, wrapping at 400 pixels.
    static void Init(CToolTipCtrl& tooltip, CWnd* owner);
    // A null text does nothing; otherwise adds tool 1 over the owner's
    // client area when there is no tool yet, sets its text and activates.
    static void SetText(CToolTipCtrl& tooltip, CWnd* owner, const char* text);
    // Nothing before the first tool.
    static void Activate(CToolTipCtrl& tooltip, bool on);
    // Init, then hands the message to the tooltip.
    static void Relay(CToolTipCtrl& tooltip, CWnd* owner, MSG* msg);
};
