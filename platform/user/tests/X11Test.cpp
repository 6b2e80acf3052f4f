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
#include <cstring>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "XvfbServer.h"

#include <fstream>
#include <fcntl.h>
#include <spawn.h>


namespace {

// twm on the test's display, with a settings file of its own.
class WindowManager {
public:
    // The body runs before the members are destroyed, so twm has exited before folder_, which
    // holds its settings file, goes away. This also covers tests that leave early through an
    // assertion.
    ~WindowManager() { Stop(); }

    // Answers the empty text once it runs, else why it does not.
    std::string Start(const std::string& display)
    {
        std::string twm;
        // The loop does not stop at the first hit: with twm in both /usr/bin and /bin, the /bin
        // path is the one kept.
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
            if (access((std::string(dir) + "/twm").c_str(), X_OK) == 0)
                twm = std::string(dir) + "/twm";
        if (twm.empty())
            return "twm is not installed";
        std::string rc = folder_.Path() + "twmrc";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before twm is spawned and reads it. RandomPlacement matters because
        // nobody is there to place a new window by hand.
        std::ofstream(rc) << "NoGrabServer\nRandomPlacement\nTitleFont \"fixed\"\nResizeFont \"fixed\"\n"
                             "MenuFont \"fixed\"\nIconFont \"fixed\"\nIconManagerFont \"fixed\"\n";
        std::vector<std::string> args{twm, "-display", display, "-f", rc};
        // These pointers refer into the strings of `args`, so `args` must stay unchanged and alive
        // until the spawn call returns.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // posix_spawn finds the end of the argument list by this null entry.
        argv.push_back(nullptr);
        // Its complaints about fonts are not the test's.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawn(&pid_, twm.c_str(), &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        // posix_spawn returns an error number instead of setting errno, and the pid is not
        // dependable after a failure. Zeroing it keeps Stop from signalling some unrelated
        // process.
        if (spawned != 0) {
            pid_ = 0;
            return "twm does not start";
        }
        // From here on a failure leaves twm recorded in pid_, so the destructor still ends it
        // although Start reports an error.
        Display* probe = XOpenDisplay(display.c_str());
        if (!probe)
            return "no display for twm";
        bool running = false;
        // A spawned process is not yet a working manager. Up to 250 rounds of 20 ms, about five
        // seconds, are allowed for it to claim the root window.
        for (int i = 0; i < 250 && !running; ++i) {
            running = Redirected(probe);
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(probe);
        return running ? "" : "twm did not take the screen";
    }

    // Ends twm and reaps it. The wait blocks until the process is gone, and the zeroed pid makes a
    // second call, such as the destructor's, do nothing.
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    static bool Redirected(Display* d)
    {
        XWindowAttributes a{};
        // The X server lets only one client at a time select SubstructureRedirectMask on the root,
        // and that client is the window manager. all_event_masks joins the selections of every
        // client, so a separate connection can see that twm has taken the role.
        return XGetWindowAttributes(d, DefaultRootWindow(d), &a) && (a.all_event_masks & SubstructureRedirectMask);
    }

    TempFolder folder_{"zktwm"};
    pid_t pid_ = 0;
};

// What another client sees of the screen.
class Probe {
public:
    // A failed connection leaves d_ null. Callers check get() before anything else, because the
    // other methods hand d_ to Xlib unchecked.
    explicit Probe(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~Probe()
    {
        if (d_)
            XCloseDisplay(d_);
    }
    Display* get() const { return d_; }
    ::Window Root() const { return DefaultRootWindow(d_); }

    // The X window of that name, anywhere in the tree.
    ::Window Named(const char* name, ::Window under = 0)
    {
        // Zero stands for the root window, so callers give only the name while the recursion
        // passes the subtree to search.
        if (!under)
            under = Root();
        ::Window rootBack, parent, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (!XQueryTree(d_, under, &rootBack, &parent, &children, &count))
            return 0;
        // Depth first: a child's own title is tested before its descendants, and the first match
        // ends the search at every level. With two windows of the same name, the one met first in
        // this order wins.
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(d_, children[i], &title) && title) {
                if (std::string(title) == name)
                    found = children[i];
                // XFetchName allocates the title, so it is freed whether or not it matched.
                XFree(title);
            }
            // The descent is needed under a window manager, where a framed window is a child of
            // the manager's frame and no longer of the root.
            if (!found)
                found = Named(name, children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }

    ::Window Parent(::Window w)
    {
        ::Window rootBack, parent = 0, *children = nullptr;
        unsigned count = 0;
        // If the query fails, `parent` keeps its initial 0 and that is returned.
        XQueryTree(d_, w, &rootBack, &parent, &children, &count);
        if (children)
            XFree(children);
        return parent;
    }

    // Where the X server shows the window's top-left corner.
    POINT OnScreen(::Window w)
    {
        int x = 0, y = 0;
        ::Window child;
        // Translating the window's own (0, 0) to the root adds up all the frames between them. The
        // x and y in a window's attributes would be relative to its parent only.
        XTranslateCoordinates(d_, w, Root(), 0, 0, &x, &y, &child);
        return POINT{x, y};
    }

    unsigned long PixelAt(int x, int y)
    {
        // Reading from the root gives what is visible on the screen, child windows included, so a
        // covered window does not show. The point must lie on the screen, or the server answers
        // with an X error.
        XImage* image = XGetImage(d_, Root(), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
        if (image)
            XDestroyImage(image);
        // Only the 24 colour bits are kept, giving 0xRRGGBB. An image that could not be read also
        // yields 0, the same as black.
        return pixel & 0xFFFFFF;
    }

private:
    Display* d_;
};

// Fixture that gives each test an X server of its own. SetUp starts the server but does not
// connect the platform layer to it: each test does that itself, so it can start a window manager
// or set the environment first.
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
        // The order matters: the base class cleans up first, then our X connection closes, and
        // only then the server stops. Xlib by default ends the whole process when the server
        // vanishes under an open connection.
        UserTest::TearDown();
        PlatCloseX11Display();
        server_.Stop();
    }

    // Pumps until `done` or five seconds have passed (a loaded machine
    // may be slow to start twm and map windows).
    template <class F>
    bool PumpUntil(F done)
    {
        // steady_clock is used so that a change of the system time cannot shorten or stretch the
        // limit.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the deadline, so it runs at least once, and again after
        // each pump. It must therefore bear being called many times.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            // Sleeps until a message arrives, but at most 20 ms, because the condition may depend
            // on the X server and come true without any message for this thread.
            PlatWaitForQueue(20, QS_ALLINPUT);
            PlatPumpMessages();
        }
        return true;
    }

    // A captioned window whose client area is green with a red 4x4 mark
    // at (20, 10).
    HWND Marked(const char* title, int x, int y)
    {
        // 160 by 120 is the outer size, so the client area is smaller by the frame and caption.
        HWND w = CreateWindowExA(0, kTestClass, title, WS_OVERLAPPEDWINDOW, x, y, 160, 120, nullptr, nullptr,
                                 nullptr, nullptr);
        made_.push_back(w);
        // The handler captures nothing and works from the window it is handed, so it stays valid
        // after Marked returns. It has to be in place before ShowWindow, or the first painting
        // would miss it.
        Recorder::Get().On(w, [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
            if (msg != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT all;
            GetClientRect(hwnd, &all);
            HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &all, green);
            // Right and bottom are exclusive: the mark covers x 20 to 23 and y 10 to 13.
            RECT mark{20, 10, 24, 14};
            FillRect(dc, &mark, red);
            DeleteObject(green);
            DeleteObject(red);
            EndPaint(hwnd, &ps);
            return true;
        });
        ShowWindow(w, SW_SHOW);
        // UpdateWindow sends the pending WM_PAINT directly instead of waiting for the queue, so
        // painting does not depend on a later pump.
        UpdateWindow(w);
        return w;
    }

    // Pumps until the tree's client area is where the X server shows the
    // window's X window, and the mark is seen there.
    bool ClientLandsRight(Probe& probe, HWND w, const char* title, POINT* client = nullptr)
    {
        // Declared outside the condition so that the last position tried is still there for the
        // caller and for the failure text.
        POINT at{};
        bool right = PumpUntil([&] {
            ::Window x = probe.Named(title);
            if (!x)
                return false;
            at = POINT{0, 0};
            ClientToScreen(w, &at);
            POINT shown = probe.OnScreen(x);
            RECT window;
            GetWindowRect(w, &window);
            RECT inClient;
            GetClientRect(w, &inClient);
            // Without a window manager the X window shows our frame too.
            if (shown.x != at.x || shown.y != at.y) {
                // Two layouts are accepted. Under a manager the X window starts at our client
                // origin; without one it starts at the corner of the whole window, frame included.
                // Anything else means the tree and the server disagree, or a move is still under
                // way.
                if (shown.x != window.left || shown.y != window.top)
                    return false;
            }
            // Two points on row 11 pin down the left edge of the mark, which starts at x 20: 21
            // must be red and 19 green. Contents drawn one pixel too far left put red on 19; two
            // too far right put green on 21.
            return probe.PixelAt(at.x + 21, at.y + 11) == 0xFF0000u &&
                   probe.PixelAt(at.x + 19, at.y + 11) == 0x00FF00u;
        });
        if (client)
            *client = at;
        if (!right) {
            ::Window x = probe.Named(title);
            // The window is looked up again, since it may never have appeared; -1,-1 in the
            // message then stands for "not found".
            POINT shown = x ? probe.OnScreen(x) : POINT{-1, -1};
            ADD_FAILURE() << "tree " << at.x << "," << at.y << " X " << shown.x << "," << shown.y << " pixel "
                          << std::hex << probe.PixelAt(at.x + 21, at.y + 11);
        }
        return right;
    }

    XvfbServer server_;
    std::string display_;
};

TEST_F(X11Test, AWindowShowsItsFramebufferAndTakesClicks)
{
    // Must come before the first window is created, so that the window is opened on this server.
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
    // LineTo leaves out its end point, so the line covers x 0 to 63, the full width of the window,
    // on row 40.
    LineTo(dc, 64, 40);
    // The old pen goes back first, because a pen must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(pen);
    EXPECT_EQ(ReleaseDC(w, dc), 1);

    // A second connection sees only what has really reached the server, not what our side believes
    // it has drawn.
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
    // Presenting and reading use different connections, so the colour may show up late: up to 100
    // tries of 20 ms, two seconds. Screen point (40, 40) is (30, 20) in the window at (10, 20),
    // well inside the red.
    for (int i = 0; i < 100 && !red; ++i) {
        red = pixelAt(40, 40) == 0xFF0000;
        if (!red)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(red);
    // Window row 40 plus the window's top of 20 gives screen row 60.
    EXPECT_EQ(pixelAt(40, 60), 0x0000FFu) << "the pen line";
    EXPECT_NE(pixelAt(5, 5), 0xFF0000u); // outside the window

    // A button press on the X window arrives as WM_LBUTTONDOWN.
    ::Window parent, rootBack, *children = nullptr;
    unsigned count = 0;
    XQueryTree(probe, root, &rootBack, &parent, &children, &count);
    ::Window target = 0;
    // No manager runs here, so the window is a direct child of the root and can be picked out by
    // the position and width it was created with.
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(probe, children[i], &a) && a.x == 10 && a.y == 20 && a.width == 64)
            target = children[i];
    }
    if (children)
        XFree(children);
    ASSERT_NE(target, 0u);
    // The event's two positions must agree: (5, 6) in a window at (10, 20) is (15, 26) on the
    // root.
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = probe;
    e.xbutton.window = target;
    e.xbutton.root = root;
    e.xbutton.x = 5;
    e.xbutton.y = 6;
    e.xbutton.x_root = 15;
    e.xbutton.y_root = 26;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(probe, target, True, ButtonPressMask, &e);
    // Xlib buffers requests, and nothing after this asks the probe connection for a reply, so
    // without the flush the click could stay unsent while PumpUntil waits.
    XFlush(probe);
    EXPECT_TRUE(PumpUntil([&] { return Recorder::Get().Count(WM_LBUTTONDOWN, w) > 0; }));
    auto downs = Recorder::Get().Only({WM_LBUTTONDOWN}, w);
    // The EXPECT above does not end the test, so the list may be empty here and must be checked
    // before indexing.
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
    // Both variables are set before the backend is selected, so the choice rests on this test's
    // server and not on the environment the tests were started in.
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
    // A negative height makes the bitmap top-down, so the first DWORD of `bits` is the top-left
    // pixel.
    info.bmiHeader.biHeight = -8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        // The window covers (50, 60) to (89, 89), so the 8 by 8 block from (60, 70) lies wholly
        // inside its fill. The copy is repeated because the fill may not have reached the server
        // yet.
        BitBlt(memory, 0, 0, 8, 8, screen, 60, 70, SRCCOPY);
        // A 32-bit DIB pixel reads 0xRRGGBB, whereas RGB() puts red in the lowest byte. RGB(0,
        // 160, 255) is therefore expected as 0x00A0FF, 160 being 0xA0.
        seen = (static_cast<const DWORD*>(bits)[0] & 0xFFFFFF) == 0x00A0FFu;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
    // The bitmap has to be out of the DC before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DestroyWindow(w);
    // The screen grabber and screen surface are process-wide settings that the fixture's TearDown
    // does not reset itself, so they are cleared here before the server goes away.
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
        // Waits until the server has handled everything sent on this connection. It says nothing
        // about our backend's own connection, so callers still poll.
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
    // After a successful call the window owns `region`, so it is not deleted here. `right` was
    // only an operand of CombineRgn and was deleted by us.
    ASSERT_NE(SetWindowRgn(w, region, TRUE), 0);
    bool shaped = false;
    for (int i = 0; i < 100 && !shaped; ++i) {
        std::vector<XRectangle> now = shape();
        long area = 0;
        for (const XRectangle& r : now)
            area += static_cast<long>(r.width) * r.height;
        // The area is compared, not the number of rectangles, because the server may cut a region
        // into bands. Here bands would give 20x10, 20x20, 24x20 and 20x18, which is 200 + 400 +
        // 480 + 360 = 1440, the same as 960 + 480.
        shaped = area == 20 * 48 + 24 * 20;
        if (!shaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(shaped);

    // No region: the whole rectangle again.
    // The backend applies the shape on its own thread: wait for it.
    ASSERT_NE(SetWindowRgn(w, nullptr, TRUE), 0);
    std::vector<XRectangle> whole = shape();
    // An unshaped window reports one rectangle, while the two-piece shape needs at least two, so a
    // count of 1 shows that the old shape is gone.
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
    // Tests the grab by trying it and giving it straight back. The XSync makes sure the server has
    // handled the release, or the probe itself could stand in the way of the capture's grab.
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
    // Existing is not enough: the server refuses a grab on a window that is not viewable, so the
    // map state is part of the search.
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
        // Both grabs must be refused in the same round. While the pointer is still free, the
        // keyboard is not even tried.
        held = !pointerFree() && !keyboardFree();
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(held);

    ReleaseCapture();
    bool free = false;
    // Polled like the capture, because the release also reaches the server on another connection
    // than the probe's.
    for (int i = 0; i < 100 && !free; ++i) {
        free = pointerFree() && keyboardFree();
        if (!free)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(free);
    DestroyWindow(w);
    XCloseDisplay(probe);
}

// Under a window manager the framed window's client area lies where the
// manager put it: ClientToScreen, GetWindowRect and every popup placed
// from them follow where the X server shows it.
TEST_F(X11Test, UnderAWindowManagerScreenCoordinatesAreWhereTheClientShows)
{
    WindowManager wm;
    // twm has to own the screen before the window is mapped, or the window would start out without
    // its frame.
    std::string why = wm.Start(display_);
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(PlatUseX11Display(display_.c_str()));
    Probe probe(display_);
    ASSERT_NE(probe.get(), nullptr);

    HWND w = Marked("framed", 40, 30);
    POINT client{};
    ASSERT_TRUE(ClientLandsRight(probe, w, "framed", &client));
    ::Window x = probe.Named("framed");
    // Getting a parent other than the root proves that twm really put a frame around the window.
    // Without this, the checks below could pass on an unframed one.
    EXPECT_NE(probe.Parent(x), probe.Root()) << "twm frames the window";
    EXPECT_EQ(probe.OnScreen(x).x, client.x);
    EXPECT_EQ(probe.OnScreen(x).y, client.y);
    RECT r;
    GetWindowRect(w, &r);
    // The window rectangle has to enclose the frame: its left edge lies before the client area,
    // and there is room for at least a caption above it.
    EXPECT_TRUE(r.left < client.x && r.top + GetSystemMetrics(SM_CYCAPTION) <= client.y);

    // A popup opened at a client point covers exactly that point.
    POINT below{20, 14};
    // Client row 14 is the first one below the mark, which ends at row 13, so the popup's top edge
    // touches the mark.
    ClientToScreen(w, &below);
    HWND popup = Top(below.x, below.y, 30, 10);
    HDC dc = GetDC(popup);
    RECT all{0, 0, 30, 10};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    ReleaseDC(popup, dc);
    EXPECT_TRUE(PumpUntil([&] { return probe.PixelAt(below.x + 1, below.y) == 0x0000FFu; }))
        << std::hex << probe.PixelAt(below.x + 1, below.y) << std::dec << " at " << below.x << "," << below.y << " popup at " << probe.OnScreen(probe.Named("top")).x<< "," << probe.OnScreen(probe.Named("top")).y;
    // One row higher is the mark's last row at x 21. Blue here would mean the popup sits too high.
    EXPECT_EQ(probe.PixelAt(below.x + 1, below.y - 1), 0xFF0000u) << "the mark above the popup shows";
    DestroyWindow(popup);

    // The program moves the window: the client moves by as much.
    ASSERT_TRUE(SetWindowPos(w, nullptr, r.left + 50, r.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    POINT moved{};
    // The new place is awaited on the server first. ClientLandsRight alone is content wherever the
    // tree and the server agree, which could still be the old place.
    ASSERT_TRUE(PumpUntil([&] {
        POINT shown = probe.OnScreen(x);
        return shown.x == client.x + 50 && shown.y == client.y + 40;
    })) << probe.OnScreen(x).x << "," << probe.OnScreen(x).y << " from " << client.x << "," << client.y;
    ASSERT_TRUE(ClientLandsRight(probe, w, "framed", &moved));
    EXPECT_EQ(moved.x, client.x + 50);
    EXPECT_EQ(moved.y, client.y + 40);

    // Another client moves it through the manager: the tree follows.
    XMoveWindow(probe.get(), x, 10, 100);
    XSync(probe.get(), False);
    ASSERT_TRUE(PumpUntil([&] {
        POINT shown = probe.OnScreen(x), at{0, 0};
        ClientToScreen(w, &at);
        // The first comparison rules out the old position, where the tree and the server also
        // agreed.
        return shown.x != moved.x && shown.x == at.x && shown.y == at.y;
    }));
    EXPECT_TRUE(ClientLandsRight(probe, w, "framed"));
    DestroyWindow(w);
}

// Without a window manager a captioned window shows our own frame and
// caption, and its close box closes it.
TEST_F(X11Test, WithoutAWindowManagerOurFrameAndCaptionShow)
{
    ASSERT_TRUE(PlatUseX11Display(display_.c_str()));
    Probe probe(display_);
    ASSERT_NE(probe.get(), nullptr);
    HWND w = Marked("unframed", 40, 30);
    ASSERT_TRUE(ClientLandsRight(probe, w, "unframed"));
    ::Window x = probe.Named("unframed");
    EXPECT_EQ(probe.Parent(x), probe.Root());
    // Without a manager the X window holds the whole window, so its corner is exactly the position
    // given to CreateWindowExA.
    EXPECT_EQ(probe.OnScreen(x).x, 40);
    EXPECT_EQ(probe.OnScreen(x).y, 30);

    // The screen shows the framebuffer's frame and caption.
    PlatWindowSurface s{};
    ASSERT_TRUE(PlatGetWindowSurface(w, &s));
    auto framebuffer = [&](int px, int py) {
        DWORD pixel;
        // `stride` counts bytes per row and a pixel takes 4 bytes. memcpy reads the pixel without
        // asking for any alignment of the byte buffer.
        std::memcpy(&pixel, s.bits + py * s.stride + px * 4, 4);
        return static_cast<unsigned long>(pixel & 0xFFFFFF);
    };
    // These points are relative to the window's corner, so 40 and 30 are added for the screen. The
    // framebuffer itself is the reference, which keeps frame colours out of the test.
    for (POINT p : {POINT{1, 1}, POINT{4, 5}, POINT{30, 10}, POINT{90, 8}, POINT{2, 100}})
        EXPECT_EQ(probe.PixelAt(40 + p.x, 30 + p.y), framebuffer(p.x, p.y)) << p.x << "," << p.y;
    // The caption's gradient starts in the active caption colour.
    COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    // A COLORREF holds red in its lowest byte, the framebuffer in bits 16 to 23, so the channels
    // are put together anew.
    EXPECT_EQ(framebuffer(4, 5), (static_cast<unsigned long>(GetRValue(caption)) << 16) |
                                     (static_cast<unsigned long>(GetGValue(caption)) << 8) | GetBValue(caption));

    // Sends a press, release or motion event at a point relative to the X window. Filling the
    // button fields serves motion too, since XMotionEvent has the same layout up to the
    // coordinates and state.
    auto send = [&](int type, int cx, int cy) {
        XEvent e{};
        e.type = type;
        e.xbutton.type = type;
        e.xbutton.display = probe.get();
        e.xbutton.window = x;
        e.xbutton.root = probe.Root();
        e.xbutton.x = cx;
        e.xbutton.y = cy;
        POINT origin = probe.OnScreen(x);
        e.xbutton.x_root = origin.x + cx;
        e.xbutton.y_root = origin.y + cy;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        // The server passes a sent event to clients that selected this mask on the window, so the
        // mask has to match the event type.
        long mask = type == ButtonPress ? ButtonPressMask : type == ButtonRelease ? ButtonReleaseMask
                                                                                  : PointerMotionMask;
        XSendEvent(probe.get(), x, True, mask, &e);
        XFlush(probe.get());
    };
    auto click = [&](int cx, int cy) {
        send(ButtonPress, cx, cy);
        send(ButtonRelease, cx, cy);
    };

    // A drag on the caption moves the window, on the screen too.
    send(ButtonPress, 60, 10);
    send(MotionNotify, 70, 20);
    send(MotionNotify, 80, 30);
    // From (60, 10) to (80, 30) the pointer travels 20 each way, so the window should go from (40,
    // 30) to (60, 50).
    send(ButtonRelease, 80, 30);
    // (all sent before the window moves: a real pointer's place on the
    // root does not depend on where the window has got to)
    RECT r{};
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(w, &r);
        return r.left == 60 && r.top == 50;
    })) << r.left << "," << r.top;
    EXPECT_TRUE(PumpUntil([&] { return probe.OnScreen(x).x == 60 && probe.OnScreen(x).y == 50; }));
    EXPECT_TRUE(ClientLandsRight(probe, w, "unframed"));

    // A click on the close box closes the window.
    GetWindowRect(w, &r);
    POINT close{r.right - 4 - 9, r.top + 4 + 9};
    // Confirms in screen coordinates that the computed point hits the close box, so a change in
    // frame metrics fails here and not as a puzzling timeout below.
    ASSERT_EQ(DefWindowProcA(w, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    // click takes positions relative to the X window, whose corner is the window rectangle's
    // corner here.
    click(close.x - r.left, close.y - r.top);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(w); }));
}

} // namespace

#endif
