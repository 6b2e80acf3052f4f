#pragma once

#include "plat/afx/String.h"

#include "zkwinui/ZkWinuiExport.h"

// The program directory and the creation of missing folders. Paths are POSIX
// paths; a folder path built here ends in '/'.
class ZKWINUI_API UDirectoryUtils
{
public:
    // The directory of the running program's file, with its trailing '/';
    // empty when the file name cannot be read.
    static CString GetAppDirectory();
    // GetAppDirectory() + name + "/".
    static CString GetAppSubDirectory(const char* name);
    // Whether the directory exists: the process changes to it for a moment,
    // so no other thread may rely on the current directory meanwhile.
    static bool Exist(const char* path);
    // Creates the directory named by path (one trailing '/' ignored).
    static bool CreateDirectoryA(const char* path);
    // Creates the directory and every missing parent, parents first.
    static bool CreateDirectoryIfNotExist(const char* path);
    // Creates the folders of the directory part of a file path; a bare file
    // name needs none.
    static bool EstablishPath(const char* filePath);
};
