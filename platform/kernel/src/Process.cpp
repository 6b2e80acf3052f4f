/*
 * Starts child programs with posix_spawn, tracks their end, and routes debug text. CreateProcessA
 * works out the program, arguments and environment, then makes a ProcessObject and its reaper
 * thread before the spawn. Started passes the spawn's outcome to the reaper through pid; the
 * reaper collects the child and publishes its exit code, which GetExitCodeProcess reads. These
 * fields are shared under WaitLock, and changes to them are announced on WaitCv. Debug output is
 * separate and has its own lock.
 */
#include "plat/kernel/module.h"
#include "plat/kernel/process.h"
#include "plat/kernel/thread.h"

#include "KernelInternal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platk;

namespace {

// The fields are guarded by WaitLock. STILL_ACTIVE is 259, which no finished child can report
// here: an exit status is at most 255, and a signal gives 128 plus its small number.
struct ProcessObject : KObject {
    ProcessObject() : KObject(Kind::Process) {}
    bool Signaled(const ThreadState*) const override { return finished; }
    pid_t pid = 0; // 0 until started, -1 when starting failed
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
};

// Splits a command line the way Windows programs split theirs: blanks
// separate words; "..." groups; 2n backslashes before a quote give n
// backslashes and the quote toggles grouping, 2n+1 give n and a literal
// quote; other backslashes stand as they are; "" inside a group is a quote.
std::vector<std::string> SplitCommandLine(const char* line)
{
    std::vector<std::string> words;
    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p)
            break;
        // A word is stored even when it is empty, so a bare "" on the line still becomes an
        // argument.
        std::string word;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') {
                    ++n;
                    ++p;
                }
                if (*p == '"') {
                    // With an even count the quote is left for the next turn of the loop, which
                    // opens or closes a group. Two backslashes and a quote give one backslash and
                    // a toggle; three give one backslash and a literal quote, consumed here.
                    word.append(n / 2, '\\');
                    if (n % 2) {
                        word += '"';
                        ++p;
                    }
                } else {
                    word.append(n, '\\');
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    word += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                word += *p++;
            }
        }
        words.push_back(word);
    }
    return words;
}

// Only tells a regular file from a folder or nothing, following symbolic links. Execute permission
// is tested later by CreateProcessA, so that it can answer with a different error.
bool IsRunnableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramFolder()
{
    char exe[PATH_MAX];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    // A length that fills the buffer is taken as a cut-off path and gives no folder; FindProgram
    // skips empty entries.
    if (n == 0 || n >= sizeof exe)
        return "";
    std::string path(exe, n);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

// The file a program name stands for: a name with '/' as it stands,
// otherwise the first match in the program folder, the current folder and
// PATH. Empty when none is found.
std::string FindProgram(const std::string& name)
{
    if (name.empty())
        return "";
    if (name.find('/') != std::string::npos)
        return IsRunnableFile(name) ? name : "";
    std::vector<std::string> folders = {ProgramFolder()};
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd))
        folders.push_back(cwd);
    if (const char* path = getenv("PATH")) {
        std::string all = path;
        size_t start = 0;
        for (;;) {
            size_t colon = all.find(':', start);
            std::string folder = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            // Empty entries are dropped, so "/bin::/usr/bin" adds two folders and does not search
            // the current one again.
            if (!folder.empty())
                folders.push_back(folder);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        if (IsRunnableFile(candidate))
            return candidate;
    }
    return "";
}

// Collects the child's end on a thread of its own and signals its handles.
// The thread is made before the child, so that a child is never left
// without one; it waits until the child is started.
void* Reap(void* argument)
{
    auto* holder = static_cast<std::shared_ptr<ProcessObject>*>(argument);
    // The thread takes over the reference carried by the heap holder. That keeps the object alive
    // until the end is recorded, even when every handle has been closed.
    std::shared_ptr<ProcessObject> process = std::move(*holder);
    delete holder;
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        // WaitCv is shared by unrelated waits, so each wake-up checks pid again.
        while (process->pid == 0)
            WaitCv().wait(lock);
        if (process->pid < 0)
            return nullptr;
    }
    int status = 0;
    pid_t r;
    // pid changes only once, away from 0, so it can be read here without the lock. The lock must
    // not be held during this wait, which lasts as long as the child runs.
    do {
        r = waitpid(process->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // Stays 1 when waitpid gives no status. A child ended by signal 9 gets 128 + 9 = 137.
    DWORD code = 1;
    if (r == process->pid) {
        if (WIFEXITED(status))
            code = static_cast<DWORD>(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            code = 128u + static_cast<DWORD>(WTERMSIG(status));
    }
    std::lock_guard<std::mutex> lock(WaitLock());
    process->exitCode = code;
    process->finished = true;
    WaitCv().notify_all();
    return nullptr;
}

bool StartReaper(const std::shared_ptr<ProcessObject>& process)
{
    // pthread_create passes only a raw pointer, so a heap copy of the shared_ptr carries the
    // reference across. Reap deletes it; if the thread never starts, it is deleted here instead.
    auto* holder = new (std::nothrow) std::shared_ptr<ProcessObject>(process);
    if (!holder)
        return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // 64 KiB is enough for a thread that mostly waits; anything added to Reap has to fit in it.
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, Reap, holder);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete holder;
        return false;
    }
    return true;
}

// Must be called once after every successful StartReaper, with -1 if the spawn failed. Otherwise
// the reaper would wait on pid 0 for good.
void Started(const std::shared_ptr<ProcessObject>& process, pid_t pid)
{
    std::lock_guard<std::mutex> lock(WaitLock());
    process->pid = pid;
    WaitCv().notify_all();
}

// Never destroyed, so that debug output from static destructors still finds a working lock.
std::mutex& DebugLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

PLAT_DEBUG_OUTPUT_HOOK gDebugHook = nullptr;

} // namespace

extern "C" {

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                    LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    if (!lpProcessInformation || !lpStartupInfo || (!lpApplicationName && !lpCommandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Requests that cannot be honoured are refused before anything is created, instead of being
    // silently ignored.
    if ((dwCreationFlags & (CREATE_SUSPENDED | DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT)) ||
        (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::vector<std::string> args = SplitCommandLine(lpCommandLine ? lpCommandLine : "");
    std::string program;
    // With an application name there is no search, and the command line only supplies the
    // arguments. Without one, the first word is both the name to look for and argv[0].
    if (lpApplicationName) {
        program = lpApplicationName;
        if (!IsRunnableFile(program)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (args.empty())
            args.push_back(program);
    } else {
        if (args.empty()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        program = FindProgram(args[0]);
        if (program.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    // The program is found from this process's folder, not the child's.
    if (program[0] != '/') {
        char absolute[PATH_MAX];
        if (realpath(program.c_str(), absolute))
            program = absolute;
    }
    if (access(program.c_str(), X_OK) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envTexts;
    std::vector<char*> envp;
    char** env = environ;
    if (lpEnvironment) {
        // The block is a run of NUL-ended strings closed by an empty one: "A=1", "B=2", "" gives
        // two entries. Pointers are taken only after all strings are stored, since a growing
        // vector may move them.
        for (const char* e = static_cast<const char*>(lpEnvironment); *e; e += strlen(e) + 1)
            envTexts.push_back(e);
        for (std::string& e : envTexts)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    std::shared_ptr<ProcessObject> process(new (std::nothrow) ProcessObject);
    // From here on, each path has to reach Started, because the reaper is already waiting.
    if (!process || !StartReaper(process)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (lpCurrentDirectory && *lpCurrentDirectory)
        posix_spawn_file_actions_addchdir_np(&actions, lpCurrentDirectory);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling and an empty mask, not
    // with whatever this process blocks or ignores.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    short spawnFlags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Group 0 makes the child the leader of a new group numbered by its own pid.
    if (dwCreationFlags & CREATE_NEW_PROCESS_GROUP) {
        posix_spawnattr_setpgroup(&attributes, 0);
        spawnFlags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, spawnFlags);
    pid_t pid = -1;
    int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), env);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    Started(process, error == 0 ? pid : -1);
    if (error != 0) {
        // The program file was found earlier, so when a directory was given, ENOENT is put down to
        // that directory.
        SetLastError(error == ENOENT ? (lpCurrentDirectory ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND)
                                     : error == EACCES ? ERROR_ACCESS_DENIED
                                     : error == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                                                        : ErrorFromErrno(error));
        return FALSE;
    }

    // Both handles refer to the same process object, as no separate thread object exists: hThread
    // becomes signaled when the whole process ends. Each handle is closed on its own.
    HANDLE hProcess = AddHandle(process);
    HANDLE hThread = hProcess ? AddHandle(process) : nullptr;
    if (!hThread) {
        if (hProcess)
            RemoveHandle(hProcess);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE; // the program runs on; its end is still collected
    }
    lpProcessInformation->hProcess = hProcess;
    lpProcessInformation->hThread = hThread;
    // The pid serves as process id and thread id alike.
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    // -1 is the pseudo handle for the calling process, which is by definition still running, so no
    // object is looked up.
    if (hProcess == (HANDLE)(LONG_PTR)-1) {
        if (lpExitCode)
            *lpExitCode = STILL_ACTIVE;
        return lpExitCode != nullptr;
    }
    auto process = Lookup<ProcessObject>(hProcess, Kind::Process);
    if (!process)
        return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Taken because the reaper writes the code from its own thread; before that, the caller reads
    // STILL_ACTIVE.
    std::lock_guard<std::mutex> lock(WaitLock());
    *lpExitCode = process->exitCode;
    return TRUE;
}

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (!lpOutputString)
        return;
    // Held through the whole output, so texts from different threads do not mix and the hook
    // cannot be swapped in mid-call. std::mutex is not recursive, so a hook must not call this
    // function or PlatSetDebugOutputHook.
    std::lock_guard<std::mutex> lock(DebugLock());
    if (gDebugHook) {
        gDebugHook(lpOutputString);
        return;
    }
    // Unset, empty or "0" turns output off; a value with a '/' names a file to append to; anything
    // else selects stderr.
    const char* target = getenv("ZK_DEBUG");
    if (!target || !*target || strcmp(target, "0") == 0)
        return;
    if (strchr(target, '/')) {
        int fd = open(target, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        size_t length = strlen(lpOutputString);
        // write may take only part of the text, so the loop goes on with the rest. An interrupted
        // call is repeated; any other failure drops what is left.
        while (length > 0) {
            ssize_t n = write(fd, lpOutputString, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            lpOutputString += n;
            length -= static_cast<size_t>(n);
        }
        close(fd);
        return;
    }
    fputs(lpOutputString, stderr);
    fflush(stderr);
}

// Passing null removes the hook and brings back the ZK_DEBUG behaviour.
void PlatSetDebugOutputHook(PLAT_DEBUG_OUTPUT_HOOK hook)
{
    std::lock_guard<std::mutex> lock(DebugLock());
    gDebugHook = hook;
}
}
