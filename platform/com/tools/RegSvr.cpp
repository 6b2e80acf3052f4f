// regsvr32: registers an in-process server module by calling its
// DllRegisterServer, or with /u its DllUnregisterServer.
//
//   regsvr32 [/u] [/s] module...
//
// Options may be written with '/' or '-', in either case. A module is a path
// or a Windows module name ("X.ax" is libX.so in the program directory).
// Without /s each success is reported on standard output; failures are
// always reported on standard error. The exit status is that of the first
// failure: 1 bad arguments, 2 COM could not start, 3 the module does not
// load, 4 it lacks the entry point, 5 the entry point failed; 0 otherwise.
#include "plat/com.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum Status { kOk = 0, kBadArguments = 1, kNoCom = 2, kNoModule = 3, kNoEntry = 4, kEntryFailed = 5 };

void Usage()
{
    std::fprintf(stderr, "usage: regsvr32 [/u] [/s] module...\n"
                         "  /u  unregister (DllUnregisterServer)\n"
                         "  /s  silent: report failures only\n");
}

int Register(const std::string& given, bool unregister, bool silent)
{
    std::string path = given;
    if (path.find('/') != std::string::npos) {
        char absolute[PATH_MAX];
        if (realpath(path.c_str(), absolute))
            path = absolute;
    }
    HMODULE module = LoadLibrary(path.c_str());
    if (!module) {
        DWORD error = GetLastError();
        std::fprintf(stderr, "regsvr32: the module \"%s\" failed to load: %s.\n", given.c_str(),
                     error == ERROR_MOD_NOT_FOUND ? "no such module" : "it is not a loadable shared object");
        return kNoModule;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    if (!entry) {
        std::fprintf(stderr, "regsvr32: the module \"%s\" was loaded, but the entry point %s was not found.\n",
                     given.c_str(), entryName);
        FreeLibrary(module);
        return kNoEntry;
    }
    HRESULT hr = entry();
    FreeLibrary(module);
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr32: %s in \"%s\" failed with the error code 0x%08X.\n", entryName,
                     given.c_str(), static_cast<unsigned>(hr));
        return kEntryFailed;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", entryName, given.c_str());
    return kOk;
}

bool IsOption(const std::string& arg, char letter)
{
    return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A');
}

} // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (IsOption(arg, 'u')) {
            unregister = true;
        } else if (IsOption(arg, 's')) {
            silent = true;
        } else if (arg.size() == 2 && arg[0] == '/') {
            std::fprintf(stderr, "regsvr32: unknown option %s\n", arg.c_str());
            Usage();
            return kBadArguments;
        } else if (!arg.empty()) {
            modules.push_back(arg);
        }
    }
    if (modules.empty()) {
        Usage();
        return kBadArguments;
    }
    if (FAILED(CoInitialize(nullptr))) {
        std::fprintf(stderr, "regsvr32: COM could not be initialised.\n");
        return kNoCom;
    }
    int status = kOk;
    for (const std::string& module : modules) {
        int result = Register(module, unregister, silent);
        if (status == kOk)
            status = result;
    }
    CoUninitialize();
    return status;
}
