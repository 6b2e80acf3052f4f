// A private Xvfb server for tests that open real X windows. Start() answers
// the display name (":N"), or the empty text with the reason in Why() when
// Xvfb is missing or does not start; the server stops with the object.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Start looks for the Xvfb program, spawns it with the write end of a pipe and reads back the
// display number the server picked. The process id it stores is what Stop, also run by the
// destructor, uses to end the server. A failure leaves its reason in the text that Why returns.
extern char** environ;

class XvfbServer {
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    std::string Start(const char* screen = "320x240x24")
    {
        std::string xvfb = Find();
        if (xvfb.empty()) {
            mWhy = "Xvfb is not installed";
            return "";
        }
        int fds[2];
        if (pipe(fds) != 0) {
            mWhy = "no pipe for Xvfb";
            return "";
        }
        std::string fd = std::to_string(fds[1]);
        // With -displayfd the server picks a free display itself and writes its number and a
        // newline to this descriptor once it is ready, so no fixed number can clash.
        std::vector<std::string> args{xvfb, "-displayfd", fd, "-screen", "0", screen, "-br", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mServer, xvfb.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            mServer = 0;
        // The child holds its own copy; with ours closed, a server that exits early gives end of
        // file at once instead of a full poll timeout.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The 10 seconds apply to each byte, not to the whole number.
        while (mServer > 0 && poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            mWhy = "Xvfb did not start";
            Stop();
            return "";
        }
        return ":" + number;
    }

    void Stop()
    {
        if (mServer > 0) {
            kill(mServer, SIGTERM);
            // Reaps the child, so no zombie stays; zeroing the id makes a second Stop harmless.
            waitpid(mServer, nullptr, 0);
            mServer = 0;
        }
    }

    const std::string& Why() const { return mWhy; }

private:
    static std::string Find()
    {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::string candidate = dir + "/Xvfb";
            // "/a::/b" gives "/a", "" and "/b"; the empty entry is skipped.
            if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return "";
    }

    pid_t mServer = 0;
    std::string mWhy;
};
