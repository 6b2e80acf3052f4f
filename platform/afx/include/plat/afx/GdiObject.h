// CGdiObject and its kinds: thin owners of graphics object handles.
//
// An object deletes its handle when it is destroyed. FromHandle of a
// handle with no object gives a temporary object of the asked class that
// does not own the handle; the thread's idle processing frees it.
#pragma once

#include "plat/afx/Object.h"
#include "plat/afx/Rect.h"

// Wraps graphics handles in C++ objects, with the handle kept in one base class and a subclass for
// each kind of object. The create methods defined here call the platform function and hand its
// result straight to Attach, whose answer becomes theirs. FromHandle in the subclasses goes
// through TempFromHandle, which looks for a temporary by handle and class and makes one when there
// is none. The region and bitmap calls pass m_hObject on as it stands, so they need a successful
// creation or Attach first.
class PLATAFX_API CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() : m_hObject(nullptr) {}
    ~CGdiObject() override;

    HGDIOBJ m_hObject;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ hObject);
    static void DeleteTempMap();
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int nIndex);
    // Touches nothing in the object: the answer says just whether a handle is held.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    // Compares handles, not contents: two objects holding separate handles to pens of the same
    // style, width and colour are unequal, while two empty objects are equal.
    BOOL operator==(const CGdiObject& obj) const { return m_hObject == obj.m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return m_hObject != obj.m_hObject; }

protected:
    BOOL m_bShared = FALSE; // a handle this object must not delete (system colour brushes)

    // A temporary of class T for hObject (see the file comment).
    template <class T>
    static T* TempFromHandle(HGDIOBJ hObject);
    static CGdiObject* LookupTemp(HGDIOBJ hObject, const void* kind);
    static void AddTemp(HGDIOBJ hObject, const void* kind, CGdiObject* pObject);
};

template <class T>
T* CGdiObject::TempFromHandle(HGDIOBJ hObject)
{
    // Each class T has its own copy of this variable, and the address, not the value, is the tag
    // passed to the temporary map. That lets one handle, asked for as a CPen and then as a CBrush,
    // have an entry of each class.
    static const char kind = 0;
    if (!hObject)
        return nullptr;
    // The cast relies on AddTemp having stored a T under this same tag, so an object filed under
    // another tag must not come back here.
    if (CGdiObject* found = LookupTemp(hObject, &kind))
        return static_cast<T*>(found);
    T* made = new (std::nothrow) T;
    if (!made)
        return nullptr;
    // The handle is written straight into the field, not through Attach, which is how the create
    // methods take a handle over.
    made->m_hObject = hObject;
    AddTemp(hObject, &kind, made);
    return made;
}

class PLATAFX_API CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A failed creation leaves the pen empty (m_hObject null).
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    static CPen* FromHandle(HPEN hPen) { return TempFromHandle<CPen>(hPen); }
    // A null from the platform call goes to Attach like any other result, so Attach's answer is
    // what reports a failed creation.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePenIndirect(const LOGPEN* lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
    // Gives the base's handle with no check of its kind: whoever attached it must have attached a
    // pen.
    operator HPEN() const { return m_hObject; }
};

class PLATAFX_API CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Being explicit, it keeps a plain colour number from turning into a brush unnoticed in a call
    // that takes a CBrush. The creation result is dropped here, so test m_hObject to learn whether
    // it worked.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    static CBrush* FromHandle(HBRUSH hBrush) { return TempFromHandle<CBrush>(hBrush); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    // The null test comes first, so a null pBitmap gives FALSE before its handle is read. The
    // parameter type admits other graphics objects; the caller must pass one that holds a bitmap.
    BOOL CreatePatternBrush(CGdiObject* pBitmap) { return pBitmap && Attach(::CreatePatternBrush(pBitmap->m_hObject)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
    // System colour brushes are shared: this object does not delete it.
    BOOL CreateSysColorBrush(int nIndex);
    operator HBRUSH() const { return m_hObject; }
};

class PLATAFX_API CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT hFont) { return TempFromHandle<CFont>(hFont); }
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
    {
        return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                    nPitchAndFamily, lpszFacename));
    }
    // nPointSize in tenths of a point, at the screen's 96 pixels per inch.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
    // The same with the whole font described: lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, class CDC* pDC = nullptr);
    // The answer is GetObject's int, and pLogFont must have room for a whole LOGFONT.
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
    operator HFONT() const { return m_hObject; }
};

class PLATAFX_API CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* FromHandle(HBITMAP hBitmap) { return TempFromHandle<CBitmap>(hBitmap); }
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    // Packs the number into a name pointer so that both overloads take one path; the pointer is
    // not text and must not be read as a string.
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateBitmapIndirect(const BITMAP* lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    // dwCount is in bytes, not pixels: all of a 10 by 4 bitmap at 32 bits a pixel is 10 * 4 * 4 =
    // 160.
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) { return ::SetBitmapBits(m_hObject, dwCount, lpBits); }
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const { return ::GetBitmapBits(m_hObject, dwCount, lpBits); }
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return m_hObject; }
};

class PLATAFX_API CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN hRgn) { return TempFromHandle<CRgn>(hRgn); }
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
    {
        return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
    }
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode)
    {
        return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
    }
    // Reshapes the region already held and keeps its handle, so one must have been created or
    // attached before; nothing new is made here.
    void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn(m_hObject, x1, y1, x2, y2); }
    void SetRectRgn(LPCRECT lpRect) { ::SetRectRgn(m_hObject, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // This object is the target: it must already hold a region, for example one from
    // CreateRectRgn(0, 0, 0, 0), and its old contents are replaced. A null source becomes a null
    // handle, as CopyRgn uses for the second one. The answer is the kind of region made, or ERROR.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
    {
        return ::CombineRgn(m_hObject, pRgn1 ? pRgn1->m_hObject : nullptr, pRgn2 ? pRgn2->m_hObject : nullptr,
                            nCombineMode);
    }
    int CopyRgn(const CRgn* pRgnSrc) { return CombineRgn(pRgnSrc, nullptr, RGN_COPY); }
    // A null pRgn gives FALSE and is never compared.
    BOOL EqualRgn(const CRgn* pRgn) const { return pRgn && ::EqualRgn(m_hObject, pRgn->m_hObject); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(m_hObject, x, y); }
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    // The answer is the kind of region, not a success flag: an empty region gives NULLREGION,
    // which is not zero.
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(m_hObject, lpRect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion(m_hObject, lpRect); }
    operator HRGN() const { return m_hObject; }
};
