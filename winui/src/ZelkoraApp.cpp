/*
 * Gives the application its start, its end and its Edit, Help, About and web commands. The Edit
 * commands share one path: FocusedTarget classifies the focused control, HasSelection and
 * IsEditable decide whether the menu item is enabled, and SendToTarget or SelectAllOf acts on the
 * control. The focus is looked up anew on every call, so nothing is remembered between the update
 * and the command. The logger lives from InitInstance to ExitInstance.
 */
#include "zkwinui/ZelkoraApp.h"

#include <new>

#include "zkwinui/AboutDialog.h"
#include "zkwinui/ApplicationUtils.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/SplashWindow.h"
#include "zkwinui/WebAddresses.h"

namespace {

// The control the Edit commands act on: the focused window when an edit,
// combo box or rich edit object wraps it.
enum class TargetKind { kNone, kEdit, kCombo, kRichEdit };

// The window is set only when the kind is not kNone, so users test either one before sending
// messages.
struct Target {
    TargetKind kind = TargetKind::kNone;
    CWnd* window = nullptr;
};

Target FocusedTarget()
{
    Target target;
    CWnd* focus = CWnd::GetFocus();
    if (!focus)
        return target;
    CWnd* wnd = CWnd::FromHandle(focus->GetSafeHwnd());
    if (!wnd)
        return target;
    // FromHandle gives a plain CWnd for a handle that no object wraps, and that matches none of
    // the three classes.
    if (wnd->IsKindOf(RUNTIME_CLASS(CEdit)))
        target.kind = TargetKind::kEdit;
    else if (wnd->IsKindOf(RUNTIME_CLASS(CComboBox)))
        target.kind = TargetKind::kCombo;
    else if (wnd->IsKindOf(RUNTIME_CLASS(CRichEditCtrl)))
        target.kind = TargetKind::kRichEdit;
    if (target.kind != TargetKind::kNone)
        target.window = wnd;
    return target;
}

// True when at least one character is selected. With comboCounts false a combo box is always
// reported as having none.
bool HasSelection(const Target& target, bool comboCounts)
{
    switch (target.kind) {
    case TargetKind::kEdit: {
        DWORD start = 0, end = 0;
        // The positions are fetched through pointers because the message's return value has only
        // 16 bits for each.
        target.window->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return start != end;
    }
    case TargetKind::kCombo: {
        if (!comboCounts)
            return false;
        const LRESULT sel = target.window->SendMessage(CB_GETEDITSEL);
        // The low word is the start and the high word the end, so a selection from 2 to 5 comes
        // back as 0x00050002. CB_ERR means there is no edit field to ask.
        return sel != CB_ERR && HIWORD(sel) != LOWORD(sel);
    }
    case TargetKind::kRichEdit: {
        long start = 0, end = 0;
        static_cast<CRichEditCtrl*>(target.window)->GetSel(start, end);
        return start != end;
    }
    case TargetKind::kNone:
        break;
    }
    return false;
}

bool IsEditable(const Target& target)
{
    switch (target.kind) {
    case TargetKind::kEdit:
    case TargetKind::kRichEdit:
        return true;
    case TargetKind::kCombo:
        // A combo box counts only when it has an edit field, which a pure drop-down list lacks.
        return target.window->SendMessage(CB_GETEDITSEL) != CB_ERR;
    case TargetKind::kNone:
        break;
    }
    return false;
}

void SendToTarget(UINT message)
{
    const Target target = FocusedTarget();
    if (target.window)
        target.window->SendMessage(message);
}

void SelectAllOf(const Target& target)
{
    switch (target.kind) {
    case TargetKind::kEdit:
        // From 0 to -1 selects the whole text. The caret is then scrolled into view, which
        // EM_SETSEL does not do by itself.
        target.window->SendMessage(EM_SETSEL, 0, -1);
        target.window->SendMessage(EM_SCROLLCARET);
        break;
    case TargetKind::kCombo:
        // Both ends are packed into lParam, start in the low word and end in the high one, unlike
        // EM_SETSEL with its two parameters.
        target.window->SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        break;
    case TargetKind::kRichEdit:
        static_cast<CRichEditCtrl*>(target.window)->SetSel(0, -1);
        break;
    case TargetKind::kNone:
        break;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CZelkoraApp, CWinApp)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditSelectAll)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateEditClear)
ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
END_MESSAGE_MAP()

CZelkoraApp::CZelkoraApp()
    : CWinApp(nullptr), mApplicationId(0), mLogger(nullptr), mSplashBitmapId(0)
{
}

CZelkoraApp::~CZelkoraApp()
{
    delete mLogger;
}

BOOL CZelkoraApp::InitInstance()
{
    InitCommonControls();
    SetRegistryKey("Zelkora");
    // A failed allocation leaves the logger null and does not stop the start.
    if (!mLogger)
        mLogger = new (std::nothrow) CDebugLogger;
    CSplashWindow::SplashWindow(static_cast<unsigned int>(mSplashBitmapId), 2);
    return TRUE;
}

int CZelkoraApp::ExitInstance()
{
    delete mLogger;
    // Cleared so that the destructor's delete finds null and does not free the logger a second
    // time.
    mLogger = nullptr;
    return CWinApp::ExitInstance();
}

void CZelkoraApp::About()
{
    const CString name = UApplicationUtils::GetApplicationName(mApplicationId.GetId());
    CAboutDialog::About(name);
}

void CZelkoraApp::Web()
{
    UShellUtils::Open(UWebAddresses::GetMakerAddress());
}

CString CZelkoraApp::GetHelpFileTarget()
{
    // The quotes keep a path with blanks in one piece. No separator is added, so the directory has
    // to end with one.
    return "\"" + UDirectoryUtils::GetAppDirectory() + "help.chm\"";
}

// Undo and Redo are greyed whenever the command routing reaches the application, and their
// handlers do nothing.
void CZelkoraApp::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CZelkoraApp::OnUpdateEditRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CZelkoraApp::OnEditUndo() {}
void CZelkoraApp::OnEditRedo() {}

void CZelkoraApp::OnUpdateEditCut(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection(FocusedTarget(), true)); }
void CZelkoraApp::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection(FocusedTarget(), true)); }
void CZelkoraApp::OnEditCut() { SendToTarget(WM_CUT); }
void CZelkoraApp::OnEditCopy() { SendToTarget(WM_COPY); }

void CZelkoraApp::OnUpdateEditPaste(CCmdUI* pCmdUI) { pCmdUI->Enable(IsEditable(FocusedTarget())); }
void CZelkoraApp::OnUpdateEditSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(IsEditable(FocusedTarget())); }
void CZelkoraApp::OnEditPaste() { SendToTarget(WM_PASTE); }

// Passing false keeps Clear greyed while a combo box has the focus, although Cut and Copy accept
// its selection.
void CZelkoraApp::OnUpdateEditClear(CCmdUI* pCmdUI) { pCmdUI->Enable(HasSelection(FocusedTarget(), false)); }

void CZelkoraApp::OnEditClear()
{
    const Target target = FocusedTarget();
    // TRUE makes the replacement undoable in the control.
    if (target.kind == TargetKind::kEdit || target.kind == TargetKind::kRichEdit)
        target.window->SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
    else if (target.kind == TargetKind::kCombo)
        SelectAllOf(target);
}

void CZelkoraApp::OnEditSelectAll() { SelectAllOf(FocusedTarget()); }

void CZelkoraApp::OnHelpFinder()
{
    const CString target = GetHelpFileTarget();
    UShellUtils::Open(target);
}
