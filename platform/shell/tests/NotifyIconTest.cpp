/*
 * Exercises the notification icon table behind Shell_NotifyIconA, first through calls alone and
 * then, where PLATSHELL_HAVE_X11 is defined, against an X server. Tests fill a record owned by the
 * fixture's window, pass it to Shell_NotifyIconA, and read the outcome back through
 * PlatGetNotifyIcons or from the messages that TrayProc stores in gCallbacks. The icon table and
 * the message list outlive a single test, so SetUp empties both. The X11 fixture adds a tray on a
 * second connection; its test docks the icon there, reads its pixels and sends it button events.
 */
#include "plat/shell.h"
#include "plat/user.h"
#include "plat/gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Callback {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the window procedure has no pointer to the fixture.
std::vector<Callback> gCallbacks;

LRESULT TrayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The same number that Record puts in uCallbackMessage, so the two must change together.
    // Messages such as those of window creation stay out of the list and do not upset the size
    // checks.
    if (msg == WM_USER + 2)
        gCallbacks.push_back(Callback{msg, wParam, lParam});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class NotifyIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatResetNotifyIcons();
        gCallbacks.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = TrayProc;
        wc.lpszClassName = "NotifyIconTestWindow";
        // The class is not unregistered between tests, so later tests register a name that exists
        // already. The result is ignored, and the check of the window below decides.
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, "NotifyIconTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(hwnd_, nullptr);
    }
    void TearDown() override
    {
        // IconsOfDestroyedWindowsGo destroys the window itself, so the handle may be dead by now.
        if (IsWindow(hwnd_))
            DestroyWindow(hwnd_);
        PlatResetNotifyIcons();
    }

    // The record the task-bar dialog fills: 488 bytes, message + icon + tip.
    NOTIFYICONDATAA Record(const char* tip, HICON icon) const
    {
        NOTIFYICONDATAA d{};
        d.cbSize = 488;
        d.hWnd = hwnd_;
        d.uID = 100;
        d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        d.uCallbackMessage = WM_USER + 2;
        d.hIcon = icon;
        // The record starts zeroed and the last byte is never written, so the tip stays terminated
        // whatever its length.
        strncpy(d.szTip, tip, sizeof d.szTip - 1);
        return d;
    }

    std::vector<PlatNotifyIcon> Icons() const
    {
        // Room for eight icons; the returned count then trims the unused entries. No test here
        // holds more than two at once.
        std::vector<PlatNotifyIcon> icons(8);
        icons.resize(static_cast<size_t>(PlatGetNotifyIcons(icons.data(), 8)));
        return icons;
    }

    HWND hwnd_ = nullptr;
};

// A distinct, non-null value for tests that only compare handles: FakeIcon(1) is 0x1001. No icon
// is created for it, so the test that draws uses SolidIcon instead.
HICON FakeIcon(int n)
{
    return reinterpret_cast<HICON>(static_cast<intptr_t>(0x1000 + n));
}

TEST_F(NotifyIconTest, AddModifyDeleteKeepTheTable)
{
    NOTIFYICONDATAA d = Record("Recording", FakeIcon(1));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d)); // already there

    auto icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hWnd, hwnd_);
    EXPECT_EQ(icons[0].uID, 100u);
    EXPECT_EQ(icons[0].uCallbackMessage, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(icons[0].hIcon, FakeIcon(1));
    EXPECT_STREQ(icons[0].szTip, "Recording");

    // A modify changes only what its flags name.
    NOTIFYICONDATAA m = Record("ignored", FakeIcon(2));
    // The record still carries another tip, so the tip check below fails if a field is copied
    // whose flag is off.
    m.uFlags = NIF_ICON;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &m));
    icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hIcon, FakeIcon(2));
    EXPECT_STREQ(icons[0].szTip, "Recording");

    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &m));
}

TEST_F(NotifyIconTest, RecordSizesBoundWhatIsRead)
{
    std::string longTip(200, 'x');
    struct Case {
        DWORD cbSize;
        bool accepted;
        size_t tipLength;
    };
    // tipLength is what remains of an unterminated tip. The V1 record has a tip of 64 bytes, hence
    // 63 characters and a terminator; the later ones have 128 bytes, hence 127 characters.
    const Case cases[] = {
        {static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE), true, 63},
        {static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE), true, 127},
        {static_cast<DWORD>(NOTIFYICONDATAA_V3_SIZE), true, 127},
        {sizeof(NOTIFYICONDATAA), true, 127},
        {488, true, 127},
        {static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE - 1), false, 0},
        {0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cbSize);
        // Every round uses the same window and uID, so without the reset the second add would be
        // refused as a duplicate.
        PlatResetNotifyIcons();
        NOTIFYICONDATAA d = Record("", FakeIcon(1));
        memset(d.szTip, 'x', sizeof d.szTip); // no terminator inside the record's tip
        d.cbSize = c.cbSize;
        EXPECT_EQ(Shell_NotifyIconA(NIM_ADD, &d) != FALSE, c.accepted);
        auto icons = Icons();
        ASSERT_EQ(icons.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            // Building a string from szTip stops at the first null, so this checks the
            // terminator's place as well as the text.
            EXPECT_EQ(std::string(icons[0].szTip), longTip.substr(0, c.tipLength));
        }
    }
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
}

TEST_F(NotifyIconTest, LongTipIsNotCutInsideACharacter)
{
    NOTIFYICONDATAA d = Record("", FakeIcon(1));
    // The letters fill bytes 0 to 125 and the two-byte character takes 126 and 127, which leaves
    // no room for a terminator. Cutting at 127 bytes would keep half of the character, so it has
    // to go whole and 126 letters remain.
    std::string tip(126, 'a');
    tip += "\xC3\xA9"; // é across the last byte
    memcpy(d.szTip, tip.data(), sizeof d.szTip);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_EQ(std::string(Icons()[0].szTip), std::string(126, 'a'));
}

TEST_F(NotifyIconTest, ClickSendsTheCallbackMessage)
{
    NOTIFYICONDATAA d = Record("tip", FakeIcon(1));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    ASSERT_TRUE(PlatClickNotifyIcon(hwnd_, 100, WM_RBUTTONUP));
    // The test pumps no messages itself, so the callback must have reached TrayProc before
    // PlatClickNotifyIcon returned.
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].wParam, 100u);
    EXPECT_EQ(gCallbacks[0].lParam, static_cast<LPARAM>(WM_RBUTTONUP));

    EXPECT_FALSE(PlatClickNotifyIcon(hwnd_, 101, WM_RBUTTONUP)); // no such icon

    // An icon without a callback message takes no clicks.
    NOTIFYICONDATAA quiet = Record("quiet", FakeIcon(2));
    quiet.uID = 7;
    // Record has filled in uCallbackMessage all the same; it is the absent NIF_MESSAGE flag that
    // makes the icon silent.
    quiet.uFlags = NIF_ICON;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &quiet));
    EXPECT_FALSE(PlatClickNotifyIcon(hwnd_, 7, WM_LBUTTONDBLCLK));
    EXPECT_EQ(gCallbacks.size(), 1u);
}

TEST_F(NotifyIconTest, IconsOfDestroyedWindowsGo)
{
    NOTIFYICONDATAA d = Record("tip", FakeIcon(1));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    // The icon is not deleted first: losing its owner window has to be enough to remove it.
    DestroyWindow(hwnd_);
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(PlatClickNotifyIcon(hwnd_, 100, WM_RBUTTONUP));
}

}  // namespace

#ifdef PLATSHELL_HAVE_X11

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <thread>

#include "XvfbServer.h"

namespace {

// A private X server with a stand-in system tray that owns the tray
// selection, takes the dock requests and embeds the icons it is asked to.
class NotifyIconX11Test : public NotifyIconTest {
protected:
    // The order matters: the platform is pointed at the new server before the base SetUp creates
    // the window, and the tray owns its selection before a test body adds an icon.
    void SetUp() override
    {
        display_ = server_.Start("320x240x24");
        if (display_.empty())
            GTEST_SKIP() << server_.Why();
        setenv("DISPLAY", display_.c_str(), 1);
        ASSERT_TRUE(PlatUseX11Display(display_.c_str()));
        NotifyIconTest::SetUp();
        // With a connection of its own the tray acts as a separate X client, and its events stay
        // apart from the platform's.
        tray_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(tray_, nullptr);
        ::Window root = DefaultRootWindow(tray_);
        trayWindow_ = XCreateSimpleWindow(tray_, root, 0, 0, 100, 40, 0, 0, 0);
        // This mask reports the destruction of child windows, which is how the test learns that a
        // docked icon has gone.
        XSelectInput(tray_, trayWindow_, SubstructureNotifyMask);
        XMapWindow(tray_, trayWindow_);
        XSetSelectionOwner(tray_, XInternAtom(tray_, "_NET_SYSTEM_TRAY_S0", False), trayWindow_, CurrentTime);
        XSync(tray_, False);
    }
    void TearDown() override
    {
        // Googletest runs TearDown after a skipped SetUp too; an empty display_ means that nothing
        // was set up.
        if (display_.empty())
            return;
        NotifyIconTest::TearDown(); // closes the icons' connection
        if (tray_)
            XCloseDisplay(tray_);
        PlatCloseX11Display();
        server_.Stop();
    }

    // Waits up to two seconds for an event of the stand-in tray.
    bool TrayEvent(int type, XEvent* e)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            // Does not block, and leaves events of other types in the queue.
            if (XCheckTypedEvent(tray_, type, e))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Unlike TrayEvent, this pumps the platform's messages between checks, so that the icon's side
    // can react to what the tray did.
    bool Within2s(const std::function<bool()>& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            PlatWaitForQueue(10, QS_ALLINPUT);
            PlatPumpMessages();
        }
        return true;
    }

    // Gives the colour as 0xRRGGBB on the 24-bit screen SetUp asks for. A failed read gives 0, the
    // same as black.
    unsigned long Pixel(::Window w, int x, int y)
    {
        XImage* image = XGetImage(tray_, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    // The root position 205, 15 is what the test later expects from GetCursorPos. It differs from
    // the position 5, 5 inside the window, so a mix-up of the two would show.
    void Press(::Window w, unsigned button, bool down)
    {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xbutton.type = down ? ButtonPress : ButtonRelease;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(tray_);
        e.xbutton.button = button;
        e.xbutton.x = 5;
        e.xbutton.y = 5;
        e.xbutton.x_root = 205;
        e.xbutton.y_root = 15;
        e.xbutton.time = 1000;
        e.xbutton.same_screen = True;
        XSendEvent(tray_, w, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
        XFlush(tray_);
    }

    XvfbServer server_;
    std::string display_;
    Display* tray_ = nullptr;
    ::Window trayWindow_ = 0;
};

// A 16 x 16 icon of one opaque colour.
HICON SolidIcon(COLORREF color)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 16;
    bmi.bmiHeader.biHeight = -16;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP colorBits = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<DWORD*>(bits);
    // A COLORREF has red in its low byte and the bitmap has blue there, so the channels are placed
    // one by one: RGB(255, 0, 0) is 0x000000FF and becomes 0xFFFF0000.
    for (int i = 0; i < 256; ++i)
        px[i] = 0xFF000000u | (static_cast<DWORD>(GetRValue(color)) << 16) |
                (static_cast<DWORD>(GetGValue(color)) << 8) | GetBValue(color);
    // At one bit per pixel, 16 rows of 2 bytes make 32; zero bits mark the pixels as opaque.
    BYTE zeros[32] = {};
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, zeros);
    ICONINFO info{TRUE, 0, 0, mask, colorBits};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so the originals can go.
    DeleteObject(mask);
    DeleteObject(colorBits);
    return icon;
}

TEST_F(NotifyIconX11Test, IconDocksShowsAndTakesClicks)
{
    HICON red = SolidIcon(RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    NOTIFYICONDATAA d = Record("tip", red);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));

    XEvent e;
    Atom opcode = XInternAtom(tray_, "_NET_SYSTEM_TRAY_OPCODE", False);
    ASSERT_TRUE(TrayEvent(ClientMessage, &e)) << "no dock request";
    EXPECT_EQ(e.xclient.message_type, opcode);
    EXPECT_EQ(e.xclient.data.l[1], 0); // the dock request
    ::Window icon = static_cast<::Window>(e.xclient.data.l[2]);
    ASSERT_NE(icon, 0u);

    XReparentWindow(tray_, icon, trayWindow_, 0, 0);
    XMapWindow(tray_, icon);
    XSync(tray_, False);
    EXPECT_TRUE(Within2s([&] { return Pixel(icon, 12, 12) == 0xFF0000; })) << std::hex << Pixel(icon, 12, 12);

    // A change of icon is drawn.
    HICON blue = SolidIcon(RGB(0, 0, 255));
    NOTIFYICONDATAA m = Record("tip", blue);
    m.uFlags = NIF_ICON;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &m));
    EXPECT_TRUE(Within2s([&] { return Pixel(icon, 12, 12) == 0x0000FF; }));

    Press(icon, Button3, true);
    Press(icon, Button3, false);
    ASSERT_TRUE(Within2s([&] { return gCallbacks.size() >= 2; }));
    EXPECT_EQ(gCallbacks[0].wParam, 100u);
    EXPECT_EQ(gCallbacks[0].lParam, static_cast<LPARAM>(WM_RBUTTONDOWN));
    EXPECT_EQ(gCallbacks[1].lParam, static_cast<LPARAM>(WM_RBUTTONUP));
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 205); // a menu opened by the click appears where it was
    EXPECT_EQ(at.y, 15);

    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    bool destroyed = false;
    // Other windows' events are passed over until the icon's turns up or two seconds pass without
    // any.
    while (!destroyed && TrayEvent(DestroyNotify, &e))
        destroyed = e.xdestroywindow.window == icon;
    EXPECT_TRUE(destroyed);
    DestroyIcon(red);
    DestroyIcon(blue);
}

} // namespace

#endif
