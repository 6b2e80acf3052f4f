// The registration tool of the program directory, run as the engine runs it:
// one process through CreateProcess, waited for.
#pragma once

#include <limits.h>
#include <stdlib.h>

#include <string>

#include "plat/kernel.h"

namespace zktest {

// The folder of the running test program (the build's bin folder).
inline std::string ProgramDirectory()
{
    char path[PATH_MAX];
    std::string exe = realpath("/proc/self/exe", path) ? path : "";
    return exe.substr(0, exe.rfind('/'));
}

// Runs "regsvr32 <arguments>"; its exit code, or 1000 plus the error when it
// cannot start.
inline DWORD RunRegistrationTool(const std::string& arguments)
{
    std::string line = ProgramDirectory() + "/regsvr32 " + arguments;
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                       &process))
        return 1000 + GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 999;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Registers a module of the program directory, silently.
inline DWORD RegisterModule(const char* module)
{
    return RunRegistrationTool("/s " + ProgramDirectory() + "/" + module);
}

} // namespace zktest
