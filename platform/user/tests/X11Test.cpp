// Opens real X windows on a private Xvfb server; skipped without Xvfb.
#include "UserTestSupport.h"

#include "plat/gdi.h"
#include "plat/user/screengrab.h"

#ifdef PLATUSER_HAVE_X11

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#if PLATUSER_HAVE_XSHAPE
#include <X11/extensions/shape.h>
#endif

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "XvfbServer.h"


namespace {

class X11Test : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        display_ = server_.Start();
        if (display_.empty())
            GTEST_SKIP() << server_.Why();
    }

    void TearDown() override
    {
        UserTest::TearDown();
        PlatCloseX11Display();
        server_.Stop();
    }

    // Pumps until `done` or two seconds have passed.
    template <class F>
    bool PumpUntil(F done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            PlatWaitForQueue(20, QS_ALLINPUT);
            PlatPumpMessages();
        }
        return true;
    }

    XvfbServer server_;
    std::string display_;
};

TEST_F(X11Test, AWindowShowsItsFramebufferAndTakesClicks)
{
    ASSERT_TRUE(PlatUseX11Display(display_.c_str()));
    EXPECT_STREQ(PlatGetDisplayBackendName(), "x11");
    LONG width, height;
    PlatGetDisplaySize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // Painted through a window DC; releasing it presents.
    HWND w = Top(10, 20, 64, 48);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, 40, nullptr);
    LineTo(dc, 64, 40);
    SelectObject(dc, old);
    DeleteObject(pen);
    EXPECT_EQ(ReleaseDC(w, dc), 1);

    Display* probe = XOpenDisplay(display_.c_str());
    ASSERT_NE(probe, nullptr);
    ::Window root = DefaultRootWindow(probe);
    auto pixelAt = [&](int x, int y) {
        XImage* image = XGetImage(probe, root, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
        if (image)
            XDestroyImage(image);
        return pixel & 0xFFFFFF;
    };
    bool red = false;
    for (int i = 0; i < 100 && !red; ++i) {
        red = pixelAt(40, 40) == 0xFF0000;
        if (!red)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(red);
    EXPECT_EQ(pixelAt(40, 60), 0x0000FFu) << "the pen line";
    EXPECT_NE(pixelAt(5, 5), 0xFF0000u); // outside the window

    // A button press on the X window arrives as WM_LBUTTONDOWN.
    ::Window parent, rootBack, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe, root, &rootBack, &parent, &children, &count);
    ::Window target = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(probe, children[i], &a) && a.x == 10 && a.y == 20 && a.width == 64)
            target = children[i];
    }
    if (children)
        XFree(children);
    ASSERT_NE(target, 0u);
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = probe;
    e.xbutton.window = target;
    e.xbutton.root = root;
    e.xbutton.x = 5;
    e.xbutton.y = 6;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(probe, target, True, ButtonPressMask, &e);
    XFlush(probe);
    EXPECT_TRUE(PumpUntil([&] { return Recorder::Get().Count(WM_LBUTTONDOWN, w) > 0; }));
    auto downs = Recorder::Get().Only({WM_LBUTTONDOWN}, w);
    if (!downs.empty()) {
        EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 5);
        EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 6);
    }

    // Hot keys are grabbed from the display.
    EXPECT_TRUE(RegisterHotKey(w, 1, MOD_CONTROL | MOD_ALT, VK_F6));
    EXPECT_TRUE(UnregisterHotKey(w, 1));

    DestroyWindow(w);
    XCloseDisplay(probe);
}

TEST_F(X11Test, SelectingTheDisplayMakesTheScreenDcReadTheXScreen)
{
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("ZK_HEADLESS");
    ASSERT_STREQ(PlatSelectDisplayBackend(), "x11");
    LONG width = 0, height = 0;
    ASSERT_TRUE(PlatGetScreenSize(&width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    HWND w = Top(50, 60, 40, 30);
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 255));
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);

    // Copying from the screen DC reads the root window.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        BitBlt(memory, 0, 0, 8, 8, screen, 60, 70, SRCCOPY);
        seen = (static_cast<const DWORD*>(bits)[0] & 0xFFFFFF) == 0x00A0FFu;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DestroyWindow(w);
    PlatCloseX11ScreenGrab();
    PlatSetScreenGrabber(nullptr);
    PlatSetScreenSurface(nullptr);
}

#if PLATUSER_HAVE_XSHAPE
TEST_F(X11Test, AWindowRegionShapesTheXWindow)
{
    ASSERT_TRUE(PlatUseX11Display(display_.c_str()));
    HWND w = Top(30, 40, 64, 48);
    Display* probe = XOpenDisplay(display_.c_str());
    ASSERT_NE(probe, nullptr);
    auto findTarget = [&] {
        ::Window root = DefaultRootWindow(probe), parent, rootBack, *children = nullptr;
        unsigned count = 0;
        ::Window target = 0;
        XQueryTree(probe, root, &rootBack, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(probe, children[i], &a) && a.x == 30 && a.y == 40 && a.width == 64)
                target = children[i];
        }
        if (children)
            XFree(children);
        return target;
    };
    ::Window target = findTarget();
    ASSERT_NE(target, 0u);
    auto shape = [&] {
        int count = 0, ordering = 0;
        std::vector<XRectangle> out;
        XSync(probe, False);
        XRectangle* rects = XShapeGetRectangles(probe, target, ShapeBounding, &count, &ordering);
        for (int i = 0; i < count; ++i)
            out.push_back(rects[i]);
        if (rects)
            XFree(rects);
        return out;
    };

    // Two pieces of the window: the X window takes exactly that shape.
    HRGN region = CreateRectRgn(0, 0, 20, 48);
    HRGN right = CreateRectRgn(40, 10, 64, 30);
    CombineRgn(region, region, right, RGN_OR);
    DeleteObject(right);
    ASSERT_NE(SetWindowRgn(w, region, TRUE), 0);
    bool shaped = false;
    for (int i = 0; i < 100 && !shaped; ++i) {
        std::vector<XRectangle> now = shape();
        long area = 0;
        for (const XRectangle& r : now)
            area += static_cast<long>(r.width) * r.height;
        shaped = area == 20 * 48 + 24 * 20;
        if (!shaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(shaped);

    // No region: the whole rectangle again.
    // The backend applies the shape on its own thread: wait for it.
    ASSERT_NE(SetWindowRgn(w, nullptr, TRUE), 0);
    std::vector<XRectangle> whole = shape();
    for (int i = 0; i < 100 && whole.size() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        whole = shape();
    }
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].width, 64);
    EXPECT_EQ(whole[0].height, 48);

    DestroyWindow(w);
    XCloseDisplay(probe);
}
#endif

// While a window holds the capture, the program holds the X pointer and
// keyboard: another client cannot take them until the capture ends.
TEST_F(X11Test, TheCaptureHoldsThePointerAndKeyboard)
{
    ASSERT_TRUE(PlatUseX11Display(display_.c_str()));
    Display* probe = XOpenDisplay(display_.c_str());
    ASSERT_NE(probe, nullptr);
    ::Window root = DefaultRootWindow(probe);
    auto pointerFree = [&] {
        int got = XGrabPointer(probe, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                               CurrentTime);
        if (got == GrabSuccess)
            XUngrabPointer(probe, CurrentTime);
        XSync(probe, False);
        return got == GrabSuccess;
    };
    auto keyboardFree = [&] {
        int got = XGrabKeyboard(probe, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (got == GrabSuccess)
            XUngrabKeyboard(probe, CurrentTime);
        XSync(probe, False);
        return got == GrabSuccess;
    };

    HWND w = Top(10, 20, 64, 48);
    // The X window must be viewable before it can be grabbed.
    XWindowAttributes a{};
    ::Window target = 0;
    for (int i = 0; i < 100 && !target; ++i) {
        ::Window parent, rootBack, *children = nullptr;
        unsigned count = 0;
        XQueryTree(probe, root, &rootBack, &parent, &children, &count);
        for (unsigned k = 0; k < count; ++k)
            if (XGetWindowAttributes(probe, children[k], &a) && a.x == 10 && a.y == 20 &&
                a.map_state == IsViewable)
                target = children[k];
        if (children)
            XFree(children);
        if (!target)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(target, 0u);
    EXPECT_TRUE(pointerFree());

    SetCapture(w);
    bool held = false;
    for (int i = 0; i < 100 && !held; ++i) {
        held = !pointerFree() && !keyboardFree();
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(held);

    ReleaseCapture();
    bool free = false;
    for (int i = 0; i < 100 && !free; ++i) {
        free = pointerFree() && keyboardFree();
        if (!free)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(free);
    DestroyWindow(w);
    XCloseDisplay(probe);
}

} // namespace

#endif
