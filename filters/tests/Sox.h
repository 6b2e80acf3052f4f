// Reading files with sox, as a user would check them.
#pragma once

#include <cstdio>
#include <string>

// The output of a command (argument quoting is the caller's).
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    int status = pclose(pipe);
    if (status != 0)
        out = "failed: " + out;
    return out;
}

// The number of sample frames sox decodes from a file; -1 when it cannot.
inline long long SoxFrames(const std::string& path, int channels, int bytesPerSample)
{
    std::string out = RunCommand("sox -V1 '" + path + "' -t raw - 2>/dev/null | wc -c");
    if (out.rfind("failed", 0) == 0 || out.empty())
        return -1;
    return std::stoll(out) / (channels * bytesPerSample);
}
