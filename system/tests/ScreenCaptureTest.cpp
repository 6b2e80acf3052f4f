/*
 * Compares captured bitmaps pixel by pixel with a desktop whose contents are known. Most tests
 * capture a framebuffer in memory filled with Pattern; the X11 fixture starts a private Xvfb and
 * installs a screen grabber that reads from it instead. A test picks a mode and an area through
 * the setters, checks the area that the getters report after rounding and clamping, then calls
 * Capture and reads the bitmap through Pixel. The fixture owns the framebuffer, windows and
 * cursor, and detaches them from the platform before they go away.
 */
#include "zksystem/ScreenCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plat/gdi/screengrab.h"
#include "plat/user.h"
#include "plat/user/screengrab.h"

extern char** environ;

namespace {

// Every pixel of the desktop framebuffer tells where it is.
uint32_t Pattern(LONG x, LONG y) { return (uint32_t(x) << 12) | uint32_t(y); }

// Neither colour can be mistaken for the desktop: Pattern reaches 0x00FF0000 only at x = 4080, far
// to the right of the screens used here.
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kCursorColor = 0x00FF0000;

struct Area {
    int x, y, w, h;
    bool operator==(const Area&) const = default;
};

// GoogleTest finds this by argument type, so a failed comparison prints something like "112x64 at
// 10,20" instead of raw bytes.
void PrintTo(const Area& a, std::ostream* os) { *os << a.w << "x" << a.h << " at " << a.x << "," << a.y; }

const char* WindowClass()
{
    // The static's initialiser runs once per process, so the class is registered on the first call
    // only.
    static const char* name = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ScreenCaptureTestWindow";
        RegisterClassExA(&wc);
        return "ScreenCaptureTestWindow";
    }();
    return name;
}

// A headless desktop of the given size holding Pattern.
class ScreenCaptureTest : public ::testing::Test {
protected:
    // Can be called again within a test. Resizing may move the pixels, so the surface must be
    // handed over again each time.
    void UseScreen(LONG width, LONG height)
    {
        width_ = width;
        height_ = height;
        screen_.resize(size_t(width) * size_t(height));
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x)
                screen_[size_t(y) * size_t(width) + size_t(x)] = Pattern(x, y);
        PlatSurface s{reinterpret_cast<BYTE*>(screen_.data()), width, height, width * 4};
        PlatSetScreenSurface(&s);
    }
    void SetUp() override { UseScreen(1024, 768); }
    void TearDown() override
    {
        for (HWND w : windows_)
            DestroyWindow(w);
        // The cursor is deselected before it is destroyed, so the platform is not left showing a
        // dead handle.
        SetCursor(nullptr);
        if (cursor_)
            DestroyCursor(cursor_);
        // screen_ outlives TearDown, so the surface is detached while its pixels still exist.
        PlatSetScreenSurface(nullptr);
    }

    HWND Window(int x, int y, int w, int h)
    {
        HWND hwnd = CreateWindowExA(0, WindowClass(), "w", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                    nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        windows_.push_back(hwnd);
        PlatPumpMessages();
        return hwnd;
    }

    // A 32 x 32 cursor that shows a 4 x 4 block in its top left corner,
    // with its hot spot at (1, 1).
    HCURSOR BlockCursor()
    {
        std::vector<uint32_t> colour(32 * 32, 0);
        // One bit per pixel makes 32 / 8 = 4 bytes a row, and the leftmost pixel is the highest
        // bit. 0x0F therefore clears the bits of the first four pixels, where the colour shows,
        // and leaves the next four transparent.
        std::vector<BYTE> mask(4 * 32, 0xFF); // 1: the screen shows through
        for (int y = 0; y < 4; ++y) {
            mask[size_t(y) * 4] = 0x0F;
            for (int x = 0; x < 4; ++x)
                colour[size_t(y) * 32 + size_t(x)] = kCursorColor;
        }
        HBITMAP c = CreateBitmap(32, 32, 1, 32, colour.data());
        HBITMAP m = CreateBitmap(32, 32, 1, 1, mask.data());
        // FALSE makes this a cursor, for which the two 1s are the hot spot.
        ICONINFO info{FALSE, 1, 1, m, c};
        cursor_ = CreateIconIndirect(&info);
        // CreateIconIndirect makes its own copies of the bitmaps, so these two remain ours to
        // delete.
        DeleteObject(c);
        DeleteObject(m);
        return cursor_;
    }

    // A pixel of the captured picture, (0, 0) its top left.
    static uint32_t Pixel(CScreenCapture& cap, LONG x, LONG y)
    {
        DIBSECTION ds{};
        EXPECT_EQ(GetObjectA(cap.GetBitmap(), sizeof(ds), &ds), int(sizeof(ds)));
        LONG height = ds.dsBmih.biHeight;
        // A positive height means the rows are stored bottom up: with 768 rows, the top line y = 0
        // is row 767. A negative height means they are stored top down.
        LONG row = height > 0 ? height - 1 - y : y;
        const BYTE* bits = static_cast<const BYTE*>(ds.dsBm.bmBits);
        // Rows are stepped by the bitmap's own byte width, and the mask drops the unused top byte
        // of each pixel.
        return reinterpret_cast<const uint32_t*>(bits + size_t(row) * size_t(ds.dsBm.bmWidthBytes))[x] & 0xFFFFFF;
    }

    // Every pixel of the area's picture is the screen's under it.
    static void ExpectScreenCopy(CScreenCapture& cap, LONG w, LONG h)
    {
        // The origin is read after the capture, so the window or pointer that sets it must not
        // have moved in between.
        LONG ox = cap.GetX(), oy = cap.GetY();
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                ASSERT_EQ(Pixel(cap, x, y), Pattern(ox + x, oy + y)) << x << "," << y;
    }

    static Area AreaOf(CScreenCapture& c) { return Area{c.GetX(), c.GetY(), c.GetWidth(), c.GetHeight()}; }

    LONG width_ = 0, height_ = 0;
    std::vector<uint32_t> screen_;
    std::vector<HWND> windows_;
    HCURSOR cursor_ = nullptr;
};

TEST_F(ScreenCaptureTest, AdjustWidthRoundsToTheBlockWithAMinimumOf32)
{
    // With block 4, 1366 becomes 341 * 4 = 1364 or, rounded up, 1368. 10 rounds up to 16 and is
    // then raised to 32. 65535 would round up to 65536, which a USHORT cannot hold, so it falls
    // back to 1023 * 64 = 65472.
    struct Case {
        USHORT block, value;
        bool up;
        USHORT expected;
    } cases[] = {
        {4, 1366, false, 1364}, {4, 1366, true, 1368}, {64, 1024, false, 1024}, {16, 100, true, 112},
        {16, 100, false, 96},   {16, 10, true, 32},    {16, 31, false, 32},     {1, 33, true, 33},
        {64, 65535, true, 65472},
    };
    for (const Case& c : cases) {
        CScreenCapture cap;
        cap.SetBlockSize(c.block);
        EXPECT_EQ(cap.AdjustWidth(c.value, c.up), c.expected) << c.block << " " << c.value << " " << c.up;
    }
}

TEST_F(ScreenCaptureTest, BlockSizeTakesOnlyPowersOfTwoUpTo64)
{
    CScreenCapture cap;
    EXPECT_EQ(cap.GetBlockSize(), 4);
    // 0, 3 and 12 are not powers of two and 128 is too large. A refused size leaves the former one
    // in place.
    for (USHORT bad : {0, 3, 12, 128}) {
        cap.SetBlockSize(bad);
        EXPECT_EQ(cap.GetBlockSize(), 4) << bad;
    }
    cap.SetBlockSize(8);
    EXPECT_EQ(cap.GetBlockSize(), 8);
}

TEST_F(ScreenCaptureTest, WholeScreenIsCopiedExactly)
{
    CScreenCapture cap;
    EXPECT_EQ(cap.GetScreenWidth(), 1024);
    EXPECT_EQ(cap.GetScreenHeight(), 768);
    EXPECT_EQ(cap.GetColor(), kColorRgb32);
    EXPECT_EQ(AreaOf(cap), (Area{0, 0, 1024, 768}));
    cap.SetBlockSize(64);
    EXPECT_EQ(AreaOf(cap), (Area{0, 0, 1024, 768}));
    ASSERT_TRUE(cap.Capture());
    ExpectScreenCopy(cap, 1024, 768);
}

TEST_F(ScreenCaptureTest, WholeScreenWidthIsRoundedDown)
{
    UseScreen(1366, 100);
    CScreenCapture cap;
    // Rounding up to 1368 would read two pixels past the edge, so the whole screen is rounded
    // down. The height of 100 is already a multiple of 4.
    EXPECT_EQ(AreaOf(cap), (Area{0, 0, 1364, 100}));
    ASSERT_TRUE(cap.Capture());
    ExpectScreenCopy(cap, 1364, 100);
}

TEST_F(ScreenCaptureTest, RegionAreaIsRoundedAndKeptOnTheScreen)
{
    // Sizes are rounded up to the block first and the position is corrected afterwards. In the
    // third case 50 becomes 52, so x moves to 1024 - 100 = 924 and y to 768 - 52 = 716. In the
    // 1022 x 766 case 1020 would become 1024, so it drops to 1016 and x to 6. In the last case
    // even the minimum of 32 does not fit 30 rows, and the height is 30 although that is no
    // multiple of 16.
    struct Case {
        LONG screenW, screenH;
        USHORT block, x, y, w, h;
        Area expected;
    } cases[] = {
        {1024, 768, 16, 10, 20, 100, 50, {10, 20, 112, 64}},
        {1024, 768, 4, 5, 6, 10, 10, {5, 6, 32, 32}},
        // Past the right and bottom edges: moved back onto the screen.
        {1024, 768, 4, 1000, 760, 100, 50, {924, 716, 100, 52}},
        // A zero size: the whole screen, from the corner.
        {1024, 768, 4, 10, 20, 0, 50, {0, 0, 1024, 52}},
        {1024, 768, 4, 10, 20, 2000, 50, {0, 20, 1024, 52}},
        // Rounding up would read past the edge: cut to the screen.
        {1022, 766, 8, 30, 40, 1020, 765, {6, 6, 1016, 760}},
        {40, 30, 16, 0, 0, 20, 20, {0, 0, 32, 30}},
    };
    for (const Case& c : cases) {
        UseScreen(c.screenW, c.screenH);
        CScreenCapture cap;
        cap.SetBlockSize(c.block);
        cap.SetCapture(kScreenCaptureRegion);
        cap.SetX(c.x);
        cap.SetY(c.y);
        cap.SetWidth(c.w);
        cap.SetHeight(c.h);
        Area a = AreaOf(cap);
        EXPECT_EQ(a, c.expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        // Holds whatever the table says: an area that leaves the screen would read outside the
        // framebuffer.
        EXPECT_LE(a.x + a.w, c.screenW);
        EXPECT_LE(a.y + a.h, c.screenH);
    }
}

TEST_F(ScreenCaptureTest, RegionIsCopiedExactly)
{
    CScreenCapture cap;
    cap.SetBlockSize(16);
    cap.SetCapture(kScreenCaptureRegion);
    cap.SetX(300);
    cap.SetY(200);
    cap.SetWidth(100);
    cap.SetHeight(50);
    ASSERT_TRUE(cap.Capture());
    EXPECT_EQ(Pixel(cap, 0, 0), Pattern(300, 200));
    ExpectScreenCopy(cap, 112, 64);
}

TEST_F(ScreenCaptureTest, WindowModeFollowsTheWindowAndStopsWhenItIsMinimisedOrGrown)
{
    HWND w = Window(40, 30, 100, 50);
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureWindow);
    cap.SetWindow(w);
    // 50 rows round up to 52, so the picture includes two rows of desktop below the window.
    EXPECT_EQ(AreaOf(cap), (Area{40, 30, 100, 52}));
    ASSERT_TRUE(cap.Capture());
    // The window only supplies the area here. Nothing paints it into the framebuffer, so the
    // picture is still Pattern.
    ExpectScreenCopy(cap, 100, 52);

    // Moved: the area follows, at its first size.
    SetWindowPos(w, nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(AreaOf(cap), (Area{60, 70, 100, 52}));

    ShowWindow(w, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(w));
    // Minimising makes the capture fail but does not end the mode: after restoring, the same
    // object captures again.
    EXPECT_FALSE(cap.Capture());
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(cap.Capture());

    // Growing from 100 to 120 is different from moving: the width is then reported as 0 and the
    // capture fails.
    SetWindowPos(w, nullptr, 0, 0, 120, 50, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(cap.GetWidth(), 0);
    EXPECT_FALSE(cap.Capture());
}

TEST_F(ScreenCaptureTest, WindowModeWithoutAWindowTakesTheForegroundWindow)
{
    HWND w = Window(8, 16, 64, 40);
    SetForegroundWindow(w);
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureWindow);
    EXPECT_EQ(cap.GetWindow(), w);
    // 64 and 40 are multiples of the default block of 4, so the area is exactly the window's.
    EXPECT_EQ(AreaOf(cap), (Area{8, 16, 64, 40}));
}

TEST_F(ScreenCaptureTest, CursorModeCentresOnThePointerWithinTheScreen)
{
    // The origin is the pointer less half the size, 100, kept between 0 and 824 across and 0 and
    // 568 down. So (500, 300) gives (400, 200), while (1014, 758) would give (914, 658) and is
    // held at (824, 568).
    struct Case {
        int px, py;
        Area expected;
    } cases[] = {
        {50, 50, {0, 0, 200, 200}},
        {500, 300, {400, 200, 200, 200}},
        {1014, 758, {824, 568, 200, 200}},
    };
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureCursor);
    cap.SetWidth(200);
    cap.SetHeight(200);
    for (const Case& c : cases) {
        SetCursorPos(c.px, c.py);
        EXPECT_EQ(AreaOf(cap), c.expected) << c.px << "," << c.py;
    }
    SetCursorPos(1014, 300);
    ASSERT_TRUE(cap.Capture());
    EXPECT_EQ(Pixel(cap, 0, 0), Pattern(824, 200));
    ExpectScreenCopy(cap, 200, 200);
}

TEST_F(ScreenCaptureTest, CursorIsDrawnAtItsHotSpotOnlyWhenWanted)
{
    SetCursor(BlockCursor());
    SetCursorPos(100, 100);
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureRegion);
    cap.SetX(64);
    cap.SetY(64);
    cap.SetWidth(64);
    cap.SetHeight(64);
    EXPECT_EQ(cap.GetCurrentCursor(), cursor_);

    // No cursor has been asked for yet, so the picture must be plain desktop although the pointer
    // lies inside the region.
    ASSERT_TRUE(cap.Capture());
    ExpectScreenCopy(cap, 64, 64);

    cap.SetWantCursor(true);
    ASSERT_TRUE(cap.Capture());
    // The hot spot (1, 1) lies on the pointer at (100, 100): the cursor
    // covers (99, 99) to (102, 102) on the screen.
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; ++x) {
            // The region starts at 64, so screen column 99 is 99 - 64 = 35 in the picture, and the
            // block covers 35 to 38 both ways.
            bool under = x >= 35 && x < 39 && y >= 35 && y < 39;
            ASSERT_EQ(Pixel(cap, x, y), under ? kCursorColor : Pattern(64 + x, 64 + y)) << x << "," << y;
        }

    // A hidden cursor draws nothing.
    SetCursor(nullptr);
    ASSERT_TRUE(cap.Capture());
    ExpectScreenCopy(cap, 64, 64);
}

TEST_F(ScreenCaptureTest, ALargerBitmapGetsWhiteStripsRightAndBelow)
{
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureRegion);
    cap.SetX(10);
    cap.SetY(10);
    cap.SetWidth(32);
    cap.SetHeight(32);
    // The area stays 32 x 32 inside a 40 x 36 bitmap, which leaves 8 columns on the right and 4
    // rows below to be filled white.
    cap.SetBitmapWidth(40);
    cap.SetBitmapHeight(36);
    EXPECT_EQ(cap.GetBitmapWidth(), 40);
    ASSERT_TRUE(cap.Capture());
    for (LONG y = 0; y < 36; ++y)
        for (LONG x = 0; x < 40; ++x)
            ASSERT_EQ(Pixel(cap, x, y), x >= 32 || y >= 32 ? kWhite : Pattern(10 + x, 10 + y)) << x << "," << y;

    // Setting the size lets the bitmap follow the area again.
    cap.SetWidth(64);
    // Each setter affects its own direction only: the bitmap's width follows the area to 64, while
    // its height keeps the 36 set before.
    EXPECT_EQ(cap.GetBitmapWidth(), 64);
    EXPECT_EQ(cap.GetBitmapHeight(), 36);
}

// The X display under a private Xvfb, read through the screen grabber.
class ScreenCaptureX11Test : public ScreenCaptureTest {
protected:
    static std::string FindXvfb()
    {
        // posix_spawn does not search PATH, so a full path is needed. When none is found, the
        // empty result makes SetUp skip the test.
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
            std::string candidate = std::string(dir) + "/Xvfb";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return "";
    }

    void SetUp() override
    {
        UseScreen(320, 240);
        std::string xvfb = FindXvfb();
        if (xvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        std::string fd = std::to_string(fds[1]);
        // With -displayfd the server picks a free display number itself and writes it, followed by
        // a newline, to the inherited end of the pipe. Tests running side by side thus do not
        // fight over a number. -br makes the root window black, which the tests below rely on.
        std::vector<std::string> args{xvfb, "-displayfd", fd, "-screen", "0", "320x240x24", "-br", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&server_, xvfb.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        // With our copy closed, the server holds the only write end. If it dies, the read below
        // sees the end of the pipe at once instead of waiting for the timeout.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The ten seconds apply to each wait, not to the whole number. A newline, the end of the
        // pipe or a timeout ends the loop, and if no digit came the test is skipped.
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
        if (!PlatUseX11Display(display_.c_str()) || !PlatOpenX11ScreenGrab(display_.c_str()))
            GTEST_SKIP() << "no X11 support in this build";
        PlatScreenGrabber grabber{PlatX11GrabScreen, PlatX11GrabCursor};
        PlatSetScreenGrabber(&grabber);
    }

    // Runs even when SetUp skipped or failed half way, so each step has to cope with a server that
    // was never started.
    void TearDown() override
    {
        for (HWND w : windows_)
            DestroyWindow(w);
        // The base TearDown walks this list again, so it must be empty by then or the windows
        // would be destroyed twice.
        windows_.clear();
        // The grabber is removed before the connection it reads from is closed, and the server is
        // stopped only after both connections are gone.
        PlatSetScreenGrabber(nullptr);
        PlatCloseX11ScreenGrab();
        PlatCloseX11Display();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            // Waiting collects the ended process, so no zombie stays behind after each test.
            waitpid(server_, nullptr, 0);
        }
        ScreenCaptureTest::TearDown();
    }

    pid_t server_ = 0;
    std::string display_;
};

TEST_F(ScreenCaptureX11Test, ARegionOfAWindowShowsItsColour)
{
    HWND w = Window(40, 30, 64, 48);
    PlatWindowSurface s{};
    ASSERT_TRUE(PlatGetWindowSurface(w, &s));
    for (LONG y = 0; y < s.height; ++y)
        for (LONG x = 0; x < s.width; ++x)
            reinterpret_cast<uint32_t*>(s.bits + y * s.stride)[x] = 0x0020C040;
    PlatWindowDrawn(w, nullptr);

    // The region reaches 8 pixels past the window on the right and below.
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureRegion);
    cap.SetX(40);
    cap.SetY(30);
    cap.SetWidth(72);
    cap.SetHeight(56);
    ASSERT_EQ(cap.GetScreenWidth(), 320);
    // The server shows the drawing in its own time, so the capture is repeated every 20 ms for up
    // to five seconds. The window's first and last pixels, (0, 0) and (63, 47), serve as the sign
    // that it has arrived.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(cap.Capture());
        shown = Pixel(cap, 0, 0) == 0x0020C040 && Pixel(cap, 63, 47) == 0x0020C040;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(shown) << std::hex << Pixel(cap, 0, 0);
    // The region is 72 x 56 over a 64 x 48 window, and the strip outside the window shows the
    // black root.
    for (LONG y = 0; y < 56; ++y)
        for (LONG x = 0; x < 72; ++x)
            ASSERT_EQ(Pixel(cap, x, y), x < 64 && y < 48 ? 0x0020C040u : 0u) << x << "," << y;

}

TEST_F(ScreenCaptureX11Test, TheDisplaysCursorIsDrawnAroundThePointer)
{
    // The server's own cursor over the black root, away from any window.
    POINT p{-1, -1};
    HCURSOR cursor = nullptr;
    ASSERT_TRUE(PlatGetScreenPointer(&p, &cursor));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(CScreenCapture().GetCurrentCursor(), cursor);
    CScreenCapture cap;
    cap.SetCapture(kScreenCaptureCursor);
    cap.SetWidth(64);
    cap.SetHeight(64);
    // Counts the pixels that are not black in the latest picture. Over a black root these can only
    // come from the cursor.
    auto lit = [&] {
        int n = 0;
        for (LONG y = 0; y < 64; ++y)
            for (LONG x = 0; x < 64; ++x)
                n += Pixel(cap, x, y) != 0;
        return n;
    };
    ASSERT_TRUE(cap.Capture());
    EXPECT_EQ(lit(), 0);
    cap.SetWantCursor(true);
    ASSERT_TRUE(cap.Capture());
    // The shape of the server's cursor is not known here, so the test asks only that something was
    // drawn.
    EXPECT_GT(lit(), 0);
}

}  // namespace
