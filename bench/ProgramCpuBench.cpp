// The recording program's CPU per recorded minute, against arecord
// recording the same device for the same time. The device is the tests'
// paced tone (44.1 kHz stereo 16-bit, in real time as from a sound card).
// The program runs as a user runs it, under a private Xvfb: its settings
// (the device, the file) are made once through its own dialog, then each
// round starts the binary, clicks Record, lets it record with its level
// meter and elapsed time running, clicks Stop and closes it. Our CPU is
// the program's (all threads, from /proc) from the Record click to the
// Stop click; arecord's is its whole process (RUSAGE_CHILDREN). The
// check: both files are WAVs of 44.1 kHz stereo 16-bit and near the same
// length. Rounds alternate which side runs first; prints the median
// ratio and its spread.
//
// Flags: --rounds=N (default 5), --seconds=S recorded per side (default 30).
// Goal: at most 1.5x arecord's CPU.
#include "TempFolder.h"
#include "XvfbServer.h"

#include "plat/afx.h"
#include "plat/user.h"

#include "zkcapture/RecorderApp.h"
#include "zkcapture/RecorderMainDialog.h"
#include "zkengine/DirectShowSettings.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Measures two recorders by running each as a child process and reading its CPU time from the
// kernel. main first builds a private ALSA configuration, filter registry and program folder, and
// passes them on through environment variables, which must be set before the children start. The
// settings are then made by running the application inside this process with hooks in place of a
// user. After that a virtual X server starts, and copies of the program are driven on it with
// synthetic X events, found by window title. The helpers share the display connection through
// globals that main sets before the first round.
extern char** environ;

namespace {

// Used both for the description in asound.conf and for the device chosen in the settings, so the
// two cannot drift apart.
constexpr const char* kDevice = "ZK Paced Tone";
Display* gDisplay = nullptr;
std::string gDisplayName;
// The dialog hook is a plain function with no argument for the path, so WriteSettings leaves it
// here before the dialog runs.
std::string gTake;

// Xlib's default handler ends the process on an error. A window can vanish between being listed
// and being queried, and with this handler that query just fails.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// The settings a user makes once: the paced device, the file to record to.
void SettingsScript(HWND dialog)
{
    // The hook may be given other dialogs as well; those fail the cast and are cancelled. The main
    // dialog gets its settings and then a posted close, which is handled after the hook has
    // returned.
    auto* main = dynamic_cast<CRecorderMainDialog*>(CWnd::FromHandlePermanent(dialog));
    if (main) {
        main->GetSettings().GetAudioSource().SetDevice(kDevice);
        main->GetSettings().GetOutputFile().SetFilePath(gTake.c_str());
        ::PostMessageA(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
        return;
    }
    ::EndDialog(dialog, IDCANCEL);
}

// Answers OK at once so that a message box cannot stall the unattended run, and prints its text to
// show what happened.
int AnswerBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    std::fprintf(stderr, "message box: %s\n", text ? text : "");
    return IDOK;
}

bool WriteSettings(const std::string& programDir, const std::string& take)
{
    gTake = take;
    // Headless mode is for this phase alone and is unset below, since the measured program has to
    // show real windows.
    setenv("ZK_HEADLESS", "1", 1);
    CRecorderMainDialog::SetSettingsFile((programDir + "/Tavolen.ini").c_str());
    UDirectShowSettings::SetSettingsFile((programDir + "/settings.ini").c_str());
    PLATDIALOGHOOK oldDialog = PlatSetDialogHook(&SettingsScript);
    PLATMESSAGEBOXHOOK oldBox = PlatSetMessageBoxHook(&AnswerBox);
    {
        // The inner scope destroys the application while both hooks are still installed.
        CRecorderApp app;
        app.InitInstance();
        app.ExitInstance();
    }
    if (HWND splash = FindWindowA(nullptr, "Splash"))
        DestroyWindow(splash);
    // Handles messages still queued, those of the destroyed splash window included, before the
    // hooks are put back.
    PlatPumpMessages();
    PlatSetDialogHook(oldDialog);
    PlatSetMessageBoxHook(oldBox);
    CRecorderMainDialog::SetSettingsFile(nullptr);
    UDirectShowSettings::SetSettingsFile(nullptr);
    unsetenv("ZK_HEADLESS");
    // The file on disk is the proof of success; the results of the application calls are not used.
    return std::filesystem::exists(programDir + "/Tavolen.ini");
}

// IsViewable needs the window and its ancestors to be mapped. A window that is already gone fails
// the query and counts as not shown.
bool Viewable(Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(gDisplay, w, &a) && a.map_state == IsViewable;
}

// Searches only the direct children of the root window, where top-level windows sit as long as no
// window manager wraps them in frames. Answers 0 when no shown title starts with the prefix.
Window ShownNamed(const char* prefix)
{
    Window rootBack, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(gDisplay, DefaultRootWindow(gDisplay), &rootBack, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(gDisplay, children[i], &title) && title) {
            if (std::string(title).rfind(prefix, 0) == 0 && Viewable(children[i]))
                found = children[i];
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

void ClickAt(Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    // A button event carries its position relative to the window and to the root, so the second
    // pair is worked out here.
    XTranslateCoordinates(gDisplay, window, DefaultRootWindow(gDisplay), x, y, &rootX, &rootY, &child);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = gDisplay;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(gDisplay);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        event.xbutton.button = Button1;
        // The state field tells which buttons were down just before the event: none for the press,
        // button 1 for the release.
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.same_screen = True;
        XSendEvent(gDisplay, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush(gDisplay);
        // Holds the button for 60 ms and then pauses as long again, so a click takes about 120 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

// Whether the level meter's green shows in a band of the window.
bool GreenIn(Window window, int x0, int y0, int x1, int y1)
{
    // Fails, and so answers false, when the band does not lie within the window or the window is
    // not viewable.
    XImage* image = XGetImage(gDisplay, window, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool green = false;
    for (int y = 0; y < y1 - y0 && !green; ++y)
        for (int x = 0; x < x1 - x0 && !green; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Reads the pixel as 0xRRGGBB, which fits the 24-bit screen main asks for. 0x00FF00
            // passes; white fails on its red and blue. One such pixel is enough.
            green = ((p >> 8) & 0xFF) > 180 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80;
        }
    XDestroyImage(image);
    return green;
}

// User and system CPU seconds of a running process, all its threads.
double ProcessCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The process name stands in parentheses and may itself hold spaces or a closing one, so
    // fields are counted from the last parenthesis. A process that is gone gives an empty line and
    // -1.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < line.size()) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos)
            end = line.size();
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    // After the name: state is field 3, utime 14, stime 15.
    if (fields.size() < 13)
        return -1;
    // The kernel reports clock ticks. At 100 per second, 150 user and 50 system ticks make 2.0 s.
    const double tick = double(sysconf(_SC_CLK_TCK));
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;
}

// The total covers only children that have ended and been waited for, so a caller has to take its
// second reading after waitpid.
double ChildrenCpu()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The result points into the given strings, which must stay alive and unchanged until the spawn.
// The null at the end is what exec-style calls stop at.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// The program: started, Record clicked, `seconds` recorded, Stop clicked,
// closed. Answers its CPU seconds while recording; -1 on a failure.
double RecordWithProgram(const std::string& exe, double seconds, double* whole, bool* meter)
{
    std::vector<std::string> env;
    // Drops the caller's DISPLAY so that the entry added below is the only one, and ZK_HEADLESS so
    // that the program opens its windows.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("ZK_HEADLESS=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + gDisplayName);
    std::vector<std::string> args{exe};
    auto envp = Pointers(env);
    auto argv = Pointers(args);
    const double childrenBefore = ChildrenCpu();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    Window main = 0;
    // Waits up to 30 s (600 x 50 ms) for the main window. If it never shows, nothing is clicked
    // and cpu stays -1.
    for (int i = 0; i < 600 && !main; ++i) {
        main = ShownNamed("Zelkora Tavolen");
        if (!main)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    double cpu = -1;
    if (main) {
        // Settled: the window painted, the start-up's work done.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // Read after the settling second, so start-up cost counts only in the whole-process
        // figure.
        const double before = ProcessCpu(pid);
        ClickAt(main, 40, 57);
        const auto start = std::chrono::steady_clock::now();
        // Gives the meter time to move but stays inside the recording: 2 s for a 30 s run, 1.5 s
        // for the shortest, 3 s.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(2.0, seconds / 2)));
        *meter = *meter && GreenIn(main, 400, 25, 570, 80);
        // Waiting for a fixed moment, not for a further span, keeps the screen capture above from
        // lengthening the recording.
        std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
        ClickAt(main, 150, 57);
        // Lets the work of stopping happen before the second reading, which must be taken while
        // the process still exists.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double after = ProcessCpu(pid);
        if (before >= 0 && after >= 0)
            cpu = after - before;
        // The close box ends the program.
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = main;
        close.xclient.message_type = XInternAtom(gDisplay, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        // This is the message a window manager sends for the close box, so the program shuts down
        // by its normal path and not by a signal.
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(gDisplay, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(gDisplay, main, False, NoEventMask, &close);
        XFlush(gDisplay);
    }
    int status = 0;
    bool ended = false;
    // Polls for up to 10 s. A program whose window never appeared was not asked to close, so it
    // normally ends up in the kill below.
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        std::fprintf(stderr, "the program did not end\n");
        kill(pid, SIGKILL);
        // Reaping the killed process leaves no zombie and brings its time into the children's
        // total.
        waitpid(pid, &status, 0);
        cpu = -1;
    }
    *whole = ChildrenCpu() - childrenBefore;
    // The window must be gone before the next start looks for one.
    for (int i = 0; i < 2000 && ShownNamed("Zelkora Tavolen"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cpu;
}

double RecordWithArecord(const std::string& out, double seconds)
{
    // arecord takes whole seconds, so 10.4 becomes 10. The zkpaced device comes from the ALSA
    // configuration that main puts into the environment.
    std::vector<std::string> args{"arecord", "-q", "-D", "zkpaced", "-f", "S16_LE", "-r", "44100", "-c", "2",
                                  "-t", "wav", "-d", std::to_string(int(std::lround(seconds))), out};
    auto argv = Pointers(args);
    const double before = ChildrenCpu();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "arecord", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal or a non-zero exit code makes the round invalid, whatever CPU was used.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ChildrenCpu() - before;
}

// The exit status is not passed on, so a command that fails without printing looks the same as one
// with no output.
std::string Output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// "pcm_s16le,44100,2,<duration>" of a WAV file; empty when not one.
std::string WavShape(const std::string& path, double* duration)
{
    // The container is asked for first because the stream query names only the codec and its
    // format. A missing file prints nothing and so gives the empty answer, with the duration left
    // as the caller set it.
    const std::string format = Output("ffprobe -v error -show_entries format=format_name -of csv=p=0 '" + path +
                                      "' 2>/dev/null");
    if (format.rfind("wav", 0) != 0)
        return "";
    std::string stream = Output("ffprobe -v error -select_streams a:0 -show_entries "
                                "stream=codec_name,sample_rate,channels -of csv=p=0 '" +
                                path + "' 2>/dev/null");
    // The trailing newline has to go, as the caller compares the whole string.
    while (!stream.empty() && (stream.back() == '\n' || stream.back() == ' '))
        stream.pop_back();
    *duration = std::atof(Output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path +
                                 "' 2>/dev/null")
                              .c_str());
    return stream;
}

// Takes a copy, so the caller's round order survives the sort. An even count averages the middle
// two: 1.0, 1.2, 1.4, 1.8 gives 1.3. The list must not be empty, which the minimum of one round
// ensures.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    double seconds = 30;
    // Text that is not a number reads as 0 and is raised to the minimum, 1 round or 3 seconds.
    // Other arguments are ignored.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            seconds = std::max(3.0, std::atof(argv[i] + 10));
    }
    TempFolder folder("zkprogcpu");
    if (folder.Dir().empty())
        return 1;
    // The paced tone device, as the capture tests configure it.
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // ALSA reads it.
        std::ofstream(folder.File("asound.conf"))
            << "pcm_type.zkvanish { lib \"" << ZK_VANISH_PLUGIN << "\" }\n"
            << "pcm.zkpaced {\n type zkvanish\n frames 100000000\n pace 1\n"
            << " hint { show on description \"" << kDevice << "\" }\n}\n";
    }
    setenv("ALSA_CONFIG_PATH", folder.File("asound.conf").c_str(), 1);
    // A registry of the run's own holding the filter modules.
    setenv("ZK_REGISTRY_ROOT", folder.File("registry").c_str(), 1);
    // regsvr32 inherits the registry root set just above, so the modules are registered there. One
    // failure ends the run.
    for (const char* module : {"libzktiming.so", "libzkaudiofmt.so", "libzksinks.so", "libzkvideofx.so"}) {
        const std::string line = std::string("'") + ZK_BIN_DIR + "/regsvr32' /s '" + ZK_BIN_DIR + "/" + module + "'";
        if (std::system(line.c_str()) != 0) {
            std::fprintf(stderr, "cannot register %s\n", module);
            return 1;
        }
    }
    // The program directory: the binary and the settings made through it.
    std::filesystem::create_directories(folder.File("program"));
    const std::string programDir = folder.File("program");
    const std::string exe = programDir + "/zkcapture";
    // Running a copy keeps the settings files next to the binary without touching the build
    // folder.
    std::filesystem::copy_file(ZK_CAPTURE_EXE, exe);
    const std::string take = folder.File("ours.wav"), peerTake = folder.File("arecord.wav");
    if (!WriteSettings(programDir, take)) {
        std::fprintf(stderr, "the settings were not written\n");
        return 1;
    }

    XvfbServer server;
    // Depth 24 gives the pixel layout that GreenIn decodes.
    gDisplayName = server.Start("800x600x24");
    if (gDisplayName.empty()) {
        std::fprintf(stderr, "ProgramCpuBench: %s\n", server.Why().c_str());
        return 1;
    }
    gDisplay = XOpenDisplay(gDisplayName.c_str());
    if (!gDisplay)
        return 1;
    XSetErrorHandler(&IgnoreXErrors);

    std::vector<double> ratios, oursPerMinute, peerPerMinute, wholePerMinute;
    bool meter = true, shapesOk = true;
    std::string lastCheck;
    for (int r = 0; r < rounds; ++r) {
        double ours = -1, peer = -1, whole = 0;
        for (int side = 0; side < 2; ++side) {
            // Even rounds start with our program and odd ones with arecord, so a drift in machine
            // load does not always favour one side.
            const bool oursNow = (side == 0) == (r % 2 == 0);
            // Without this, a side that wrote nothing would be judged by its file from the round
            // before.
            std::filesystem::remove(oursNow ? take : peerTake);
            if (oursNow)
                ours = RecordWithProgram(exe, seconds, &whole, &meter);
            else
                peer = RecordWithArecord(peerTake, seconds);
        }
        double dOurs = 0, dPeer = 0;
        const std::string a = WavShape(take, &dOurs), b = WavShape(peerTake, &dPeer);
        // The lengths may differ by up to a second, because ours is set by two clicks and
        // arecord's by its own duration limit.
        const bool shapeOk = a == "pcm_s16le,44100,2" && a == b && std::fabs(dOurs - dPeer) <= 1.0;
        shapesOk = shapesOk && shapeOk;
        char check[160];
        std::snprintf(check, sizeof check, "ours %s %.2f s, arecord %s %.2f s", a.c_str(), dOurs, b.c_str(), dPeer);
        lastCheck = check;
        // Zero is refused along with -1: a reading below one clock tick would make the ratio
        // meaningless or divide by zero.
        if (ours <= 0 || peer <= 0) {
            std::fprintf(stderr, "round %d: a side failed (ours %.3f s, arecord %.3f s)\n", r + 1, ours, peer);
            return 1;
        }
        // Scales to one minute: at 30 s the factor is 2, so 0.45 s of CPU is reported as 0.9.
        const double perMinute = 60.0 / seconds;
        // Each ratio pairs two runs from the same round, and the result is the median of these,
        // not a ratio of medians.
        ratios.push_back(ours / peer);
        oursPerMinute.push_back(ours * perMinute);
        peerPerMinute.push_back(peer * perMinute);
        wholePerMinute.push_back(whole * perMinute);
        std::printf("round %d: zkcapture %.3f s CPU recording (%.3f s whole process), arecord %.3f s CPU, "
                    "ratio %.2f; %s%s\n",
                    r + 1, ours, whole, peer, ours / peer, check, shapeOk ? "" : " MISMATCH");
        std::fflush(stdout);
    }
    XCloseDisplay(gDisplay);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("\nzkcapture recording (level meter, elapsed time) vs arecord, %g s of the paced tone, %d "
                "interleaved rounds (goal: at most 1.5x)\n",
                seconds, rounds);
    std::printf("CPU s per recorded minute: zkcapture %.3f (whole process, start to exit, %.3f), arecord %.3f\n",
                Median(oursPerMinute), Median(wholePerMinute), Median(peerPerMinute));
    std::printf("median ratio %.2f (spread %.2f-%.2f); level meter seen: %s; outputs: %s%s\n", Median(ratios), *lo,
                *hi, meter ? "yes" : "NO", shapesOk ? "" : "MISMATCH: ", lastCheck.c_str());
    // The exit code covers the file shapes and the meter. The CPU goal is printed but does not
    // affect it.
    return shapesOk && meter ? 0 : 1;
}
