/*
 * An edit control that tells its listeners when the text is to be taken: on leaving the field and
 * on releasing Return. Return keeps the focus, so leaving later broadcasts again; listeners must
 * bear a repeat for unchanged text.
 */
#include "zkwinui/EntryField.h"

BEGIN_MESSAGE_MAP(CEntryField, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

CEntryField::CEntryField() = default;

CEntryField::~CEntryField() = default;

void CEntryField::ApplyEditFrame(CREATESTRUCT& cs)
{
    // Trades a plain border for the sunken edge; a field without a border stays without one.
    if (cs.style & WS_BORDER) {
        cs.style &= ~static_cast<LONG>(WS_BORDER);
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
}

BOOL CEntryField::PreCreateWindow(CREATESTRUCT& cs)
{
    ApplyEditFrame(cs);
    return CEdit::PreCreateWindow(cs);
}

void CEntryField::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    Broadcast(kEntryCommitted, this, nullptr);
}

void CEntryField::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CEdit::OnKeyUp(nChar, nRepCnt, nFlags);
    if (nChar != VK_RETURN)
        return;
    Broadcast(kEntryCommitted, this, nullptr);
    // A listener may have destroyed the window.
    if (!::IsWindow(m_hWnd))
        return;
    SetFocus();
    // Selects everything, so the next typing replaces the text.
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}
