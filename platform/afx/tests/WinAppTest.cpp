// The application object and its message loop.
#include "plat/afx/WinApp.h"

#include "plat/afx/GdiObject.h"
#include "plat/kernel/module.h"

#include "../../rc/tests/module/TestModuleIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lies in the WM_USER range, which Windows leaves to window classes, so it does not clash with a
// system message.
constexpr UINT WM_CLOSEUP = WM_USER + 20;

// Trace shared by the frame and the application. Tests that compare it clear it first, and
// comparing the whole list checks the order as well.
std::vector<std::string> g_log;

class CMainFrame : public CFrameWnd {
public:
    // No code here deletes the frame, so this entry shows that it goes away along with its window.
    ~CMainFrame() override { g_log.push_back("frame deleted"); }
    // Keys never reach the window: the loop hands them here first.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) {
            g_log.push_back("pretranslated key");
            // TRUE tells the loop that the message is used up, so it is not dispatched and
            // OnKeyDown must not run.
            return TRUE;
        }
        return CFrameWnd::PreTranslateMessage(pMsg);
    }
    void OnKeyDown(UINT, UINT, UINT) { g_log.push_back("key reached the window"); }
    LRESULT OnCloseUp(WPARAM, LPARAM)
    {
        // Destroying the window also deletes this object, so no member may be touched afterwards.
        DestroyWindow();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_MESSAGE(WM_CLOSEUP, OnCloseUp)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CLoopApp : public CWinApp {
public:
    explicit CLoopApp(bool fail) : CWinApp("Loop"), m_fail(fail) {}
    // Makes InitInstance fail after the main window already exists.
    bool m_fail;
    int idleCalls = 0;
    BOOL InitInstance() override
    {
        g_log.push_back("init");
        CMainFrame* frame = new CMainFrame;
        if (!frame->Create(nullptr, "Main"))
            return FALSE;
        // Set before the failure branch, so that a failed start still has a main window to
        // destroy.
        m_pMainWnd = frame;
        if (m_fail)
            return FALSE;
        frame->ShowWindow(SW_SHOW);
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override
    {
        // Once the queue is empty: the loop asks for idle time, and then
        // the window is told to go.
        ++idleCalls;
        // Posts once the idle count reaches 1 and only while there is a window. The key goes
        // first, as the second message destroys the window that receives both.
        if (lCount == 1 && m_pMainWnd) {
            m_pMainWnd->PostMessage(WM_KEYDOWN, 'A', 1);
            m_pMainWnd->PostMessage(WM_CLOSEUP);
        }
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override
    {
        // The main window pointer must be cleared by now; otherwise the other text lands in the
        // log.
        g_log.push_back(m_pMainWnd ? "exit with window" : "exit");
        CWinApp::ExitInstance();
        // The base result is dropped. Both tests expect 33 from AfxWinMain, which shows that this
        // override supplies the exit code.
        return 33;
    }
};

TEST(WinAppTest, RunEndsWhenTheMainWindowGoes)
{
    g_log.clear();
    // Constructing the object makes it the current application. AfxWinMain relies on that, as it
    // is not given the object.
    CLoopApp app(false);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, const_cast<char*>("-x"), SW_SHOW), 33);
    std::vector<std::string> want = {"init", "pretranslated key", "frame deleted", "exit"};
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_STREQ(app.m_lpCmdLine, "-x");
    EXPECT_STREQ(app.m_pszAppName, "Loop");
    EXPECT_NE(app.m_hInstance, nullptr);
    EXPECT_GT(app.idleCalls, 0);
}

TEST(WinAppTest, ExitInstanceRunsAfterAFailedInitInstance)
{
    g_log.clear();
    CLoopApp app(true);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, SW_SHOW), 33);
    // The main window was destroyed (and its frame deleted) before exiting.
    std::vector<std::string> want = {"init", "frame deleted", "exit"};
    EXPECT_EQ(g_log, want);
    // No quit is left behind for a later loop.
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(WinAppTest, IdleFreesTemporaries)
{
    CWinApp app;
    // Created through the plain API, so no CWnd belongs to the handle and FromHandle has to make a
    // temporary one.
    HWND raw = CreateWindowExA(0, AfxRegisterWndClass(0), "raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(raw, nullptr);
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(raw), temp);
    // It takes two idle steps: the wrapper survives count 0 and is freed at count 1, after which
    // temp must not be used.
    EXPECT_TRUE(app.OnIdle(0));  // more idle work wanted
    EXPECT_EQ(CWnd::FromHandle(raw), temp);
    EXPECT_FALSE(app.OnIdle(1)); // frees them
    // The map is empty again: a new temporary is made (ASan checks the old one is gone).
    CWnd* again = CWnd::FromHandle(raw);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_hWnd, raw);
    DestroyWindow(raw);
    AfxLockTempMaps();
    AfxUnlockTempMaps();
}

TEST(WinAppTest, RegisteredClassesAreSharedAndUseTheLibraryProcedure)
{
    LPCTSTR a = AfxRegisterWndClass(CS_DBLCLKS);
    LPCTSTR b = AfxRegisterWndClass(CS_DBLCLKS);
    LPCTSTR c = AfxRegisterWndClass(CS_HREDRAW);
    ASSERT_NE(a, nullptr);
    // Compares the pointers, so equal styles must yield the very same name, and the third call
    // must not have overwritten it.
    EXPECT_EQ(a, b);
    EXPECT_STRNE(a, c);
    WNDCLASSEXA wc{};
    // The structure size has to be filled in before the call.
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(AfxGetInstanceHandle(), a, &wc));
    EXPECT_EQ(wc.lpfnWndProc, &AfxWndProc);
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
}

TEST(WinAppTest, RegistryKeyNamesTheProfile)
{
    CWinApp app("Recorder");
    EXPECT_EQ(app.m_pszRegistryKey, nullptr);
    app.SetRegistryKey("Maker");
    EXPECT_STREQ(app.m_pszRegistryKey, "Maker");
    // Setting the registry key also fills the profile name, here from the application name.
    EXPECT_STREQ(app.m_pszProfileName, "Recorder");
}

// Resources come from the resource module when it has them.
TEST(WinAppTest, ResourcesAreFoundInTheResourceModule)
{
    HMODULE module = LoadLibraryA("platrctestmod.dll");
    if (!module)
        GTEST_SKIP() << "the resource test module is not built";
    CWinApp app("Res");
    // This setting is process-wide and is taken back before the module is freed.
    AfxSetResourceHandle(module);
    EXPECT_EQ(AfxGetResourceHandle(), module);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_LOGO), MAKEINTRESOURCEA(2)), module);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(12345), MAKEINTRESOURCEA(2)), module); // nowhere: the default

    CBitmap logo;
    EXPECT_TRUE(logo.LoadBitmap(IDB_LOGO));
    BITMAP bm{};
    EXPECT_EQ(logo.GetBitmap(&bm), static_cast<int>(sizeof bm));
    EXPECT_GT(bm.bmWidth, 0);
    EXPECT_NE(app.LoadIcon(IDI_APP), nullptr);

    bool gone = false;
    // The frame deletes itself with its window, so it reports through a flag that outlives it.
    struct CTitled : CFrameWnd {
        bool* gone = nullptr;
        ~CTitled() override { *gone = true; }
    };
    CTitled* frame = new CTitled;
    // Set before anything can destroy the window, because the destructor writes through the
    // pointer without checking it.
    frame->gone = &gone;
    // The string with this id becomes the window title.
    ASSERT_TRUE(frame->LoadFrame(IDS_HELLO, WS_OVERLAPPEDWINDOW));
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Hello");
    frame->DestroyWindow();
    EXPECT_TRUE(gone);

    // Null returns to the default, the program's own instance.
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    // A library of the process is searched after the program.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_LOGO), MAKEINTRESOURCEA(2)), module);
    // The fallback follows the current resource handle: the same unknown id gave the module above
    // and gives the program now.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(12345), MAKEINTRESOURCEA(2)), AfxGetInstanceHandle());
    // Freed last, since the bitmap lookup above still has to find the loaded module.
    FreeLibrary(module);
}

} // namespace
