/*
 * Checks the window manager's rules by creating real windows and comparing the messages they
 * receive, and the state they report, with exact expectations. Messages to the test class arrive
 * at Recorder::Proc, which logs them and consults handlers installed with On or OnAny; a handler
 * that returns true supplies the result itself, and one that returns false leaves the message to
 * the usual processing. The recorder is shared, so tests that count messages from one step clear
 * its log just before that step. Windows made without the fixture's helpers are added to made_ or
 * destroyed by the test that made them.
 */
#include "UserTestSupport.h"

#include <cstring>
#include <thread>

namespace {

using WindowTest = UserTest;

TEST_F(WindowTest, ClassesRegisterOnceAndLookUpWithoutCase)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Recorder::Proc;
    wc.lpszClassName = "ZkOnce";
    ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);
    // The same name a second time yields atom 0, and the first registration stays in force.
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    WNDCLASSEXA found{};
    // The lookup ignores case, yet the name read back below keeps the spelling it was registered
    // with.
    EXPECT_TRUE(GetClassInfoExA(nullptr, "zkONCE", &found));
    EXPECT_EQ(found.lpfnWndProc, &Recorder::Proc);

    // MAKEINTATOM passes the atom where a name pointer is expected, so the class is found without
    // its name.
    HWND byAtom = CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(byAtom, nullptr);
    char name[32];
    // The returned length leaves out the terminator: "ZkOnce" has 6 characters.
    EXPECT_EQ(GetClassNameA(byAtom, name, sizeof name), 6);
    EXPECT_STREQ(name, "ZkOnce");
    // A class with a live window refuses to go, and the same call succeeds once that window is
    // destroyed.
    EXPECT_FALSE(UnregisterClassA("ZkOnce", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassA("ZkOnce", nullptr));
}

TEST_F(WindowTest, CreationFailsCleanly)
{
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child style without a parent is refused with its own error code, different from the one
    // for an unknown class.
    EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));

    // WM_CREATE answering -1 destroys the window, with its destroy messages.
    HWND refused = nullptr;
    // OnAny is needed because the handle is not known before CreateWindowExA returns, and here it
    // returns null. The handler is the one place where the test can catch it.
    Recorder::Get().OnAny([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m == WM_CREATE) {
            refused = h;
            *r = -1;
            return true;
        }
        return false;
    });
    EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(IsWindow(refused));
    // The log can still be searched by the handle after the window is gone.
    EXPECT_EQ(Recorder::Get().Count(WM_DESTROY, refused), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_NCDESTROY, refused), 1);
}

// A default place is for overlapped windows; a pop-up goes to 0, 0 whatever
// its y says.
TEST_F(WindowTest, DefaultPositionsFollowTheWindowKind)
{
    HWND popup = Top(CW_USEDEFAULT, CW_USEDEFAULT, 10, 10, WS_POPUP);
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    HWND overlapped = Top(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, WS_OVERLAPPED);
    GetWindowRect(overlapped, &r);
    // The exact default place is left open. Being greater than 0 is enough to tell it from the
    // pop-up's 0, 0.
    EXPECT_GT(r.left, 0);
    EXPECT_GT(r.top, 0);
    EXPECT_GT(r.right - r.left, 0);
    MoveWindow(popup, 5, 5, 20, 20, TRUE);
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.top, 5);
}

TEST_F(WindowTest, CreationSendsItsMessagesInOrder)
{
    int param = 7;
    LPVOID seen = nullptr;
    Recorder::Get().OnAny([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        // The last argument of CreateWindowExA travels as a plain pointer. A local variable will
        // do, because WM_CREATE is sent before the call returns.
        if (m == WM_CREATE)
            seen = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams;
        return false;
    });
    HWND w = CreateWindowExA(0, kTestClass, "Title", WS_POPUP | WS_VISIBLE, 10, 20, 100, 50, nullptr, nullptr,
                             nullptr, &param);
    ASSERT_NE(w, nullptr);
    made_.push_back(w);
    EXPECT_EQ(seen, &param);
    std::vector<UINT> order;
    // Other messages may come in between; only the relative order of these six kinds is fixed.
    // WM_SHOWWINDOW is among them because the window is created visible.
    for (const Received& r : Recorder::Get().Log())
        if (r.msg == WM_NCCREATE || r.msg == WM_NCCALCSIZE || r.msg == WM_CREATE || r.msg == WM_SIZE ||
            r.msg == WM_MOVE || r.msg == WM_SHOWWINDOW)
            order.push_back(r.msg);
    // Stops the test before begin() + 6 could run past the end of a shorter list.
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(std::vector<UINT>(order.begin(), order.begin() + 6),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    char text[16];
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(WindowTest, TreeKeepsCreationOrderAmongChildren)
{
    HWND top = Top(0, 0, 200, 200);
    HWND a = Child(top, 1, 0, 0, 10, 10);
    HWND b = Child(top, 2, 20, 0, 10, 10);
    HWND a1 = Child(a, 3, 0, 0, 5, 5);
    // The owner passed in is a grandchild of the top window. The checks below expect it to be
    // replaced by its top-level ancestor.
    HWND popup = CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 5, 5, a1, nullptr, nullptr, nullptr);
    made_.push_back(popup);

    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(a1), a);
    EXPECT_EQ(GetAncestor(a1, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, a1));
    EXPECT_FALSE(IsChild(a1, top));
    EXPECT_EQ(GetDlgItem(top, 2), b);
    EXPECT_EQ(GetDlgItem(top, 3), nullptr); // direct children only
    EXPECT_EQ(GetDlgCtrlID(a1), 3);
    // A popup's owner is the top-level window of the one given.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetParent(popup), top);
    // GetParent answers the owner for a pop-up, but being owned does not make it a descendant.
    EXPECT_FALSE(IsChild(top, popup));

    std::vector<HWND> seen;
    // The walk goes down before it goes sideways: a, then its child a1, then b. The pop-up is
    // absent because it is owned, not a child.
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) {
            // The callback captures nothing, so that it converts to a plain function pointer; the
            // vector comes in through the LPARAM. Returning FALSE would stop the walk.
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));
}

struct FrameCase {
    DWORD style;
    DWORD exStyle;
    LONG width;  // client width of a 100 x 100 window
    LONG height;
};

TEST_F(WindowTest, ClientAreaFollowsTheFrameStyles)
{
    // Frame widths count on both sides: 1 pixel for a border gives 98, 3 for a dialog frame 94, 4
    // for a sizing frame 92 and 2 for a client edge 96. A caption has the dialog frame plus 19
    // pixels of title, so the height is 100 - 6 - 19 = 75. A vertical scroll bar takes 17 from the
    // width only.
    const FrameCase cases[] = {
        {WS_POPUP, 0, 100, 100},
        {WS_POPUP | WS_BORDER, 0, 98, 98},
        {WS_POPUP | WS_DLGFRAME, 0, 94, 94},
        {WS_POPUP | WS_THICKFRAME, 0, 92, 92},
        {WS_POPUP | WS_CAPTION, 0, 94, 75},
        {WS_POPUP, WS_EX_CLIENTEDGE, 96, 96},
        {WS_POPUP | WS_VSCROLL, 0, 83, 100},
    };
    for (const FrameCase& c : cases) {
        HWND w = Top(0, 0, 100, 100, c.style, kTestClass, c.exStyle);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, c.width) << std::hex << c.style;
        EXPECT_EQ(client.bottom, c.height) << std::hex << c.style;
        RECT r{0, 0, client.right, client.bottom};
        // This is the reverse calculation: growing the client area by its frame must give 100
        // again, as in 98 + 2 for a border. The function does not allow for scroll bars, so that
        // case is left out of the check.
        AdjustWindowRectEx(&r, c.style & ~static_cast<DWORD>(WS_VSCROLL), FALSE, c.exStyle);
        if (!(c.style & WS_VSCROLL)) {
            EXPECT_EQ(r.right - r.left, 100);
        }
    }
}

TEST_F(WindowTest, CoordinatesMapThroughNestedWindows)
{
    HWND top = Top(100, 50, 300, 300, WS_POPUP | WS_BORDER | WS_VISIBLE);
    HWND mid = Child(top, 1, 10, 20, 200, 200, WS_CHILD | WS_VISIBLE | WS_BORDER);
    HWND leaf = Child(mid, 2, 5, 5, 50, 50);

    RECT r;
    GetWindowRect(leaf, &r);
    // top's client at (101, 51); mid's client at (101+10+1, 51+20+1).
    EXPECT_EQ(r.left, 101 + 10 + 1 + 5);
    EXPECT_EQ(r.top, 51 + 20 + 1 + 5);
    POINT p{3, 4};
    ClientToScreen(leaf, &p);
    EXPECT_EQ(p.x, r.left + 3);
    EXPECT_EQ(p.y, r.top + 4);
    ScreenToClient(leaf, &p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);

    POINT pts[2] = {{0, 0}, {1, 1}};
    // The result is relative to top's client area, so top's own border and screen position drop
    // out: 10 for mid's place, 1 for mid's border and 5 for the leaf's place make 16.
    MapWindowPoints(leaf, top, pts, 2);
    EXPECT_EQ(pts[0].x, 10 + 1 + 5);
    EXPECT_EQ(pts[1].y, 20 + 1 + 5 + 1);

    // Moving the top window moves everything within it.
    MoveWindow(top, 0, 0, 300, 300, TRUE);
    GetWindowRect(leaf, &r);
    // Top moved left by 100, and the leaf's left edge goes from 117 to 17 without being moved
    // itself.
    EXPECT_EQ(r.left, 1 + 10 + 1 + 5);
}

TEST_F(WindowTest, SetWindowPosLetsTheWindowAmendAndReportsMoveAndSize)
{
    HWND w = Top(0, 0, 100, 100);
    // WM_WINDOWPOSCHANGING comes before the change and points at the values about to be used, so
    // editing them changes the outcome: the requested 400 becomes min(400, 150) = 150. Returning
    // false lets the usual processing carry on with the edited values.
    Recorder::Get().On(w, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_WINDOWPOSCHANGING) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(l);
            pos->cx = std::min(pos->cx, 150); // a maximum width
        }
        return false;
    });
    // Creating the window also sent WM_SIZE and WM_MOVE, which would spoil the counts of one.
    Recorder::Get().Clear();
    SetWindowPos(w, nullptr, 5, 6, 400, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 80);
    auto sizes = Recorder::Get().Only({WM_SIZE}, w);
    ASSERT_EQ(sizes.size(), 1u);
    // WM_SIZE packs the width in the low word and the height in the high word. It reports the
    // amended 150, not the 400 asked for.
    EXPECT_EQ(LOWORD(sizes[0].lParam), 150);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 80);
    auto moves = Recorder::Get().Only({WM_MOVE}, w);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(LOWORD(moves[0].lParam), 5);

    // Nothing changes: no WM_SIZE, no WM_MOVE.
    Recorder::Get().Clear();
    // This is exactly the place and size the window already has, and a width of 150 passes the
    // handler unchanged.
    SetWindowPos(w, nullptr, 5, 6, 150, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Recorder::Get().Count(WM_SIZE), 0);
    EXPECT_EQ(Recorder::Get().Count(WM_MOVE), 0);
}

TEST_F(WindowTest, ZOrderOfSiblingsAndTopmostWindows)
{
    HWND top = Top(0, 0, 100, 100);
    HWND a = Child(top, 1, 0, 0, 50, 50);
    HWND b = Child(top, 2, 0, 0, 50, 50);
    HWND c = Child(top, 3, 0, 0, 50, 50);
    // From top to bottom the children start as a, b, c, since new ones go below. Raising c gives
    // c, a, b.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    // The second argument names the window to be placed behind, so the order becomes a, c, b.
    // Sending a to the bottom afterwards gives c, b, a.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(c, GW_HWNDLAST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);

    // A topmost window stays above windows raised after it.
    HWND pinned = Top(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, kTestClass, WS_EX_TOPMOST);
    HWND plain = Top(0, 0, 10, 10);
    BringWindowToTop(plain);
    EXPECT_EQ(GetTopWindow(nullptr), pinned);
    SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The window has to be raised again, because losing the topmost state does not by itself put
    // the other window in front.
    BringWindowToTop(plain);
    EXPECT_EQ(GetTopWindow(nullptr), plain);
}

TEST_F(WindowTest, WindowFromPointSkipsHiddenAndDisabledChildren)
{
    HWND top = Top(100, 100, 200, 200);
    HWND lower = Child(top, 1, 0, 0, 100, 100);
    HWND upper = Child(top, 2, 50, 50, 100, 100);
    // Upper was created later and so starts below lower. It must be raised to win the area they
    // share, client 50 to 99.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Screen (160, 160) is client (60, 60), where both children lie; (110, 110) is client (10,
    // 10), where there is only lower.
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), upper);
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), lower);
    ShowWindow(upper, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), lower);
    EnableWindow(lower, FALSE);
    // A disabled child is passed over, so the point falls through to its parent.
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), top);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);

    // This call takes client coordinates of the parent, not screen ones. CWP_ALL still finds upper
    // although it is hidden by now.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{60, 60}, CWP_ALL), upper);
    // With hidden and disabled children skipped, nothing is left at this point but the parent
    // itself. A point outside the parent, as in the next check, gives null.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{60, 60}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{500, 60}, CWP_ALL), nullptr);
}

TEST_F(WindowTest, TextIsCutOnCharacterBoundaries)
{
    HWND w = Top(0, 0, 10, 10);
    // The e-acute takes two bytes in UTF-8, so the text has 6 bytes for 5 characters, and lengths
    // are counted in bytes.
    SetWindowTextA(w, "caf\xC3\xA9!");
    EXPECT_EQ(GetWindowTextLengthA(w), 6);
    char buf[8];
    // The filler makes a missing terminator visible in the string comparisons.
    std::memset(buf, 'x', sizeof buf);
    // A size of 5 leaves 4 bytes for text, which would end inside the two-byte character, so the
    // copy stops at 3. A size of 6 leaves 5 bytes and the character fits whole.
    EXPECT_EQ(GetWindowTextA(w, buf, 5), 3); // "caf" and not half of the e-acute
    EXPECT_STREQ(buf, "caf");
    EXPECT_EQ(GetWindowTextA(w, buf, 6), 5);
    EXPECT_STREQ(buf, "caf\xC3\xA9");
    EXPECT_EQ(GetWindowTextA(w, buf, 0), 0);
}

// A window procedure is a plain function with no room for context, so the replaced procedure and
// the call count have to be globals.
WNDPROC gSuper = nullptr;
int gSubclassed = 0;

LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 5) {
        ++gSubclassed;
        // The added 100 shows that both procedures ran: the handler's 1 comes back through the
        // chain as 101.
        return CallWindowProcA(gSuper, hwnd, msg, wParam, lParam) + 100;
    }
    return CallWindowProcA(gSuper, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingAndTheWindowsWords)
{
    HWND w = Top(0, 0, 10, 10);
    Recorder::Get().On(w, [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_USER + 5)
            return false;
        *r = 1;
        return true;
    });
    // The call returns the procedure it replaces. It must be kept, both to pass messages on and to
    // undo the subclassing.
    gSuper = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    EXPECT_EQ(gSuper, &Recorder::Proc);
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 101);
    EXPECT_EQ(gSubclassed, 1);
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gSuper));
    EXPECT_EQ(SendMessageA(w, WM_USER + 5, 0, 0), 1);

    SetWindowLongPtrA(w, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0x1234);
    // An eight-byte value at offset 8 just fills the 16 extra bytes. At offset 9 it would end at
    // byte 17, so that index is refused.
    SetWindowLongPtrA(w, 8, -5);
    EXPECT_EQ(GetWindowLongPtrA(w, 8), -5);
    EXPECT_EQ(GetWindowLongPtrA(w, 9), 0); // past the 16 extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    Recorder::Get().Clear();
    LONG style = GetWindowLongA(w, GWL_STYLE);
    // One change of style is announced twice, once before it takes effect and once after.
    SetWindowLongA(w, GWL_STYLE, style | WS_BORDER);
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & WS_BORDER, WS_BORDER);
    EXPECT_EQ(Recorder::Get().Count(WM_STYLECHANGING, w), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_STYLECHANGED, w), 1);
}

TEST_F(WindowTest, DestroyingSendsDestroyDownAndNcDestroyUp)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 1, 0, 0, 10, 10);
    HWND grandchild = Child(child, 2, 0, 0, 5, 5);
    // This window is not put in made_; it goes down together with its owner.
    HWND owned = CreateWindowExA(0, kTestClass, "", WS_POPUP, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    // The message is left in the queue on purpose, to see below that it does not outlive its
    // window.
    PostMessageA(child, WM_USER, 0, 0);
    Recorder::Get().Clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Received& r : Recorder::Get().Only({WM_DESTROY, WM_NCDESTROY}))
        order.push_back({r.hwnd, r.msg});
    // The owned window is finished completely before its owner begins. Within the tree, WM_DESTROY
    // reaches a parent while its children still exist, and WM_NCDESTROY reaches it only after they
    // have had theirs.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                         {owned, WM_NCDESTROY},
                                                         {top, WM_DESTROY},
                                                         {child, WM_DESTROY},
                                                         {grandchild, WM_DESTROY},
                                                         {grandchild, WM_NCDESTROY},
                                                         {child, WM_NCDESTROY},
                                                         {top, WM_NCDESTROY}}));
    for (HWND h : {top, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(h));
    // Its posted messages went with it.
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// A window object that deletes itself when its window is gone, as the class
// library's windows do.
struct SelfDeleting {
    HWND hwnd = nullptr;
    std::vector<int> trail;
    // Counts the living objects, so a test can see that the object was deleted and no second one
    // is left.
    static int alive;
    SelfDeleting() { ++alive; }
    ~SelfDeleting() { --alive; }
};
int SelfDeleting::alive = 0;

TEST_F(WindowTest, AWindowMayDestroyItselfAndItsObjectInItsOwnHandler)
{
    auto* object = new SelfDeleting;
    HWND w = Top(0, 0, 10, 10);
    object->hwnd = w;
    // The window now holds the only lasting link to the object, and the handler deletes it on
    // WM_NCDESTROY.
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    // The start value of -1 differs from the expected 0, so the check also proves that the line
    // after DestroyWindow was reached.
    LRESULT afterDestroy = -1;
    Recorder::Get().On(w, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        auto* self = reinterpret_cast<SelfDeleting*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        if (m == WM_USER + 1) {
            // DestroyWindow sends WM_NCDESTROY into this same handler before it returns. The inner
            // call deletes the object, so self must not be used after this line.
            DestroyWindow(h);
            // The window is gone but the call stays sound.
            afterDestroy = SendMessageA(h, WM_USER + 2, 0, 0);
            EXPECT_FALSE(IsWindow(h));
            *r = 9;
            return true;
        }
        if (m == WM_NCDESTROY && self) {
            // The link is cleared before the object goes, so a later message would find null and
            // not a dangling pointer.
            SetWindowLongPtrA(h, GWLP_USERDATA, 0);
            delete self;
        }
        return false;
    });
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG msg;
    // The message is taken out and dispatched by hand because the test needs the value that
    // DispatchMessageA returns.
    ASSERT_TRUE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    // The handler's 9 still reaches the caller, although the window was destroyed in the middle of
    // the call.
    EXPECT_EQ(DispatchMessageA(&msg), 9);
    EXPECT_EQ(afterDestroy, 0);
    EXPECT_EQ(SelfDeleting::alive, 0);
    // The message sent to the destroyed window was never delivered, not even to the recorder.
    EXPECT_EQ(Recorder::Get().Count(WM_USER + 2), 0);
    // Dispatching the same message again reaches nothing.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
}

TEST_F(WindowTest, OnlyTheOwningThreadDestroysAWindow)
{
    HWND w = Top(0, 0, 10, 10);
    BOOL result = TRUE;
    DWORD error = 0;
    std::thread([&] {
        result = DestroyWindow(w);
        // The last error belongs to the thread that made the call, so it is read there and carried
        // out in a variable. The join makes both results ready before they are checked.
        error = GetLastError();
    }).join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(WindowTest, ShowWindowStatesAndEnableWindow)
{
    HWND w = Top(10, 10, 100, 60, WS_POPUP);
    // The return value tells whether the window was visible before, so the first call gives FALSE
    // and the second TRUE. The second changes nothing and sends no further WM_SHOWWINDOW.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(ShowWindow(w, SW_SHOW));
    EXPECT_EQ(Recorder::Get().Count(WM_SHOWWINDOW, w), 1);
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 1024);
    auto sizes = Recorder::Get().Only({WM_SIZE}, w);
    // Earlier size messages are in the log as well, so the last one is the one that belongs to the
    // maximizing.
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 100);
    WINDOWPLACEMENT wp{};
    GetWindowPlacement(w, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    EXPECT_FALSE(EnableWindow(w, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, TRUE)); // was disabled
    // Each real change sends one WM_ENABLE, whose wParam is the new state: first 0 for disabled,
    // then 1 for enabled.
    auto enables = Recorder::Get().Only({WM_ENABLE}, w);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].wParam, 0u);
    EXPECT_EQ(enables[1].wParam, 1u);
}

// Regions as the tests' own rectangle lists.
struct FakeRegion {
    std::vector<RECT> rects;
    // Deleting only sets this flag. The regions are local variables of the test and must never be
    // freed.
    bool deleted = false;
};

int FakeRects(HRGN region, RECT* rects, int max)
{
    auto* r = static_cast<FakeRegion*>(region);
    // At most max rectangles are written, and none for a null buffer, but the full count is always
    // returned. A region of two with a max of 1 writes one and answers 2, so a caller can ask for
    // the count first.
    for (int i = 0; rects && i < max && i < static_cast<int>(r->rects.size()); ++i)
        rects[i] = r->rects[static_cast<size_t>(i)];
    return static_cast<int>(r->rects.size());
}

BOOL FakeSet(HRGN region, const RECT* rects, int count)
{
    // The old rectangles are replaced, not added to, and a count of 0 empties the region.
    static_cast<FakeRegion*>(region)->rects.assign(rects, rects + count);
    return TRUE;
}

BOOL FakeDelete(HRGN region)
{
    static_cast<FakeRegion*>(region)->deleted = true;
    return TRUE;
}

TEST_F(WindowTest, AWindowRegionShapesHitTestingAndIsOwned)
{
    PlatUserGdiHooks hooks{};
    hooks.regionRects = &FakeRects;
    hooks.setRegionRects = &FakeSet;
    hooks.deleteRegion = &FakeDelete;
    // The hooks must be in place before any region is handed over, because a FakeRegion is no real
    // graphics object and only these three functions can read it.
    PlatSetUserGdiHooks(&hooks);
    HWND w = Top(100, 100, 100, 100);
    FakeRegion first{{RECT{0, 0, 50, 50}}};
    FakeRegion second{{RECT{50, 50, 100, 100}}};
    // From here on the window owns the region, which lies in window coordinates. Screen (110, 110)
    // is (10, 10), inside the 50 x 50 square; (170, 170) is (70, 70), outside it, and so misses
    // the window.
    EXPECT_EQ(SetWindowRgn(w, &first, TRUE), 1);
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), w);
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), nullptr);
    FakeRegion copy;
    // The caller supplies the region to be filled in and keeps it. A single rectangle is reported
    // as SIMPLEREGION.
    EXPECT_EQ(GetWindowRgn(w, &copy), SIMPLEREGION);
    EXPECT_EQ(copy.rects.size(), 1u);

    // A new region replaces the old one, which the window then deletes itself. The point (70, 70)
    // now lies inside the shape.
    SetWindowRgn(w, &second, TRUE);
    EXPECT_TRUE(first.deleted);
    EXPECT_EQ(WindowFromPoint(POINT{170, 170}), w);
    // The window is destroyed while the fakes are still installed, because the real delete call
    // would otherwise be given a local variable of this test.
    DestroyWindow(w);
    EXPECT_TRUE(second.deleted);
    PlatSetUserGdiHooks(nullptr);
}

} // namespace
