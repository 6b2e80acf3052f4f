// A combo box that tells its listeners when the user commits its text:
// Enter while the combo itself holds the focus (a drop-down list), or the
// combo and its field losing the focus. Both broadcast
// CEntryField::kEntryCommitted with one sender, the combo's CBroadcaster
// part (CBroadcaster*): a listener compares the sender with
// static_cast<CBroadcaster*>(combo), which is not the combo's own address.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class ZKWINUI_API CEntryCombo : public CComboBox, public CBroadcaster {
public:
    CEntryCombo();
    ~CEntryCombo() override;

protected:
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKillFocus(CWnd* pNewWnd);
    void OnKillfocus();

    DECLARE_MESSAGE_MAP()
};
