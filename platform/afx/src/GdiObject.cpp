/*
 * Wraps GDI handles and settles who deletes them. Creation functions pass new handles to Attach,
 * and DeleteObject, which the destructor also calls, gives them back unless they are marked as
 * shared. Temporary wrappers for foreign handles sit in a map in the thread state and are released
 * together by DeleteTempMap. One object holds at most one handle at a time.
 */
#include "plat/afx/GdiObject.h"

#include "plat/afx/DC.h"
#include "WndState.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return TempFromHandle<CGdiObject>(hObject); }

// The key pairs the handle with a kind, so one handle can have separate wrappers for different
// classes.
CGdiObject* CGdiObject::LookupTemp(HGDIOBJ hObject, const void* kind)
{
    AfxThreadState& st = AfxGetThreadState();
    auto it = st.tempGdi.find({hObject, kind});
    return it == st.tempGdi.end() ? nullptr : it->second;
}

void CGdiObject::AddTemp(HGDIOBJ hObject, const void* kind, CGdiObject* pObject)
{
    AfxGetThreadState().tempGdi[{hObject, kind}] = pObject;
}

// Clearing m_hObject matters because the destructor would otherwise delete a handle that belongs
// to someone else.
void CGdiObject::DeleteTempMap()
{
    // Temporaries never own their handle.
    AfxFreeTemps(AfxGetThreadState().tempGdi, [](CGdiObject* p) { p->m_hObject = nullptr; });
}

// Refusing null lets creation functions pass on a result directly: a failed GDI call becomes
// FALSE. An object that still holds a handle must be emptied first.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    m_bShared = FALSE;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Must be read before Detach, which resets it for the next handle.
    BOOL shared = m_bShared;
    HGDIOBJ h = Detach();
    return shared ? TRUE : ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }
UINT CGdiObject::GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    // Stock objects ignore DeleteObject, so owning one is harmless.
    return Attach(::GetStockObject(nIndex));
}

// The system owns these brushes, so the shared mark keeps DeleteObject from destroying them.
BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    if (!Attach(::GetSysColorBrush(nIndex)))
        return FALSE;
    m_bShared = TRUE;
    return TRUE;
}

// The size is in tenths of a point: 120 means 12 points. A long face name is cut to leave room for
// its NUL.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfHeight = nPointSize;
    if (lpszFaceName) {
        size_t i = 0;
        for (; lpszFaceName[i] && i + 1 < sizeof lf.lfFaceName; ++i)
            lf.lfFaceName[i] = lpszFaceName[i];
        lf.lfFaceName[i] = 0;
    }
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    LOGFONT lf = *lpLogFont;
    int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    if (dpi <= 0)
        dpi = 96;
    long long tenths = lf.lfHeight < 0 ? -static_cast<long long>(lf.lfHeight) : lf.lfHeight;
    // 72 points to the inch times ten gives 720, and adding 360 rounds to the nearest pixel: 80 at
    // 96 dpi is 8040 / 720 = 11. The minus sign asks for character height rather than cell height.
    lf.lfHeight = -static_cast<LONG>((tenths * dpi + 360) / 720);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(2));
    return Attach(::LoadBitmapA(h, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// This is the size stored by SetBitmapDimensionEx, not the width and height in pixels.
CSize CBitmap::GetBitmapDimension() const
{
    SIZE s{0, 0};
    ::GetBitmapDimensionEx(m_hObject, &s);
    return CSize(s);
}
