/*
 * Keeps the paths of one drop in a heap object behind an opaque handle. PlatCreateDrop fills it,
 * DragQueryFileA measures or copies from it without changing it, and DragFinish deletes it, after
 * which the handle must not be used.
 */
#include "plat/shell/drop.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

struct HDROP__ {
    std::vector<std::string> paths;
};

extern "C" {

UINT DragQueryFileA(HDROP drop, UINT iFile, LPSTR file, UINT cch)
{
    if (!drop)
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->paths.size());
    if (iFile >= drop->paths.size())
        return 0;
    const std::string& path = drop->paths[iFile];
    if (!file)
        return static_cast<UINT>(path.size());
    if (cch == 0)
        return 0;
    // One byte is kept for the terminator: a 10-byte path with cch 4 copies 3 bytes and answers 3.
    size_t n = path.size() < cch - 1 ? path.size() : cch - 1;
    std::memcpy(file, path.data(), n);
    file[n] = '\0';
    return static_cast<UINT>(n);
}

void DragFinish(HDROP drop)
{
    delete drop;
}

HDROP PlatCreateDrop(const char* const* paths, int count)
{
    HDROP drop = new (std::nothrow) HDROP__;
    if (!drop)
        return nullptr;
    for (int i = 0; paths && i < count; ++i) {
        if (paths[i])
            drop->paths.emplace_back(paths[i]);
    }
    return drop;
}
}
