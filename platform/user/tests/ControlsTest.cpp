// The standard controls: buttons, statics and the progress bar, driven
// headless through clicks and keys, checked by their notices and pixels.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/controls.h"

#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// 0x00RRGGBB as the framebuffer holds it, from a COLORREF.
uint32_t Fb(COLORREF c)
{
    // A COLORREF keeps red in its low byte and blue in its third, so the two change places:
    // RGB(255, 0, 0) is 0x0000FF going in and 0xFF0000 coming out.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// System colours go through the same reordering, so the result compares directly with what Pixel
// and InkColumns read.
uint32_t Sys(int index)
{
    return Fb(GetSysColor(index));
}

// Gives each test a visible 320x240 popup at the screen origin, with the controls as its children.
// Tests drive a child by messages or platform input, then check the parent's messages through
// Recorder or the drawn pixels through Pixel. Pixels are current only after Paint, and Recorder
// keeps earlier messages until it is cleared.
class ControlsTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        InitCommonControls();
        parent_ = CreateWindowExA(0, kTestClass, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs, with parent_ null.
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override
    {
        // The window may be missing if SetUp failed. Destroying the parent destroys its children
        // too, so tests may leave their controls behind.
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    // Places a control in client coordinates of the parent. For a child window the menu argument
    // carries the control id, which comes back in the low word of WM_COMMAND's wParam. A failed
    // creation is reported but does not stop the test, so the answer can be null.
    HWND Child(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h)
    {
        HWND hwnd = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr) << cls;
        return hwnd;
    }

    // Paints everything waiting.
    void Paint()
    {
        // UpdateWindow paints at once instead of waiting for the queue; the pump then handles
        // whatever is still pending.
        UpdateWindow(parent_);
        PlatPumpMessages();
    }

    // Reads one pixel in the client coordinates of a control. The surface also covers what lies
    // around the control, so s.client shifts the point to where its client area starts. The stride
    // counts bytes while x counts 32-bit pixels, hence the cast between the two steps. The top
    // byte is masked off to match Fb. The point must lie inside the surface, as nothing here
    // checks it.
    static uint32_t Pixel(HWND hwnd, int x, int y)
    {
        PlatWindowSurface s{};
        if (!PlatGetWindowSurface(hwnd, &s))
            return 0xDEAD;
        const BYTE* row = s.bits + (s.client.y + y) * s.stride;
        return reinterpret_cast<const uint32_t*>(row)[s.client.x + x] & 0xFFFFFF;
    }

    // The BN_ / STN_ codes the parent got by WM_COMMAND from `from`.
    std::vector<WORD> Commands(HWND from)
    {
        // lParam holds the control's handle and the high word of wParam the notice code. Codes
        // come in order of arrival and reach back to the last Clear, so a test that counts clicks
        // clears first.
        std::vector<WORD> codes;
        for (const Received& r : Recorder::Get().Only({WM_COMMAND}, parent_))
            if (reinterpret_cast<HWND>(r.lParam) == from)
                codes.push_back(HIWORD(r.wParam));
        return codes;
    }

    // Presses the left button at a client point of `hwnd`, moves to
    // another and releases there.
    void Drag(HWND hwnd, POINT down, POINT up)
    {
        // Platform input takes screen coordinates. The points were passed by value, so converting
        // them leaves the caller's untouched.
        ClientToScreen(hwnd, &down);
        ClientToScreen(hwnd, &up);
        // Input is routed as it comes, so each event is handled before the
        // next one (the capture taken on the press decides where the rest go).
        PlatInputMouse(PLAT_MOUSE_MOVE, 0, down.x, down.y, 0);
        PlatPumpMessages();
        PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, down.x, down.y, 0);
        PlatPumpMessages();
        PlatInputMouse(PLAT_MOUSE_MOVE, 0, up.x, up.y, 0);
        PlatPumpMessages();
        // This is checked before the release, since the release would clear the pushed flag
        // anyway. It also means that `up` must lie outside the button, or the check fails.
        EXPECT_EQ(SendMessageA(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "moved off, the button is up";
        PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, up.x, up.y, 0);
        PlatPumpMessages();
    }

    // Owned by the fixture. A test may destroy it and store another window here, and TearDown then
    // destroys that one.
    HWND parent_ = nullptr;
};

TEST_F(ControlsTest, ClassesAreRegisteredAndInitAcceptsOnlyAGoodRecord)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The mixed spelling is deliberate: window class names are matched without regard to case.
    for (const char* name : {"Button", "STATIC", PROGRESS_CLASS})
        EXPECT_TRUE(GetClassInfoExA(nullptr, name, &wc)) << name;

    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    // A size one byte short of the structure must be refused; the same record passes once the size
    // is right.
    INITCOMMONCONTROLSEX init{sizeof init - 1, ICC_PROGRESS_CLASS};
    EXPECT_FALSE(InitCommonControlsEx(&init));
    init.dwSize = sizeof init;
    EXPECT_TRUE(InitCommonControlsEx(&init));
}

TEST_F(ControlsTest, PushButtonClickedByMouseAndSpaceButNotWhenReleasedOutside)
{
    HWND button = Child(WC_BUTTON, "OK", BS_PUSHBUTTON, 1001, 10, 10, 75, 23);
    Recorder::Get().Clear();
    PlatClickWindow(button, 30, 10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    auto clicks = Recorder::Get().Only({WM_COMMAND}, parent_);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].wParam, MAKEWPARAM(1001, BN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(clicks[0].lParam), button);
    // The click leaves the focus on the button, which the space key steps below rely on, and the
    // capture taken on the press must be gone again.
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(GetCapture(), nullptr);

    // Pressed inside, let go outside: no click, and the button is up again.
    Recorder::Get().Clear();
    // The button sits at (10, 10), so its client point (200, 150) is (210, 160) in the parent:
    // outside the button but still inside the window.
    Drag(button, POINT{30, 10}, POINT{200, 150});
    EXPECT_TRUE(Commands(button).empty());
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);

    // Space with the focus clicks; while it is down the button shows pushed.
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    // Sending the key messages one at a time lets the state be read between press and release. The
    // equality is exact, so no check bits may be set either.
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);
    PlatPressKey(VK_SPACE);
    PlatPumpMessages();
    // One click comes from the sent key pair and one from the key press through platform input.
    // The dragged press before them added none.
    EXPECT_EQ(Commands(button), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));

    // A disabled button takes no clicks.
    EnableWindow(button, FALSE);
    Recorder::Get().Clear();
    PlatClickWindow(button, 30, 10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_TRUE(Commands(button).empty());
}

TEST_F(ControlsTest, CheckStatesFollowTheButtonType)
{
    // One button type with the check state expected after each of its clicks; the length of the
    // list is also the number of clicks made.
    struct Case {
        DWORD style;
        std::vector<LRESULT> afterClicks; // the check after each click
    };
    // The plain types only report the click and leave the check to their owner, while the auto
    // types change it themselves. BS_AUTO3STATE goes round unchecked, checked, indeterminate and
    // back, and an auto radio button clicked twice stays checked.
    const Case cases[] = {
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_RADIOBUTTON, {BST_UNCHECKED}},
        {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED}},
        {BS_PUSHBUTTON, {BST_UNCHECKED}},
    };
    int id = 2000;
    for (const Case& c : cases) {
        // WS_GROUP starts a new group with each button, so an auto radio button has no earlier
        // sibling to deal with.
        HWND b = Child(WC_BUTTON, "Option", c.style | WS_GROUP, ++id, 10, 10, 100, 20);
        Recorder::Get().Clear();
        for (size_t i = 0; i < c.afterClicks.size(); ++i) {
            PlatClickWindow(b, 5, 10, PLAT_BUTTON_LEFT);
            PlatPumpMessages();
            EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), c.afterClicks[i]) << "style " << c.style << " click " << i;
        }
        // Each click is reported once, even where the check did not change.
        EXPECT_EQ(Commands(b).size(), c.afterClicks.size()) << "style " << c.style;
        // The next button takes the same place, so this one must go first or it could get the
        // clicks.
        DestroyWindow(b);
    }
}

TEST_F(ControlsTest, SetCheckKeepsToTheStatesOfTheType)
{
    HWND two = Child(WC_BUTTON, "a", BS_CHECKBOX, 1, 0, 0, 80, 20);
    HWND three = Child(WC_BUTTON, "b", BS_3STATE, 2, 0, 20, 80, 20);
    HWND push = Child(WC_BUTTON, "c", BS_PUSHBUTTON, 3, 0, 40, 80, 20);
    SendMessageA(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    // A two-state box has no indeterminate state, so the value is taken as checked.
    EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageA(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    SendMessageA(push, BM_SETCHECK, BST_CHECKED, 0);
    // A push button has no check and ignores the request.
    EXPECT_EQ(SendMessageA(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // BM_SETCHECK tells the parent nothing.
    EXPECT_TRUE(Commands(two).empty());
}

TEST_F(ControlsTest, AutoRadioUnchecksOnlyItsOwnGroup)
{
    // WS_GROUP opens a group that runs until the next control with that style. A, B and C
    // therefore belong together, the static between them does not end the group, and X starts
    // another.
    HWND a = Child(WC_BUTTON, "A", BS_AUTORADIOBUTTON | WS_GROUP, 11, 10, 10, 80, 20);
    HWND b = Child(WC_BUTTON, "B", BS_AUTORADIOBUTTON, 12, 10, 30, 80, 20);
    HWND label = Child(WC_STATIC, "between", SS_LEFT, 13, 10, 50, 80, 20);
    HWND c = Child(WC_BUTTON, "C", BS_AUTORADIOBUTTON, 14, 10, 70, 80, 20);
    HWND other = Child(WC_BUTTON, "X", BS_AUTORADIOBUTTON | WS_GROUP, 15, 10, 90, 80, 20);
    (void)label;
    // Both groups start with a checked button, so the click on C has one to clear in its own group
    // and one to leave alone in the other.
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);

    PlatClickWindow(c, 5, 10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(other, BM_GETCHECK, 0, 0), BST_CHECKED);

    // BM_CLICK acts like a mouse click: it checks B, unchecks C and notifies the parent.
    SendMessageA(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Commands(b), std::vector<WORD>{BN_CLICKED});

    // A radio button tells of double clicks; a plain push button does not.
    HWND push = Child(WC_BUTTON, "P", BS_PUSHBUTTON, 16, 100, 10, 60, 20);
    Recorder::Get().Clear();
    PlatDoubleClickWindow(a, 5, 10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    PlatDoubleClickWindow(push, 5, 10, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // The first press and release give BN_CLICKED, the second press BN_DOUBLECLICKED and its
    // release BN_CLICKED again. The push button takes the second press as an ordinary one, so it
    // reports two clicks.
    EXPECT_EQ(Commands(a), (std::vector<WORD>{BN_CLICKED, BN_DOUBLECLICKED, BN_CLICKED}));
    EXPECT_EQ(Commands(push), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ControlsTest, SetImageAnswersThePreviousImageAndDrawsIt)
{
    HWND button = Child(WC_BUTTON, "", BS_PUSHBUTTON | BS_BITMAP, 21, 10, 10, 40, 40);
    HDC screen = GetDC(nullptr);
    HBITMAP first = CreateCompatibleBitmap(screen, 8, 8);
    HBITMAP second = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    // The second bitmap is filled with red so that it can be told from the button face; the first
    // is used just for its handle.
    HGDIOBJ old = SelectObject(mem, second);
    RECT all{0, 0, 8, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    // The bitmap must leave the memory DC before the button draws it, because a bitmap can be
    // selected into one DC at a time.
    SelectObject(mem, old);
    DeleteDC(mem);

    // Nothing was set before, so the answer is 0; the next call answers the first bitmap.
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
    // Asking for an icon gives 0 while the button holds a bitmap.
    EXPECT_EQ(SendMessageA(button, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    Paint();
    // The 8x8 image is centred in the 40x40 button: (40 - 8) / 2 = 16, so it covers 16 to 23 both
    // ways. Point 20 is inside it and point 8 is plain face.
    EXPECT_EQ(Pixel(button, 20, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(button, 8, 8), Sys(COLOR_BTNFACE));

    // The button never deletes what it was given.
    DestroyWindow(button);
    BITMAP bm{};
    // The bitmap can still be queried after its button is gone, so the test has to delete both
    // bitmaps itself.
    EXPECT_NE(GetObjectA(second, sizeof bm, &bm), 0);
    DeleteObject(first);
    DeleteObject(second);
    DeleteObject(red);
}

TEST_F(ControlsTest, OwnerDrawnButtonAsksTheParent)
{
    std::vector<DRAWITEMSTRUCT> items;
    // Answering false leaves a message to its usual handling; answering true takes over, with the
    // reply in *result.
    Recorder::Get().On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
        if (msg != WM_DRAWITEM)
            return false;
        const DRAWITEMSTRUCT* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The structure is copied because the pointer is good only during the message. The same
        // goes for its DC, so the DC is tried here in the handler and not later.
        items.push_back(*dis);
        EXPECT_NE(GetPixel(dis->hDC, 0, 0), CLR_INVALID);
        *result = TRUE;
        return true;
    });
    HWND button = Child(WC_BUTTON, "", BS_OWNERDRAW, 31, 20, 30, 60, 25);
    Paint();
    ASSERT_FALSE(items.empty());
    // This is the latest draw request, whatever came before it. It refers into `items`, so it must
    // not be used after the list is cleared.
    const DRAWITEMSTRUCT& first = items.back();
    EXPECT_EQ(first.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(first.CtlID, 31u);
    EXPECT_EQ(first.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(first.itemState, 0u);
    EXPECT_EQ(first.hwndItem, button);
    EXPECT_NE(first.hDC, nullptr);
    EXPECT_EQ(first.rcItem.left, 0);
    EXPECT_EQ(first.rcItem.top, 0);
    EXPECT_EQ(first.rcItem.right, 60);
    EXPECT_EQ(first.rcItem.bottom, 25);
    // The dialog manager's default frame leaves it owner-drawn.
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // BM_SETSTYLE asked for another type, yet the type bits must still say owner-drawn, or the
    // parent would no longer be asked to draw.
    EXPECT_EQ(GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

    // Pressing it: the focus, then the pushed look.
    items.clear();
    POINT pt{10, 10};
    ClientToScreen(button, &pt);
    PlatInputMouse(PLAT_MOUSE_MOVE, 0, pt.x, pt.y, 0);
    PlatInputMouse(PLAT_MOUSE_DOWN, PLAT_BUTTON_LEFT, pt.x, pt.y, 0);
    PlatPumpMessages();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().itemAction, static_cast<UINT>(ODA_SELECT));
    // The focus arrives before the pushed look, so the last request carries both flags. After the
    // release only the focus flag remains.
    EXPECT_EQ(items.back().itemState, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    PlatInputMouse(PLAT_MOUSE_UP, PLAT_BUTTON_LEFT, pt.x, pt.y, 0);
    PlatPumpMessages();
    EXPECT_EQ(items.back().itemState, static_cast<UINT>(ODS_FOCUS));
    EXPECT_EQ(Commands(button), std::vector<WORD>{BN_CLICKED});

    items.clear();
    EnableWindow(button, FALSE);
    Paint();
    ASSERT_FALSE(items.empty());
    // Only the disabled bit is tested, so other state flags may be set alongside it.
    EXPECT_TRUE(items.back().itemState & ODS_DISABLED);
}

TEST_F(ControlsTest, PushButtonHasTheClassicEdges)
{
    HWND button = Child(WC_BUTTON, "Go", BS_PUSHBUTTON, 41, 10, 10, 75, 23);
    HWND def = Child(WC_BUTTON, "Go", BS_DEFPUSHBUTTON, 42, 10, 40, 75, 23);
    Paint();
    // The button is 75x23, so its last pixel is (74, 22). Light runs along the top left and shadow
    // along the bottom right, each two pixels deep, with the face inside.
    EXPECT_EQ(Pixel(button, 0, 0), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(Pixel(button, 1, 1), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(button, 74, 22), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(button, 73, 21), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(button, 3, 3), Sys(COLOR_BTNFACE));
    // The default button has a black frame around the same edges.
    EXPECT_EQ(Pixel(def, 0, 0), Sys(COLOR_WINDOWFRAME));
    // The frame takes the outermost pixel, so the edge colours of the plain button appear one
    // pixel further in.
    EXPECT_EQ(Pixel(def, 1, 1), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(Pixel(def, 2, 2), Sys(COLOR_BTNHIGHLIGHT));
    // These codes let a dialog tell the default button from the other push buttons when it moves
    // the default.
    EXPECT_EQ(SendMessageA(def, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

// The columns of the client area that hold a pixel other than `background`.
std::pair<int, int> InkColumns(HWND hwnd, uint32_t background)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Both stay -1 when nothing but background is found, so a caller can tell an empty control
    // from ink in column 0.
    int first = -1;
    int last = -1;
    for (int x = 0; x < rc.right; ++x)
        for (int y = 0; y < rc.bottom; ++y) {
            PlatWindowSurface s{};
            PlatGetWindowSurface(hwnd, &s);
            const BYTE* row = s.bits + (s.client.y + y) * s.stride;
            if ((reinterpret_cast<const uint32_t*>(row)[s.client.x + x] & 0xFFFFFF) != background) {
                if (first < 0)
                    first = x;
                // Columns are visited from left to right, so the last one with ink wins. One such
                // pixel settles a column, and the rest of it is skipped.
                last = x;
                break;
            }
        }
    return {first, last};
}

TEST_F(ControlsTest, StaticTextIsPlacedByItsAlignment)
{
    // The ink must start no further left than minFirst and end no further right than maxLast.
    struct Case {
        DWORD style;
        int minFirst;
        int maxLast;
    };
    // A 200-pixel static and a short text.
    const Case cases[] = {{SS_LEFT, 0, 60}, {SS_CENTER, 60, 140}, {SS_RIGHT, 140, 200}};
    for (const Case& c : cases) {
        HWND label = Child(WC_STATIC, "Level", c.style, 51, 10, 10, 200, 20);
        Paint();
        auto [first, last] = InkColumns(label, Sys(COLOR_BTNFACE));
        EXPECT_GE(first, c.minFirst) << "style " << c.style;
        EXPECT_LE(last, c.maxLast) << "style " << c.style;
        EXPECT_GT(last, first);
        DestroyWindow(label);
    }
}

TEST_F(ControlsTest, StaticTakesItsColoursFromTheParent)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    HWND label = Child(WC_STATIC, "Ready", SS_LEFT, 61, 10, 10, 100, 20);
    // wParam is the DC the static is about to draw with and lParam the static itself. Colours set
    // on the DC apply to the text, and the brush returned fills the background.
    Recorder::Get().On(parent_, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (msg != WM_CTLCOLORSTATIC)
            return false;
        EXPECT_EQ(reinterpret_cast<HWND>(lParam), label);
        HDC hdc = reinterpret_cast<HDC>(wParam);
        SetTextColor(hdc, RGB(255, 255, 0));
        SetBkColor(hdc, RGB(0, 128, 0));
        *result = reinterpret_cast<LRESULT>(green);
        return true;
    });
    Paint();
    EXPECT_GE(Recorder::Get().Count(WM_CTLCOLORSTATIC, parent_), 1);
    // The short text is left-aligned, so the bottom right corner shows the brush alone.
    EXPECT_EQ(Pixel(label, 99, 19), 0x008000u);
    auto [first, last] = InkColumns(label, 0x008000u);
    EXPECT_GE(first, 0);
    // The text is drawn in the parent's colour.
    bool yellow = false;
    // One pixel of pure yellow is enough, so both loops stop at the first.
    for (int x = first; x <= last && !yellow; ++x)
        for (int y = 0; y < 20 && !yellow; ++y)
            yellow = Pixel(label, x, y) == 0xFFFF00u;
    EXPECT_TRUE(yellow);

    // Without an answer the static takes the button face.
    Recorder::Get().On(parent_, nullptr);
    // Removing the handler repaints nothing by itself, so the label must be invalidated to ask for
    // its colours again.
    InvalidateRect(label, nullptr, TRUE);
    Paint();
    EXPECT_EQ(Pixel(label, 99, 19), Sys(COLOR_BTNFACE));
    DestroyWindow(label);
    // The brush stays the test's own, and is deleted once the label that used it is gone.
    DeleteObject(green);
}

TEST_F(ControlsTest, StaticPrefixesFollowNoPrefix)
{
    // "&&" is one ampersand with prefixes and two without.
    HWND withPrefix = Child(WC_STATIC, "&&", SS_LEFT, 71, 10, 10, 100, 20);
    HWND noPrefix = Child(WC_STATIC, "&&", SS_LEFT | SS_NOPREFIX, 72, 10, 40, 100, 20);
    Paint();
    auto one = InkColumns(withPrefix, Sys(COLOR_BTNFACE));
    auto two = InkColumns(noPrefix, Sys(COLOR_BTNFACE));
    // A second ampersand must add more than 3 columns to the ink, so a difference of a pixel or so
    // does not pass.
    EXPECT_GT(two.second - two.first, one.second - one.first + 3);
}

TEST_F(ControlsTest, StaticsPassClicksToTheParentUnlessTheyNotify)
{
    HWND plain = Child(WC_STATIC, "plain", SS_LEFT, 75, 10, 10, 100, 20);
    HWND notify = Child(WC_STATIC, "notify", SS_LEFT | SS_NOTIFY, 76, 10, 40, 100, 20);
    Recorder::Get().Clear();
    PlatClickWindow(plain, 5, 5, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    auto downs = Recorder::Get().Only({WM_LBUTTONDOWN}, parent_);
    ASSERT_EQ(downs.size(), 1u);
    // The parent sees the click in its own coordinates: (5, 5) in a static at (10, 10) is (15,
    // 15).
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(15, 15));

    Recorder::Get().Clear();
    PlatClickWindow(notify, 5, 5, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // With SS_NOTIFY the static keeps the click and reports STN_CLICKED instead.
    EXPECT_EQ(Recorder::Get().Count(WM_LBUTTONDOWN, parent_), 0);
    EXPECT_EQ(Commands(notify), std::vector<WORD>{STN_CLICKED});
}

TEST_F(ControlsTest, EtchedStaticsDrawShadowThenHighlight)
{
    HWND horz = Child(WC_STATIC, "", SS_ETCHEDHORZ, 81, 10, 10, 100, 2);
    HWND vert = Child(WC_STATIC, "", SS_ETCHEDVERT, 82, 10, 20, 2, 50);
    HWND frame = Child(WC_STATIC, "", SS_ETCHEDFRAME, 83, 40, 20, 60, 50);
    Paint();
    EXPECT_EQ(Pixel(horz, 50, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(horz, 50, 1), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(vert, 0, 25), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(vert, 1, 25), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(frame, 0, 25), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(frame, 1, 25), Sys(COLOR_BTNHIGHLIGHT));
    // The frame is 50 high, so 48 and 49 are its last two rows: shadow again comes first, with the
    // highlight below it.
    EXPECT_EQ(Pixel(frame, 30, 48), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(frame, 30, 49), Sys(COLOR_BTNHIGHLIGHT));
}

TEST_F(ControlsTest, StaticImagesSwapAndRefuseTheWrongKind)
{
    HWND picture = Child(WC_STATIC, "", SS_BITMAP, 91, 10, 10, 32, 32);
    HWND icon = Child(WC_STATIC, "", SS_ICON, 92, 50, 10, 32, 32);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 4, 4};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(mem, &all, blue);
    SelectObject(mem, old);
    DeleteDC(mem);
    HICON standard = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(standard, nullptr);

    // A bitmap static refuses an icon: the answer is 0 and, as the next line shows, nothing is
    // stored.
    EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(standard)), 0);
    EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    // Setting the same bitmap again answers it as the previous image, which proves that the call
    // before stored it.
    EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)),
              reinterpret_cast<LRESULT>(bmp));
    EXPECT_EQ(SendMessageA(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(standard)), 0);
    EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(standard));
    // Setting a null icon clears the image and still answers the one that was there.
    EXPECT_EQ(SendMessageA(icon, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(standard));
    Paint();
    EXPECT_EQ(Pixel(picture, 1, 1), 0x0000FFu);
    // The 4x4 picture sits in the top left corner rather than the centre, so (1, 1) is blue and
    // (10, 10) is background.
    EXPECT_EQ(Pixel(picture, 10, 10), Sys(COLOR_BTNFACE));
    DestroyWindow(picture);
    DeleteObject(bmp);
    DeleteObject(blue);
}

TEST_F(ControlsTest, ProgressPositionStaysInItsRange)
{
    HWND bar = Child(PROGRESS_CLASS, "", 0, 101, 10, 10, 200, 16);
    PBRANGE range{};
    // TRUE asks for the low limit, 0 by default, while the structure receives both limits.
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 100);

    // One message to the bar, its expected answer and the position it leaves. The steps share one
    // bar, so each starts where the one before ended and their order matters.
    struct Step {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        int posAfter;
    };
    // Position messages answer the old position and clamp the new one: 150 becomes 100, then -5
    // becomes 0. Stepping differs: 100 + 30 passes the end and lands on 30. A range change answers
    // the old limits packed as two words and pulls the position inside: 60 becomes 50 in 10..50,
    // then 55 in 55..80, then -20 in -100..-20.
    const Step steps[] = {
        {PBM_SETPOS, 150, 0, 0, 100},
        {PBM_SETPOS, static_cast<WPARAM>(-5), 0, 100, 0},
        {PBM_SETPOS, 40, 0, 0, 40},
        {PBM_DELTAPOS, 30, 0, 40, 70},
        {PBM_DELTAPOS, 100, 0, 70, 100},
        {PBM_SETSTEP, 30, 0, 10, 100},
        {PBM_STEPIT, 0, 0, 100, 30},       // past the end it starts over
        {PBM_STEPIT, 0, 0, 30, 60},
        {PBM_SETRANGE, 0, MAKELPARAM(10, 50), MAKELONG(0, 100), 50},
        {PBM_SETRANGE32, 55, 80, MAKELONG(10, 50), 55},
        {PBM_SETRANGE32, static_cast<WPARAM>(-100), -20, MAKELONG(55, 80), -20},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SendMessageA(bar, s.msg, s.wParam, s.lParam), s.answer) << "message " << s.msg;
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), s.posAfter) << "message " << s.msg;
    }
    // Limits below zero must come back with their sign, and a null structure pointer is accepted.
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), -100);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), -20);

    // The answer is the previous colour, which is CLR_DEFAULT until one has been set.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(bar, PBM_SETBARCOLOR, 0, RGB(1, 2, 3))), CLR_DEFAULT);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(bar, PBM_SETBARCOLOR, 0, RGB(4, 5, 6))), RGB(1, 2, 3));
}

TEST_F(ControlsTest, ProgressLightsItsShareOfTheBar)
{
    // 104 wide: a 1-pixel sunken edge and a 1-pixel gap leave 100 for the bar.
    HWND smooth = Child(PROGRESS_CLASS, "", PBS_SMOOTH, 111, 10, 10, 104, 14);
    HWND blocks = Child(PROGRESS_CLASS, "", 0, 112, 10, 40, 104, 14);
    // With 100 pixels for a range of 100, each unit lights one column: position 37 lights columns
    // 2 to 38, and column 39 is face again.
    SendMessageA(smooth, PBM_SETPOS, 37, 0);
    SendMessageA(smooth, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
    SendMessageA(blocks, PBM_SETPOS, 50, 0);
    Paint();
    EXPECT_EQ(Pixel(smooth, 0, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(smooth, 103, 13), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(smooth, 1, 7), Sys(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(smooth, 2, 7), 0xFF0000u);
    EXPECT_EQ(Pixel(smooth, 2 + 36, 7), 0xFF0000u);
    EXPECT_EQ(Pixel(smooth, 2 + 37, 7), Sys(COLOR_BTNFACE));

    // Blocks of two thirds of the bar's height (10 -> 6) with 2-pixel gaps.
    EXPECT_EQ(Pixel(blocks, 2, 7), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(Pixel(blocks, 2 + 5, 7), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(Pixel(blocks, 2 + 6, 7), Sys(COLOR_BTNFACE));
    // A 6-pixel block and a 2-pixel gap repeat every 8 pixels: the first block covers columns 2 to
    // 7, the gap 8 and 9, and the next block starts at 10.
    EXPECT_EQ(Pixel(blocks, 2 + 8, 7), Sys(COLOR_HIGHLIGHT));
    // Half of the 100 pixels end at about column 52, so column 72 is unlit whatever the block
    // pattern.
    EXPECT_EQ(Pixel(blocks, 2 + 70, 7), Sys(COLOR_BTNFACE));
}

TEST_F(ControlsTest, OneOfEachSavesAsPng)
{
    // A host painted in the button face, as a dialog is.
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Recorder::Proc;
    // A class may name a system colour in place of a brush, as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "ZkControlsHost";
    RegisterClassExA(&wc);
    // The fixture's window is replaced by the new host, which TearDown then destroys in its place.
    DestroyWindow(parent_);
    parent_ = CreateWindowExA(0, "ZkControlsHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 320, 210, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    Child(WC_BUTTON, "&Record", BS_DEFPUSHBUTTON, 1, 10, 10, 75, 23);
    Child(WC_BUTTON, "Stop", BS_PUSHBUTTON, 2, 95, 10, 75, 23);
    EnableWindow(Child(WC_BUTTON, "Disabled", BS_PUSHBUTTON, 3, 180, 10, 75, 23), FALSE);
    Child(WC_BUTTON, "Options", BS_GROUPBOX, 4, 10, 40, 160, 100);
    HWND check = Child(WC_BUTTON, "Auto gain", BS_AUTOCHECKBOX, 5, 20, 58, 140, 18);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND radio = Child(WC_BUTTON, "Stereo", BS_AUTORADIOBUTTON | WS_GROUP, 6, 20, 78, 140, 18);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    Child(WC_BUTTON, "Mono", BS_AUTORADIOBUTTON, 7, 20, 98, 140, 18);
    // The focus goes to the check box so that the picture includes a focused control.
    SetFocus(check);
    Child(WC_STATIC, "Input level:", SS_LEFT, 8, 180, 45, 120, 16);
    Child(WC_STATIC, "", SS_ETCHEDHORZ, 9, 180, 65, 120, 2);
    Child(WC_STATIC, "", SS_ETCHEDFRAME, 10, 180, 75, 120, 40);
    HWND smooth = Child(PROGRESS_CLASS, "", PBS_SMOOTH, 11, 10, 155, 290, 16);
    SendMessageA(smooth, PBM_SETPOS, 60, 0);
    HWND blocks = Child(PROGRESS_CLASS, "", 0, 12, 10, 180, 290, 16);
    SendMessageA(blocks, PBM_SETPOS, 35, 0);
    Paint();

    TempFolder temp("zkcontrols");
    std::string path = SaveWindowShotFile(parent_, temp, "controls.png", "ZK_CONTROLS_PNG");
    ASSERT_FALSE(path.empty());
    // The picture is not compared with anything; the test asks just that a file was written and is
    // not empty.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

} // namespace
