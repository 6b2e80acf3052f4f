#pragma once

#include "plat/afx.h"
#include "zkbase/ApplicationId.h"
#include "zkbase/Broadcaster.h"
#include "zksystem/Tracer.h"
#include "zkwinui/DebugLogger.h"
#include "zkwinui/ZkWinuiExport.h"

// The application class every program of the system derives from. It
// starts the common controls, the maker's registry key, the debug log and
// the splash window, and routes the Edit menu's commands to the focused
// edit, combo box or rich edit control.
class ZKWINUI_API CZelkoraApp : public CWinApp, public CListener
{
public:
    CZelkoraApp();
    ~CZelkoraApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    void About();
    void Web();

    CDebugLogger* GetDebugLogger() const { return mLogger; }
    ULONG GetSplashBitmapId() const { return mSplashBitmapId; }
    const StApplicationId& GetApplicationId() const { return mApplicationId; }

    // The help file opened by the Help command, quoted: its path may hold
    // blanks.
    static CString GetHelpFileTarget();

    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditCut(CCmdUI* pCmdUI);
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnEditCut();
    void OnEditCopy();
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    void OnEditPaste();
    void OnUpdateEditClear(CCmdUI* pCmdUI);
    void OnEditClear();
    void OnEditSelectAll();
    void OnHelpFinder();

protected:
    // A derived program sets its product id on the holder and its splash
    // bitmap id in its constructor.
    StApplicationId mApplicationId;
    CDebugLogger* mLogger;
    ULONG mSplashBitmapId;
    CTracer mTracer;

    DECLARE_MESSAGE_MAP()
};
