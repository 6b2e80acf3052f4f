/*
 * Shows a bitmap resource in a centred topmost window that closes after some seconds or on a
 * click. Splash loads the picture before creating the window, because OnCreate takes the size from
 * it; OnPaint then copies it to the screen. The window deletes its own object when destroyed, so
 * it must be allocated with new.
 */
#include "zkwinui/SplashWindow.h"


#include <new>

IMPLEMENT_DYNCREATE(CSplashWindow, CFrameWnd)

BEGIN_MESSAGE_MAP(CSplashWindow, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWindow::CSplashWindow() : mTimerId(0) {}

CSplashWindow::~CSplashWindow() = default;

// Returns without waiting for the window to close; the timer and the click need the program's
// message loop.
BOOL CSplashWindow::SplashWindow(unsigned int bitmapId, LONG seconds)
{
    CSplashWindow* splash = new (std::nothrow) CSplashWindow;
    if (!splash)
        return FALSE;
    return splash->Splash(bitmapId, seconds) != 0;
}

BOOL CSplashWindow::DefaultSplash()
{
    return SplashWindow(kDefaultBitmap, 3);
}

BOOL CSplashWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Stripped after the base call, since the base class may add edge styles itself.
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    return TRUE;
}

int CSplashWindow::Splash(unsigned int bitmapId, LONG seconds)
{
    LPCTSTR name = MAKEINTRESOURCEA(bitmapId);
    HINSTANCE module = AfxFindResourceHandle(name, MAKEINTRESOURCEA(2));
    mPicture.Attach(::LoadBitmapA(module, name));
    // The size is provisional: OnCreate runs inside this call and fits the window to the picture.
    // Without a picture it stays 40 by 23.
    BOOL created = CreateEx(WS_EX_TOPMOST, nullptr, "Splash", WS_POPUP | WS_VISIBLE, 0, 0, 40, 23, nullptr, nullptr);
    if (created) {
        // Paints at once, before the message loop gets its turn.
        UpdateWindow();
        mTimerId = SetTimer(kTimerId, static_cast<UINT>(seconds * 1000));
    }
    return created;
}

int CSplashWindow::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CFrameWnd::OnCreate(createStruct) == -1)
        return -1;
    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    CRect window;
    GetWindowRect(&window);
    int width = window.Width();
    int height = window.Height();
    BITMAP info{};
    if (mPicture.GetSafeHandle() && mPicture.GetBitmap(&info)) {
        width = info.bmWidth;
        height = info.bmHeight;
    }
    // A picture of 400 by 300 on a desktop of 1920 by 1080 goes to 760, 390.
    MoveWindow((desktop.Width() - width) / 2, (desktop.Height() - height) / 2, width, height, TRUE);
    return 0;
}

void CSplashWindow::OnPaint()
{
    CPaintDC dc(this);
    BITMAP info{};
    if (!mPicture.GetSafeHandle() || !mPicture.GetBitmap(&info))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    // The former bitmap is put back below, so mPicture is not left selected in a DC that is going
    // away.
    HGDIOBJ previous = ::SelectObject(memory.m_hDC, mPicture.m_hObject);
    dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    ::SelectObject(memory.m_hDC, previous);
}

void CSplashWindow::OnLButtonUp(UINT flags, CPoint point)
{
    CFrameWnd::OnLButtonUp(flags, point);
    // The timer has to be stopped first, as no member may be touched after DestroyWindow.
    if (mTimerId) {
        KillTimer(mTimerId);
        mTimerId = 0;
    }
    DestroyWindow(); // deletes this object
}

void CSplashWindow::OnTimer(UINT_PTR id)
{
    if (id != kTimerId) {
        CFrameWnd::OnTimer(id);
        return;
    }
    if (mTimerId) {
        KillTimer(mTimerId);
        mTimerId = 0;
    }
    DestroyWindow(); // deletes this object
}
