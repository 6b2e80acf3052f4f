// A window that carries its own tooltip: one tool (id 1) over its client
// area, made with the first text. The window relays its mouse messages to
// the tooltip from PreTranslateMessage.
#pragma once

#include "zkwinui/OwnTooltip.h"
#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CTooltipWindow : public CWnd {
public:
    CTooltipWindow();
    ~CTooltipWindow() override;

    // Makes the tooltip control once, inactive, wrapping at 400 pixels.
    void InitToolTip();
    // A null text does nothing; otherwise sets tool 1's text and activates.
    void SetTooltipText(const char* text);
    void MakeTooltip(const char* text) { SetTooltipText(text); }
    // Nothing before the first text.
    void ActivateTooltip(bool on);
    CToolTipCtrl& GetTooltip() { return mTooltip; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CToolTipCtrl mTooltip;

    DECLARE_MESSAGE_MAP()
};
