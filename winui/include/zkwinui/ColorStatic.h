// A static text whose text and background colours can blink. Both blinkings
// share one window timer (id 1) on the control: starting or stopping either
// restarts or stops it for both, and a blinking left on without the timer
// keeps its current phase. While blinking, the notify window (when set) is
// posted the notify message, with the control's id, on every tick that
// leaves a phase at 1.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CColorStatic : public CStatic {
public:
    enum { kBlinkTimerId = 1 };

    CColorStatic();
    ~CColorStatic() override;

    static int GetVersionI() { return 10; }
    static const char* GetVersionC() { return "1.0"; }

    // -1 means the system button-text colour.
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return mTextColor; }
    // -1 means the system button-face colour.
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return mBkColor; }
    void SetBlinkTextColors(COLORREF first, COLORREF second);
    void SetBlinkBkColors(COLORREF first, COLORREF second);

    // on 1 starts blinking at the speed: 0 every 2000 ms, 1 every 1000 ms,
    // 2 every 500 ms, any other value every `speed` ms. Any other `on`
    // stops the timer.
    void StartTextBlink(int on, unsigned int speed);
    void StartBkBlink(int on, unsigned int speed);
    static unsigned int GetBlinkPeriod(unsigned int speed);

    // Null: no notices.
    void EnableNotify(CWnd* window, unsigned int message);

    unsigned int GetTimerId() const { return mTimerId; }
    int GetTextBlinkPhase() const { return mTextBlinkPhase; }
    int GetBkBlinkPhase() const { return mBkBlinkPhase; }
    bool IsTextBlinking() const { return mTextBlinking == 1; }
    bool IsBkBlinking() const { return mBkBlinking == 1; }

    // The colours the static paints with, and its background brush.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);

protected:
    void OnTimer(UINT_PTR id);
    void OnDestroy();

private:
    void RestartTimer(int on, unsigned int speed);
    void Repaint();

    unsigned int mTimerId;
    COLORREF mTextColor;
    COLORREF mBlinkTextColors[2];
    int mTextBlinking;
    int mTextBlinkPhase;
    COLORREF mBkColor;
    COLORREF mBlinkBkColors[2];
    int mBkBlinking;
    int mBkBlinkPhase;
    CBrush mBkBrush;
    CBrush mBlinkBrushes[2];
    CWnd* mNotifyWindow;
    unsigned int mNotifyMessage;

    DECLARE_MESSAGE_MAP()
};
