// Opens real X windows on a private Xvfb server; skipped without Xvfb.
#include "UserTestSupport.h"

#include "plat/gdi.h"

#ifdef PLATUSER_HAVE_X11

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string FindXvfb()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = dir + "/Xvfb";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

class X11Test : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        std::string xvfb = FindXvfb();
        if (xvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{xvfb, "-displayfd", fd, "-screen", "0", "320x240x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&server_, xvfb.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty())
            GTEST_SKIP() << "Xvfb did not start";
        display_ = ":" + number;
    }

    void TearDown() override
    {
        UserTest::TearDown();
        PlatCloseX11Display();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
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

    pid_t server_ = 0;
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

} // namespace

#endif
