// An edit that tells its listeners when the user commits its text: on
// Enter (at the key's release) and when the field loses the focus. The
// commit is broadcast as kEntryCommitted with the field itself
// (CEntryField*) as the first data pointer.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class ZKWINUI_API CEntryField : public CEdit, public CBroadcaster {
public:
    static constexpr LONG kEntryCommitted = 2275643;

    CEntryField();
    ~CEntryField() override;

    // A bordered field gets the sunken client edge in place of the border.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The same change of styles, for other edit classes.
    static void ApplyEditFrame(CREATESTRUCT& cs);

protected:
    void OnKillFocus(CWnd* pNewWnd);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
