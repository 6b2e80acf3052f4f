/*
 * A static control with its own text and background colours, either of which can blink between two
 * colours. The parent's colour request is reflected to CtlColor, which picks colours and brush
 * from the current phases; OnTimer flips the phases, repaints and can notify another window. Text
 * and background share one timer, so the period set last applies to both.
 */
#include "zkwinui/ColorStatic.h"

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// All bits set, which no RGB value has, as its top byte is zero. It asks for the system colour,
// looked up at the time of the call.
constexpr COLORREF kSystemColour = static_cast<COLORREF>(-1);

void Remake(CBrush& brush, COLORREF colour)
{
    // The old brush must go first: CreateSolidBrush attaches its result and needs an empty object.
    brush.DeleteObject();
    brush.CreateSolidBrush(colour);
}

} // namespace

CColorStatic::CColorStatic()
    : mTimerId(0), mTextColor(::GetSysColor(COLOR_BTNTEXT)), mTextBlinking(0), mTextBlinkPhase(0),
      mBkColor(::GetSysColor(COLOR_BTNFACE)), mBkBlinking(0), mBkBlinkPhase(0), mNotifyWindow(nullptr),
      mNotifyMessage(WM_USER)
{
    mBlinkTextColors[0] = mBlinkTextColors[1] = mTextColor;
    mBlinkBkColors[0] = mBlinkBkColors[1] = mBkColor;
    mBkBrush.CreateSolidBrush(mBkColor);
    mBlinkBrushes[0].CreateSolidBrush(mBkColor);
    mBlinkBrushes[1].CreateSolidBrush(mBkColor);
}

CColorStatic::~CColorStatic() = default;

void CColorStatic::Repaint()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void CColorStatic::SetTextColor(COLORREF colour)
{
    mTextColor = colour == kSystemColour ? ::GetSysColor(COLOR_BTNTEXT) : colour;
    Repaint();
}

void CColorStatic::SetBkColor(COLORREF colour)
{
    mBkColor = colour == kSystemColour ? ::GetSysColor(COLOR_BTNFACE) : colour;
    Remake(mBkBrush, mBkColor);
    Repaint();
}

void CColorStatic::SetBlinkTextColors(COLORREF first, COLORREF second)
{
    mBlinkTextColors[0] = first;
    mBlinkTextColors[1] = second;
}

void CColorStatic::SetBlinkBkColors(COLORREF first, COLORREF second)
{
    mBlinkBkColors[0] = first;
    mBlinkBkColors[1] = second;
    Remake(mBlinkBrushes[0], first);
    Remake(mBlinkBrushes[1], second);
    Repaint();
}

unsigned int CColorStatic::GetBlinkPeriod(unsigned int speed)
{
    switch (speed) {
    case 0: return 2000;
    case 1: return 1000;
    case 2: return 500;
    // Other speeds are taken as milliseconds: 2 gives 500, while 250 stays 250.
    default: return speed;
    }
}

void CColorStatic::RestartTimer(int on, unsigned int speed)
{
    if (mTimerId) {
        if (GetSafeHwnd())
            KillTimer(mTimerId);
        mTimerId = 0;
    }
    if (on == 1 && GetSafeHwnd())
        mTimerId = static_cast<unsigned int>(SetTimer(kBlinkTimerId, GetBlinkPeriod(speed)));
}

void CColorStatic::StartTextBlink(int on, unsigned int speed)
{
    // Back to phase 0, so that a blink switched off in phase 1 no longer counts in OnTimer's test
    // for the notification.
    mTextBlinkPhase = 0;
    mTextBlinking = on;
    RestartTimer(on, speed);
}

void CColorStatic::StartBkBlink(int on, unsigned int speed)
{
    mBkBlinkPhase = 0;
    mBkBlinking = on;
    RestartTimer(on, speed);
}

void CColorStatic::EnableNotify(CWnd* window, unsigned int message)
{
    mNotifyWindow = window;
    mNotifyMessage = message;
}

// The text background and the returned brush take the same phase, or the letters would stand on
// boxes of another colour. The brush remains the control's property.
HBRUSH CColorStatic::CtlColor(CDC* dc, UINT)
{
    const bool text = mTextBlinking == 1;
    const bool bk = mBkBlinking == 1;
    if (dc) {
        dc->SetTextColor(text ? mBlinkTextColors[mTextBlinkPhase] : mTextColor);
        dc->SetBkColor(bk ? mBlinkBkColors[mBkBlinkPhase] : mBkColor);
    }
    CBrush& brush = bk ? mBlinkBrushes[mBkBlinkPhase] : mBkBrush;
    return static_cast<HBRUSH>(brush.m_hObject);
}

void CColorStatic::OnTimer(UINT_PTR id)
{
    if (!mTimerId || id != mTimerId) {
        CStatic::OnTimer(id);
        return;
    }
    const bool text = mTextBlinking == 1;
    const bool bk = mBkBlinking == 1;
    if (!text && !bk)
        return;
    // The exclusive or switches between 0 and 1, which keeps the phase a valid index into the
    // colour pairs.
    if (text)
        mTextBlinkPhase ^= 1;
    if (bk)
        mBkBlinkPhase ^= 1;
    Repaint();
    // With one part blinking, the notice goes out on every second tick: a 500 ms period gives one
    // per second. It is posted, so the blink does not wait for the receiver, and it carries the
    // control's id.
    if (mNotifyWindow && mNotifyWindow->GetSafeHwnd() && (mTextBlinkPhase == 1 || mBkBlinkPhase == 1))
        mNotifyWindow->PostMessage(mNotifyMessage, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void CColorStatic::OnDestroy()
{
    CStatic::OnDestroy();
    if (mTimerId) {
        KillTimer(mTimerId);
        mTimerId = 0;
    }
    mBkBrush.DeleteObject();
    mBlinkBrushes[0].DeleteObject();
    mBlinkBrushes[1].DeleteObject();
}
