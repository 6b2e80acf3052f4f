// A push button that carries its own tooltip: one tool (id 1) over its
// client area, made with the first text. The button relays its mouse
// messages to the tooltip from PreTranslateMessage.
#pragma once

#include "zkwinui/OwnTooltip.h"
#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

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
