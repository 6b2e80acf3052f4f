// The kernel object behind a file handle.
#pragma once

#include "plat/kernel/file.h"

#include "KernelInternal.h"

#include <sys/types.h>

namespace platk {

struct FileObject : KObject {
    FileObject() : KObject(Kind::File) {}
    ~FileObject() override;

    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    bool overlapped = false;
    bool deleteOnClose = false;
    DWORD share = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

// The 64-bit offset of a record; -1 without one.
inline int64_t OffsetOf(const OVERLAPPED* overlapped)
{
    if (!overlapped)
        return -1;
    return static_cast<int64_t>((static_cast<ULONGLONG>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// Writes all of `size` bytes at `offset` (or at the file position when
// `offset` is negative); answers the bytes written and sets `error`.
DWORD WriteAll(int fd, const void* data, DWORD size, int64_t offset, DWORD& error);

} // namespace platk
