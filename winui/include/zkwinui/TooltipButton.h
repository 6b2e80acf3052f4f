// A push button that carries its own tooltip: one tool (id 1) over its
// client area, made with the first text. The button relays its mouse
// messages to the tooltip from PreTranslateMessage.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

// The operations of a window's own tooltip, for any window class.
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

class ZKWINUI_API CTooltipButton : public CButton {
public:
    CTooltipButton();
    ~CTooltipButton() override;

    void InitToolTip() { UOwnTooltip::Init(mTooltip, this); }
    void SetTooltipText(const char* text) { UOwnTooltip::SetText(mTooltip, this, text); }
    void MakeTooltip(const char* text) { SetTooltipText(text); }
    void ActivateTooltip(bool on) { UOwnTooltip::Activate(mTooltip, on); }
    CToolTipCtrl& GetTooltip() { return mTooltip; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    CToolTipCtrl mTooltip;

    DECLARE_MESSAGE_MAP()
};
