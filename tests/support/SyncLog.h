#pragma once

// Records the order of fsync and rename calls the process makes, so a test
// can check that a save flushes its file before the rename and its folder
// after it. The executable's definitions take the place of the C
// library's for every library it loads; include this header in one source
// file of a test binary only.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace synclog {

inline std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

// "fsync <path>" and "rename <from> <to>", in order.
inline std::vector<std::string>& Entries()
{
    static std::vector<std::string> entries;
    return entries;
}

inline void Clear()
{
    std::lock_guard<std::mutex> held(Lock());
    Entries().clear();
}

inline std::vector<std::string> Take()
{
    std::lock_guard<std::mutex> held(Lock());
    std::vector<std::string> entries;
    entries.swap(Entries());
    return entries;
}

inline void Add(std::string entry)
{
    std::lock_guard<std::mutex> held(Lock());
    Entries().push_back(std::move(entry));
}

} // namespace synclog

extern "C" __attribute__((visibility("default"))) int fsync(int fd)
{
    using Fsync = int (*)(int);
    static Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), path, sizeof(path) - 1);
    synclog::Add("fsync " + (n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("?")));
    return real(fd);
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept
{
    using Rename = int (*)(const char*, const char*);
    static Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    synclog::Add(std::string("rename ") + from + " " + to);
    return real(from, to);
}
