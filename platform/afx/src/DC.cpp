/*
 * Wraps Windows device contexts so that each is given back in the way it was obtained. CDC holds
 * the handle, and m_bOwnsDC tells its destructor whether to delete it: Attach sets the flag,
 * Detach clears it, and wrappers made by FromHandle leave it FALSE. The paint, client and window
 * variants fetch a handle in the constructor, return it in their own destructor and clear it
 * before the CDC destructor runs. Selecting a pen, brush, font or bitmap returns the previous one,
 * which callers should select back before deleting theirs.
 */
#include "plat/afx/DC.h"

#include "plat/afx/Wnd.h"
#include "WndState.h"

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bOwnsDC(FALSE) {}

CDC::~CDC()
{
    if (m_hDC && m_bOwnsDC)
        ::DeleteDC(m_hDC);
}

CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    // The wrapper is temporary, so do not keep the pointer beyond the current message;
    // DeleteTempMap clears its handles.
    return AfxTempFor(AfxGetThreadState().tempDC, hDC, [hDC](CDC* p) { p->m_hDC = p->m_hAttribDC = hDC; });
}

void CDC::DeleteTempMap()
{
    AfxFreeTemps(AfxGetThreadState().tempDC, [](CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; });
}

BOOL CDC::Attach(HDC hDC)
{
    // Refuses to replace a handle already held, which would otherwise be lost.
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    m_bOwnsDC = TRUE;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bOwnsDC = FALSE;
    return h;
}

// A null pDC asks for a context compatible with the screen. If creation fails, Attach receives
// null and returns FALSE.
BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detaching first stops the destructor from deleting the handle again.
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

// The object that was selected, found among the permanent objects first.
CPen* CDC::SelectObject(CPen* pPen) { return CPen::FromHandle(::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr)); }
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject ? pObject->m_hObject : nullptr));
}
int CDC::SelectObject(CRgn* pRgn)
{
    // For a region GDI returns a complexity code, not the old object, so no wrapper is made.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, pRgn ? pRgn->m_hObject : nullptr)));
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Stays 0,0 if the call fails.
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // Opaque text output with no characters paints just the background, so no brush is needed; the
    // old colour is then restored.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // A width of -1 reaches back inside the edge: for x 10 and cx 100 it covers column 109. The
    // top strip stopped at cx - 1, leaving that corner to this colour.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return CSize(s);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(CWnd::SafeHwnd(pWnd))
{
    m_hDC = m_hAttribDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    // Must get the same window and m_ps that BeginPaint filled.
    if (m_hDC)
        ::EndPaint(m_hWnd, &m_ps);
    m_hDC = m_hAttribDC = nullptr;
}

// A null window handle yields a context for the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwnd(pWnd)) { m_hDC = m_hAttribDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}

// Covers the frame and caption too, with the origin at the window's corner.
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(CWnd::SafeHwnd(pWnd)) { m_hDC = m_hAttribDC = ::GetWindowDC(m_hWnd); }

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = m_hAttribDC = nullptr;
}
