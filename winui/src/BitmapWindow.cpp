/*
 * Shows a picture file scaled to the window's client area. The window passes its size to mResizer
 * on creation, on resizing and on loading; OnPaint only copies the bitmap the resizer holds ready.
 */
#include "zkwinui/BitmapWindow.h"

BEGIN_MESSAGE_MAP(CBitmapWindow, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CBitmapWindow::CBitmapWindow() = default;

CBitmapWindow::~CBitmapWindow() = default;

int CBitmapWindow::OnCreate(LPCREATESTRUCT createStruct)
{
    if (CWnd::OnCreate(createStruct) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    mResizer.SetBitmapWidth(static_cast<USHORT>(client.Width()));
    mResizer.SetBitmapHeight(static_cast<USHORT>(client.Height()));
    return 0;
}

void CBitmapWindow::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    mResizer.SetBitmapWidth(static_cast<USHORT>(cx));
    mResizer.SetBitmapHeight(static_cast<USHORT>(cy));
}

void CBitmapWindow::OnPaint()
{
    // Built before the early returns: it validates the update region, without which WM_PAINT would
    // keep coming.
    CPaintDC dc(this);
    USHORT width = mResizer.GetBitmapWidth();
    USHORT height = mResizer.GetBitmapHeight();
    if (width == 0 || height == 0)
        return;
    HBITMAP bitmap = mResizer.GetBitmap();
    HDC memory = mResizer.GetDc();
    if (!bitmap || !memory)
        return;
    // The previous object is selected back after the copy, since a bitmap still selected into a
    // device context cannot be deleted.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(dc.m_hDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
}

void CBitmapWindow::Load(const char* bitmapFile)
{
    // Before the window exists there is no client area to measure; OnCreate supplies the size
    // later.
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        mResizer.SetBitmapWidth(static_cast<USHORT>(client.Width()));
        mResizer.SetBitmapHeight(static_cast<USHORT>(client.Height()));
    }
    mResizer.SetFilePath(bitmapFile);
}
