#pragma once

// Temporary files that rewrites killed midway leave beside a file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

// Plants the temporary files an earlier process with this process's id
// would have left beside `path`, last changed `ageSeconds` ago (negative:
// in the future).
inline void PlantLeftovers(const std::string& path, int count, long ageSeconds = 3600)
{
    const std::string stem = path + ".~" + std::to_string(getpid()) + "-";
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= ageSeconds;
    times[1] = times[0];
    for (int i = 0; i < count; ++i) {
        const std::string name = stem + std::to_string(i);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        (void)!write(fd, "half", 4);
        futimens(fd, times);
        close(fd);
    }
}

// The names of the temporary files beside `path`.
inline std::vector<std::string> TemporariesBeside(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    const std::string prefix = path.substr(slash + 1) + ".~";
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}
