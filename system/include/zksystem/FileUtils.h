#pragma once

#include "zksystem/ZkSystemExport.h"

class CHandle;

// File names and whole-file reads and writes. Paths are POSIX: '/' is the
// separator. Every text is returned in the scratch area. A file-name
// result that would not fit its 260-byte piece is refused: the empty text.
class ZKSYSTEM_API UFileUtils {
public:
    // The text after the last '.', when that '.' stands after the last '/'.
    static char* GetFileExtension(const char* path);
    // The part after the last '/'; the whole text when there is none.
    static char* GetFileNameOnly(const char* path);
    // The last component without its extension.
    static char* GetFileNameWithoutExtension(const char* path);
    // The part before the last '/'; the whole text when there is none.
    static char* GetPathOnly(const char* path);
    // The path without its extension, followed by `extension` (a '.' is
    // put before one that lacks it); the empty text for an empty path.
    static char* ReplaceExtension(const char* path, const char* extension);

    static void DeleteFileA(const char* path);
    // False only when the file or its folder is not found; any other
    // failure (access denied...) counts as existing.
    static bool FileExist(const char* path);
    // The whole file into `data`; false when it cannot be opened, is 4 GB
    // or larger, or cannot be read whole.
    static bool ReadFile(const char* path, CHandle& data);
    // Writes the bytes to a temporary file beside `path` and then renames
    // it over `path`, so the old file stays whole until the new one is
    // written; false when anything fails (the old file is then untouched).
    static bool WriteFile(const char* path, UCHAR* data, ULONG len);

    // n = 0: the path; otherwise the name followed by " <n + 1>" before
    // the extension ("take.wav", 1 -> "take 2.wav").
    static char* GetNumberedFileName(const char* path, ULONG n);
    // The first of the path, "name 2", ... "name 60000" that does not
    // exist, else "name 100000" when that one does not exist either; the
    // empty text when no free name is found.
    static char* GetNonExistingFileName(const char* path);
};
