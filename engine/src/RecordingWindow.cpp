/*
 * Shows the state and elapsed time of a recording, following the administrator it listens to.
 * Message 1003 leads through Refresh to Play, Pause or Stop, which keep the tick values and switch
 * the timer; timer messages only renew the two texts. Both routes end in SetStatus and
 * SetTimecode, which redraw a text only when it has changed.
 */
#include "zkengine/RecordingWindow.h"

#include "zkbase/TimecodeUtils.h"
#include "zkengine/DirectShowAdministrator.h"
#include "zkwinui/DrawingUtils.h"

namespace {

// One clock for all windows of this class; null selects timeGetTime.
CRecordingWindow::TickFunction gTick = nullptr;

DWORD Now()
{
    return gTick ? gTick() : timeGetTime();
}

constexpr COLORREF kBackground = RGB(174, 174, 255);
constexpr UINT kMeasureFlags = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;

} // namespace

BEGIN_MESSAGE_MAP(CRecordingWindow, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

void CRecordingWindow::SetTickFunction(TickFunction tick)
{
    gTick = tick;
}

CRecordingWindow::CRecordingWindow()
    : mStatusRect(0, 0, 0, 0), mTimeRect(0, 0, 0, 0), mStartTick(0), mPauseTick(0), mPausedTotal(0),
      mAdministrator(nullptr)
{
    mTimer.AddListener(this);
}

// The timer and the administrator hold a pointer to this window as their listener, so both
// registrations must end before it is gone.
CRecordingWindow::~CRecordingWindow()
{
    mTimer.Deactivate();
    mTimer.RemoveListener(this);
    if (mAdministrator)
        mAdministrator->RemoveListener(this);
}

// Setting the same administrator again must not add the window as a listener twice. Null just
// detaches it.
void CRecordingWindow::SetAdministrator(CDirectShowAdministrator* administrator)
{
    if (administrator == mAdministrator)
        return;
    if (mAdministrator)
        mAdministrator->RemoveListener(this);
    mAdministrator = administrator;
    if (mAdministrator)
        mAdministrator->AddListener(this);
}

void CRecordingWindow::Refresh()
{
    if (!mAdministrator)
        return;
    if (mAdministrator->IsPaused())
        Pause();
    else if (mAdministrator->IsPlaying())
        Play();
    else
        Stop();
}

void CRecordingWindow::Play()
{
    const DWORD now = Now();
    // A start tick of 0 means that no recording is being timed. Calling Play during a running
    // recording leaves the ticks as they are.
    if (mStartTick == 0) {
        mStartTick = now;
        mPauseTick = 0;
        mPausedTotal = 0;
    } else if (mPauseTick != 0) {
        mPausedTotal += now - mPauseTick;
        mPauseTick = 0;
    }
    mTimer.Activate(kRefreshPeriod);
    SetStatus(CalculateStatus());
    SetTimecode(CalculateTimecode());
}

void CRecordingWindow::Pause()
{
    // The tick is stored before the texts are renewed, because CalculateTimecode takes the frozen
    // time from it.
    mPauseTick = Now();
    mTimer.Deactivate();
    SetStatus(CalculateStatus());
    SetTimecode(CalculateTimecode());
}

void CRecordingWindow::Stop()
{
    mStartTick = 0;
    mPauseTick = 0;
    mPausedTotal = 0;
    mTimer.Deactivate();
    SetStatus(CalculateStatus());
    SetTimecode(CalculateTimecode());
}

CString CRecordingWindow::CalculateStatus()
{
    if (mAdministrator && mAdministrator->IsPlaying())
        return "Recording...";
    if (mAdministrator && mAdministrator->IsPaused())
        return "Paused";
    return "Ready";
}

// Takes start and past pauses off the current tick. Started at 1000, paused at 5000 and resumed at
// 8000, the pause total is 3000, so at 10000 the result is 6000 ms, or 6 seconds. While paused,
// mPauseTick replaces the current tick and the time stands still. Unsigned subtraction keeps the
// difference right when the tick counter wraps.
CString CRecordingWindow::CalculateTimecode()
{
    DWORD elapsed = 0;
    if (mAdministrator && mAdministrator->IsPlaying())
        elapsed = Now() - mPausedTotal - mStartTick;
    else if (mAdministrator && mAdministrator->IsPaused())
        elapsed = mPauseTick - mPausedTotal - mStartTick;
    else
        return "00:00:00";
    return UTimecodeUtils::FormatShort(static_cast<double>(elapsed) * 0.001);
}

// DT_CALCRECT makes DrawText compute the rectangle without drawing. The size depends on the font,
// so it is selected first and the old one put back before the device context goes. Returns false
// while there is no window.
bool CRecordingWindow::Measure(const char* text, CFont* font, CRect& rect)
{
    if (!GetSafeHwnd())
        return false;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(1, 1);
    rect = client;
    CClientDC dc(this);
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    dc.DrawText(text, -1, &rect, kMeasureFlags);
    if (old)
        dc.SelectObject(old);
    return true;
}

void CRecordingWindow::Show(CString& stored, CRect& storedRect, const char* text, CFont* font, bool timecode)
{
    if (stored == text)
        return;
    stored = text;
    CRect rect;
    if (!Measure(text, font, rect))
        return;
    if (timecode) {
        CRect client;
        GetClientRect(&client);
        client.DeflateRect(1, 1);
        const int w = rect.Width();
        const int h = rect.Height();
        // Centres the text and moves it 2 pixels right. With a client area from 1 to 201 and a
        // text 100 wide, left is (201 - 100 - 1) / 2 + 2 = 52 and right is 152.
        rect.left = ((client.right - w - client.left) >> 1) + 2;
        rect.right = rect.left + w;
        rect.top = client.bottom - h;
        rect.bottom = client.bottom;
    }
    if (!::EqualRect(&rect, &storedRect)) {
        CRect both;
        // The union also covers the old text, so nothing of it remains when the new one is smaller
        // or has moved.
        both.UnionRect(&rect, &storedRect);
        // Must be stored before UpdateWindow, which paints at once using this rectangle.
        storedRect = rect;
        InvalidateRect(&both, TRUE);
        UpdateWindow();
        return;
    }
    // With an unchanged rectangle the new text covers the old one completely, so it is drawn
    // directly, without erasing and the flicker that brings.
    CClientDC dc(this);
    if (timecode)
        DrawTimecodeText(&dc);
    else
        DrawStatusText(&dc);
}

void CRecordingWindow::SetStatus(const char* text)
{
    Show(mStatusText, mStatusRect, text, UDrawingUtils::GetFont(), false);
}

void CRecordingWindow::SetTimecode(const char* text)
{
    Show(mTimeText, mTimeRect, text, UDrawingUtils::GetCourier18Bold(), true);
}

void CRecordingWindow::DrawStatusText(CDC* dc)
{
    if (!dc)
        return;
    // In the default opaque mode this colour fills the background of the text, which wipes out the
    // previous text when Show draws without erasing.
    dc->SetBkColor(kBackground);
    CFont* old = dc->SelectObject(UDrawingUtils::GetFont());
    CRect rect = mStatusRect;
    dc->DrawText(mStatusText, -1, &rect, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE);
    if (old)
        dc->SelectObject(old);
}

void CRecordingWindow::DrawTimecodeText(CDC* dc)
{
    if (!dc)
        return;
    dc->SetBkColor(kBackground);
    CFont* old = dc->SelectObject(UDrawingUtils::GetCourier18Bold());
    CRect rect = mTimeRect;
    dc->DrawText(mTimeText, -1, &rect, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (old)
        dc->SelectObject(old);
}

bool CRecordingWindow::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 1003) {
        Refresh();
        return true;
    }
    if (message == CTimer::kTimerFired) {
        SetStatus(CalculateStatus());
        SetTimecode(CalculateTimecode());
        return true;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

int CRecordingWindow::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    SetStatus(CalculateStatus());
    SetTimecode(CalculateTimecode());
    return 0;
}

void CRecordingWindow::OnClose()
{
    mTimer.Deactivate();
    CWnd::OnClose();
}

BOOL CRecordingWindow::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (dc)
        dc->FillRect(&client, &UDrawingUtils::GetLightBlueBrush());
    // Tells Windows that the background is done, so it does not erase it again.
    return TRUE;
}

void CRecordingWindow::OnPaint()
{
    // Filled in before CPaintDC is made, since Show may invalidate and paint by itself. The text
    // is stored by then, so a nested OnPaint skips this block.
    if (mStatusText.IsEmpty()) {
        SetStatus(CalculateStatus());
        SetTimecode(CalculateTimecode());
    }
    CPaintDC dc(this);
    DrawStatusText(&dc);
    DrawTimecodeText(&dc);
}
