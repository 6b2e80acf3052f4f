// Window DCs end to end: windows painted with the graphics library, pixels
// read back from their framebuffers.
#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include "plat/gdi.h"

#include <cstdint>
#include <string>
#include <unistd.h>

#ifdef PLATUSER_HAVE_PNG
#include <png.h>
#endif

namespace {

// The pixel constants are 0x00RRGGBB, while RGB() puts red in the low byte. A brush made with
// RGB(255, 0, 0), which is 0x000000FF, therefore shows up in a framebuffer as kRed, 0x00FF0000, so
// the two forms must not be mixed.
constexpr uint32_t kBlue = 0x000000FF; // the parent's class brush
constexpr uint32_t kGreen = 0x0000FF00; // the child's class brush
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kYellow = 0x00FFFF00;
constexpr uint32_t kBlack = 0x00000000;

// Each test starts with two fresh classes whose only difference is the brush: a blue pixel was
// erased by the parent's class and a green one by the child's. The fixture owns both brushes.
class WindowDcTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        blue_ = CreateSolidBrush(RGB(0, 0, 255));
        green_ = CreateSolidBrush(RGB(0, 255, 0));
        RegisterRecordingClass("ZkDcParent", nullptr, blue_);
        RegisterRecordingClass("ZkDcChild", nullptr, green_);
    }
    void TearDown() override
    {
        // The base teardown comes first because a class that still has windows cannot be
        // unregistered. The brushes go last, once no class paints with them.
        UserTest::TearDown();
        UnregisterClassA("ZkDcParent", nullptr);
        UnregisterClassA("ZkDcChild", nullptr);
        DeleteObject(blue_);
        DeleteObject(green_);
    }

    // The pixel at (x, y) of the window's client area, without its fourth byte.
    static uint32_t Pixel(HWND hwnd, int x, int y)
    {
        // The coordinates are relative to the client area, so negative ones reach the frame: with
        // a one-pixel border, (-1, -1) is the surface's own (0, 0). Without a surface the answer
        // is 0xDEAD, which equals none of the colours compared here.
        PlatWindowSurface s{};
        if (!PlatGetWindowSurface(hwnd, &s))
            return 0xDEAD;
        // The stride counts bytes, so the row is found with byte arithmetic before the cast; x
        // then counts whole four-byte pixels.
        const BYTE* row = s.bits + (s.client.y + y) * s.stride;
        return reinterpret_cast<const uint32_t*>(row)[s.client.x + x] & 0xFFFFFF;
    }

    static void Fill(HWND hwnd, uint32_t color)
    {
        PlatWindowSurface s{};
        // A failed ASSERT leaves only this helper, not the calling test. The loops start at the
        // surface's first row, not at the client origin, so the frame and the places of child
        // windows are overwritten too, without any DC or clipping.
        ASSERT_TRUE(PlatGetWindowSurface(hwnd, &s));
        for (LONG y = 0; y < s.height; ++y)
            for (LONG x = 0; x < s.width; ++x)
                reinterpret_cast<uint32_t*>(s.bits + y * s.stride)[x] = color;
    }

    HBRUSH blue_ = nullptr;
    HBRUSH green_ = nullptr;
};

// A parent that paints a filled box, a line across its child and a word.
struct Painter {
    // Tests change this between paints, so that new pixels can be told from those left by an
    // earlier paint.
    COLORREF box = RGB(255, 0, 0);
    int paints = 0;
    RECT lastPaint{};
    // This stays FALSE when the background was already erased by the time BeginPaint returned.
    BOOL lastErase = FALSE;

    bool Paint(HWND hwnd)
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        EXPECT_NE(dc, nullptr);
        ++paints;
        lastPaint = ps.rcPaint;
        lastErase = ps.fErase;
        HBRUSH brush = CreateSolidBrush(box);
        // The right and bottom edges are exclusive, so the box covers x 0 to 49 and y 0 to 19:
        // (49, 19) is filled and (50, 19) keeps the background.
        RECT r{0, 0, 50, 20};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 0, 30, nullptr);
        // LineTo leaves out its end point, so the line covers x 0 to 99, the full width of the
        // 100-pixel window.
        LineTo(dc, 100, 30);
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a DC.
        SelectObject(dc, old);
        DeleteObject(pen);
        RECT text{0, 40, 50, 60};
        // Only the glyphs are drawn and the space around them keeps the class brush's colour.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextA(dc, "Hi", -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return true;
    }
};

// Whether any pixel of the area is text-dark.
bool AnyDark(HWND hwnd, const RECT& area, uint32_t (*pixel)(HWND, int, int))
{
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            uint32_t p = pixel(hwnd, x, y);
            // All three channels must be below half. Plain blue or green has one channel at 0xFF,
            // so neither background counts, while softened glyph edges can still pass.
            if ((p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80)
                return true;
        }
    return false;
}

TEST_F(WindowDcTest, PaintingDrawsIntoTheFramebufferAroundTheChild)
{
    Painter painter;
    // The window is created hidden, so the paint handler and the child are both in place before
    // ShowWindow causes the first paint.
    HWND top = CreateWindowExA(0, "ZkDcParent", "top", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 100, 60, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    made_.push_back(top);
    Recorder::Get().On(top, [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_PAINT)
            return false;
        *result = 0;
        return painter.Paint(h);
    });
    // The child covers x 60 to 89 and y 10 to 39, so the parent's line at y 30 has to cross it: x
    // 70 lies under the child and x 95 is past it.
    HWND child = CreateWindowExA(0, "ZkDcChild", "child", WS_CHILD | WS_VISIBLE, 60, 10, 30, 30, top, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ShowWindow(top, SW_SHOW);
    PlatPumpMessages();

    EXPECT_EQ(painter.paints, 1);
    EXPECT_FALSE(painter.lastErase) << "the class brush erased";
    EXPECT_EQ(Pixel(top, 10, 10), kRed);
    EXPECT_EQ(Pixel(top, 49, 19), kRed);
    EXPECT_EQ(Pixel(top, 50, 19), kBlue);
    EXPECT_EQ(Pixel(top, 55, 5), kBlue);
    EXPECT_EQ(Pixel(top, 10, 30), kBlack) << "the pen line";
    EXPECT_EQ(Pixel(top, 95, 30), kBlack);
    EXPECT_EQ(Pixel(top, 70, 30), kGreen) << "the child is clipped from the parent's line";
    EXPECT_EQ(Pixel(child, 0, 0), kGreen);
    EXPECT_EQ(Pixel(child, 29, 29), kGreen);
    EXPECT_TRUE(AnyDark(top, RECT{0, 40, 30, 55}, &Pixel)) << "the text";
    // Rows 31 to 39 lie between the line and the text box. Nothing dark there means the line is
    // one pixel thick and the text stays in its place.
    EXPECT_FALSE(AnyDark(top, RECT{0, 31, 100, 40}, &Pixel));

    // Only the invalidated part is painted again.
    painter.box = RGB(255, 255, 0);
    // The painter repeats its whole drawing, so only the clipping of BeginPaint's DC can keep the
    // new colour inside this square: x 19 turns yellow and x 20 stays red.
    RECT part{0, 0, 20, 20};
    InvalidateRect(top, &part, TRUE);
    PlatPumpMessages();
    EXPECT_EQ(painter.paints, 2);
    EXPECT_EQ(painter.lastPaint.left, 0);
    EXPECT_EQ(painter.lastPaint.right, 20);
    EXPECT_EQ(painter.lastPaint.bottom, 20);
    EXPECT_EQ(Pixel(top, 10, 10), kYellow);
    EXPECT_EQ(Pixel(top, 19, 19), kYellow);
    EXPECT_EQ(Pixel(top, 20, 10), kRed) << "outside the update";
    EXPECT_EQ(Pixel(top, 10, 30), kBlack);

    // Painting with nothing to update gives a DC that draws nothing.
    Fill(top, kBlue);
    // The message is sent directly while the update region is empty. The handler still runs, so
    // the count rises to 3, but the blue written by Fill survives.
    SendMessageA(top, WM_PAINT, 0, 0);
    EXPECT_EQ(painter.paints, 3);
    EXPECT_EQ(Pixel(top, 10, 10), kBlue);

#ifdef PLATUSER_HAVE_PNG
    InvalidateRect(top, nullptr, TRUE);
    // Fill also painted over the child. The parent clips its children and cannot restore that
    // area, so the child needs its own invalidation.
    InvalidateRect(child, nullptr, TRUE);
    PlatPumpMessages();
    TempFolder dir("zkwindc");
    ASSERT_FALSE(dir.Dir().empty());
    std::string path = dir.File("painted.png");
    ASSERT_TRUE(PlatSaveWindowPng(top, path.c_str()));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<BYTE> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // The lookup below has a row length of 100 pixels built in, so the width must be confirmed
    // first.
    ASSERT_EQ(image.width, 100u);
    auto at = [&](int x, int y) {
        // Each pixel takes four bytes and the rows are packed without gaps, as the stride of 0
        // asked for. Pixel (10, 10) starts at (10 * 100 + 10) * 4 = 4040.
        const BYTE* p = &rgba[(static_cast<size_t>(y) * 100 + static_cast<size_t>(x)) * 4];
        // The bytes come as red, green, blue, alpha. They are repacked as 0x00RRGGBB to match the
        // colour constants, and alpha is dropped.
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(at(10, 10), kYellow);
    EXPECT_EQ(at(70, 30), kGreen);
    EXPECT_EQ(at(55, 5), kBlue);
    KeepWindowShot(top, "painted.png");
#endif
}

// What a DC of a parent may draw on: the parent is blackened everywhere
// through it; `inChild` is whether the child's pixel turned black. GetDC and
// GetWindowDC clip as the parent's style says, GetDCEx as its flags say.
enum class Get { Dc, WindowDc, DcEx };
struct ClipCase {
    const char* name;
    DWORD parentStyle;
    Get get;
    // Used only with Get::DcEx; the other two ways of getting a DC take no flags.
    DWORD flags;
    bool inChild;
};

TEST_F(WindowDcTest, ChildrenAreClippedByStyleOrFlag)
{
    const ClipCase cases[] = {
        {"GetDC, no clip style", 0, Get::Dc, 0, true},
        {"GetDC, WS_CLIPCHILDREN", WS_CLIPCHILDREN, Get::Dc, 0, false},
        {"GetWindowDC, WS_CLIPCHILDREN", WS_CLIPCHILDREN, Get::WindowDc, 0, false},
        {"GetDCEx with DCX_CLIPCHILDREN", 0, Get::DcEx, DCX_CACHE | DCX_CLIPCHILDREN, false},
        {"GetDCEx without it draws over the children", WS_CLIPCHILDREN, Get::DcEx, DCX_CACHE | DCX_WINDOW, true},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pair of windows, so black left by one case cannot be mistaken for
        // the result of the next.
        HWND top = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE | c.parentStyle, "ZkDcParent");
        HWND child = Child(top, 1, 10, 10, 10, 10, WS_CHILD | WS_VISIBLE, "ZkDcChild");
        // Unless the child is green beforehand, a green pixel after the PatBlt would prove nothing
        // about clipping.
        ASSERT_EQ(Pixel(child, 5, 5), kGreen);
        HDC dc = c.get == Get::Dc         ? GetDC(top)
                 : c.get == Get::WindowDc ? GetWindowDC(top)
                                          : GetDCEx(top, nullptr, c.flags);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(WindowFromDC(dc), top);
        PatBlt(dc, 0, 0, 40, 40, BLACKNESS);
        EXPECT_EQ(ReleaseDC(top, dc), 1);
        // Parent pixel (5, 5) is outside the child, which starts at (10, 10), so it must turn
        // black in every case. This shows that the PatBlt really drew, even where the child stayed
        // green.
        EXPECT_EQ(Pixel(top, 5, 5), kBlack);
        EXPECT_EQ(Pixel(child, 5, 5), c.inChild ? kBlack : kGreen);
        DestroyWindow(top);
    }
}

// BeginPaint's DC draws on the update region, not on its bounds.
TEST_F(WindowDcTest, PaintingKeepsToTheUpdateRegion)
{
    HWND top = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE, "ZkDcParent");
    Recorder::Get().On(top, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(h, &ps);
        PatBlt(dc, 0, 0, 40, 40, BLACKNESS);
        EndPaint(h, &ps);
        *result = 0;
        return true;
    });
    RECT a{0, 0, 10, 10};
    RECT b{20, 20, 30, 30};
    InvalidateRect(top, &a, FALSE);
    // Both squares are pending before the pump, so one paint covers both. Their bounds run from
    // (0, 0) to (30, 30): (15, 15) and (25, 5) lie inside the bounds but in neither square, and
    // must stay blue.
    InvalidateRect(top, &b, FALSE);
    PlatPumpMessages();
    EXPECT_EQ(Pixel(top, 5, 5), kBlack);
    EXPECT_EQ(Pixel(top, 25, 25), kBlack);
    EXPECT_EQ(Pixel(top, 15, 15), kBlue) << "between the two parts";
    EXPECT_EQ(Pixel(top, 25, 5), kBlue);
}

TEST_F(WindowDcTest, SiblingsAboveAreClippedWithClipSiblings)
{
    HWND top = Top(0, 0, 40, 40, WS_POPUP | WS_VISIBLE, "ZkDcParent");
    HWND first = Child(top, 1, 0, 0, 20, 20, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, "ZkDcChild");
    HWND second = Child(top, 2, 10, 10, 20, 20, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, "ZkDcChild");
    // New children go below: `first` is above `second`.
    HDC dc = GetDC(second);
    // The windows overlap at parent x and y 10 to 19, which is 0 to 9 in the second one's
    // coordinates. Its (0, 0) is therefore covered, while its (15, 15), at parent (25, 25), is
    // free.
    PatBlt(dc, 0, 0, 20, 20, BLACKNESS);
    ReleaseDC(second, dc);
    EXPECT_EQ(Pixel(second, 0, 0), kGreen) << "under the sibling above";
    EXPECT_EQ(Pixel(second, 15, 15), kBlack);
    dc = GetDC(first);
    // White differs from the black and green already there. The pixel checked, (15, 15), lies in
    // the overlap, so it shows that the upper sibling draws over the shared area.
    PatBlt(dc, 0, 0, 20, 20, WHITENESS);
    ReleaseDC(first, dc);
    EXPECT_EQ(Pixel(first, 15, 15), 0xFFFFFFu) << "the lower sibling clips nothing";
    EXPECT_EQ(Pixel(top, 35, 35), kBlue);
}

TEST_F(WindowDcTest, WindowDcsReachTheFrameAndLockedOrHiddenWindowsDrawNothing)
{
    HWND top = Top(0, 0, 30, 30, WS_POPUP | WS_VISIBLE | WS_BORDER, "ZkDcParent");
    Fill(top, kBlue);
    HDC dc = GetWindowDC(top);
    // The one-pixel border puts the client area at (1, 1), so this point is (-1, -1) in the client
    // coordinates that Pixel uses.
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    ReleaseDC(top, dc);
    EXPECT_EQ(Pixel(top, -1, -1), kRed) << "the window DC's (0, 0) is the border";
    dc = GetDC(top);
    SetPixel(dc, 0, 0, RGB(255, 255, 0));
    SetPixel(dc, -1, 5, RGB(255, 255, 0));
    ReleaseDC(top, dc);
    EXPECT_EQ(Pixel(top, 0, 0), kYellow);
    EXPECT_EQ(Pixel(top, -1, 5), kBlue) << "a client DC keeps off the border";

    ASSERT_TRUE(LockWindowUpdate(top));
    dc = GetDC(top);
    PatBlt(dc, 0, 0, 30, 30, BLACKNESS);
    ReleaseDC(top, dc);
    EXPECT_EQ(Pixel(top, 5, 5), kBlue) << "locked";
    // DCX_LOCKWINDOWUPDATE is the exception to the lock: the same PatBlt that drew nothing through
    // GetDC now goes through.
    dc = GetDCEx(top, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    PatBlt(dc, 0, 0, 30, 30, BLACKNESS);
    ReleaseDC(top, dc);
    EXPECT_EQ(Pixel(top, 5, 5), kBlack);
    LockWindowUpdate(nullptr);
    // Any painting due after the unlock is done now, so the blue filled in next is what the hidden
    // case starts from.
    PlatPumpMessages();

    Fill(top, kBlue);
    ShowWindow(top, SW_HIDE);
    dc = GetDC(top);
    // A hidden window still gives a valid DC and merely draws nothing; only the destroyed window
    // below gives null.
    ASSERT_NE(dc, nullptr);
    PatBlt(dc, 0, 0, 30, 30, BLACKNESS);
    ReleaseDC(top, dc);
    EXPECT_EQ(Pixel(top, 5, 5), kBlue) << "hidden";

    DestroyWindow(top);
    EXPECT_EQ(GetDC(top), nullptr);
}

// DefWindowProc's painting erases with the class brush through the same DCs.
TEST_F(WindowDcTest, DefaultPaintingErasesWithTheClassBrush)
{
    HWND top = Top(0, 0, 20, 20, WS_POPUP | WS_VISIBLE, "ZkDcParent");
    EXPECT_EQ(Pixel(top, 5, 5), kBlue);
    Fill(top, kBlack);
    RECT part{0, 0, 10, 10};
    InvalidateRect(top, &part, TRUE);
    PlatPumpMessages();
    EXPECT_EQ(Pixel(top, 5, 5), kBlue);
    EXPECT_EQ(Pixel(top, 15, 15), kBlack) << "outside the update";
    // The window is still painted, but without the erase request its black pixels must stay.
    InvalidateRect(top, nullptr, FALSE);
    PlatPumpMessages();
    EXPECT_EQ(Pixel(top, 15, 15), kBlack) << "no erase asked for";

    // Without the graphics calls the default painting only validates; a
    // null set puts them back.
    PlatUserGdiHooks none{};
    // Every hook in this set is null, so the default painting has nothing to draw with.
    PlatSetUserGdiHooks(&none);
    InvalidateRect(top, nullptr, TRUE);
    PlatPumpMessages();
    EXPECT_EQ(Pixel(top, 15, 15), kBlack);
    RECT left;
    // An empty update region shows that the window was validated although nothing was drawn. If it
    // stayed invalid, WM_PAINT would keep coming back.
    EXPECT_FALSE(GetUpdateRect(top, &left, FALSE));
    PlatSetUserGdiHooks(nullptr);
    InvalidateRect(top, nullptr, TRUE);
    PlatPumpMessages();
    EXPECT_EQ(Pixel(top, 15, 15), kBlue);
}

} // namespace
