// The application's standard commands (ID_APP_EXIT, ID_HELP), the system
// menu and icons of a window, and CException.
#include "plat/afx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records handler calls in order. The tests compare the whole list, so an extra or misplaced call
// fails as well.
std::vector<std::string> g_log;

// Answers WM_COMMANDHELP as told, and logs it.
class CHelpWnd : public CWnd {
public:
    CHelpWnd(const char* name, LRESULT answer) : m_name(name), m_answer(answer) {}
    LRESULT OnCommandHelp(WPARAM, LPARAM)
    {
        g_log.push_back(m_name);
        return m_answer;
    }
    std::string m_name;
    LRESULT m_answer;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpWnd, CWnd)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

class CHelpFrame : public CFrameWnd {
public:
    LRESULT m_answer = 0;
    bool* m_deleted = nullptr;
    // Tells the fixture that the frame has deleted itself, through a flag that outlives it.
    ~CHelpFrame() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    LRESULT OnCommandHelp(WPARAM, LPARAM)
    {
        g_log.push_back("frame");
        return m_answer;
    }
    void OnClose()
    {
        // Logged before the base call, which destroys the window and with it this object.
        g_log.push_back("close");
        CFrameWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpFrame, CFrameWnd)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class CHelpApp : public CWinApp {
public:
    CHelpApp() : CWinApp("Help") {}
    void OnDefaultHelp() { g_log.push_back("default help"); }
    DECLARE_MESSAGE_MAP()
};

// OnHelp is the code under test. The second entry shows when it found no window to answer and fell
// back.
BEGIN_MESSAGE_MAP(CHelpApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
    ON_COMMAND(ID_DEFAULT_HELP, OnDefaultHelp)
END_MESSAGE_MAP()

class AppCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // On the heap because a frame deletes itself when its window goes.
        m_frame = new CHelpFrame;
        m_frame->m_deleted = &m_deleted;
        ASSERT_TRUE(m_frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        m_app.m_pMainWnd = m_frame;
        ASSERT_TRUE(m_child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), m_frame, 7));
    }
    void TearDown() override
    {
        // The child is a member, so just its window is destroyed here, before the frame would take
        // it along.
        if (m_child.m_hWnd)
            m_child.DestroyWindow();
        // After the exit test m_frame dangles, and the flag is what keeps it from being used.
        if (!m_deleted)
            m_frame->DestroyWindow();
        m_app.m_pMainWnd = nullptr;
    }

    CHelpApp m_app;
    CHelpFrame* m_frame = nullptr;
    bool m_deleted = false;
    CHelpWnd m_child{"child", 0};
};

TEST_F(AppCommandsTest, ExitClosesTheMainWindowThroughItsCloseHandler)
{
    // The frame routes the command to the application's own map.
    m_frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    // SendMessage returns after the command has been handled, so the close and the deletion can be
    // checked directly.
    EXPECT_EQ(g_log, std::vector<std::string>{"close"});
    EXPECT_TRUE(m_deleted);
    m_child.m_hWnd = nullptr; // went with its parent
    MSG msg;
    // Empties the queue, so a quit message posted for the lost main window does not reach a later
    // test.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(AppCommandsTest, ExitWithoutAMainWindowEndsTheLoop)
{
    m_app.m_pMainWnd = nullptr;
    m_app.OnAppExit();
    MSG msg;
    // The filter takes out just the quit message, which shows that it was posted and leaves none
    // behind.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    m_app.m_pMainWnd = m_frame;
}

TEST_F(AppCommandsTest, HelpAsksFromTheFocusUpAndFallsBackToTheDefaultHelp)
{
    struct Case {
        LRESULT childAnswer, frameAnswer;
        std::vector<std::string> want;
    };
    // A nonzero answer ends the search. With 0 from the child and 1 from the frame, both are
    // logged but the default help is not.
    const Case cases[] = {
        {1, 0, {"child"}},
        {0, 1, {"child", "frame"}},
        {0, 0, {"child", "frame", "default help"}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        m_child.m_answer = c.childAnswer;
        m_frame->m_answer = c.frameAnswer;
        // The search starts at the focus, so the child must hold it before the command is sent.
        m_child.SetFocus();
        m_frame->SendMessage(WM_COMMAND, ID_HELP);
        EXPECT_EQ(g_log, c.want) << c.childAnswer << c.frameAnswer;
    }
    // Focus outside the main window: the main window is asked first.
    g_log.clear();
    ::SetFocus(nullptr);
    m_frame->m_answer = 1;
    m_app.OnHelp();
    EXPECT_EQ(g_log, std::vector<std::string>{"frame"});
}

// A window with the program's icon, answering WM_QUERYDRAGICON with it.
class CIconWnd : public CWnd {
public:
    HICON m_hIcon = nullptr;
    HCURSOR OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIconWnd, CWnd)
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

TEST(WndSystemMenuTest, TheSystemMenuIconsAndDragIconReachTheWindow)
{
    CIconWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "icon", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
    CMenu* menu = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(menu, nullptr);
    const UINT count = menu->GetMenuItemCount();
    EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(menu->AppendMenu(MF_STRING, 16, "&About..."));
    // Fetches the menu anew to show that the two added items went into the window's own menu and
    // not into a copy.
    EXPECT_EQ(wnd.GetSystemMenu(FALSE)->GetMenuItemCount(), count + 2);
    EXPECT_EQ(wnd.GetSystemMenu(TRUE), nullptr);
    // Back to the first count: the call with TRUE dropped both items although it returned null.
    EXPECT_EQ(wnd.GetSystemMenu(FALSE)->GetMenuItemCount(), count);

    HICON icon = ::PlatGetStandardIcon(IDI_APPLICATION);
    wnd.m_hIcon = icon;
    EXPECT_EQ(wnd.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(wnd.SetIcon(icon, TRUE), nullptr);
    EXPECT_EQ(wnd.GetIcon(TRUE), icon);
    // Setting the big icon must leave the small one unset.
    EXPECT_EQ(wnd.GetIcon(FALSE), nullptr);
    wnd.DestroyWindow();
}

TEST(WinAppSwitchesTest, ThreeDControlsAndTheControlContainerNeedNothing)
{
    CWinApp app("Switches");
    AfxEnableControlContainer();
    EXPECT_TRUE(app.Enable3dControls());
    EXPECT_TRUE(app.Enable3dControlsStatic());
}

TEST(ExceptionTest, FileExceptionsAreClassLibraryExceptions)
{
    CFileException error(CFileException::fileNotFound, 2, "missing.wav");
    EXPECT_TRUE(error.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_TRUE(error.IsKindOf(RUNTIME_CLASS(CFileException)));
    EXPECT_STREQ(error.m_strFileName, "missing.wav");
    // Text and help id start with other values, so the checks below prove that GetErrorMessage
    // resets both even though it returns FALSE.
    char text[8] = "x";
    UINT help = 5;
    EXPECT_FALSE(error.GetErrorMessage(text, sizeof text, &help));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(help, 0u);

    // Open still reports through one.
    CFile file;
    CFileException why;
    EXPECT_FALSE(file.Open("/nonexistent-zk-dir/x", CFile::modeRead, &why));
    // Asks merely for some cause, without tying the test to the one chosen for a bad path.
    EXPECT_NE(why.m_cause, CFileException::none);
}

TEST(ExceptionTest, GuardsCatchWhatTheyNameAndDeleteFreesIt)
{
    bool ran = false, caught = false;
    TRY { ran = true; }
    CATCH(CException, e)
    {
        caught = true;
        e->Delete();
    }
    END_CATCH
    EXPECT_TRUE(ran);
    // The guarded block throws nothing, so the handler must be skipped.
    EXPECT_FALSE(caught);

    // A guard written for the base takes a file exception (LeakSanitizer
    // checks that Delete freed it).
    try {
        throw new CFileException(CFileException::diskFull);
    } catch (CException* e) {
        // The kind is read before Delete, after which e is no longer valid.
        caught = e->IsKindOf(RUNTIME_CLASS(CFileException));
        e->Delete();
    }
    EXPECT_TRUE(caught);

    // A local object must be made with FALSE, since Delete would otherwise try to free memory that
    // did not come from new.
    CException kept(FALSE);
    kept.Delete(); // not made to be freed: stays
    EXPECT_FALSE(kept.m_bAutoDelete);
}

} // namespace
