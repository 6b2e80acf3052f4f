// The program as ./run.sh starts it, on a private Xvfb: its main window,
// a recording made by clicks, and the window's picture.
#include "RecorderTestSupport.h"

#include "XvfbServer.h"

#include "zkpanels/OutputFormatSelector.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

// Drives a separately spawned copy of the program over a plain Xlib connection, so only X
// requests, pixels, the exit status and the finished file tell the test anything. A first run
// inside the test's own process writes the settings the copy will read. The copy then gets a
// filtered environ that points it at the private display. Window lookup comes first and yields the
// id that clicks, pictures and colour checks use. The process id and the display connection are
// shared with TearDown, which cleans up whatever a failed assertion leaves.
extern char** environ;

using namespace recordertest;

namespace {

// Copies a picture into the folder ZK_KEEP_PNG names, if any.
void KeepFile(const std::string& path, const char* name)
{
    const char* keep = getenv("ZK_KEEP_PNG");
    // An empty value counts as unset. Overwriting lets a repeated run replace its earlier
    // pictures, where copy_file would otherwise throw.
    if (keep && *keep)
        std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// A window read before it is mapped answers BadMatch: the test asks again.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    // Xlib ignores the value; what matters is returning, since its default handler exits the
    // process. The failed call then reports zero or null, which the helpers check.
    return 0;
}

class RecorderX11Test : public RecorderFixture {
protected:
    bool Viewable(::Window window)
    {
        XWindowAttributes a{};
        // IsViewable also needs every ancestor to be mapped. A window that has vanished makes the
        // query fail and counts as not viewable.
        return XGetWindowAttributes(mDisplay, window, &a) && a.map_state == IsViewable;
    }
    void TearDown() override
    {
        // Zero means no child is left to end: it never started, or the test has already reaped it.
        // The guard matters because kill with pid 0 would signal the test's own process group.
        if (mProgram > 0) {
            kill(mProgram, SIGKILL);
            waitpid(mProgram, nullptr, 0);
        }
        if (mDisplay)
            XCloseDisplay(mDisplay);
        RecorderFixture::TearDown();
    }

    // The X window of that name, anywhere in the tree.
    ::Window Named(const char* prefix, ::Window under)
    {
        ::Window rootBack, parent, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (!XQueryTree(mDisplay, under, &rootBack, &parent, &children, &count))
            return 0;
        // Depth first: a child's own title is tried before its descendants, and the first match
        // ends the search at every level. The match is a prefix, so text after it in the title
        // does no harm.
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(mDisplay, children[i], &title) && title) {
                if (std::string(title).rfind(prefix, 0) == 0)
                    found = children[i];
                XFree(title);
            }
            if (!found)
                found = Named(prefix, children[i]);
        }
        if (children)
            XFree(children);
        return found;
    }

    void ClickAt(::Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        // The event carries both window and root coordinates, and a sent event gets neither filled
        // in by the server.
        XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = mDisplay;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(mDisplay);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.x_root = rootX;
            event.xbutton.y_root = rootY;
            event.xbutton.button = Button1;
            // X reports the button state from just before the event: nothing held at the press,
            // button 1 held at the release.
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            XSendEvent(mDisplay, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            // Without the flush the event could sit in Xlib's output buffer through the sleep.
            XFlush(mDisplay);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }

    // The window's pixels as a PNG (through ffmpeg's raw video reader).
    bool Shot(::Window window, const std::string& path)
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(mDisplay, window, &a))
            return false;
        XImage* image = XGetImage(mDisplay, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        std::string raw;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                // The shifts take the pixel as 0xRRGGBB, which fits the 24-bit screen the test
                // starts: 0xAEAEFF is written as the bytes AE, AE, FF.
                const unsigned long p = XGetPixel(image, x, y);
                raw.push_back(static_cast<char>((p >> 16) & 0xFF));
                raw.push_back(static_cast<char>((p >> 8) & 0xFF));
                raw.push_back(static_cast<char>(p & 0xFF));
            }
        XDestroyImage(image);
        const std::string rgb = mFolder.File("shot.rgb");
        WriteWholeFile(rgb, raw);
        // The raw file has no header, so the size and pixel format must be given here and match
        // the three bytes per pixel written above.
        RunCommand("ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(a.width) + "x" +
            std::to_string(a.height) + " -i '" + rgb + "' '" + path + "' 2>&1");
        return std::filesystem::exists(path);
    }

    // Whether the pixel at (x, y) of the window is the recording window's
    // light blue.
    bool LightBlueAt(::Window window, int x, int y)
    {
        XImage* image = XGetImage(mDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
        // A failed read becomes 0, which is not the blue, so a caller can simply poll until the
        // window is painted.
        const unsigned long p = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image)
            XDestroyImage(image);
        return p == 0xAEAEFF;
    }

    // Stopped after TearDown has closed the connection to it.
    XvfbServer mServer;
    // The top-level X windows on show (the level picture is a child of the
    // main window, never one of its own).
    int ShownTopLevels()
    {
        ::Window rootBack, parent, *children = nullptr;
        unsigned count = 0;
        int shown = 0;
        // -1 can't be mistaken for a count, so a failed query fails the comparison with 1.
        if (!XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &rootBack, &parent, &children, &count))
            return -1;
        for (unsigned i = 0; i < count; ++i)
            shown += Viewable(children[i]) ? 1 : 0;
        if (children)
            XFree(children);
        return shown;
    }

    // Whether the level meter's green shows in a band of the window.
    bool GreenIn(::Window window, int x0, int y0, int x1, int y1)
    {
        // The band excludes x1 and y1: 400, 25, 570, 80 reads 170 by 55 pixels. The loops below
        // count from the band's own corner.
        XImage* image = XGetImage(mDisplay, window, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool green = false;
        for (int y = 0; y < y1 - y0 && !green; ++y)
            for (int x = 0; x < x1 - x0 && !green; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // Strong green with little red or blue. The window's light blue fails, its green
                // being 174, and white fails on its red.
                green = ((p >> 8) & 0xFF) > 180 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80;
            }
        XDestroyImage(image);
        return green;
    }

    pid_t mProgram = 0;
    Display* mDisplay = nullptr;
};

} // namespace

TEST_F(RecorderX11Test, RecordsByClicksInTheMainWindow)
{
    const std::string display = mServer.Start("800x600x24");
    if (display.empty())
        GTEST_SKIP() << mServer.Why();

    // The program directory: the program's binary, and the settings a
    // user made before (a file name, the paced test device).
    TempFolder program("zkcapture-program");
    const std::string exe = program.File("zkcapture");
    std::filesystem::copy_file(ZK_CAPTURE_EXE, exe);
    const std::string take = mFolder.File("clicked.wav");
    CRecorderMainDialog::SetSettingsFile(program.File("Tavolen.ini").c_str());
    UDirectShowSettings::SetSettingsFile(program.File("settings.ini").c_str());
    // This headless run stores the device and file name in the two ini files beside the copied
    // binary; it must finish before the spawn.
    RunProgram([&](CRecorderMainDialog& dialog) {
        UsePacedDevice(dialog);
        dialog.GetSettings().GetOutputFile().SetFilePath(take.c_str());
        dialog.PostMessage(WM_CLOSE);
    });

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // SetUp put ZK_HEADLESS into this environment, and the child must open real windows.
        // ZK_REGISTRY_ROOT is passed on, so the child sees the temporary registry.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("ZK_HEADLESS=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    // Pointers are taken only once env is complete, because a later push_back could move the
    // strings.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exeArg = exe;
    char* argv[] = {exeArg.data(), nullptr};
    ASSERT_EQ(posix_spawn(&mProgram, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    mDisplay = XOpenDisplay(display.c_str());
    ASSERT_NE(mDisplay, nullptr);
    XSetErrorHandler(&IgnoreXErrors);
    ::Window main = 0;
    // Up to 30 seconds, 600 tries of 50 ms. A window found but not yet viewable is set back to 0
    // so that the search goes on.
    for (int i = 0; i < 600 && !main; ++i) {
        main = Named("Zelkora Tavolen", DefaultRootWindow(mDisplay));
        if (main && !Viewable(main))
            main = 0;
        if (!main)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(main, 0u) << "the main window never showed";
    // Painted: the recording window's blue is there.
    bool painted = false;
    for (int i = 0; i < 200 && !painted; ++i) {
        painted = LightBlueAt(main, 300, 60);
        if (!painted)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(painted);
    EXPECT_FALSE(GreenIn(main, 400, 25, 570, 80)) << "no level meter before recording";
    ASSERT_TRUE(Shot(main, mFolder.File("ready.png")));
    KeepFile(mFolder.File("ready.png"), "recorder-ready.png");

    // Record, as a user clicks it; after a while the picture; Stop.
    ClickAt(main, 40, 57);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The level meter moves right of the recording window (as in
    // tests/reference/main-window-recording.png).
    EXPECT_TRUE(GreenIn(main, 400, 25, 570, 80));
    EXPECT_EQ(ShownTopLevels(), 1);
    ASSERT_TRUE(Shot(main, mFolder.File("recording.png")));
    KeepFile(mFolder.File("recording.png"), "recorder-recording.png");
    if (getenv("ZK_TEST_VERBOSE"))
        fprintf(stderr, "%s\n", RunCommand("xwininfo -root -tree -display " + display).c_str());
    ClickAt(main, 150, 57);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // The close box ends the program.
    XEvent close{};
    // The window manager protocol's close request, sent by hand: a format 32 message with
    // WM_DELETE_WINDOW as its first item. With an empty event mask it goes to the client that
    // created the window.
    close.xclient.type = ClientMessage;
    close.xclient.window = main;
    close.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, main, False, NoEventMask, &close);
    XFlush(mDisplay);
    int status = -1;
    for (int i = 0; i < 400; ++i) {
        // Polls without blocking for about 20 seconds. Clearing mProgram after the reaping keeps
        // TearDown from killing a process id that may since belong to another process.
        if (waitpid(mProgram, &status, WNOHANG) == mProgram) {
            mProgram = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (mProgram != 0 && getenv("ZK_TEST_VERBOSE")) {
        Shot(main, mFolder.File("after.png"));
        KeepFile(mFolder.File("after.png"), "recorder-after.png");
        fprintf(stderr, "%s\n", RunCommand("xwininfo -root -tree -display " + display).c_str());
    }
    ASSERT_EQ(mProgram, 0) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const double duration = ProbeDuration(take);
    // The clicks lie a little over 2.5 seconds apart, and the bounds leave room for a slow start
    // and for the pictures taken in between. A file that can't be probed gives -1 and fails here.
    EXPECT_GT(duration, 1.5);
    EXPECT_LT(duration, 4.0);
}
