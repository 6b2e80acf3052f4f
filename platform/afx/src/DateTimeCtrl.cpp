// CDateTimeCtrl.
#include "plat/afx/DateTimeCtrl.h"

#include "plat/afx/GdiObject.h"
#include "plat/user.h"

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const
{
    // Returns GDT_VALID with the structure filled, or GDT_NONE when the control's check box is
    // off.
    return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    SYSTEMTIME st{};
    DWORD result = GetTime(&st);
    // GDT_VALID is 0, so a zero return means success here, the reverse of the COleDateTime
    // overload's BOOL. timeDest is left alone when there is no date.
    if (result == GDT_VALID)
        timeDest = CTime(st);
    return result;
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const
{
    SYSTEMTIME st{};
    if (GetTime(&st) != GDT_VALID)
        return FALSE;
    timeDest = COleDateTime(st);
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew)
{
    // Null clears the check box, which works only for controls with the DTS_SHOWNONE style.
    return static_cast<BOOL>(
        SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
    // The cast picks the SYSTEMTIME overload; a bare nullptr would fit the CTime pointer just as
    // well and be ambiguous.
    if (!pTimeNew)
        return SetTime(static_cast<LPSYSTEMTIME>(nullptr));
    SYSTEMTIME st{};
    // A time that cannot be converted leaves the control unchanged.
    if (!pTimeNew->GetAsSystemTime(st))
        return FALSE;
    return SetTime(&st);
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew)
{
    SYSTEMTIME st{};
    if (!timeNew.GetAsSystemTime(st))
        return FALSE;
    return SetTime(&st);
}

DWORD CDateTimeCtrl::GetRange(CTime* pMinTime, CTime* pMaxTime) const
{
    SYSTEMTIME range[2] = {};
    DWORD flags = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
    // Element 0 is the minimum and 1 the maximum. If only GDTR_MIN is set, *pMaxTime becomes a
    // default CTime, so check the returned flags.
    if (pMinTime)
        *pMinTime = (flags & GDTR_MIN) ? CTime(range[0]) : CTime();
    if (pMaxTime)
        *pMaxTime = (flags & GDTR_MAX) ? CTime(range[1]) : CTime();
    return flags;
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinTime, const CTime* pMaxTime)
{
    SYSTEMTIME range[2] = {};
    WPARAM flags = 0;
    if (pMinTime) {
        // Both limits are converted before anything is sent, so a failure keeps the old range. A
        // null pointer leaves its flag off.
        if (!pMinTime->GetAsSystemTime(range[0]))
            return FALSE;
        flags |= GDTR_MIN;
    }
    if (pMaxTime) {
        if (!pMaxTime->GetAsSystemTime(range[1]))
            return FALSE;
        flags |= GDTR_MAX;
    }
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}

BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat)
{
    // A null format restores the default for the control's style.
    return static_cast<BOOL>(SendMessage(DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(pstrFormat)));
}

COLORREF CDateTimeCtrl::GetMonthCalColor(int iColor) const
{
    return static_cast<COLORREF>(SendMessage(DTM_GETMCCOLOR, static_cast<WPARAM>(iColor)));
}

COLORREF CDateTimeCtrl::SetMonthCalColor(int iColor, COLORREF ref)
{
    return static_cast<COLORREF>(SendMessage(DTM_SETMCCOLOR, static_cast<WPARAM>(iColor), static_cast<LPARAM>(ref)));
}

CWnd* CDateTimeCtrl::GetMonthCalCtrl() const
{
    // The calendar window exists only while it is dropped down, so expect null at other times and
    // do not keep the pointer.
    HWND calendar = reinterpret_cast<HWND>(SendMessage(DTM_GETMONTHCAL));
    return calendar ? CWnd::FromHandle(calendar) : nullptr;
}

CFont* CDateTimeCtrl::GetMonthCalFont() const
{
    HFONT font = reinterpret_cast<HFONT>(SendMessage(DTM_GETMCFONT));
    return font ? CFont::FromHandle(font) : nullptr;
}

void CDateTimeCtrl::SetMonthCalFont(HFONT hFont, BOOL bRedraw)
{
    // The control does not take over the font; the caller keeps it alive while in use.
    SendMessage(DTM_SETMCFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    SYSTEMTIME st{};
    // Saving copies from control to value, and leaves value as it was if no date is checked.
    // Otherwise the value goes to the control, unless it cannot be converted.
    if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            value = CTime(st);
    } else if (value.GetAsSystemTime(st)) {
        ::SendMessageA(hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    }
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!hWnd)
        return;
    SYSTEMTIME st{};
    // Same two directions as the CTime version; an invalid COleDateTime does not clear the control
    // but leaves its current date showing.
    if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            value = COleDateTime(st);
    } else if (value.GetAsSystemTime(st)) {
        ::SendMessageA(hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    }
}
