// CDateTimeCtrl: the wrapper of the date and time picker
// (plat/user/datetime.h). Times go in and out as local times.
#pragma once

#include "plat/afx/Dialog.h"
#include "plat/afx/GdiObject.h"
#include "plat/afx/OleDateTime.h"
#include "plat/afx/Time.h"
#include "plat/afx/Wnd.h"

class PLATAFX_API CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // GDT_VALID with the time, GDT_NONE when the check box is clear,
    // GDT_ERROR otherwise.
    DWORD GetTime(CTime& timeDest) const;
    BOOL GetTime(COleDateTime& timeDest) const;
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
    // A null time clears the check box (DTS_SHOWNONE). FALSE when the
    // picker cannot hold the time.
    BOOL SetTime(const CTime* pTimeNew);
    BOOL SetTime(const COleDateTime& timeNew);
    BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);

    // The GDTR_ flags of the ends given; a null end is open.
    DWORD GetRange(CTime* pMinTime, CTime* pMaxTime) const;
    BOOL SetRange(const CTime* pMinTime, const CTime* pMaxTime);
    BOOL SetFormat(LPCTSTR pstrFormat);

    COLORREF GetMonthCalColor(int iColor) const;
    COLORREF SetMonthCalColor(int iColor, COLORREF ref);
    // The open calendar, null while it is closed.
    CWnd* GetMonthCalCtrl() const;
    CFont* GetMonthCalFont() const;
    void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE);
};

// Exchanges the picker's time with a CTime or a COleDateTime.
PLATAFX_API void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
PLATAFX_API void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
