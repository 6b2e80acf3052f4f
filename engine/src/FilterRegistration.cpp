/*
 * Runs regsvr32 on the known filter modules that lie in the program's own folder. Constructing the
 * object does all the work: it lists the .so entries there, keeps the plain files whose name is in
 * kFilterModules, and starts one process per match. The processes are not waited for, so
 * registration may still be running when the constructor returns.
 */
#include "zkengine/FilterRegistration.h"

#include <cstring>
#include <string>

#include "plat/kernel.h"
#include "zkwinui/Path.h"

namespace {

const char* const kFilterModules[] = {"libzktiming.so", "libzkaudiofmt.so", "libzksinks.so", "libzkvideofx.so"};

std::string ProgramDirectory()
{
    char path[MAX_PATH] = "";
    DWORD n = GetModuleFileName(nullptr, path, MAX_PATH);
    // GetModuleFileName returns the buffer size when the path was cut off, so n == MAX_PATH is
    // treated like a failure: the text stays empty, no slash is found, and the result is "./".
    std::string text(path, n < MAX_PATH ? n : 0);
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string("./") : text.substr(0, slash + 1);
}

} // namespace

bool StFilterRegistration::IsFilterModule(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    const char* slash = std::strrchr(fileName, '/');
    const char* name = slash != nullptr ? slash + 1 : fileName;
    for (const char* module : kFilterModules)
        if (strcasecmp(name, module) == 0)
            return true;
    return false;
}

StFilterRegistration::StFilterRegistration()
{
    CDirectoryPath directory;
    directory.SetFilePath(ProgramDirectory().c_str());
    directory.Populate("so");
    for (int i = 0; i < directory.GetPathCount(); ++i) {
        CPath* entry = directory.GetPath(i);
        if (!entry->IsDir() && IsFilterModule(entry->GetFilePath()))
            Execute("regsvr32 /s ", entry);
    }
}

void StFilterRegistration::Execute(const char* command, CPath* path)
{
    if (path == nullptr)
        return;
    if (path->IsDir()) {
        CDirectoryPath* directory = static_cast<CDirectoryPath*>(path);
        for (int i = 0; i < directory->GetPathCount(); ++i)
            Execute(command, directory->GetPath(i));
        return;
    }
    // The path is quoted, so a folder name with blanks stays one argument.
    std::string line = std::string(command != nullptr ? command : "") + "\"" +
                       static_cast<const char*>(path->GetFilePath()) + "\"";
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                      &process)) {
        // Closing the handles does not stop the child; it only gives up this process's hold on it.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
