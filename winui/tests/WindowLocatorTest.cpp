// Child edges following a resized parent, and the painting lock scope.
#include "zkwinui/WindowLocator.h"
#include "zkwinui/WindowUpdate.h"

#include "WindowTestSupport.h"

namespace {

// Checks how a child's edges follow its parent's size and how scoped painting locks nest. A
// locator notes the parent's size and the child's place in SetWindow, and Move later places the
// child from that reference and the edge weights, so SetWindow must come before the resize. The
// lock tests then show that a StWindowUpdate scope releases only a lock it took itself.
class WindowLocatorTest : public WindowFixture {
protected:
    // Parent client size from the fixture's top window: 300 x 200.
    void ResizeParent(int width, int height) { mTop->MoveWindow(0, 0, width, height, TRUE); }
};

TEST_F(WindowLocatorTest, WeightsMoveEachEdgeByItsShare)
{
    // Weights are in 256ths of the parent's change: left and right follow the width, top and
    // bottom the height. An edge moves by (new * weight >> 8) - (old * weight >> 8). For weight
    // 100 and a width going from 300 to 299 that is 116 - 117 = -1, so left goes from 20 to 19.
    struct Case {
        const char* what;
        USHORT left, right, top, bottom;
        int width, height; // the parent's new client size
        CRect expected;
    } cases[] = {
        {"right edge follows: wider by 100", 0, 256, 0, 0, 400, 200, CRect(20, 30, 220, 80)},
        {"both edges follow: moved by 100", 256, 256, 0, 0, 400, 200, CRect(120, 30, 220, 80)},
        {"half on both sides", 128, 128, 0, 0, 401, 200, CRect(70, 30, 170, 80)},
        {"bottom follows the height", 0, 0, 0, 256, 300, 260, CRect(20, 30, 120, 140)},
        {"top and bottom follow", 0, 0, 256, 256, 300, 150, CRect(20, -20, 120, 30)},
        {"shrunk: full weight moves the full amount", 256, 256, 0, 0, 250, 200, CRect(-30, 30, 70, 80)},
        {"shrunk: shares round toward minus infinity", 100, 100, 0, 0, 299, 200, CRect(19, 30, 119, 80)},
        {"unset right and bottom follow 100/256", 0, 100, 0, 100, 556, 456, CRect(20, 30, 220, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the starting size that the previous case changed, as SetWindow takes its
        // reference from it.
        ResizeParent(300, 200);
        CWnd* child = Child(CRect(20, 30, 120, 80));
        CWindowLocator locator;
        locator.SetWindow(child);
        locator.SetLeft(c.left);
        locator.SetRight(c.right);
        locator.SetTop(c.top);
        locator.SetBottom(c.bottom);
        // Only the last row has both weights at 100. Its locator is replaced by one whose setters
        // were never called, so the row tests the defaults and also that assignment carries the
        // window and reference over.
        if (c.right == 100 && c.bottom == 100) {
            CWindowLocator fresh; // the defaults, not the setters
            fresh.SetWindow(child);
            locator = fresh;
        }
        ResizeParent(c.width, c.height);
        locator.Move();
        EXPECT_EQ(InParent(child), c.expected);
        // Only the window goes here; the CWnd object stays in mChildren until TearDown deletes it.
        child->DestroyWindow();
    }
}

TEST_F(WindowLocatorTest, EachTermIsShiftedOnItsOwn)
{
    ResizeParent(301, 200);
    CWnd* child = Child(CRect(20, 30, 120, 80));
    CWindowLocator locator;
    locator.SetWindow(child);
    locator.SetLeft(128);
    locator.SetRight(128);
    locator.SetTop(0);
    locator.SetBottom(0);
    // 402 * 128 / 256 is exactly 201, while 301 * 128 / 256 is 150.5 and drops to 150. Shifting
    // the difference instead, 101 * 128 / 256 is 50.5 and would drop to 50.
    ResizeParent(402, 200); // 201 - 150: 51, where a shared shift would give 50
    locator.Move();
    EXPECT_EQ(InParent(child), CRect(71, 30, 171, 80));
    locator.Move(); // moves are from the reference: nothing accumulates
    EXPECT_EQ(InParent(child), CRect(71, 30, 171, 80));
    // Back at the reference size both terms are equal, so the child returns to where it began.
    ResizeParent(301, 200);
    locator.Move();
    EXPECT_EQ(InParent(child), CRect(20, 30, 120, 80));
}

TEST_F(WindowLocatorTest, CopiesKeepTheReferenceAndNoWindowDoesNothing)
{
    CWnd* child = Child(CRect(20, 30, 120, 80));
    CWindowLocator locator;
    locator.SetWindow(child);
    locator.SetLeft(256);
    locator.SetRight(256);
    // Copied before the resize, so the copy must bring the old width of 300 along to find the 10
    // pixels of growth.
    CWindowLocator copy(locator);
    ResizeParent(310, 200);
    copy.Move();
    EXPECT_EQ(InParent(child), CRect(30, 30, 130, 80));

    CWindowLocator empty;
    empty.Move();
    // Clearing the window makes Move do nothing, so the child stays where the copy put it.
    locator.SetWindow(nullptr);
    locator.Move();
    EXPECT_EQ(locator.GetWindow(), nullptr);
    EXPECT_EQ(InParent(child), CRect(30, 30, 130, 80));

    CWindowLocator topLevel; // a window without parent stays put
    topLevel.SetWindow(mTop);
    topLevel.Move();
}

using WindowUpdateTest = WindowFixture;

TEST_F(WindowUpdateTest, NestedScopesKeepTheOuterLock)
{
    HWND top = mTop->GetSafeHwnd();
    {
        StWindowUpdate outer(mTop);
        EXPECT_TRUE(PlatIsUpdateLocked(top));
        {
            StWindowUpdate inner(mTop);
            // The copy ends first, then inner, and neither may release the lock that outer holds.
            StWindowUpdate copy(inner);
        }
        EXPECT_TRUE(PlatIsUpdateLocked(top)); // the inner ones took only their own
    }
    EXPECT_FALSE(PlatIsUpdateLocked(top));
    StWindowUpdate none(nullptr);
    EXPECT_FALSE(none.IsLocked());
}

TEST_F(WindowUpdateTest, ARefusedLockUnlocksNothing)
{
    CFrameWnd* other = new CFrameWnd;
    ASSERT_TRUE(other->Create(nullptr, "Other", WS_POPUP, CRect(0, 0, 20, 20)));
    {
        StWindowUpdate first(mTop);
        {
            StWindowUpdate refused(other); // one locked window at a time
            EXPECT_FALSE(refused.IsLocked());
        }
        // The refused scope has ended by now, and its destructor must have left the first window's
        // lock in place.
        EXPECT_TRUE(PlatIsUpdateLocked(mTop->GetSafeHwnd()));
    }
    EXPECT_FALSE(PlatIsUpdateLocked(mTop->GetSafeHwnd()));
    // Destroying the window is enough, as a frame deletes itself.
    other->DestroyWindow();
}

} // namespace
