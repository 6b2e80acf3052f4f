/*
 * Finds the program's folder, tests whether folders exist and creates missing ones, parents first.
 * Paths are split at '/' alone. EstablishPath strips the file name and leaves the rest to
 * CreateDirectoryIfNotExist, which calls itself for each parent until it meets one that exists.
 */
#include "zkwinui/DirectoryUtils.h"

#include <string>

#include "plat/kernel.h"

namespace {

constexpr DWORD kModuleNameSize = 1024;

std::string WithoutTrailingSlash(std::string path)
{
    // A lone "/" is kept, as stripping it would leave an empty path.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

CString UDirectoryUtils::GetAppDirectory()
{
    char name[kModuleNameSize] = {};
    const DWORD length = GetModuleFileName(nullptr, name, kModuleNameSize);
    // A length equal to the buffer size means the name was cut off, so it is refused.
    if (length == 0 || length >= kModuleNameSize)
        return CString();
    const CString path(name, static_cast<int>(length));
    const int slash = path.ReverseFind('/');
    if (slash < 0)
        return CString();
    // The slash stays on: "/opt/app/viewer" gives "/opt/app/".
    return path.Left(slash + 1);
}

CString UDirectoryUtils::GetAppSubDirectory(const char* name)
{
    return GetAppDirectory() + (name ? name : "") + "/";
}

bool UDirectoryUtils::Exist(const char* path)
{
    // Asks about the path without entering it: the current folder never moves.
    if (!path || !*path)
        return false;
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool UDirectoryUtils::CreateDirectoryA(const char* path)
{
    if (!path)
        return false;
    const std::string directory = WithoutTrailingSlash(path);
    return ::CreateDirectory(directory.c_str(), nullptr) != FALSE;
}

bool UDirectoryUtils::CreateDirectoryIfNotExist(const char* path)
{
    if (!path)
        return false;
    if (Exist(path))
        return true;
    // The parent of "a/b/" is "a", as that of "a/b".
    const std::string directory = WithoutTrailingSlash(path);
    const size_t slash = directory.rfind('/');
    // The first name of a relative path has no parent to turn to, so "a/b" is created only when
    // "a" exists.
    if (slash == std::string::npos)
        return false;
    const std::string parent = slash == 0 ? std::string("/") : directory.substr(0, slash);
    // With only "/" present, "/a/b" first recurses to "/a", creates it, then creates "/a/b".
    if (!CreateDirectoryIfNotExist(parent.c_str()))
        return false;
    return CreateDirectoryA(directory.c_str());
}

bool UDirectoryUtils::EstablishPath(const char* filePath)
{
    if (!filePath)
        return true;
    const std::string path = filePath;
    const size_t slash = path.rfind('/');
    // A bare file name needs no folder, so there is nothing to do.
    if (slash == std::string::npos)
        return true;
    if (slash == 0)
        return Exist("/");
    return CreateDirectoryIfNotExist(path.substr(0, slash).c_str());
}
