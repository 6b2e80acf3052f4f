// CRecordingWindow: shows the state of a recording administrator
// ("Recording...", "Paused", "Ready") at its top left and the time
// recorded so far, pauses not counted, near its bottom edge, refreshed
// twice a second. It follows the administrator's state broadcasts; the
// administrator is not owned and must outlive the binding (or be unbound
// with SetAdministrator(nullptr)).
//
// Milliseconds come from timeGetTime unless a test installs another
// source with SetTickFunction (null restores it); the arithmetic is
// unsigned 32-bit, so the counter's wrap cancels out.
#pragma once

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"
#include "zkengine/ZkEngineExport.h"
#include "zkwinui/Timer.h"

class CDirectShowAdministrator;

class ZKENGINE_API CRecordingWindow : public CWnd, public CListener {
public:
    typedef DWORD (*TickFunction)();
    enum { kRefreshPeriod = 500 };

    CRecordingWindow();
    CRecordingWindow(const CRecordingWindow&) = delete;
    CRecordingWindow& operator=(const CRecordingWindow&) = delete;
    ~CRecordingWindow() override;

    void SetAdministrator(CDirectShowAdministrator* administrator);
    CDirectShowAdministrator* GetAdministrator() const { return mAdministrator; }

    void Refresh();
    void Play();
    void Pause();
    void Stop();

    CString CalculateStatus();
    CString CalculateTimecode();
    void SetStatus(const char* text);
    void SetTimecode(const char* text);
    void DrawStatusText(CDC* dc);
    void DrawTimecodeText(CDC* dc);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    const CString& GetStatusText() const { return mStatusText; }
    const CString& GetTimeText() const { return mTimeText; }
    const CRect& GetStatusRect() const { return mStatusRect; }
    const CRect& GetTimeRect() const { return mTimeRect; }
    const CTimer& GetTimer() const { return mTimer; }

    static void SetTickFunction(TickFunction tick);

protected:
    int OnCreate(LPCREATESTRUCT create);
    void OnClose();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Measures text in the shrunk client area with font; false without a
    // window.
    bool Measure(const char* text, CFont* font, CRect& rect);
    void Show(CString& stored, CRect& storedRect, const char* text, CFont* font, bool timecode);

    CString mStatusText;
    CRect mStatusRect;
    CString mTimeText;
    CRect mTimeRect;
    CTimer mTimer;
    DWORD mStartTick;
    DWORD mPauseTick;
    DWORD mPausedTotal;
    CDirectShowAdministrator* mAdministrator;
};
