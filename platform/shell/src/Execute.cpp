/*
 * Hands one web address or existing path to xdg-open and returns without waiting for it.
 * ShellExecuteA checks the verb and the text, then SchemeOf decides the route: an address must be
 * http or https, a path is made absolute and must pass stat. The target then becomes a single
 * argument of the spawned program, and a detached thread running Reap waits for the child.
 */
#include "plat/shell/execute.h"

#include "plat/kernel.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

HINSTANCE Result(INT_PTR value)
{
    return reinterpret_cast<HINSTANCE>(value);
}

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (x != y)
            return false;
    }
    // Equal only if both ended together: "http" against "https" stops at the "s" and fails.
    return *a == *b;
}

// The scheme of a web address ("http" of "http://..."); empty for a path.
std::string SchemeOf(const std::string& text)
{
    size_t i = 0;
    if (text.empty() || !isalpha(static_cast<unsigned char>(text[0])))
        return "";
    while (i < text.size() && (isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    // "mailto:x" gives "mailto", "notes.txt" has no colon and is a path, and "C:x" stops at i = 1
    // and is a path too.
    if (i < text.size() && text[i] == ':' && i > 1) // one letter would be a drive
        return text.substr(0, i);
    return "";
}

// The process id travels in the pointer value itself, so nothing needs freeing. Without this wait
// the ended child would stay a zombie.
void* Reap(void* pid)
{
    int status;
    waitpid(static_cast<pid_t>(reinterpret_cast<intptr_t>(pid)), &status, 0);
    return nullptr;
}

} // namespace

extern "C" {

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR lpDirectory, INT)
{
    if (lpOperation && *lpOperation && !EqualNoCase(lpOperation, "open"))
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);
    std::string target = lpFile;
    for (unsigned char c : target) {
        if (c < 0x20 || c == 0x7F)
            return Result(SE_ERR_NOASSOC);
    }
    // A path with blanks may come enclosed in double quotes.
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"')
        target = target.substr(1, target.size() - 2);
    if (target.empty())
        return Result(SE_ERR_FNF);
    std::string scheme = SchemeOf(target);
    if (!scheme.empty()) {
        if (!EqualNoCase(scheme.c_str(), "http") && !EqualNoCase(scheme.c_str(), "https"))
            return Result(SE_ERR_NOASSOC);
    } else {
        if (target[0] != '/') {
            std::string base;
            if (lpDirectory && *lpDirectory) {
                base = lpDirectory;
            } else {
                char cwd[PATH_MAX];
                if (!getcwd(cwd, sizeof cwd))
                    return Result(SE_ERR_PNF);
                base = cwd;
            }
            // A relative lpDirectory counts from the current directory: "x.txt" in "docs" under
            // "/home/a" becomes "/home/a/docs/x.txt".
            if (base[0] != '/') {
                char cwd[PATH_MAX];
                if (!getcwd(cwd, sizeof cwd))
                    return Result(SE_ERR_PNF);
                base = std::string(cwd) + "/" + base;
            }
            target = base + "/" + target;
        }
        struct stat st;
        if (stat(target.c_str(), &st) != 0) {
            if (errno == EACCES)
                return Result(SE_ERR_ACCESSDENIED);
            // Tells a missing file from a missing folder: for "/a/b.txt" it looks at "/a". An
            // empty folder means the root, which exists.
            std::string folder = target.substr(0, target.rfind('/'));
            return Result(folder.empty() || stat(folder.c_str(), &st) == 0 ? SE_ERR_FNF : SE_ERR_PNF);
        }
    }
    // The argument vector takes pointers to non-const char, hence an array here and not a literal.
    char program[] = "xdg-open";
    char* argv[] = {program, target.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return Result(SE_ERR_NOASSOC);
    // The opener runs on by itself; a thread collects its exit.
    pthread_t reaper;
    if (pthread_create(&reaper, nullptr, Reap, reinterpret_cast<void*>(static_cast<intptr_t>(pid))) == 0)
        pthread_detach(reaper);
    // Any value above 32 reports success; this is no real handle.
    return Result(42);
}

} // extern "C"
