/*
 * Carries out Win32 file, directory and search calls with POSIX ones, turning errno into Win32
 * last errors. CreateFileA opens a descriptor, enters it in a table of open files shared by the
 * whole process, and hands out a handle; the read, write, seek and size calls look that handle up
 * and work on its descriptor. The table lets CreateFileA refuse conflicting share modes and
 * DeleteFileA refuse files still held. Closing a handle drops its reference, and the object's
 * destructor leaves the table before it closes the descriptor. A search reads and sorts its whole
 * result at the first call, then steps through it.
 */
#include "plat/kernel/file.h"

#include "FileInternal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platk;

namespace {

// Handles open on each file, for the share-mode checks.
struct ShareTable {
    // Guards the list; held for the whole of a check or change.
    std::mutex lock;
    // Plain pointers that own nothing: RegisterShare adds one and ~FileObject takes it out, so no
    // entry outlives its object.
    std::vector<FileObject*> open;
};

// The table is allocated once and never freed, so a file object destroyed while the process exits
// can still lock it and remove itself.
ShareTable& Shares()
{
    static ShareTable* table = new ShareTable;
    return *table;
}

// Share modes bind both ways: the new access must be allowed by the handle already open (a), and
// a's access must be allowed by the new share mode. For example, if a reads and shares only
// reading, a newcomer that wants to write fails the second test, however much it shares itself.
bool Conflicts(const FileObject& a, bool read, bool write, DWORD share)
{
    if (read && !(a.share & FILE_SHARE_READ))
        return true;
    if (write && !(a.share & FILE_SHARE_WRITE))
        return true;
    // From here the roles are swapped: what the open handle already does must be tolerated by the
    // newcomer.
    if (a.canRead && !(share & FILE_SHARE_READ))
        return true;
    if (a.canWrite && !(share & FILE_SHARE_WRITE))
        return true;
    return false;
}

// Registers the file as open unless it conflicts with a handle already open.
bool RegisterShare(FileObject* file)
{
    ShareTable& table = Shares();
    // The check and the insertion happen under one lock; otherwise two conflicting opens could
    // both find the table clear and both succeed.
    std::lock_guard<std::mutex> lock(table.lock);
    for (FileObject* other : table.open) {
        // Device and inode identify the file, so two different paths or hard links to it still
        // meet here.
        if (other->device == file->device && other->inode == file->inode &&
            Conflicts(*other, file->canRead, file->canWrite, file->share))
            return false;
    }
    table.open.push_back(file);
    return true;
}

// Tells whether some open handle forbids deletion. One such handle is enough, even when others on
// the same file share it.
bool OpenWithoutShareDelete(dev_t device, ino_t inode)
{
    ShareTable& table = Shares();
    std::lock_guard<std::mutex> lock(table.lock);
    for (FileObject* other : table.open) {
        if (other->device == device && other->inode == inode && !(other->share & FILE_SHARE_DELETE))
            return true;
    }
    return false;
}

// Answers the last component with trailing slashes ignored: "/a/.b//" gives ".b". The root keeps
// its one slash in the loop and then gives an empty name.
std::string BaseName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Builds Win32 attributes from the mode bits and the name. A missing owner write bit means
// read-only, and a leading dot means hidden, except for the entries "." and "..".
DWORD AttributesOf(const struct stat& st, const std::string& name)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 0 && name[0] == '.' && name != "." && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL stands alone: it is answered only when no other attribute applies.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Fills a whole record from a stat result. GetFileTime uses it too, so handles and searches report
// the same times.
void FillFindData(WIN32_FIND_DATAA& data, const struct stat& st, const std::string& name)
{
    // Besides clearing unused fields, this supplies the zero that ends cFileName after the copy
    // below.
    memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesOf(st, name);
    ULONGLONG written = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // st_ctim is the time of the last status change, not of creation, so the earlier of it and the
    // write time is used; creation then never appears later than the last write.
    data.ftCreationTime = ToFileTime(std::min(written, UnixToFileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec)));
    data.ftLastAccessTime = ToFileTime(UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec));
    data.ftLastWriteTime = ToFileTime(written);
    // Directories keep a size of zero. For other files the size is split in two: 5 GiB is
    // 0x140000000, giving high 1 and low 0x40000000.
    if (!S_ISDIR(st.st_mode)) {
        auto size = static_cast<ULONGLONG>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    memcpy(data.cFileName, name.data(), std::min(name.size(), sizeof data.cFileName - 1));
}

// A search in progress: the complete list of results, and the index of the one FindNextFileA gives
// out next.
struct FindObject : KObject {
    FindObject() : KObject(Kind::Find) {}
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// Changes only the bytes A to Z, whatever the locale; bytes of multi-byte characters pass through
// untouched.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// '*' and '?' over the name, ASCII case ignored.
bool Matches(const char* pattern, const char* name)
{
    // These remember the last '*' and the place in the name where its match is currently taken to
    // end. Only the last star needs retrying, so no recursion is needed.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        // The star is tested before the literal comparison, so a '*' that occurs in the name
        // itself cannot use up the wildcard.
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // On a mismatch the last star swallows one more character and matching restarts behind
            // it. With "*ab" over "aab", 'b' fails against the second 'a', the star takes the
            // first 'a', and "ab" then fits.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Puts "." first and ".." second, then the names without regard to case. The final strcmp
// separates names that differ only in case, so the order is the same on every run.
bool ListOrder(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b)
{
    auto rank = [](const char* n) { return strcmp(n, ".") == 0 ? 0 : strcmp(n, "..") == 0 ? 1 : 2; };
    int ra = rank(a.cFileName);
    int rb = rank(b.cFileName);
    if (ra != rb)
        return ra < rb;
    int c = CompareNoCase(a.cFileName, b.cFileName);
    if (c != 0)
        return c < 0;
    return strcmp(a.cFileName, b.cFileName) < 0;
}

// Copies from the current position of one descriptor to that of the other until the source ends.
// `error` is set when it fails; an empty source succeeds without touching it.
bool CopyContents(int from, int to, DWORD& error)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = ErrorFromErrno(errno);
            return false;
        }
        if (n == 0)
            return true;
        // The offset of -1 makes WriteAll use the file position, so each block follows the one
        // before.
        WriteAll(to, buffer, static_cast<DWORD>(n), -1, error);
        if (error != ERROR_SUCCESS)
            return false;
    }
}

// Copies contents and permission bits, for CopyFileA and for moves across file systems. Both
// descriptors are closed on every way out.
BOOL CopyOneFile(LPCSTR from, LPCSTR to, bool failIfExists)
{
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int source = open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        SetLastError(PathErrorFromErrno(errno, from));
        return FALSE;
    }
    struct stat st;
    if (fstat(source, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(source);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat existing;
    // Source and target may be one file under two names. This must be found before the target is
    // opened, since O_TRUNC would empty the source before it was read.
    if (stat(to, &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
        close(source);
        SetLastError(failIfExists ? ERROR_FILE_EXISTS : ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // O_EXCL leaves the existence test to the open itself, so a file that appears after the stat
    // above is still not overwritten.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int target = open(to, flags, st.st_mode & 0777);
    if (target < 0) {
        // errno is saved first because close may change it.
        int e = errno;
        close(source);
        SetLastError(e == EEXIST ? ERROR_FILE_EXISTS : PathErrorFromErrno(e, to));
        return FALSE;
    }
    DWORD error = ERROR_SUCCESS;
    bool ok = CopyContents(source, target, error);
    close(source);
    // Some file systems report a failed write only at close, so its result counts. An error from
    // the copy itself is kept in preference.
    if (close(target) != 0 && ok) {
        ok = false;
        error = ErrorFromErrno(errno);
    }
    if (!ok) {
        // A failed copy removes the target, so no partial file is left looking complete.
        unlink(to);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

std::shared_ptr<FileObject> FileOf(HANDLE handle)
{
    return Lookup<FileObject>(handle, Kind::File);
}

// The file behind the handle when it may be read (or written) from the
// buffer; null with the error set otherwise.
std::shared_ptr<FileObject> FileFor(HANDLE handle, bool write, const void* buffer, DWORD size)
{
    auto file = FileOf(handle);
    if (!file)
        return nullptr;
    if (!(write ? file->canWrite : file->canRead)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A null buffer is accepted for a transfer of zero bytes.
    if (!buffer && size > 0) {
        SetLastError(ERROR_NOACCESS);
        return nullptr;
    }
    return file;
}

// A transfer with a record done at once: the record and its event tell so,
// and a handle that is not overlapped moves its position past the bytes.
void CompleteAtOnce(FileObject& file, OVERLAPPED& overlapped, int64_t offset, DWORD done)
{
    // pread and pwrite do not move the position, so it is set here: 20 bytes at offset 100 leave
    // it at 120.
    if (!file.overlapped)
        lseek(file.fd, offset + done, SEEK_SET);
    overlapped.Internal = 0;
    overlapped.InternalHigh = done;
    SetEventIfEvent(overlapped.hEvent);
}

} // namespace

namespace platk {

// Runs when the last reference goes, which may be after CloseHandle if another thread is still
// using the file. An object without a descriptor was never registered, so there is nothing to
// undo.
FileObject::~FileObject()
{
    if (fd >= 0) {
        {
            // The inner block releases the lock before the file system calls. Leaving the table
            // comes first, so that no other thread can find this object once its descriptor is
            // closed.
            ShareTable& table = Shares();
            std::lock_guard<std::mutex> lock(table.lock);
            table.open.erase(std::remove(table.open.begin(), table.open.end(), this), table.open.end());
        }
        // The name goes while the descriptor is still open; the contents last until the final
        // descriptor on the file is closed.
        if (deleteOnClose)
            unlink(path.c_str());
        close(fd);
    }
}

// Repeats after short writes and interruptions. On failure the bytes already written are still
// counted, so the result can be less than `size` but more than zero.
DWORD WriteAll(int fd, const void* data, DWORD size, int64_t offset, DWORD& error)
{
    error = ERROR_SUCCESS;
    const char* p = static_cast<const char*>(data);
    DWORD done = 0;
    while (done < size) {
        ssize_t n = offset < 0 ? write(fd, p + done, size - done) : pwrite(fd, p + done, size - done, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
            break;
        }
        // A write that makes no progress ends the loop, which would otherwise spin for ever.
        if (n == 0) {
            error = ERROR_DISK_FULL;
            break;
        }
        done += static_cast<DWORD>(n);
    }
    return done;
}

} // namespace platk

extern "C" {

// Works in a fixed order: decode the request, refuse directories, open, register the share mode,
// and only then truncate. The security attributes and the template handle are ignored.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Both can be false, as when only attributes are wanted. The file is then opened O_RDONLY, but
    // ReadFile and WriteFile still refuse the handle.
    bool read = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
    bool write = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
    bool create = false;
    bool mustCreate = false;
    bool truncate = false;
    switch (dwCreationDisposition) {
    case CREATE_NEW:
        create = mustCreate = true;
        break;
    case CREATE_ALWAYS:
        create = truncate = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        create = true;
        break;
    case TRUNCATE_EXISTING:
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        truncate = true;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    // A failing stat is no error here; the open below decides about missing files. A directory
    // gets a handle only with FILE_FLAG_BACKUP_SEMANTICS and without write access.
    if (stat(lpFileName, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (mustCreate) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || write) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }

    int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // With append as the only write right, O_APPEND makes the system place writes at the end of
    // the file.
    if ((dwDesiredAccess & FILE_APPEND_DATA) && !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
        mode |= O_APPEND;
    mode |= O_CLOEXEC;
    // Applies only if the file is created here. The creating descriptor can still write to a 0444
    // file; later opens for writing are subject to the mode.
    mode_t permissions = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = -1;
    bool existed = true;
    if (mustCreate) {
        fd = open(lpFileName, mode | O_CREAT | O_EXCL, permissions);
        existed = false;
    } else {
        // The first try is made without O_CREAT, so that `existed` tells whether this call made
        // the file. That decides both the truncation and the ERROR_ALREADY_EXISTS answer.
        fd = open(lpFileName, mode);
        if (fd < 0 && errno == ENOENT && create) {
            fd = open(lpFileName, mode | O_CREAT | O_EXCL, permissions);
            if (fd >= 0)
                existed = false;
            else if (errno == EEXIST)
                fd = open(lpFileName, mode); // made by someone else meanwhile
        }
    }
    if (fd < 0) {
        int e = errno;
        SetLastError(e == EEXIST ? ERROR_FILE_EXISTS : PathErrorFromErrno(e, lpFileName));
        return INVALID_HANDLE_VALUE;
    }

    auto file = std::shared_ptr<FileObject>(new (std::nothrow) FileObject);
    if (!file) {
        close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    file->canRead = read;
    file->canWrite = write;
    file->share = dwShareMode;
    file->overlapped = dwFlagsAndAttributes & FILE_FLAG_OVERLAPPED;
    file->path = lpFileName;
    // The descriptor is asked again, because the path may name another file by now; the share
    // check must use the one really opened.
    fstat(fd, &st);
    file->device = st.st_dev;
    file->inode = st.st_ino;
    // file->fd is still -1 here, so on a conflict the destructor does nothing and the descriptor
    // is closed by hand. Once registered, fd must be set before anything can fail, or the table
    // would keep a dangling pointer.
    if (!RegisterShare(file.get())) {
        close(fd);
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    file->fd = fd;
    file->deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    // Truncation waits until the share check has passed, so a refused open leaves the contents
    // alone. A new file is already empty, and only regular files are cut.
    if (truncate && existed && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        // The error is worked out before reset, whose destructor makes system calls that can
        // change errno.
        DWORD error = ErrorFromErrno(errno);
        file.reset();
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = AddHandle(file);
    if (!handle)
        return INVALID_HANDLE_VALUE;
    // The call succeeds, yet the last error tells the caller that the file was there before.
    bool reportExisting = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// Reads at the record's offset, or at the file position without a record. In a 10-byte file,
// asking for 20 bytes at offset 4 gives 6 and TRUE; asking at offset 10 gives ERROR_HANDLE_EOF.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    auto file = FileFor(hFile, false, lpBuffer, nNumberOfBytesToRead);
    if (!file)
        return FALSE;
    int64_t offset = OffsetOf(lpOverlapped);
    struct stat st;
    bool regular = fstat(file->fd, &st) == 0 && S_ISREG(st.st_mode);
    char* p = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        ssize_t n = offset < 0 ? read(file->fd, p + done, nNumberOfBytesToRead - done)
                               : pread(file->fd, p + done, nNumberOfBytesToRead - done, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(errno == EISDIR ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
            return FALSE;
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
        // A pipe or terminal answers with what it has; asking again to fill the buffer could
        // block.
        if (!regular)
            break;
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    if (lpOverlapped) {
        CompleteAtOnce(*file, *lpOverlapped, offset, done);
        // End of file is an error only with a record. Without one it is TRUE with a count of zero.
        if (done == 0 && nNumberOfBytesToRead > 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    auto file = FileFor(hFile, true, lpBuffer, nNumberOfBytesToWrite);
    if (!file)
        return FALSE;
    int64_t offset = OffsetOf(lpOverlapped);
    DWORD error;
    DWORD done = WriteAll(file->fd, lpBuffer, nNumberOfBytesToWrite, offset, error);
    // The count is stored before the error is looked at, so a caller learns how much of a failed
    // write arrived.
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    if (lpOverlapped) {
        CompleteAtOnce(*file, *lpOverlapped, offset, done);
    }
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// Computes the absolute target first and moves only if it is valid. A null high part makes the
// distance a signed 32-bit number, so -10 goes back ten bytes; otherwise both halves form one
// 64-bit value, high 1 and low 0x10 giving 0x100000010.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    LARGE_INTEGER distance;
    if (lpDistanceToMoveHigh) {
        distance.QuadPart = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<DWORD>(lDistanceToMove));
    } else {
        distance.QuadPart = lDistanceToMove;
    }
    auto file = FileOf(hFile);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : dwMoveMethod == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t current = lseek(file->fd, 0, SEEK_CUR);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : lseek(file->fd, 0, SEEK_END);
    // Finding the end has moved the position, so it is put back; the failures below then leave it
    // where it was.
    lseek(file->fd, current, SEEK_SET);
    LONGLONG target = static_cast<LONGLONG>(base) + distance.QuadPart;
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high part the answer must fit in 32 bits, and 0xFFFFFFFF is kept for failure, so
    // 0xFFFFFFFE is the largest target.
    if (!lpDistanceToMoveHigh && target > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        SetErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<ULONGLONG>(target) >> 32);
    // With a high part, a valid low half can equal INVALID_SET_FILE_POINTER; the cleared error
    // tells it from a failure, and SetFilePointerEx relies on that.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod)
{
    // `high` carries the upper half in and the new position's upper half out. Passing it also
    // lifts the 32-bit limit.
    LONG high = liDistanceToMove.HighPart;
    DWORD low = SetFilePointer(hFile, static_cast<LONG>(liDistanceToMove.LowPart), &high, dwMoveMethod);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
        return FALSE;
    if (lpNewFilePointer) {
        lpNewFilePointer->LowPart = low;
        lpNewFilePointer->HighPart = high;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    auto file = FileOf(hFile);
    struct stat st;
    if (!file)
        return INVALID_FILE_SIZE;
    if (fstat(file->fd, &st) != 0) {
        SetErrno(errno);
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<ULONGLONG>(st.st_size);
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    // A low half of 0xFFFFFFFF is also INVALID_FILE_SIZE, so callers need the cleared error to
    // tell them apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = FileOf(hFile);
    struct stat st;
    if (!file)
        return FALSE;
    if (!lpFileSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (fstat(file->fd, &st) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

// Makes the current position the end: a position before the old end cuts the file, one beyond it
// extends the file with zeros.
BOOL SetEndOfFile(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd, position) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    // EINVAL and EROFS come from descriptors that cannot be synchronised, such as pipes; these
    // count as flushed.
    if (fsync(file->fd) != 0 && errno != EINVAL && errno != EROFS) {
        SetErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime)
{
    auto file = FileOf(hFile);
    struct stat st;
    if (!file)
        return FALSE;
    if (fstat(file->fd, &st) != 0) {
        SetErrno(errno);
        return FALSE;
    }
    WIN32_FIND_DATAA data;
    // The name affects only the attributes and cFileName, which are not used here, so it can be
    // empty.
    FillFindData(data, st, "");
    if (lpCreationTime)
        *lpCreationTime = data.ftCreationTime;
    if (lpLastAccessTime)
        *lpLastAccessTime = data.ftLastAccessTime;
    if (lpLastWriteTime)
        *lpLastWriteTime = data.ftLastWriteTime;
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject)
{
    // -1 is also INVALID_HANDLE_VALUE, so closing the result of a failed CreateFileA answers TRUE.
    if (hObject == (HANDLE)(LONG_PTR)-1 || hObject == (HANDLE)(LONG_PTR)-2)
        return TRUE; // the pseudo handles of the process and the thread
    Kind kind;
    std::shared_ptr<KObject> object = LookupHandle(hObject);
    // Search handles belong to FindClose, and keys are refused as well.
    if (!object || object->kind == Kind::Find || object->kind == Kind::Key) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    kind = object->kind;
    // This call's own reference is dropped first, so that it does not keep the object alive past
    // the removal.
    object.reset();
    if (!RemoveHandle(hObject, &kind)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat st;
    // lstat looks at a symbolic link itself, as unlink does, so a link can be deleted even when
    // its target is gone.
    if (lstat(lpFileName, &st) != 0) {
        SetLastError(PathErrorFromErrno(errno, lpFileName));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (OpenWithoutShareDelete(st.st_dev, st.st_ino)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(lpFileName) != 0) {
        SetLastError(PathErrorFromErrno(errno, lpFileName));
        return FALSE;
    }
    return TRUE;
}

// Renames where possible and otherwise copies and deletes. Of the flags, only
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_COPY_ALLOWED have an effect.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (lstat(lpExistingFileName, &st) != 0) {
        SetLastError(PathErrorFromErrno(errno, lpExistingFileName));
        return FALSE;
    }
    bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    int result;
    if (replace) {
        struct stat target;
        if (stat(lpNewFileName, &target) == 0 && S_ISDIR(target.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        result = rename(lpExistingFileName, lpNewFileName);
    } else {
        // RENAME_NOREPLACE makes the existence test and the rename one step. Where the kernel or
        // file system lacks it, the code below tests first and then renames.
        result = renameat2(AT_FDCWD, lpExistingFileName, AT_FDCWD, lpNewFileName, RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat target;
            if (lstat(lpNewFileName, &target) == 0) {
                // Sets the errno that renameat2 would have given, so both ways share the error
                // handling below.
                errno = EEXIST;
                result = -1;
            } else {
                result = rename(lpExistingFileName, lpNewFileName);
            }
        }
    }
    if (result == 0)
        return TRUE;
    int e = errno;
    // rename cannot cross file systems. Files are copied if the caller allows it; directories fail
    // with the error.
    if (e == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
        if (!CopyOneFile(lpExistingFileName, lpNewFileName, !replace))
            return FALSE;
        unlink(lpExistingFileName);
        return TRUE;
    }
    if (e == EEXIST || e == ENOTEMPTY) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    // The source was found above, so ENOENT points at the new name's folder and the new path is
    // the one examined.
    SetLastError(PathErrorFromErrno(e, e == ENOENT ? lpNewFileName : lpExistingFileName));
    return FALSE;
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    // Without the replace flag an existing target makes the move fail, while moves to another file
    // system are allowed.
    return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    return CopyOneFile(lpExistingFileName, lpNewFileName, bFailIfExists != FALSE);
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st;
    if (stat(lpFileName, &st) != 0) {
        SetLastError(PathErrorFromErrno(errno, lpFileName));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, BaseName(lpFileName));
}

// Only the read-only attribute is stored; the others are ignored and the call still succeeds.
BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    struct stat st;
    if (!lpFileName || stat(lpFileName, &st) != 0) {
        SetLastError(lpFileName ? PathErrorFromErrno(errno, lpFileName) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting it clears the write bits of owner, group and others, but clearing it gives back only
    // the owner's: 0664 becomes 0444 and then 0644.
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (chmod(lpFileName, mode) != 0) {
        SetLastError(PathErrorFromErrno(errno, lpFileName));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (mkdir(lpPathName, 0777) != 0) {
        // mkdir reports ENOENT when a parent folder is missing, hence the path error.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (rmdir(lpPathName) != 0) {
        // ENOTDIR is given its own error here.
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : PathErrorFromErrno(errno, lpPathName));
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    char path[PATH_MAX];
    if (!getcwd(path, sizeof path)) {
        SetErrno(errno);
        return 0;
    }
    auto length = static_cast<DWORD>(strlen(path));
    // Too small a buffer stays untouched and the answer includes the final zero; success leaves it
    // out. For "/tmp", a buffer of 4 answers 5 and a buffer of 5 answers 4.
    if (!lpBuffer || nBufferLength <= length)
        return length + 1;
    memcpy(lpBuffer, path, length + 1);
    return length;
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (chdir(lpPathName) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

// Works on the text alone: the path need not exist and links are not followed. "/a/b/../c/./d/"
// becomes "/a/c/d/".
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string input = lpFileName;
    if (input[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            SetErrno(errno);
            return 0;
        }
        input = std::string(cwd) + "/" + input;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The comparison includes the end, so the part after the last slash is handled too; it is
    // empty when the path ends in one.
    while (start <= input.size()) {
        size_t slash = input.find('/', start);
        if (slash == std::string::npos)
            slash = input.size();
        std::string part = input.substr(start, slash - start);
        if (part == "..") {
            // ".." at the root has nothing to remove and stays there.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string full;
    for (const std::string& part : parts) {
        full += '/';
        full += part;
    }
    bool trailing = input.back() == '/';
    if (full.empty() || trailing)
        full.push_back('/');
    auto length = static_cast<DWORD>(full.size());
    // lpFilePart is left unset in this case, since there is no text in the buffer for it to point
    // into.
    if (!lpBuffer || nBufferLength <= length)
        return length + 1;
    memcpy(lpBuffer, full.c_str(), length + 1);
    if (lpFilePart) {
        if (full.back() == '/')
            *lpFilePart = nullptr;
        else
            *lpFilePart = lpBuffer + full.rfind('/') + 1;
    }
    return length;
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    if (!lpFileName || !*lpFileName || !lpFindFileData) {
        SetLastError(lpFindFileData ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string wanted = lpFileName;
    size_t slash = wanted.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : wanted.substr(0, slash);
    std::string pattern = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::shared_ptr<FindObject>(new (std::nothrow) FindObject);
    if (!find) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    if (pattern.find_first_of("*?") == std::string::npos) {
        struct stat st;
        // The fallback to lstat lets a symbolic link with a missing target be found; the directory
        // scan does the same.
        if (stat(lpFileName, &st) != 0 && lstat(lpFileName, &st) != 0) {
            SetLastError(PathErrorFromErrno(errno, lpFileName));
            return INVALID_HANDLE_VALUE;
        }
        WIN32_FIND_DATAA data;
        FillFindData(data, st, pattern);
        find->entries.push_back(data);
    } else {
        // "*.*" means every name, including those without a dot, which Matches alone would leave
        // out.
        if (pattern == "*.*")
            pattern = "*";
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
            return INVALID_HANDLE_VALUE;
        }
        int dirFd = dirfd(dir);
        while (dirent* entry = readdir(dir)) {
            // Names too long for cFileName are skipped rather than cut, since a cut name would not
            // open the file.
            if (strlen(entry->d_name) >= MAX_PATH || !Matches(pattern.c_str(), entry->d_name))
                continue;
            struct stat st;
            // An entry that vanished since readdir fails both calls and is left out.
            if (fstatat(dirFd, entry->d_name, &st, 0) != 0 &&
                fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            WIN32_FIND_DATAA data;
            FillFindData(data, st, entry->d_name);
            find->entries.push_back(data);
        }
        closedir(dir);
        if (find->entries.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        // readdir promises no order, so the list is sorted before the first entry is given out.
        std::sort(find->entries.begin(), find->entries.end(), ListOrder);
    }
    *lpFindFileData = find->entries[0];
    // Entry 0 has just been given out. The list is not empty at this point on either path.
    find->next = 1;
    HANDLE handle = AddHandle(find);
    // Searches report failure as INVALID_HANDLE_VALUE, so a null handle is converted.
    return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    auto find = Lookup<FindObject>(hFindFile, Kind::Find);
    if (!find)
        return FALSE;
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // At the end `next` stays put, so further calls keep answering ERROR_NO_MORE_FILES.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // Naming the kind keeps this call to search handles, the ones CloseHandle turns away.
    Kind kind = Kind::Find;
    if (!RemoveHandle(hFindFile, &kind)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
