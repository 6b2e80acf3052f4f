/*
 * Broadcasts the same commit message as CEntryField, when Return is released and when the combo
 * box reports through its reflected notification that it lost the focus.
 */
#include "zkwinui/EntryCombo.h"

#include "zkwinui/EntryField.h"

BEGIN_MESSAGE_MAP(CEntryCombo, CComboBox)
    ON_WM_KEYUP()
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnKillfocus)
END_MESSAGE_MAP()

CEntryCombo::CEntryCombo() = default;

CEntryCombo::~CEntryCombo() = default;

void CEntryCombo::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CComboBox::OnKeyUp(nChar, nRepCnt, nFlags);
    if (nChar != VK_RETURN)
        return;
    // Cast first, because a void pointer keeps no type: listeners must compare or cast it as a
    // CBroadcaster.
    Broadcast(CEntryField::kEntryCommitted, static_cast<CBroadcaster*>(this), nullptr);
    // A listener may have destroyed the window during the broadcast.
    if (::IsWindow(m_hWnd))
        SetFocus();
}

void CEntryCombo::OnKillFocus(CWnd* pNewWnd)
{
    CComboBox::OnKillFocus(pNewWnd);
}

void CEntryCombo::OnKillfocus()
{
    Broadcast(CEntryField::kEntryCommitted, static_cast<CBroadcaster*>(this), nullptr);
}
