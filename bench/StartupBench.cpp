// The recording program from its start to its main window on show, under
// a private Xvfb, against a minimal X11 program that opens one window and
// maps it. Both are started as processes; the clock stops when another
// client sees the window viewable. Two rows: the codec probes cached (the
// codecs.ini the first start wrote in the program directory), and
// uncached (each start from a fresh program directory of its own, so the
// probes run and write the cache anew). The check: the windows showed.
#include "BenchSupport.h"

#include "TempFolder.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

Display* gDisplay = nullptr;
std::string gDisplayName;
// Cleared by a start whose window never showed.
bool gShown[3] = {false, true, true};

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool Viewable(Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(gDisplay, w, &a) && a.map_state == IsViewable;
}

bool ShownNamed(const char* prefix)
{
    Window rootBack, parent, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (!XQueryTree(gDisplay, DefaultRootWindow(gDisplay), &rootBack, &parent, &children, &count))
        return false;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(gDisplay, children[i], &title) && title) {
            found = std::string(title).rfind(prefix, 0) == 0 && Viewable(children[i]);
            XFree(title);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Starts the program, answers the seconds until its window shows; -1 when
// it never does within 30 s.
double TimeToWindow(const std::string& exe, const char* title, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("ZK_HEADLESS=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + gDisplayName);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg = exe;
    char* argv[] = {arg.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    double seconds = -1;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        if (ShownNamed(title)) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The window must be gone before the next start looks for one.
    for (int i = 0; i < 2000 && ShownNamed(title); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    XvfbServer server;
    gDisplayName = server.Start("800x600x24");
    if (gDisplayName.empty()) {
        std::fprintf(stderr, "StartupBench: %s\n", server.Why().c_str());
        return 1;
    }
    gDisplay = XOpenDisplay(gDisplayName.c_str());
    if (!gDisplay)
        return 1;
    XSetErrorHandler(&IgnoreXErrors);

    // The program in a program directory of its own, with a registry of its
    // own holding the filter modules; its codec cache is written by the
    // first start and read by the rest.
    TempFolder folder("zkstartup");
    const std::string exe = folder.File("zkcapture");
    std::filesystem::copy_file(ZK_CAPTURE_EXE, exe);
    const std::string registry = "ZK_REGISTRY_ROOT=" + folder.File("registry");
    for (const char* module : {"libzktiming.so", "libzkaudiofmt.so", "libzksinks.so", "libzkvideofx.so"}) {
        const std::string line = std::string("ZK_REGISTRY_ROOT='") + folder.File("registry") + "' '" + ZK_BIN_DIR +
                                 "/regsvr32' /s '" + ZK_BIN_DIR + "/" + module + "'";
        if (std::system(line.c_str()) != 0)
            return 1;
    }
    gShown[0] = TimeToWindow(exe, "Zelkora Tavolen", {registry}) > 0;
    if (!std::filesystem::exists(folder.File("codecs.ini"))) {
        std::fprintf(stderr, "StartupBench: the first start wrote no codecs.ini\n");
        return 1;
    }
    int freshStarts = 0, freshCaches = 0;

    zkbench::Comparison comparison;
    comparison.UseManualTime();
    comparison.Add(
        "start to main window",
        [&](benchmark::State& state) {
            for (auto _ : state) {
                const double s = TimeToWindow(exe, "Zelkora Tavolen", {registry});
                gShown[0] = gShown[0] && s > 0;
                state.SetIterationTime(s > 0 ? s : 30.0);
            }
        },
        {{"minimal X11 window",
          [&](benchmark::State& state) {
              for (auto _ : state) {
                  const double s = TimeToWindow(ZK_MINIMAL_X, "Minimal X Window", {});
                  gShown[1] = gShown[1] && s > 0;
                  state.SetIterationTime(s > 0 ? s : 30.0);
              }
          }}},
        zkbench::Check{true, "both windows shown"});
    // A fresh program directory per start: no codecs.ini beside the binary.
    // The copy is made before the clock starts.
    comparison.Add(
        "start to main window, probes uncached",
        [&](benchmark::State& state) {
            for (auto _ : state) {
                TempFolder fresh("zkstartup-fresh");
                const std::string freshExe = fresh.File("zkcapture");
                std::filesystem::copy_file(ZK_CAPTURE_EXE, freshExe);
                const double s = TimeToWindow(freshExe, "Zelkora Tavolen", {registry});
                gShown[2] = gShown[2] && s > 0;
                ++freshStarts;
                freshCaches += std::filesystem::exists(fresh.File("codecs.ini")) ? 1 : 0;
                state.SetIterationTime(s > 0 ? s : 30.0);
            }
        },
        {{"minimal X11 window",
          [&](benchmark::State& state) {
              for (auto _ : state) {
                  const double s = TimeToWindow(ZK_MINIMAL_X, "Minimal X Window", {});
                  gShown[1] = gShown[1] && s > 0;
                  state.SetIterationTime(s > 0 ? s : 30.0);
              }
          }}},
        zkbench::Check{true, "both windows shown"});
    const int result = comparison.Run(argc, argv, "at most 3x");
    std::printf("uncached starts that probed and wrote codecs.ini before their window showed: %d of %d\n",
                freshCaches, freshStarts);
    if (!gShown[0] || !gShown[1] || !gShown[2]) {
        std::fprintf(stderr, "StartupBench: a window never showed\n");
        return 1;
    }
    XCloseDisplay(gDisplay);
    return result;
}
