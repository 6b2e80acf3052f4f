// Message maps, reflection and command routing of the window classes.
#include "plat/afx/WinApp.h"
#include "plat/afx/DC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT WM_PING = WM_USER + 1;
constexpr UINT WM_BASEONLY = WM_USER + 2;
constexpr UINT ID_CHILD = 101;
// Notice codes in an NMHDR are unsigned, so the cast makes the map entries and the sent code
// compare as the same value, 0xFFFFFFFE.
constexpr UINT kNmClick = static_cast<UINT>(-2);
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_APP_ONLY = 0xE140;

// Records the handlers in the order they run. SetUp empties it, and tests empty it again after
// creating windows, since creation can log a size message.
std::vector<std::string> g_log;

class CBaseWnd : public CWnd {
public:
    // Returns 1 where the derived handler returns 2, so the result of SendMessage also tells which
    // of the two ran.
    LRESULT OnPing(WPARAM, LPARAM) { g_log.push_back("base ping"); return 1; }
    LRESULT OnBaseOnly(WPARAM w, LPARAM) { g_log.push_back("base only " + std::to_string(w)); return 7; }
    void OnSize(UINT nType, int cx, int cy) { g_log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); CWnd::OnSize(nType, cx, cy); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_MESSAGE(WM_PING, OnPing)
    ON_MESSAGE(WM_BASEONLY, OnBaseOnly)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    int created = 0;
    // Starts at a point that no test case sends, so a click that was not delivered cannot pass.
    CPoint lastDown{-999, -999};
    LRESULT OnPing(WPARAM, LPARAM) { g_log.push_back("derived ping"); return 2; }
    int OnCreate(LPCREATESTRUCT cs)
    {
        ++created;
        // The base result must be passed on: -1 from a WM_CREATE handler makes the creation of the
        // window fail.
        return CBaseWnd::OnCreate(cs);
    }
    void OnLButtonDown(UINT, CPoint point) { lastDown = point; }
    void OnChildClicked() { g_log.push_back("parent clicked"); }
    // The value stored in pResult becomes the result of WM_NOTIFY: 5 from the parent here, 9 from
    // the reflecting child.
    void OnChildNotify2(NMHDR*, LRESULT* pResult) { g_log.push_back("parent notify"); *pResult = 5; }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        g_log.push_back("parent ctlcolor " + std::to_string(nCtlColor));
        // The base handler is what offers the message to the control, so the parent logs first and
        // the child second.
        return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_MESSAGE(WM_PING, OnPing)
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_BN_CLICKED(ID_CHILD, OnChildClicked)
    ON_NOTIFY(kNmClick, ID_CHILD, OnChildNotify2)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// A control that handles its own notices.
class CReflectingChild : public CWnd {
public:
    // What CtlColor answers with. Null means the control declines and the default colour handling
    // applies.
    HBRUSH brush = nullptr;
    void OnClicked() { g_log.push_back("child clicked"); }
    void OnNotifyClick(NMHDR*, LRESULT* pResult) { g_log.push_back("child notify"); *pResult = 9; }
    HBRUSH CtlColor(CDC*, UINT) { g_log.push_back("child ctlcolor"); return brush; }
    void HScroll(UINT nSBCode, UINT nPos) { g_log.push_back("child hscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
    ON_NOTIFY_REFLECT(kNmClick, OnNotifyClick)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

class MessageMapTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        // Messages still queued may create temporary objects, so they are handled before the
        // temporaries are freed.
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
};

TEST_F(MessageMapTest, DerivedEntriesComeFirstAndBaseEntriesStillApply)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr));
    EXPECT_EQ(wnd.created, 1); // attached before WM_CREATE
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

    g_log.clear();
    EXPECT_EQ(wnd.SendMessage(WM_PING), 2);
    // CDerivedWnd has no entry for this message, so the lookup goes on to the map of CBaseWnd.
    EXPECT_EQ(wnd.SendMessage(WM_BASEONLY, 3), 7);
    // The window was 200 by 100, so this changes its size and WM_SIZE reaches the base class entry
    // before the call returns.
    wnd.MoveWindow(0, 0, 300, 150);
    std::vector<std::string> want = {"derived ping", "base only 3", "size 300x150"};
    EXPECT_EQ(g_log, want);
    // No entry: the default window procedure answers.
    wnd.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("títle"));
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text, "títle");
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(MessageMapTest, MouseCoordinatesAreSigned)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // Each coordinate travels in 16 bits: -5 is sent as 0xFFFB and must be sign-extended, as
    // otherwise it would arrive as 65531. The last two cases use the limits -32768 and 32767.
    struct { int x, y; } cases[] = {{3, 4}, {-5, 7}, {20, -32768}, {32767, -1}};
    for (auto& c : cases) {
        wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(wnd.lastDown.x, c.x);
        EXPECT_EQ(wnd.lastDown.y, c.y);
    }
}

TEST_F(MessageMapTest, ControlNoticesReachTheControlFirst)
{
    // The same two notices are sent to a parent with a reflecting child and then to one with a
    // plain CWnd, where the parent's own entries have to answer.
    for (bool reflect : {true, false}) {
        g_log.clear();
        CDerivedWnd parent;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        CReflectingChild reflecting;
        CWnd plain;
        CWnd& child = reflect ? static_cast<CWnd&>(reflecting) : plain;
        ASSERT_TRUE(child.Create(nullptr, "c", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, ID_CHILD));
        EXPECT_EQ(parent.GetDlgItem(ID_CHILD), &child);
        g_log.clear();

        // The low word is the control ID and the high word the notice code. The window handle in
        // lParam identifies the control that gets the first chance.
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHILD, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
        NMHDR nm{child.m_hWnd, ID_CHILD, kNmClick};
        LRESULT r = parent.SendMessage(WM_NOTIFY, ID_CHILD, reinterpret_cast<LPARAM>(&nm));
        // A notice handled by the control goes no further, so neither the parent's log entry nor
        // its result of 5 appears.
        EXPECT_EQ(r, reflect ? 9 : 5);
        if (reflect) {
            std::vector<std::string> want = {"child clicked", "child notify"};
            EXPECT_EQ(g_log, want);
        } else {
            std::vector<std::string> want = {"parent clicked", "parent notify"};
            EXPECT_EQ(g_log, want);
        }
        child.DestroyWindow();
        parent.DestroyWindow();
    }
}

TEST_F(MessageMapTest, ReflectedColourOnlyWinsWithABrush)
{
    CDerivedWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CReflectingChild child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, ID_CHILD));
    CBrush red(RGB(255, 0, 0));
    HDC hdc = ::GetDC(parent.m_hWnd);

    child.brush = red;
    g_log.clear();
    LRESULT r = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(r), red.m_hObject);
    // The number is the message's distance from WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC is 0x138 -
    // 0x132 = 6, and WM_CTLCOLORBTN below is 0x135 - 0x132 = 3.
    std::vector<std::string> want = {"parent ctlcolor 6", "child ctlcolor"};
    EXPECT_EQ(g_log, want);

    child.brush = nullptr; // the control declines: the default answers
    g_log.clear();
    r = parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_NE(reinterpret_cast<HBRUSH>(r), red.m_hObject);
    want = {"parent ctlcolor 3", "child ctlcolor"};
    EXPECT_EQ(g_log, want);
    ::ReleaseDC(parent.m_hWnd, hdc);
}

TEST_F(MessageMapTest, ScrollNoticesAreReflectedByTheBaseHandler)
{
    CBaseWnd parent; // no scroll entry of its own
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CReflectingChild child;
    ASSERT_TRUE(child.Create(nullptr, "c", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, ID_CHILD));
    g_log.clear();
    // The low word is the scroll code and the high word the position. CBaseWnd has no entry for
    // it, so the handler of CWnd passes it to the control named in lParam.
    parent.SendMessage(WM_HSCROLL, MAKEWPARAM(5 /* SB_THUMBTRACK */, 77), reinterpret_cast<LPARAM>(child.m_hWnd));
    std::vector<std::string> want = {"child hscroll 5 77"};
    EXPECT_EQ(g_log, want);
}

// Commands: the frame first, then the application.

class CTestApp : public CWinApp {
public:
    int opened = 0, appOnly = 0;
    void OnFileOpen() { ++opened; }
    void OnAppOnly() { ++appOnly; }
    // Enabled only until the command has run once. After that a disabled result proves that this
    // updater was called.
    void OnUpdateAppOnly(CCmdUI* pCmdUI) { pCmdUI->Enable(appOnly == 0); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_APP_ONLY, OnAppOnly)
    ON_UPDATE_COMMAND_UI(ID_APP_ONLY, OnUpdateAppOnly)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
public:
    int opened = 0, saved = 0;
    // Points at a flag in the test, because the frame deletes itself and its own members cannot be
    // read afterwards.
    bool* gone = nullptr;
    ~CTestFrame() override
    {
        if (gone)
            *gone = true;
    }
    void OnFileOpen() { ++opened; }
    void OnFileSave() { ++saved; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, UnhandledFrameCommandsReachTheApplication)
{
    // Constructing the CWinApp makes it the current application, which is where the frame looks
    // for handlers it lacks. It has to outlive the frame.
    CTestApp app;
    bool gone = false;
    // Allocated with new because the frame deletes itself when its window is destroyed; a frame on
    // the stack would be deleted wrongly.
    CTestFrame* frame = new CTestFrame;
    frame->gone = &gone;
    ASSERT_TRUE(frame->Create(nullptr, "frame"));
    // With a zero high word and no control handle this is an ordinary menu command, routed through
    // the frame's map and then the application's.
    frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    frame->SendMessage(WM_COMMAND, ID_APP_ONLY);
    EXPECT_EQ(frame->opened, 1);
    EXPECT_EQ(frame->saved, 1);
    EXPECT_EQ(app.opened, 0); // the frame took it
    EXPECT_EQ(app.appOnly, 1);
    // An unknown command reaches nobody and is not an error.
    frame->SendMessage(WM_COMMAND, 0xE1FF);

    CCmdUI ui;
    ui.m_nID = ID_APP_ONLY;
    // The result tells whether an updater ran. TRUE as the second argument asks for the item to be
    // disabled when no command handler is found either.
    EXPECT_TRUE(ui.DoUpdate(frame, TRUE));
    EXPECT_FALSE(ui.m_bEnabled); // the app's updater ran
    ui.m_nID = ID_FILE_SAVE;     // a handler but no updater: stays enabled
    EXPECT_FALSE(ui.DoUpdate(frame, TRUE));
    EXPECT_TRUE(ui.m_bEnabled);
    ui.m_nID = 0xE1FF; // no handler at all: disabled
    ui.DoUpdate(frame, TRUE);
    EXPECT_FALSE(ui.m_bEnabled);

    frame->DestroyWindow(); // frames delete themselves
    EXPECT_TRUE(gone);
}

class CFakeButton : public CWnd {
public:
    bool reflectedUpdate = false;
    // Makes a plain CWnd count as a button. UpdateDialogControls disables buttons that have no
    // handler, while the label without this answer stays enabled.
    LRESULT OnGetDlgCode(WPARAM, LPARAM) { return 0x2000; /* DLGC_BUTTON */ }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFakeButton, CWnd)
    ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCode)
END_MESSAGE_MAP()

class CSelfUpdating : public CFakeButton {
public:
    bool updated = false;
    // Reached by reflection: the control updates itself, and SetText changes its own window text.
    void OnUpdateSelf(CCmdUI* pCmdUI)
    {
        updated = true;
        pCmdUI->SetText("mine");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfUpdating, CFakeButton)
    ON_UPDATE_COMMAND_UI_REFLECT(OnUpdateSelf)
END_MESSAGE_MAP()

class CBarWnd : public CWnd {
public:
    void OnUpdateFirst(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarWnd, CWnd)
    ON_UPDATE_COMMAND_UI(1, OnUpdateFirst)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, DialogControlsFollowTheirUpdateHandlers)
{
    CTestApp app;
    CTestFrame* frame = new CTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, "frame"));
    CBarWnd bar;
    ASSERT_TRUE(bar.Create(nullptr, "bar", WS_VISIBLE, CRect(0, 0, 100, 20), frame, 50));
    CFakeButton first, unhandled, saver;
    CWnd label;
    CSelfUpdating self;
    // The control ID doubles as the command ID. 1 matches the bar's update entry, 2 matches
    // nothing, and ID_FILE_SAVE matches the frame's command handler.
    ASSERT_TRUE(first.Create(nullptr, "1", WS_VISIBLE, CRect(0, 0, 5, 5), &bar, 1));
    ASSERT_TRUE(unhandled.Create(nullptr, "2", WS_VISIBLE, CRect(0, 0, 5, 5), &bar, 2));
    ASSERT_TRUE(label.Create(nullptr, "3", WS_VISIBLE, CRect(0, 0, 5, 5), &bar, 3));
    ASSERT_TRUE(saver.Create(nullptr, "4", WS_VISIBLE, CRect(0, 0, 5, 5), &bar, ID_FILE_SAVE));
    ASSERT_TRUE(self.Create(nullptr, "5", WS_VISIBLE, CRect(0, 0, 5, 5), &bar, 5));

    // For each child the control's own reflected updater is tried first, then the map of the bar,
    // then the frame and through it the application. TRUE disables the buttons for which none of
    // these has a handler.
    bar.UpdateDialogControls(frame, TRUE);
    EXPECT_FALSE(first.IsWindowEnabled());    // the bar's own updater
    EXPECT_FALSE(unhandled.IsWindowEnabled()); // a button with no handler anywhere
    EXPECT_TRUE(label.IsWindowEnabled());      // not a button: left alone
    EXPECT_TRUE(saver.IsWindowEnabled());      // the frame handles the command
    EXPECT_TRUE(self.updated);
    CString text;
    self.GetWindowText(text);
    EXPECT_STREQ(text, "mine");
    bar.DestroyWindow();
    // Only the window is destroyed here by hand; the frame object goes with it, so frame must not
    // be used afterwards.
    frame->DestroyWindow();
}

} // namespace
