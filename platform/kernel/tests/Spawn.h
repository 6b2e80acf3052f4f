// Runs the kernel's helper program as a second process.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// Returns the child's pid, or -1 when the spawn itself fails. A returned pid must go to WaitHelper
// once, so that the ended child is reaped.
inline pid_t StartHelper(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {PLATK_HELPER};
    all.insert(all.end(), args.begin(), args.end());
    // Holds pointers into the strings of `all`, so `all` must be complete before this loop and
    // unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the helper's standard output, which is discarded; standard error stays that
    // of the test.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, PLATK_HELPER, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The helper's exit status; -1 when it did not exit normally.
inline int WaitHelper(pid_t pid)
{
    int status = 0;
    // A helper killed by a signal has no exit status and gives -1.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline int RunHelper(const std::vector<std::string>& args)
{
    pid_t pid = StartHelper(args);
    return pid < 0 ? -1 : WaitHelper(pid);
}
