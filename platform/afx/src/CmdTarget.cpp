/*
 * Routes commands to handlers through chained message maps and refreshes user-interface items by
 * the same route. OnCmdMsg splits its code into message and notification, finds an entry and
 * either reports or calls it. CCmdUI::DoUpdate sends itself through OnCmdMsg as pExtra, so
 * handlers change the item by calling back into it.
 */
#include "plat/afx/CmdTarget.h"

#include "plat/afx/Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

namespace {
// The null pfn ends a table, so this one is empty.
const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, 0, 0, 0, nullptr}};
const AFX_MSGMAP* NoBaseMap() { return nullptr; }
const AFX_MSGMAP kCmdTargetMap = {&NoBaseMap, &kNoEntries[0]};
} // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &kCmdTargetMap; }
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID)
{
    // The search goes from the most derived map to its bases and the first match wins, so a
    // derived entry overrides a base one.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = WM_COMMAND;
    UINT code = LOWORD(static_cast<UINT>(nCode));
    // A nonzero high word names another message: 0x004E0005 is looked up as message 0x004E with
    // code 5. CN_UPDATE_COMMAND_UI is exempt and stays under WM_COMMAND.
    if (nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<UINT>(nCode)) != 0)
        nMsg = HIWORD(static_cast<UINT>(nCode));
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), nMsg, code, nID);
    if (!e)
        return FALSE;
    // With pHandlerInfo the call is only a query, and the handler does not run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    AFX_MSGCALL call{nMsg, 0, 0, nID, nCode, pExtra, 0, TRUE};
    // Cleared before the call, so the update counts as handled unless the handler sets it again.
    // pExtra must be a CCmdUI here.
    if (nCode == CN_UPDATE_COMMAND_UI)
        static_cast<CCmdUI*>(pExtra)->m_bContinueRouting = FALSE;
    e->pfn(this, call);
    if (nCode == CN_UPDATE_COMMAND_UI)
        return !static_cast<CCmdUI*>(pExtra)->m_bContinueRouting;
    return call.bHandled;
}

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_nIndexMax(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr),
      m_bEnableChanged(FALSE), m_bContinueRouting(FALSE), m_bEnabled(TRUE)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    // Tells DoUpdate that a handler has decided the state, even when there is no window to change.
    m_bEnableChanged = TRUE;
    m_bEnabled = bOn;
    if (m_pOther && m_pOther->m_hWnd)
        ::EnableWindow(m_pOther->m_hWnd, bOn);
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pOther && m_pOther->m_hWnd)
        ::SendMessageA(m_pOther->m_hWnd, 0x00F1 /* BM_SETCHECK */, static_cast<WPARAM>(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (!m_pOther || !m_pOther->m_hWnd)
        return;
    char current[512];
    ::GetWindowTextA(m_pOther->m_hWnd, current, sizeof current);
    CString now(current);
    // Unchanged text is not set again, which saves a repaint.
    if (now != (lpszText ? lpszText : ""))
        ::SetWindowTextA(m_pOther->m_hWnd, lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // If no handler called Enable, the item is enabled exactly when pTarget has a command handler
    // for it. Passing info makes this a query, so the command does not run.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        BOOL hasHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}
