// CCmdTarget, message maps and command routing.
//
// A message map is a table of entries, each with a small function that
// unpacks the message and calls the handler of the class that declared the
// entry. Maps chain to the base class's map, so a derived class handles a
// message first and a base class's entries are found after it.
//
// Where this differs from MFC: entries call handlers by name through the
// declaring class, so a handler's parameters need only accept the unpacked
// values (OnTimer may take UINT or UINT_PTR). DECLARE_MESSAGE_MAP leaves
// the class in protected access.
// NMHDR, the controls' notice codes and the owner-draw records come from
// the platform's windowing headers.
#pragma once

#include "plat/afx/Object.h"
#include "plat/user.h"

class CCmdTarget;
class CCmdUI;

// What a map entry's function gets: the window message, or the command.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;
    int nCode;
    void* pExtra;
    LRESULT lResult;
    BOOL bHandled; // an _EX handler answering FALSE clears it
};

typedef void (*AFX_PMSG)(CCmdTarget* target, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message, or WM_COMMAND / WM_NOTIFY, plus WM_REFLECT_BASE when reflected
    UINT nCode;    // control notification code (low word), CN_COMMAND or CN_UPDATE_COMMAND_UI
    UINT nID;      // first and last command or control id
    UINT nLastID;
    AFX_PMSG pfn; // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The first entry of a class's map chain that matches, or null.
PLATAFX_API const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT nMessage, UINT nCode, UINT nID);

#define WM_REFLECT_BASE 0xBC00
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((int)-1)
#define CN_NOTIFY ((int)0x4E0000)

// pExtra of a WM_NOTIFY command.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

class PLATAFX_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Finds and calls the handler of a command. nCode is a notification code
    // (CN_COMMAND for menus and accelerators), CN_UPDATE_COMMAND_UI with the
    // CCmdUI in pExtra, or MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY.
    // With pHandlerInfo only tells whether there is a handler.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor() {}
    void EndWaitCursor() {}
    void RestoreWaitCursor() {}

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Updates the state of one command's user-interface item.
class PLATAFX_API CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    // On a window item (m_pOther) these act on the window: enable, button
    // check state, text.
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's handlers; with no handler and bDisableIfNoHndler the
    // item is disabled. Returns whether a handler took it.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID;
    UINT m_nIndex;
    UINT m_nIndexMax;
    void* m_pMenu;    // a menu item's menu (CMenu*), for menu updaters
    void* m_pSubMenu;
    class CWnd* m_pOther;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;
    BOOL m_bEnabled; // the last Enable
};

// GetMessageMap is declared without override and without the warning of
// classes that mark their other overrides, so that classes written either
// way compile cleanly.
#define DECLARE_MESSAGE_MAP()                                                      \
protected:                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                  \
    _Pragma("GCC diagnostic push")                                                 \
    _Pragma("GCC diagnostic ignored \"-Wpragmas\"")                                \
    _Pragma("GCC diagnostic ignored \"-Winconsistent-missing-override\"")          \
    _Pragma("GCC diagnostic ignored \"-Wsuggest-override\"")                       \
    virtual const AFX_MSGMAP* GetMessageMap() const;                               \
    _Pragma("GCC diagnostic pop")

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                     \
    {                                                                                   \
        typedef theClass ThisClass;                                                     \
        typedef baseClass TheBaseClass;                                                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                          \
    {0, 0, 0, 0, nullptr}                                                          \
    }                                                                              \
    ;                                                                              \
    static_assert(sizeof(ThisClass) > 0);                                          \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                            \
    }

// The function of one entry: p is the object as the declaring class, c the call.
#define AFX_MSG_THUNK(body)                                  \
    [](CCmdTarget* pTarget_, AFX_MSGCALL& c) {               \
        ThisClass* p = static_cast<ThisClass*>(pTarget_);    \
        (void)c;                                             \
        body;                                                \
    }

#define ON_COMMAND(id, memberFxn) {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AFX_MSG_THUNK(p->memberFxn())},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AFX_MSG_THUNK(p->memberFxn(c.nID))},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AFX_MSG_THUNK(c.bHandled = p->memberFxn(c.nID))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                 \
    {WM_COMMAND, (UINT)(WORD)CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), \
     AFX_MSG_THUNK(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)))},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                       \
    {WM_COMMAND, (UINT)(WORD)CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), \
     AFX_MSG_THUNK(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)))},
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), AFX_MSG_THUNK(p->memberFxn())},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    {WM_COMMAND, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast), AFX_MSG_THUNK(p->memberFxn(c.nID))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

#define AFX_NOTIFY_CALL(memberFxn)                                      \
    AFX_MSG_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(c.pExtra); \
                  p->memberFxn(n_->pNMHDR, n_->pResult))
#define ON_NOTIFY(code, id, memberFxn) {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(id), AFX_NOTIFY_CALL(memberFxn)},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                      \
    {WM_NOTIFY, (UINT)(WORD)(code), (UINT)(id), (UINT)(idLast),                           \
     AFX_MSG_THUNK(AFX_NOTIFY* n_ = static_cast<AFX_NOTIFY*>(c.pExtra);                   \
                   p->memberFxn(c.nID, n_->pNMHDR, n_->pResult))},

// Reflected notifications, handled by the control that sent them.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(code), 0, 0, AFX_MSG_THUNK(p->memberFxn())},
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(code), 0, 0, AFX_MSG_THUNK(c.bHandled = p->memberFxn())},
#define ON_UPDATE_COMMAND_UI_REFLECT(memberFxn)                                      \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)CN_UPDATE_COMMAND_UI, 0, 0,           \
     AFX_MSG_THUNK(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)))},
#define ON_NOTIFY_REFLECT(code, memberFxn)                                            \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(WORD)(code), 0, 0,                           \
     AFX_MSG_THUNK(p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), reinterpret_cast<LRESULT*>(c.pExtra)))},
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                  \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(WORD)(code), 0, 0,                                    \
     AFX_MSG_THUNK(c.bHandled = p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam),              \
                                             reinterpret_cast<LRESULT*>(c.pExtra)))},

// Any window message: LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, AFX_MSG_THUNK(c.lResult = p->memberFxn(c.wParam, c.lParam))},
