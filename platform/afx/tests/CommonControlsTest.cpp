// The common control classes over the platform's controls.
#include "plat/afx.h"

// The message pump the common controls' own tests use.
#include "../../user/tests/CommonControlsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDC_SLIDER = 300;
constexpr UINT IDC_TABS = 301;

// A parent that hears its controls the way the panels do.
class CListeningWnd : public CWnd {
public:
    // The notices in the order they arrive, one string each, so a test can compare the whole
    // sequence at once.
    std::vector<std::string> log;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        // The handler's signature says scroll bar, but a slider sends the same message. The
        // pointer is taken back to CWnd so that the runtime class can tell what the sender really
        // is.
        CWnd* from = static_cast<CWnd*>(static_cast<void*>(pScrollBar));
        log.push_back("hscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos) +
                      (from && from->IsKindOf(RUNTIME_CLASS(CSliderCtrl)) ? " slider" : " ?"));
    }
    void OnReleased(NMHDR*, LRESULT* pResult)
    {
        log.push_back("released");
        *pResult = 0;
    }
    void OnTabChanging(NMHDR*, LRESULT* pResult)
    {
        // A result other than zero refuses the change of tab. The control then keeps its selection
        // and sends no TCN_SELCHANGE.
        log.push_back("changing");
        *pResult = refuse ? 1 : 0;
    }
    void OnTabChange(NMHDR*, LRESULT* pResult)
    {
        log.push_back("change");
        *pResult = 0;
    }
    bool refuse = false;
    DECLARE_MESSAGE_MAP()
};

// Notices are matched by both code and control id, so the slider and the tabs must be created with
// the ids used here.
BEGIN_MESSAGE_MAP(CListeningWnd, CWnd)
    ON_WM_HSCROLL()
    ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_SLIDER, OnReleased)
    ON_NOTIFY(TCN_SELCHANGING, IDC_TABS, OnTabChanging)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, OnTabChange)
END_MESSAGE_MAP()

class CommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent sits at (50, 50) on the screen, so client and screen coordinates differ and a
        // mix-up of the two would show.
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200,
                                     nullptr, nullptr));
    }
    void TearDown() override
    {
        parent_.DestroyWindow();
        // What the idle time of a message loop frees.
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }

    // The pointer moved to a client point of `wnd`, and the mouse move there
    // as a message loop relays it.
    static MSG Move(CWnd& wnd, int x, int y)
    {
        // The real pointer moves as well, so that its position agrees with the message.
        PlatMoveMouseTo(wnd.m_hWnd, x, y);
        MSG msg{};
        msg.hwnd = wnd.m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = MAKELPARAM(x, y);
        POINT pt{x, y};
        ::ClientToScreen(wnd.m_hWnd, &pt);
        // lParam holds client coordinates while pt holds screen coordinates, as in a message taken
        // from the queue.
        msg.pt = pt;
        return msg;
    }

    CListeningWnd parent_;
};

TEST_F(CommonControlsTest, ToolTipOverTheClientAreaShowsItsUpdatedTextWhenActivated)
{
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent_));
    EXPECT_EQ(tip.GetOwner(), &parent_);
    EXPECT_TRUE(tip.IsKindOf(RUNTIME_CLASS(CToolTipCtrl)));
    // Switched off first, so that the later move with no tip showing tests the inactive state.
    tip.Activate(FALSE);
    // Returns the previous width, and -1 means that no limit was set.
    EXPECT_EQ(tip.SetMaxTipWidth(400), -1);
    EXPECT_EQ(tip.GetMaxTipWidth(), 400);
    // A delay of 10 milliseconds keeps the waits below short.
    tip.SetDelayTime(TTDT_INITIAL, 10);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 10);

    EXPECT_EQ(tip.GetToolCount(), 0);
    CRect client;
    parent_.GetClientRect(&client);
    // The window and the id 1 together identify this tool, and the calls below that name it pass
    // the same pair.
    ASSERT_TRUE(tip.AddTool(&parent_, "first", &client, 1));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.UpdateTipText("second", &parent_, 1);
    CString text;
    tip.GetText(text, &parent_, 1);
    EXPECT_STREQ(text, "second");
    CToolInfo info;
    ASSERT_TRUE(tip.GetToolInfo(info, &parent_, 1));
    EXPECT_EQ(info.rect.right, client.right);
    EXPECT_STREQ(info.szText, "second");

    // Inactive: relayed moves show nothing.
    MSG move = Move(parent_, 20, 20);
    tip.RelayEvent(&move);
    // Five times the initial delay passes, so a tip that was going to appear would have done so.
    PumpFor(50);
    EXPECT_FALSE(tip.IsWindowVisible());

    tip.Activate(TRUE);
    // Two pixels further on, so this is a new position and not a repeat of the last move.
    move = Move(parent_, 22, 20);
    tip.RelayEvent(&move);
    // RelayEvent() just starts the delay. The tip appears from a timer, so messages have to be
    // pumped until then.
    EXPECT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));

    tip.Pop();
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DelTool(&parent_, 1);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DestroyWindow();
}

TEST_F(CommonControlsTest, ToolTipOfAChildButtonIsOwnedByItsDialogAndShowsOverTheButton)
{
    CButton button;
    ASSERT_TRUE(button.Create("Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(4, 1, 33, 22), &parent_, 1016));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&button));
    // The tip was created with the child button, yet its owner is the button's parent, because a
    // popup cannot be owned by a child window.
    EXPECT_EQ(tip.GetOwner(), &parent_) << "a popup's owner is the top-level window";
    tip.SetDelayTime(TTDT_INITIAL, 10);
    CRect client;
    button.GetClientRect(&client);
    ASSERT_TRUE(tip.AddTool(&button, "Play", &client, 1));
    MSG move = Move(button, 10, 10);
    tip.RelayEvent(&move);
    ASSERT_TRUE(PumpUntil([&] { return tip.IsWindowVisible() != FALSE; }));
    CRect tipRect;
    CRect buttonRect;
    tip.GetWindowRect(&tipRect);
    button.GetWindowRect(&buttonRect);
    // The tip must open lower than the button's top edge.
    EXPECT_GT(tipRect.top, buttonRect.top);
    // A click relayed from the button hides it.
    MSG click = move;
    // Window and position stay those of the move, and just the message kind changes.
    click.message = WM_LBUTTONDOWN;
    tip.RelayEvent(&click);
    EXPECT_FALSE(tip.IsWindowVisible());
    tip.DestroyWindow();
    button.DestroyWindow();
}

TEST_F(CommonControlsTest, ToolTipToolWithoutIdIsTheWholeWindowAndHitTestFindsIt)
{
    CWnd child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &parent_,
                             5));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent_, TTS_ALWAYSTIP));
    // Neither a rectangle nor an id is given, so the child's window handle serves as the id.
    // TTF_IDISHWND marks this, and the tool's hwnd is the parent.
    ASSERT_TRUE(tip.AddTool(&child, "child tip"));
    CToolInfo info;
    ASSERT_TRUE(tip.GetToolInfo(info, &child));
    EXPECT_EQ(info.uFlags & TTF_IDISHWND, static_cast<UINT>(TTF_IDISHWND));
    EXPECT_EQ(info.hwnd, parent_.m_hWnd) << "notices go to the window's parent";
    EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(child.m_hWnd));

    TOOLINFO hit{};
    // The point is in client coordinates of the window passed with it, so (3, 3) lies inside the
    // child.
    EXPECT_TRUE(tip.HitTest(&child, CPoint(3, 3), &hit));
    EXPECT_EQ(hit.uId, reinterpret_cast<UINT_PTR>(child.m_hWnd));
    // The child covers 10 to 60 by 10 to 40 of the parent, so (200, 150) is over no tool.
    EXPECT_FALSE(tip.HitTest(&parent_, CPoint(200, 150), &hit));

    // No text and no window: refused.
    EXPECT_FALSE(tip.AddTool(nullptr, "x"));
    // The cast selects the text overload, as a bare nullptr would not say which kind of argument
    // is meant.
    EXPECT_FALSE(tip.AddTool(&child, static_cast<LPCTSTR>(nullptr)));
    tip.DelTool(&child);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DestroyWindow();
    child.DestroyWindow();
}

TEST_F(CommonControlsTest, SliderTakesA32BitRangeAndItsParentHearsTheDrag)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 10, 210, 40), &parent_, IDC_SLIDER));
    EXPECT_TRUE(slider.IsKindOf(RUNTIME_CLASS(CSliderCtrl)));
    // 60000 does not fit a signed 16-bit value, so the range has to travel as two full integers.
    slider.SetRange(0, 60000);
    int lo = -1;
    int hi = -1;
    slider.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 60000);
    slider.SetPos(70000);
    // A position beyond the range is clamped to its upper end.
    EXPECT_EQ(slider.GetPos(), 60000);
    slider.SetPos(0);
    // Returns the page size that applied before, which by default is a fifth of the range: 60000 /
    // 5 = 12000.
    EXPECT_EQ(slider.SetPageSize(100), 12000);
    EXPECT_EQ(slider.GetPageSize(), 100);
    slider.SetTicFreq(10000);
    // The slider lacks TBS_AUTOTICKS, so the frequency adds no ticks. The one set here and the two
    // at the ends make three, and GetTic() counts from the one set here.
    EXPECT_TRUE(slider.SetTic(30000));
    EXPECT_EQ(slider.GetTic(0), 30000);
    EXPECT_EQ(slider.GetNumTics(), 3u);
    slider.SetSelection(100, 200);
    // The scroll notice carries 16 bits of position: drag within them.
    slider.SetRange(0, 1000);
    int a = 0;
    int b = 0;
    // The selection of 100 to 200 lies inside the narrower range and must come through the change
    // unaltered.
    slider.GetSelection(a, b);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 200);

    // Drag the thumb to the far end: tracking, the final position, the end,
    // and then the notice that the capture is gone.
    CRect thumb;
    slider.GetThumbRect(&thumb);
    CPoint grab = thumb.CenterPoint();
    // Feeds input in screen coordinates, as a mouse would, and pumps the messages so the slider
    // has reacted before the next step.
    auto mouse = [&](int action, int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(slider.m_hWnd, &p);
        PlatInputMouse(action, action == PLAT_MOUSE_MOVE ? 0 : PLAT_BUTTON_LEFT, p.x, p.y, 0);
        PlatPumpMessages();
    };
    // The pointer is put on the thumb before the button goes down. Nothing is being dragged yet,
    // so this move must add no entry to the log.
    mouse(PLAT_MOUSE_MOVE, grab.x, grab.y);
    mouse(PLAT_MOUSE_DOWN, grab.x, grab.y);
    EXPECT_EQ(CWnd::GetCapture(), &slider) << "the panel tells a drag by the capture";
    // The slider is 200 wide, so x = 250 lies outside it. The capture still brings the move to the
    // slider, and the position stops at the end of the range.
    mouse(PLAT_MOUSE_MOVE, 250, grab.y);
    mouse(PLAT_MOUSE_UP, 250, grab.y);
    EXPECT_EQ(slider.GetPos(), 1000);
    // The codes follow the order above: 5 while tracking, 4 for the final position and 8 for the
    // end, which carries no position. One move while dragging makes one tracking entry.
    std::vector<std::string> want{"hscroll 5 1000 slider", "hscroll 4 1000 slider", "hscroll 8 0 slider",
                                  "released"};
    EXPECT_EQ(parent_.log, want);
    slider.DestroyWindow();
}

TEST_F(CommonControlsTest, SpinButtonWritesAndReadsItsBuddy)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 90, 32), &parent_, 310));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS,
                            CRect(0, 0, 16, 10), &parent_, 311));
    // Returns the previous buddy, and there was none.
    EXPECT_EQ(spin.SetBuddy(&edit), nullptr);
    EXPECT_EQ(spin.GetBuddy(), &edit);
    spin.SetRange(-10, 20);
    int lower = 0;
    int upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, -10);
    EXPECT_EQ(upper, 20);
    spin.SetPos(15);
    CString text;
    edit.GetWindowText(text);
    // UDS_SETBUDDYINT makes the spin button write its position into the buddy as text.
    EXPECT_STREQ(text, "15");
    edit.SetWindowText("-3");
    // GetPos() reads the buddy's text again. The position is the low word, so a negative one has
    // to be read as a signed 16-bit value. The high word is zero unless the text is not a valid
    // number.
    EXPECT_EQ(static_cast<short>(LOWORD(spin.GetPos())), -3);
    EXPECT_EQ(HIWORD(spin.GetPos()), 0);
    edit.SetWindowText("many");
    EXPECT_NE(HIWORD(spin.GetPos()), 0);
    // 100000 is beyond 16 bits, so the range and position go through the 32-bit calls from here
    // on.
    spin.SetRange32(0, 100000);
    spin.SetPos32(54321);
    // Starts as TRUE so that the check below shows the call clearing it.
    BOOL error = TRUE;
    EXPECT_EQ(spin.GetPos32(&error), 54321);
    EXPECT_FALSE(error);
    edit.GetWindowText(text);
    // UDS_NOTHOUSANDS keeps the thousands separator out of the text.
    EXPECT_STREQ(text, "54321");
    spin.GetRange32(lower, upper);
    EXPECT_EQ(upper, 100000);
    UDACCEL accel{0, 5};
    EXPECT_TRUE(spin.SetAccel(1, &accel));
    // A null array with a count of zero asks just for the number of entries.
    EXPECT_EQ(spin.GetAccel(0, nullptr), 1u);
    spin.DestroyWindow();
    edit.DestroyWindow();
}

TEST_F(CommonControlsTest, TabControlItemsNoticesAndImageList)
{
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 180), &parent_, IDC_TABS));
    EXPECT_EQ(tabs.InsertItem(0, "Video"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Audio", 0), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // The first tab inserted becomes the selected one without a call to SetCurSel().
    EXPECT_EQ(tabs.GetCurSel(), 0);
    char buffer[16] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = buffer;
    // The control copies the text into the caller's buffer, so its size goes along as the limit.
    item.cchTextMax = sizeof buffer;
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_STREQ(buffer, "Audio");
    EXPECT_EQ(item.iImage, 0);

    // The page area fits inside the control, below the tabs.
    CRect page;
    tabs.GetClientRect(&page);
    // FALSE turns the control's rectangle into the area left for a page; TRUE would compute the
    // other way round.
    tabs.AdjustRect(FALSE, &page);
    CRect tab;
    ASSERT_TRUE(tabs.GetItemRect(0, &tab));
    EXPECT_GE(page.top, tab.bottom);
    EXPECT_GT(page.Width(), 200);

    CRect second;
    tabs.GetItemRect(1, &second);
    // A click goes through the notices: the parent is asked first and told afterwards.
    PlatClickWindow(tabs.m_hWnd, second.CenterPoint().x, second.CenterPoint().y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(parent_.log, (std::vector<std::string>{"changing", "change"}));
    parent_.log.clear();
    // Now the parent refuses. The click on the first tab yields "changing" without "change", and
    // the second tab stays selected.
    parent_.refuse = true;
    PlatClickWindow(tabs.m_hWnd, tab.CenterPoint().x, tab.CenterPoint().y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(parent_.log, (std::vector<std::string>{"changing"}));

    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
    // Returns the previous list, which was none. The tab control does not take ownership, so the
    // list object has to outlive its use by the control.
    EXPECT_EQ(tabs.SetImageList(&images), nullptr);
    EXPECT_EQ(tabs.GetImageList(), &images);
    EXPECT_EQ(tabs.SetCurSel(0), 1);
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(tabs.GetItemCount(), 0);
    tabs.DestroyWindow();
}

TEST_F(CommonControlsTest, ImageListObjectOwnsItsListUntilDetached)
{
    CBitmap strip;
    // Two 4 x 4 images, green then blue, each with one magenta corner.
    std::vector<uint32_t> bits(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            bits[static_cast<size_t>(y * 8 + x)] = (x % 4 == 0 && y == 0) ? 0xFF00FF : x < 4 ? 0x00FF00 : 0x0000FF;
    ASSERT_TRUE(strip.CreateBitmap(8, 4, 1, 32, bits.data()));

    HIMAGELIST handle = nullptr;
    {
        CImageList images;
        EXPECT_EQ(images.GetSafeHandle(), nullptr);
        ASSERT_TRUE(images.Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2));
        EXPECT_FALSE(images.Create(4, 4, ILC_COLOR32, 1, 1)) << "already holds a list";
        // Magenta becomes transparent through the mask. The return value is the index of the first
        // image added, although the strip brought in two.
        EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
        EXPECT_EQ(images.GetImageCount(), 2);
        handle = images.GetSafeHandle();
        // The lookup must return this very object and not a temporary one for the same handle.
        EXPECT_EQ(CImageList::FromHandle(handle), &images);
        EXPECT_EQ(CImageList::FromHandlePermanent(handle), &images);

        // Drawn through a DC object onto a grey canvas.
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap canvas;
        std::vector<uint32_t> grey(8 * 8, 0x808080);
        ASSERT_TRUE(canvas.CreateBitmap(8, 8, 1, 32, grey.data()));
        CBitmap* old = dc.SelectObject(&canvas);
        // Image 1 is the blue one. Its masked corner falls on (2, 2), where the canvas grey 0x80,
        // which is 128, shows through, and the pixel beside it is blue.
        EXPECT_TRUE(images.Draw(&dc, 1, CPoint(2, 2), ILD_TRANSPARENT));
        EXPECT_EQ(dc.GetPixel(2, 2), RGB(128, 128, 128)) << "the masked corner";
        EXPECT_EQ(dc.GetPixel(3, 2), RGB(0, 0, 255));
        // The canvas is deselected before the bitmap and the DC are destroyed at the end of the
        // block.
        dc.SelectObject(old);

        HICON icon = images.ExtractIcon(0);
        ASSERT_NE(icon, nullptr);
        // The icon is copied in as a third image, so the handle can be destroyed right after.
        EXPECT_EQ(images.Add(icon), 2);
        DestroyIcon(icon);
        EXPECT_TRUE(images.Remove(2));
        // After Detach() the object no longer owns the list, so its destructor at the end of the
        // block leaves the handle alive.
        EXPECT_EQ(images.Detach(), handle);
        EXPECT_EQ(CImageList::FromHandlePermanent(handle), nullptr);
    }
    // Detached, the list outlived the object; a stand-in reaches it.
    EXPECT_EQ(ImageList_GetImageCount(handle), 2);
    // No object is attached to the handle now, so a temporary one is made. It does not own the
    // list, and TearDown() frees it with the other temporary objects.
    CImageList* standIn = CImageList::FromHandle(handle);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetImageCount(), 2);
    {
        CImageList owner;
        // Attach() hands over ownership, so the end of this block destroys the list.
        EXPECT_TRUE(owner.Attach(handle));
        EXPECT_EQ(CImageList::FromHandle(handle), &owner);
    }
    EXPECT_EQ(ImageList_GetImageCount(handle), 0) << "destroyed with its owner";
    EXPECT_FALSE(ImageList_Destroy(handle));
}

} // namespace
