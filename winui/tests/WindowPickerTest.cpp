// Picking a window by dragging the picker onto it.
#include "zkwinui/WindowPicker.h"

#include "TempFolder.h"
#include "WindowTestSupport.h"
#include "WindowShot.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sees the outline that the picker keeps to itself.
class CPickerProbe : public CWindowPicker {
public:
    // Without an outline this returns false and leaves r untouched, so r may be read only after a
    // true result.
    bool OutlineRect(RECT& r) const { return mOutline && mOutline->GetDrawRect(r); }
    bool HasOutline() const { return mOutline != nullptr; }
};

// Notes each pick as it is broadcast: the picker comes as p1 and is asked for its window on the
// spot, so the list holds what a listener would see at that moment. Senders are kept alongside, in
// the same order.
class CPickRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == CWindowPicker::kWindowPicked) {
            EXPECT_EQ(p2, nullptr);
            picks.push_back(static_cast<const CWindowPicker*>(p1)->GetWindow());
            senders.push_back(p1);
        }
        // The base class gets every message as well, and its result is the one returned.
        return CListener::ListenToMessage(message, p1, p2);
    }
    std::vector<HWND> picks;
    std::vector<const void*> senders;
};

// Stacks the windows so that each test point has one known answer. The maximised frame lies at the
// bottom, the 300 by 200 top window covers the screen's corner and the target covers (500, 300) to
// (700, 450). A point such as (900, 700) is outside both upper windows and so hits the maximised
// one.
class WindowPickerTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // Made first, so the other windows lie above it.
        mMaximised = new CFrameWnd;
        ASSERT_TRUE(mMaximised->Create(nullptr, "Maximised", WS_POPUP, CRect(0, 0, 100, 100)));
        mMaximised->ShowWindow(SW_MAXIMIZE);
        ASSERT_TRUE(mMaximised->IsZoomed());
        WindowFixture::SetUp();
        mTarget = new CFrameWnd;
        ASSERT_TRUE(mTarget->Create(nullptr, "Target", WS_POPUP | WS_VISIBLE, CRect(500, 300, 700, 450)));
        // The top window sits at 0, 0, so the picker covers the same rectangle, (20, 20) to (60,
        // 60), on the screen and in its parent. That is why (40, 40) is a press in its middle.
        ASSERT_TRUE(mPicker.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)::GetStockObject(LTGRAY_BRUSH)), "",
                                     WS_CHILD | WS_VISIBLE, CRect(20, 20, 60, 60), mTop, 7));
        mPicker.AddListener(&mRecorder);
    }
    void TearDown() override
    {
        // mPicker is a member, so only its window is destroyed here, ahead of its parent. The
        // frames delete themselves when their windows go, so there is no delete for them.
        mPicker.DestroyWindow();
        mTarget->DestroyWindow();
        mMaximised->DestroyWindow();
        WindowFixture::TearDown();
    }
    // Pumps the queue after each injected event, so the handlers have run when it returns.
    static void Mouse(int action, int x, int y) { PlatInputMouse(action, PLAT_BUTTON_LEFT, x, y, 0), PlatPumpMessages(); }

    CFrameWnd* mMaximised = nullptr;
    CFrameWnd* mTarget = nullptr;
    CPickerProbe mPicker;
    CPickRecorder mRecorder;
};

TEST_F(WindowPickerTest, PicksTheWindowUnderTheReleaseAndOutlinesOnlyUnmaximisedOnes)
{
    ASSERT_NE(mPicker.GetIcon(), nullptr);
    ASSERT_NE(mPicker.GetDragCursor(), nullptr);
    // Starts from a known cursor, which the picker must bring back after the release; the previous
    // one is kept to be restored at the end.
    HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));

    // Press on the picker: it tracks, outlined on itself.
    Mouse(PLAT_MOUSE_MOVE, 40, 40);
    Mouse(PLAT_MOUSE_DOWN, 40, 40);
    EXPECT_TRUE(mPicker.IsTracking());
    EXPECT_EQ(::GetCapture(), mPicker.GetSafeHwnd());
    EXPECT_EQ(::GetCursor(), mPicker.GetDragCursor());
    // The press itself already picks what lies under it, here the picker's own window.
    EXPECT_EQ(mPicker.GetWindow(), mPicker.GetSafeHwnd());
    RECT r;
    ASSERT_TRUE(mPicker.OutlineRect(r));
    EXPECT_EQ(CRect(r), CRect(20, 20, 60, 60));

    Mouse(PLAT_MOUSE_MOVE, 600, 400); // over the target
    EXPECT_EQ(mPicker.GetWindow(), mTarget->GetSafeHwnd());
    ASSERT_TRUE(mPicker.OutlineRect(r));
    EXPECT_EQ(CRect(r), CRect(500, 300, 700, 450));

    Mouse(PLAT_MOUSE_MOVE, 900, 700); // over the maximised window only
    EXPECT_EQ(mPicker.GetWindow(), mMaximised->GetSafeHwnd());
    ASSERT_TRUE(mPicker.OutlineRect(r));
    EXPECT_EQ(CRect(r), CRect(500, 300, 700, 450)); // the outline stays

    Mouse(PLAT_MOUSE_UP, 900, 700);
    EXPECT_FALSE(mPicker.IsTracking());
    EXPECT_FALSE(mPicker.HasOutline());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
    // Exactly one entry: passing over the target on the way changed GetWindow but broadcast
    // nothing.
    ASSERT_EQ(mRecorder.picks, std::vector<HWND>{mMaximised->GetSafeHwnd()});
    EXPECT_EQ(mRecorder.senders[0], static_cast<const void*>(&mPicker));

    // A second pick, released on the target.
    Mouse(PLAT_MOUSE_MOVE, 40, 40);
    Mouse(PLAT_MOUSE_DOWN, 40, 40);
    Mouse(PLAT_MOUSE_MOVE, 550, 320);
    Mouse(PLAT_MOUSE_UP, 550, 320);
    EXPECT_EQ(mRecorder.picks.back(), mTarget->GetSafeHwnd());
    EXPECT_EQ(mRecorder.picks.size(), 2u);
    ::SetCursor(before);
}

TEST_F(WindowPickerTest, AReleaseWithoutTrackingBroadcastsNothing)
{
    // There was no press before, so the release finds no tracking to end.
    Mouse(PLAT_MOUSE_UP, 40, 40);
    EXPECT_TRUE(mRecorder.picks.empty());
    EXPECT_EQ(mPicker.GetWindow(), nullptr);
    // Tracking is started directly, without a mouse press, and a second start must leave it
    // running.
    mPicker.StartTracking();
    mPicker.StartTracking(); // once only
    EXPECT_TRUE(mPicker.IsTracking());
    mPicker.Reset();
    EXPECT_FALSE(mPicker.HasOutline());
    ::ReleaseCapture();
}

TEST_F(WindowPickerTest, DrawsAFrameAndTheIconCentred)
{
    mPicker.Invalidate();
    // Paints at once instead of waiting for the message loop, so the pixels are there to be read.
    mPicker.UpdateWindow();
    CClientDC dc(&mPicker);
    // The mask keeps the three colour bytes and drops the top one. The picker is 40 by 40, so (39,
    // 39) below is its last pixel, in the corner opposite this one.
    EXPECT_EQ(dc.GetPixel(0, 0) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(39, 39) & 0xFFFFFF, RGB(32, 32, 32));
    EXPECT_EQ(dc.GetPixel(27, 12) & 0xFFFFFF, RGB(0, 0, 0));   // the icon's ring
    EXPECT_EQ(dc.GetPixel(20, 10) & 0xFFFFFF, RGB(200, 20, 20)); // its cross
    TempFolder folder;
    EXPECT_TRUE(SaveWindowShot(mPicker, folder, "picker.png"));
    KeepWindowShot(*mTop, "picker-top.png");
}

TEST(WindowPickerCopiesTest, EachPickerOwnsItsIcon)
{
    // Outlives the block on purpose: the first picker, and its icon with it, is gone when the
    // second is made.
    HICON first;
    {
        CWindowPicker a;
        first = a.GetIcon();
        ASSERT_NE(first, nullptr);
    }
    CWindowPicker b; // the first one's destruction left this one whole
    ICONINFO info{};
    // GetIconInfo fails for an icon that no longer exists. On success it hands out new bitmaps
    // that the caller has to delete, hence the clean-up below.
    ASSERT_TRUE(::GetIconInfo(b.GetIcon(), &info));
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
}

} // namespace
