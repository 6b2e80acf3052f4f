/*
 * Gives the emulated Windows kernel its shared base: handles, per-thread state, error translation,
 * time and name helpers, and whole-file I/O. A handle is a number computed from a slot index, and
 * the slot holds a shared pointer to the object, so an object in use outlives the removal of its
 * handle. Thread state is made or adopted once per thread, and its call queue and exit flag change
 * only under the wait lock. The file functions report failure through errno, which callers can
 * turn into a Windows code with ErrorFromErrno.
 */
#include "KernelInternal.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local DWORD tLastError = ERROR_SUCCESS;

// A null slot is an unused one, and its index is then in `free`. Both vectors change together
// under `lock`.
struct HandleTable {
    std::mutex lock;
    std::vector<std::shared_ptr<platk::KObject>> slots;
    std::vector<size_t> free;
};

// Kernel state lives for the whole process and is never destroyed, so
// threads still running at exit find it intact.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

// Maps handle 4 to slot 0, 8 to slot 1, 12 to slot 2. Zero and values that are no multiple of 4
// are refused, which includes INVALID_HANDLE_VALUE (all bits set). The slot is not checked against
// the table's size; callers do that under the lock.
bool SlotOf(HANDLE handle, size_t& slot)
{
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || (value & 3) != 0)
        return false;
    slot = value / 4 - 1;
    return true;
}

// Ids start at 1, since 0 is what a ThreadState holds before it is given one.
std::atomic<DWORD> gNextThreadId{1};

// Its destructor runs as the thread ends, which is how other threads learn of the exit through the
// state they share.
struct ThreadHolder {
    std::shared_ptr<platk::ThreadState> state;
    ~ThreadHolder()
    {
        if (!state)
            return;
        std::lock_guard<std::mutex> lock(platk::WaitLock());
        // Set under the same lock QueueCall takes, so no call can enter the queue after it has
        // been cleared.
        state->exited = true;
        state->apcs.clear();
        platk::WaitCv().notify_all();
    }
};

thread_local ThreadHolder tThread;

} // namespace

extern "C" {

DWORD GetLastError()
{
    return tLastError;
}

void SetLastError(DWORD error)
{
    tLastError = error;
}

} // extern "C"

namespace platk {

// Reuses the most recently freed slot first, so a closed handle's value can soon name another
// object. The table grows only when no slot is free.
HANDLE AddHandle(std::shared_ptr<KObject> object)
{
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    size_t slot;
    if (!table.free.empty()) {
        slot = table.free.back();
        table.free.pop_back();
        table.slots[slot] = std::move(object);
    } else {
        slot = table.slots.size();
        table.slots.push_back(std::move(object));
    }
    // The added 1 keeps slot 0 from becoming the null handle: slot 0 gives 4.
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
}

// The returned copy keeps the object alive even if another thread removes the handle right after.
// A freed slot yields null by itself. No error code is set here; Lookup does that.
std::shared_ptr<KObject> LookupHandle(HANDLE handle)
{
    size_t slot;
    if (!SlotOf(handle, slot))
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.lock);
    if (slot >= table.slots.size())
        return nullptr;
    return table.slots[slot];
}

// With `kind` given, a handle of another kind is refused and stays in the table.
bool RemoveHandle(HANDLE handle, Kind* kind)
{
    size_t slot;
    if (!SlotOf(handle, slot))
        return false;
    std::shared_ptr<KObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> lock(table.lock);
        if (slot >= table.slots.size() || !table.slots[slot])
            return false;
        if (kind && table.slots[slot]->kind != *kind)
            return false;
        // Leaves null in the slot, so a second removal of the same handle fails until the slot is
        // used again.
        object.swap(table.slots[slot]);
        table.free.push_back(slot);
    }
    // The object is released here, outside the table's lock.
    return true;
}

std::mutex& WaitLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Threads waiting for different things share this one variable, so changes are announced with
// notify_all; notify_one could wake a thread that waits for something else.
std::condition_variable& WaitCv()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

// Needs no lock, since the pointer belongs to the calling thread. A thread that adopted no state
// gets a new one with its own id here.
std::shared_ptr<ThreadState> CurrentThread()
{
    if (!tThread.state) {
        auto state = std::make_shared<ThreadState>();
        state->id = NewThreadId();
        tThread.state = std::move(state);
    }
    return tThread.state;
}

DWORD NewThreadId()
{
    return gNextThreadId.fetch_add(1);
}

// Has to run before the thread's first CurrentThread call. Otherwise a second state with another
// id is made first, and whoever holds that one never sees it marked as exited.
void AdoptThreadState(std::shared_ptr<ThreadState> state)
{
    tThread.state = std::move(state);
}

// A call for a thread that has already ended is dropped without notice, as nothing would ever run
// it.
void QueueCall(const std::shared_ptr<ThreadState>& thread, std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(WaitLock());
    if (thread->exited)
        return;
    thread->apcs.push_back(std::move(call));
    WaitCv().notify_all();
}

// Several errno values share one Windows code, so the mapping cannot be reversed. Values not
// listed become ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ESPIPE:
        return ERROR_SEEK;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    // On Linux EOPNOTSUPP is the same number, so this case covers both, and listing the other too
    // would not compile.
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case EIO:
    default:
        return ERROR_GEN_FAILURE;
    }
}

// For "/a/b/c" it checks whether "/a/b" is a folder: if so only the file is missing, otherwise the
// path is. A name without a slash lies in the current folder, which needs no check.
DWORD PathErrorFromErrno(int error, const char* path)
{
    if (error != ENOENT || !path)
        return ErrorFromErrno(error);
    std::string folder(path);
    // Without this "/a/b/" would have "/a/b" as its folder instead of "/a".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    folder.resize(slash == 0 ? 1 : slash);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

// Counts steps of 100 ns since 1601. One second and 250 ns after the start of 1970 gives (1 +
// 11644473600) * 10000000 + 2 = 116444736010000002. Times before 1601 become 0, as the result is
// unsigned.
ULONGLONG UnixToFileTime(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kEpochDifference = 11644473600LL; // 1601 to 1970, in seconds
    int64_t value = (seconds + kEpochDifference) * 10000000LL + nanoseconds / 100;
    return value < 0 ? 0 : static_cast<ULONGLONG>(value);
}

FILETIME ToFileTime(ULONGLONG value)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value);
    ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return ft;
}

// Letters are folded to lower case, which decides where the characters between 'Z' and 'a' sort:
// '_' (95) comes before 'B' (folded to 98). Bytes from 0x80 up compare by value, and a string that
// is a prefix of the other is the lesser.
int CompareNoCase(const std::string& a, const std::string& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

namespace {

// Equal times do not count as older, so a file changed at exactly the given moment is kept.
bool Older(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the regular files of `folder` named `prefix`... last changed
// before `before`.
void RemoveLeftovers(const std::string& folder, const std::string& prefix, const struct timespec& before)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    // Belongs to `dir` and is closed with it. Working relative to it avoids building full paths.
    const int fd = dirfd(dir);
    // With prefix "a.txt.~" the name "a.txt.~812-0" qualifies, while "a.txt.~" and "a.txt.~old"
    // stay. The character set has to match the names CreateUnique makes.
    while (struct dirent* entry = readdir(dir)) {
        // Only names this writer makes: the prefix, then digits, hex and '-'.
        if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 ||
            entry->d_name[prefix.size()] == '\0' ||
            strspn(entry->d_name + prefix.size(), "0123456789abcdef-") != strlen(entry->d_name + prefix.size()))
            continue;
        struct stat st;
        // Links are not followed, so a link with a matching name is no regular file and stays.
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            Older(st.st_mtim, before))
            unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir);
}

// Creates a temporary file `prefix` + a name no other file has.
int CreateUnique(const std::string& prefix, mode_t mode, std::string& temp)
{
    // Shared by the whole process, so two threads writing at once start from different names.
    static std::atomic<unsigned> counter{0};
    const std::string stem = prefix + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    temp = stem;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_EXCL makes the check and the creation one step: an existing file is never opened, and
        // EEXIST leads to the next name.
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
        // Taken (a leftover of an earlier process with our id): a random name.
        unsigned char bytes[6];
        if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
            return -1;
        // Six bytes make 12 digits plus the terminator, 13 in all. Each snprintf overwrites the
        // terminator of the one before.
        char hex[2 * sizeof(bytes) + 1];
        for (size_t k = 0; k < sizeof(bytes); ++k)
            snprintf(hex + 2 * k, 3, "%02x", bytes[k]);
        temp = stem + "-" + hex;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool WriteFileAtomically(const std::string& givenPath, const std::string& data, mode_t mode)
{
    struct timespec started;
    clock_gettime(CLOCK_REALTIME, &started);
    std::string path = givenPath;
    struct stat st;
    bool existed = lstat(path.c_str(), &st) == 0;
    if (existed && S_ISLNK(st.st_mode)) {
        // Replace the file the link names, not the link.
        char target[PATH_MAX];
        // Resolved before the folder is worked out, so that the temporary file lies beside the
        // real target; rename cannot cross filesystems.
        if (realpath(path.c_str(), target))
            path = target;
        existed = stat(path.c_str(), &st) == 0;
    }
    const size_t slash = path.rfind('/');
    // "a.txt" gives ".", "/a.txt" gives "/", and "/d/a.txt" gives "/d".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // Directory entries are bare names, so this prefix has no folder, unlike the one passed to
    // CreateUnique.
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".~";
    RemoveLeftovers(folder, prefix, started);
    std::string temp;
    int fd = CreateUnique(path + ".~", mode, temp);
    if (fd < 0)
        return false;
    // A replaced file keeps its permission bits, which open would have cut by the umask. A new
    // file gets `mode` less the umask.
    if (existed)
        fchmod(fd, st.st_mode & 07777);
    const char* p = data.data();
    size_t left = data.size();
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // close and unlink can change errno, and the caller needs the cause of the failed
            // write.
            int saved = errno;
            close(fd);
            unlink(temp.c_str());
            errno = saved;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Has to come before the rename; otherwise a power loss could leave the name on a file whose
    // data never reached the disk.
    if (fsync(fd) != 0 || close(fd) != 0) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Readers see either the old file or the complete new one. If this fails, the old file is
    // untouched.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // The rename itself lives in the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure here is not reported, since the file has already been replaced.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Reads until read answers 0 and does not ask for the size, so files that report size 0, as many
// in /proc do, work too. After a read error `data` holds the part read so far.
bool ReadWholeFile(const std::string& path, std::string& data)
{
    data.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int saved = errno;
            close(fd);
            errno = saved;
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

} // namespace platk
