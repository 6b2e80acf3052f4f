/*
 * Checks how windows gather, hand over and drop their update regions, and which parts of a window
 * are visible and drawable. Windows made with Top and Child report their messages to the shared
 * Recorder. A test invalidates them and then either empties the region with Take or pumps the
 * queue with Painted and compares the windows that got WM_PAINT. Taking a region clears it, so the
 * order of the checks matters. Later tests put fake GDI hooks in place, add up visible rectangles
 * and write straight into window surfaces.
 */
#include "TempFolder.h"
#include "UserTestSupport.h"

#include <algorithm>

namespace {

class PaintTest : public UserTest {
protected:
    // Takes the update region as BeginPaint would.
    static RECT Take(HWND w, BOOL* erase = nullptr)
    {
        RECT r;
        BOOL e;
        PlatTakeUpdate(w, &r, &e);
        // The region is gone from the window after this call, whether or not the caller asks for
        // the erase flag.
        if (erase)
            *erase = e;
        return r;
    }

    static bool Same(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    // The windows that get WM_PAINT, in order, when the queue is pumped.
    static std::vector<HWND> Painted()
    {
        // Paints recorded before this call, such as those sent while a window was created, must
        // not count as results of the pump.
        Recorder::Get().Clear();
        PlatPumpMessages();
        std::vector<HWND> out;
        for (const Received& r : Recorder::Get().Only({WM_PAINT}))
            out.push_back(r.hwnd);
        return out;
    }
};

TEST_F(PaintTest, InvalidationsGatherAndValidationRemovesThem)
{
    HWND w = Top(0, 0, 100, 100);
    RECT a{10, 10, 20, 20};
    RECT b{50, 60, 70, 80};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    // GetUpdateRect gives the bounding box of both pieces: left and top 10 come from a, right 70
    // and bottom 80 from b.
    EXPECT_TRUE(Same(u, RECT{10, 10, 70, 80}));
    ValidateRect(w, &a);
    // This shows that the pieces are kept as a region. Had only the box {10, 10, 70, 80} been
    // stored, cutting a from its corner would leave the same bounding box, not b.
    GetUpdateRect(w, &u, FALSE);
    EXPECT_TRUE(Same(u, b));
    // Starts as TRUE so that the FALSE expected below has to come from the take.
    BOOL erase = TRUE;
    EXPECT_TRUE(Same(Take(w, &erase), b));
    EXPECT_FALSE(erase);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));

    // Outside the client area nothing is invalidated; one erasing call
    // makes the whole update erase.
    RECT outside{200, 200, 300, 300};
    InvalidateRect(w, &outside, TRUE);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, TRUE);
    Take(w, &erase);
    EXPECT_TRUE(erase);
}

TEST_F(PaintTest, HiddenWindowsIgnoreInvalidationAndShowingPaintsAll)
{
    // WS_POPUP alone leaves out WS_VISIBLE, so the window starts hidden. The full rectangle and
    // the erase flag seen later come from ShowWindow, as the earlier invalidation was dropped.
    HWND w = Top(0, 0, 100, 50, WS_POPUP);
    InvalidateRect(w, nullptr, TRUE);
    RECT u;
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    ShowWindow(w, SW_SHOWNA);
    BOOL erase = FALSE;
    EXPECT_TRUE(Same(Take(w, &erase), RECT{0, 0, 100, 50}));
    EXPECT_TRUE(erase);
}

TEST_F(PaintTest, ChildrenAreInvalidatedUnlessTheParentClipsThem)
{
    HWND plain = Top(0, 0, 100, 100);
    HWND inPlain = Child(plain, 1, 10, 10, 30, 30);
    HWND clipping = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND inClipping = Child(clipping, 1, 10, 10, 30, 30);
    // The child covers {10, 10, 40, 40} of its parent, so it shares {10, 10, 20, 20} with this
    // part. Less the child's origin of 10, 10 that is {0, 0, 10, 10}.
    RECT part{0, 0, 20, 20};
    InvalidateRect(plain, &part, FALSE);
    InvalidateRect(clipping, &part, FALSE);
    // The child gets the part that lies on it, in its own coordinates.
    EXPECT_TRUE(Same(Take(inPlain), RECT{0, 0, 10, 10}));
    RECT u;
    EXPECT_FALSE(GetUpdateRect(inClipping, &u, FALSE));
    // RDW_ALLCHILDREN reaches them all the same.
    RedrawWindow(clipping, &part, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    EXPECT_TRUE(Same(Take(inClipping), RECT{0, 0, 10, 10}));
}

TEST_F(PaintTest, MovingAWindowRepaintsWhatItUncovers)
{
    HWND top = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND below = Child(top, 1, 0, 0, 100, 100);
    HWND mover = Child(top, 2, 50, 50, 40, 40);
    // Delivers the paints still pending from creation, so the regions taken below hold just what
    // the move added.
    PlatPumpMessages();
    MoveWindow(mover, 150, 150, 40, 40, TRUE);
    // The old place of mover, 50 + 40 = 90 on both axes, is invalidated in top although top clips
    // its children, and in below too. As below sits at 0, 0, both see the same coordinates.
    EXPECT_TRUE(Same(Take(top), RECT{50, 50, 90, 90}));
    EXPECT_TRUE(Same(Take(below), RECT{50, 50, 90, 90}));
    BOOL erase;
    EXPECT_TRUE(Same(Take(mover, &erase), RECT{0, 0, 40, 40}));
    EXPECT_TRUE(erase);
    // Without redraw nothing is invalidated.
    MoveWindow(mover, 0, 150, 40, 40, FALSE);
    RECT u;
    // Counts on Take(top) above having emptied the region; otherwise the first move would still
    // show here.
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
}

TEST_F(PaintTest, LockWindowUpdateIsCountedAndHoldsPainting)
{
    HWND w = Top(0, 0, 100, 100);
    HWND other = Top(0, 0, 100, 100);
    EXPECT_FALSE(LockWindowUpdate(nullptr)); // nothing locked
    EXPECT_TRUE(LockWindowUpdate(w));
    // Locking the same window again raises its count to 2. The refused lock on other leaves that
    // count alone, so two calls with nullptr are needed to get back to 0.
    EXPECT_TRUE(LockWindowUpdate(w));
    EXPECT_FALSE(LockWindowUpdate(other)); // one window at a time
    EXPECT_TRUE(PlatIsUpdateLocked(w));
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_TRUE(Painted().empty());
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(PlatIsUpdateLocked(w)); // one lock left
    EXPECT_TRUE(Painted().empty());
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_FALSE(PlatIsUpdateLocked(w));
    // The invalidation made under the lock was held back, not lost, so the paint arrives without a
    // new InvalidateRect.
    EXPECT_EQ(Painted(), std::vector<HWND>{w});
    EXPECT_TRUE(LockWindowUpdate(other));

    // A destroyed window leaves nothing locked.
    DestroyWindow(other);
    // Only one window can be locked at a time, so this succeeds only if destroying other released
    // its lock.
    EXPECT_TRUE(LockWindowUpdate(w));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
}

TEST_F(PaintTest, SetRedrawOffHoldsInvalidation)
{
    HWND w = Top(0, 0, 100, 100);
    SendMessageA(w, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_TRUE(Painted().empty());
    SendMessageA(w, WM_SETREDRAW, TRUE, 0);
    // Unlike a locked update, an invalidation made while redraw is off is dropped. Switching
    // redraw on does not bring it back, and the window has to be invalidated again.
    EXPECT_TRUE(Painted().empty());
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_EQ(Painted(), std::vector<HWND>{w});
}

TEST_F(PaintTest, UpdateWindowAndRedrawWindowPaintAtOnce)
{
    HWND top = Top(0, 0, 100, 100);
    HWND child = Child(top, 1, 0, 0, 10, 10);
    InvalidateRect(top, nullptr, FALSE);
    Recorder::Get().Clear();
    // Sends the paints directly, with no pump: the parent first, then the child that the
    // whole-window invalidation also reached. The peek below confirms that no WM_PAINT is left to
    // be found in the queue.
    UpdateWindow(top);
    auto paints = Recorder::Get().Only({WM_PAINT});
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].hwnd, top);
    EXPECT_EQ(paints[1].hwnd, child);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));

    Recorder::Get().Clear();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(Recorder::Get().Count(WM_PAINT), 1);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    // Validating before the queue is pumped cancels the invalidation just made, for the child as
    // well.
    RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    EXPECT_TRUE(Painted().empty());
    // An internal paint comes with nothing invalid, until it is taken back.
    RedrawWindow(top, nullptr, nullptr, RDW_INTERNALPAINT);
    EXPECT_EQ(Painted(), std::vector<HWND>{top});
    RedrawWindow(top, nullptr, nullptr, RDW_INTERNALPAINT);
    RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT);
    EXPECT_TRUE(Painted().empty());
}

// One style combination with the visible areas, in pixels, expected for the parent and for the
// child lower in the z-order.
struct VisibleCase {
    const char* name;
    DWORD parentStyle;
    DWORD childStyle;
    int expectedParentArea;
    int expectedLowerArea;
};

// Adds up the visible rectangles, which gives the true area as long as they do not overlap. The
// loop stops at 64 as well as at n, so a larger count would not read past the array.
int Area(HWND w, BOOL client)
{
    RECT rects[64];
    int n = PlatGetVisibleRects(w, client, rects, 64);
    int area = 0;
    for (int i = 0; i < n && i < 64; ++i)
        area += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    return area;
}

// The children cover {20, 20, 60, 60} and {40, 40, 80, 80} and share 400 pixels. Clipping children
// takes 1600 twice and gives the shared 400 back once, leaving 7200. Clipping siblings costs the
// lower child those 400, leaving 1200, while the upper one keeps its 1600.
TEST_F(PaintTest, VisibleAreasClipChildrenAndSiblings)
{
    // Parent 100 x 100; two overlapping children of 40 x 40 overlapping by 20 x 20.
    const VisibleCase cases[] = {
        {"no clipping", WS_POPUP | WS_VISIBLE, WS_CHILD | WS_VISIBLE, 10000, 1600},
        {"clip children", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WS_CHILD | WS_VISIBLE, 10000 - 1600 - 1600 + 400,
         1600},
        {"clip siblings", WS_POPUP | WS_VISIBLE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10000, 1600 - 400},
    };
    for (const VisibleCase& c : cases) {
        HWND parent = Top(0, 0, 100, 100, c.parentStyle);
        HWND upper = Child(parent, 1, 20, 20, 40, 40, c.childStyle);
        HWND lower = Child(parent, 2, 40, 40, 40, 40, c.childStyle);
        // The area checks rely on the child created first being on top.
        EXPECT_EQ(GetWindow(upper, GW_HWNDNEXT), lower) << c.name;
        EXPECT_EQ(Area(parent, TRUE), c.expectedParentArea) << c.name;
        EXPECT_EQ(Area(lower, TRUE), c.expectedLowerArea) << c.name;
        EXPECT_EQ(Area(upper, TRUE), 1600) << c.name;
        DestroyWindow(parent);
    }
    // A child reaching past its parent is cut to the parent's client area,
    // and windows above on the desktop cover what lies below them.
    HWND parent = Top(0, 0, 100, 100);
    HWND wide = Child(parent, 1, 80, 0, 40, 10);
    EXPECT_EQ(Area(wide, TRUE), 20 * 10);
    HWND cover = Top(0, 0, 50, 100);
    // Only cover takes away from the parent here. The child wide does not, which gives one
    // rectangle of 50 x 100 that fits the single slot passed below.
    EXPECT_EQ(Area(parent, TRUE), 50 * 100);
    RECT first;
    ASSERT_EQ(PlatGetVisibleRects(parent, TRUE, &first, 1), 1);
    EXPECT_TRUE(Same(first, RECT{50, 0, 100, 100}));
    ShowWindow(cover, SW_HIDE);
    EXPECT_EQ(Area(parent, TRUE), 100 * 100);
}

// What FakeFill last saw. These outlive a test, so the count is reset before use.
HBRUSH gFilledWith = nullptr;
RECT gFilled{};
int gFills = 0;

int FakeFill(HDC, const RECT* rect, HBRUSH brush)
{
    gFilledWith = brush;
    gFilled = *rect;
    ++gFills;
    return 1;
}

// Stands in for BeginPaint: takes the update region and, if it asks for erasing, sends the erase
// from inside the paint. fErase stays TRUE only when the window did not erase its background,
// which leaves that to the painter. The device context is a marker value to recognise in wParam
// and must not be drawn on.
HDC FakeBeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    ps->hdc = reinterpret_cast<HDC>(0x5D5D);
    BOOL erase;
    PlatTakeUpdate(hwnd, &ps->rcPaint, &erase);
    ps->fErase = erase ? !PlatEraseBackground(hwnd, ps->hdc) : FALSE;
    return ps->hdc;
}

BOOL FakeEndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

TEST_F(PaintTest, EraseComesBeforePaintAndTheClassBrushFills)
{
    RegisterRecordingClass("ZkBrushed", nullptr, reinterpret_cast<HBRUSH>(0xB0B0));
    PlatUserGdiHooks hooks{};
    hooks.beginPaint = &FakeBeginPaint;
    hooks.endPaint = &FakeEndPaint;
    hooks.fillRect = &FakeFill;
    PlatSetUserGdiHooks(&hooks);
    gFills = 0;

    // A visible window paints while it is being created, so the class and the hooks have to be in
    // place first. The checks below run without a pump.
    HWND w = Top(0, 0, 60, 40, WS_POPUP | WS_VISIBLE, "ZkBrushed");
    EXPECT_EQ(gFills, 1);
    EXPECT_EQ(gFilledWith, reinterpret_cast<HBRUSH>(0xB0B0));
    EXPECT_TRUE(Same(gFilled, RECT{0, 0, 60, 40}));
    std::vector<UINT> order;
    for (const Received& r : Recorder::Get().Only({WM_PAINT, WM_ERASEBKGND}, w))
        order.push_back(r.msg);
    // WM_PAINT is recorded first because the erase message is sent from the begin-paint hook,
    // while WM_PAINT is already being handled.
    EXPECT_EQ(order, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(Recorder::Get().Only({WM_ERASEBKGND}, w)[0].wParam, 0x5D5Du);

    // Invalidating without erasing paints without erasing.
    Recorder::Get().Clear();
    InvalidateRect(w, nullptr, FALSE);
    PlatPumpMessages();
    EXPECT_EQ(Recorder::Get().Count(WM_PAINT, w), 1);
    EXPECT_EQ(Recorder::Get().Count(WM_ERASEBKGND, w), 0);
    PlatSetUserGdiHooks(nullptr);
}

TEST_F(PaintTest, ChildrenDrawIntoTheirTopLevelFramebuffer)
{
    HWND top = Top(10, 10, 120, 80, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HWND child = Child(top, 1, 20, 30, 40, 20);
    PlatWindowSurface ts{}, cs{};
    ASSERT_TRUE(PlatGetWindowSurface(top, &ts));
    ASSERT_TRUE(PlatGetWindowSurface(child, &cs));
    EXPECT_EQ(ts.bits, cs.bits);
    EXPECT_EQ(ts.width, 120);
    EXPECT_EQ(ts.height, 80);
    // Four bytes per pixel: 120 * 4 = 480. The border of 1 shifts the client area, so the child's
    // origin is 1 + 20 = 21 across and 1 + 30 = 31 down in the shared buffer.
    EXPECT_EQ(ts.stride, 480);
    EXPECT_EQ(ts.client.x, 1);
    EXPECT_EQ(cs.client.x, 21);
    EXPECT_EQ(cs.client.y, 31);
    cs.bits[cs.client.y * cs.stride + cs.client.x * 4] = 0x7F;
    ASSERT_TRUE(PlatGetWindowSurface(child, &cs));
    EXPECT_EQ(cs.bits[cs.client.y * cs.stride + cs.client.x * 4], 0x7F); // kept while the size holds
    MoveWindow(top, 0, 0, 200, 100, TRUE);
    // A surface describes the size at the time of the call, so it has to be fetched again after a
    // resize.
    ASSERT_TRUE(PlatGetWindowSurface(top, &ts));
    EXPECT_EQ(ts.width, 200);
    EXPECT_EQ(ts.stride, 800);
    HWND empty = Top(0, 0, 0, 0);
    EXPECT_FALSE(PlatGetWindowSurface(empty, &ts));
}

} // namespace

#ifdef PLATUSER_HAVE_PNG
#include <png.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

TEST_F(PaintTest, AWindowIsSavedAsAPngOfItsOwnPixels)
{
    HWND top = Top(0, 0, 40, 30);
    HWND child = Child(top, 1, 10, 5, 8, 6);
    PlatWindowSurface s{};
    ASSERT_TRUE(PlatGetWindowSurface(child, &s));
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 8; ++x) {
            // The child's pixels lie inside the top-level buffer, so s.window has to be added to
            // reach them. The largest values, 7 * 30 = 210 and 5 * 40 = 200, still fit a byte.
            BYTE* p = s.bits + (s.window.y + y) * s.stride + (s.window.x + x) * 4;
            p[0] = static_cast<BYTE>(x * 30); // blue
            p[1] = static_cast<BYTE>(y * 40); // green
            p[2] = 0xC8;                      // red
            // The fourth byte is 0 here, yet the PNG must come out opaque, with alpha 0xFF.
            p[3] = 0;
        }
    TempFolder dir("zkpng");
    ASSERT_FALSE(dir.Dir().empty());
    std::string path = dir.File("child.png");
    ASSERT_TRUE(PlatSaveWindowPng(child, path.c_str()));
    EXPECT_FALSE(PlatSaveWindowPng(child, dir.File("no/such/folder.png").c_str()));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 6u);
    // The format has to be set between the begin and finish calls, as PNG_IMAGE_SIZE depends on
    // it: 8 * 6 * 4 = 192 bytes for RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<BYTE> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // Byte offset (3 * 8 + 5) * 4 = 116. The expected green is 3 * 40 = 120 and the blue 5 * 30 =
    // 150, now in RGBA order instead of the surface's blue-first order.
    const BYTE* px = &rgba[(3 * 8 + 5) * 4]; // x 5, y 3
    EXPECT_EQ(px[0], 0xC8);
    EXPECT_EQ(px[1], 120);
    EXPECT_EQ(px[2], 150);
    EXPECT_EQ(px[3], 0xFF);
}

} // namespace
#endif
