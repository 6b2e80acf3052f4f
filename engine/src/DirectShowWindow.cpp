/*
 * Shows a DirectShow graph's video in an MFC window and paints a black ground with an optional
 * line of text. SetGraph links the two sides: the graph gets this window's handle for display and
 * for notices, and OnGraphNotify hands the notices back to it. Size and move messages make the
 * graph fit its picture again. Dropped files go through the ImportPath overloads, which broadcast
 * one path at a time until a listener claims one.
 */
#include "zkengine/DirectShowWindow.h"

#include "zkengine/DirectShowGraph.h"
#include "zkwinui/Cursors.h"
#include "zkwinui/DrawingUtils.h"
#include "zkwinui/DropFileList.h"
#include "zkwinui/Path.h"

BEGIN_MESSAGE_MAP(CDirectShowWindow, CWnd)
    ON_MESSAGE(CDirectShowGraph::kGraphNotify, OnGraphNotify)
    ON_WM_PAINT()
    ON_WM_DROPFILES()
    ON_WM_SIZE()
    ON_WM_MOVE()
END_MESSAGE_MAP()

CDirectShowWindow::CDirectShowWindow() : mGraph(nullptr) {}

CDirectShowWindow::~CDirectShowWindow()
{
    // A graph that outlives its window must not post to it.
    if (mGraph != nullptr) {
        // SetGraph(nullptr) clears mGraph, so a copy is kept for the last call.
        CDirectShowGraph* graph = mGraph;
        SetGraph(nullptr);
        graph->SetVideoWindow(nullptr);
    }
}

void CDirectShowWindow::SetGraph(CDirectShowGraph* graph)
{
    if (graph == mGraph)
        return;
    if (mGraph != nullptr) {
        mGraph->SetDisplayWindow(nullptr);
        mGraph->SetNotifyWindow(nullptr);
    }
    mGraph = graph;
    if (graph != nullptr) {
        // GetSafeHwnd gives null until the window is created, so the graph has to be set after
        // that. Setting the same graph again returns early and passes no new handle.
        graph->SetDisplayWindow(GetSafeHwnd());
        graph->SetNotifyWindow(GetSafeHwnd());
        graph->SetVideoWindow(this);
    }
}

void CDirectShowWindow::SetDrawText(const char* text)
{
    // Null becomes an empty text, for which OnPaint draws the black ground alone. No repaint is
    // asked for here.
    mDrawText = text ? text : "";
}

LRESULT CDirectShowWindow::OnGraphNotify(WPARAM wParam, LPARAM lParam)
{
    if (mGraph != nullptr)
        mGraph->HandleEvent(wParam, lParam);
    return 0;
}

void CDirectShowWindow::OnPaint()
{
    // Made before any return, because its BeginPaint validates the window; without it WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The fill takes inclusive rectangles.
    RECT fill = {client.left, client.top, client.right - 1, client.bottom - 1};
    // A client area of zero width gives right = 0 - 1 = -1, below left = 0, so nothing is filled.
    if (fill.right >= fill.left && fill.bottom >= fill.top)
        UDrawingUtils::FillRect(&dc, &fill, ULONG(0));
    if (mDrawText.IsEmpty())
        return;
    // Selected by handle: no temporary font object is made for the old one.
    CFont* font = UDrawingUtils::GetFont();
    HGDIOBJ old = font != nullptr ? ::SelectObject(dc.m_hDC, font->GetSafeHandle()) : nullptr;
    dc.SetTextColor(RGB(255, 255, 255));
    // On a transparent background, so the text reads on black.
    int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(mDrawText, mDrawText.GetLength(), &client,
                DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    if (old != nullptr)
        ::SelectObject(dc.m_hDC, old);
}

void CDirectShowWindow::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (mGraph != nullptr)
        mGraph->Resize();
}

void CDirectShowWindow::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    if (mGraph != nullptr)
        mGraph->Resize();
}

void CDirectShowWindow::OnDropFiles(HDROP drop)
{
    {
        StWaitCursor wait;
        CDropFileList paths(drop);
        CPointerList list;
        for (int i = 0; i < paths.GetPathCount(); ++i) {
            // The first path that is claimed ends the drop; the paths after it are not offered.
            if (ImportPath(paths.GetPath(i), &list))
                break;
        }
    }
    CWnd::OnDropFiles(drop);
}

bool CDirectShowWindow::ImportPath(CPath* path, CPointerList* list)
{
    if (path == nullptr)
        return false;
    // IsDir decides the cast, so it must agree with the object's real class.
    if (path->IsDir())
        return ImportPath(static_cast<CDirectoryPath*>(path), list);
    return ImportPath(static_cast<CFilePath*>(path), list);
}

bool CDirectShowWindow::ImportPath(CDirectoryPath* path, CPointerList* list)
{
    if (path == nullptr)
        return false;
    // Walks subfolders depth first and stops as soon as one file is claimed.
    for (int i = 0; i < path->GetPathCount(); ++i) {
        if (ImportPath(path->GetPath(i), list))
            return true;
    }
    return false;
}

bool CDirectShowWindow::ImportPath(CFilePath* path, CPointerList*)
{
    if (path == nullptr)
        return false;
    bool handled = false;
    const char* full = path->GetFilePath();
    // A listener claims the file by setting the flag through the pointer; if none does, it stays
    // false and the search goes on.
    Broadcast(kFileDropped, full, &handled);
    return handled;
}
