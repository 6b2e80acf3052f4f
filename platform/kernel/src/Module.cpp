/*
 * Provides the Windows module functions on top of the dynamic loader. An HMODULE is either the
 * address of a registered Builtin or the base address of a loaded shared object, and the functions
 * taking one test for a builtin first. LoadLibraryA and FreeLibrary keep one loader handle and a
 * count per library, while objects loaded by other means are found through a cached listing of the
 * process. The module lock guards the tables and is released before symbols are looked up through
 * the loader or the listing is made.
 */
#include "plat/kernel/module.h"

#include "KernelInternal.h"

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platk;

namespace {

// Its address is the module handle. `procs` is not copied, so the table has to stay in place, and
// it ends with an entry whose name is null.
struct Builtin {
    std::string name;
    const PLAT_BUILTIN_PROC* procs;
};

// `count` is the number of LoadLibraryA calls not yet matched by FreeLibrary; `dl` is the single
// loader reference held for them all.
struct Loaded {
    void* dl = nullptr;
    int count = 0;
};

struct Modules {
    std::mutex lock;
    std::vector<Builtin*> builtins; // never freed: their handles stay valid
    std::map<HMODULE, Loaded> loaded;
};

Modules& State()
{
    static Modules* modules = new Modules;
    return *modules;
}

// The caller holds the module lock.
Builtin* FindBuiltin(const std::string& name)
{
    for (Builtin* b : State().builtins) {
        if (EqualNoCase(b->name, name))
            return b;
    }
    return nullptr;
}

// Compares addresses and never reads through `module`, so an unknown handle simply gives null. The
// caller holds the module lock.
Builtin* AsBuiltin(HMODULE module)
{
    for (Builtin* b : State().builtins) {
        if (reinterpret_cast<HMODULE>(b) == module)
            return b;
    }
    return nullptr;
}

std::string ExecutablePath()
{
    char path[PATH_MAX];
    // readlink adds no terminator, hence the byte kept free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = 0;
    return path;
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    size_t n = strlen(suffix);
    // The strict comparison refuses a name that is nothing but the suffix, which would leave an
    // empty library name.
    return s.size() > n && EqualNoCase(s.substr(s.size() - n), suffix);
}

// The shared object a Windows module name stands for.
std::string ObjectName(const std::string& base)
{
    // "Foo.dll", "Foo.ax" and "Foo" all become "libFoo.so". A name with another extension, such as
    // "libFoo.so", is used as it is.
    if (EndsWithNoCase(base, ".dll"))
        return "lib" + base.substr(0, base.size() - 4) + ".so";
    if (EndsWithNoCase(base, ".ax"))
        return "lib" + base.substr(0, base.size() - 3) + ".so";
    if (base.find('.') == std::string::npos)
        return "lib" + base + ".so";
    return base;
}

// Loading, listing and symbol checks all get their base address here, so their handles can be
// compared.
HMODULE BaseOf(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info))
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

struct ObjectInfo {
    HMODULE base;
    std::string name; // empty for the executable
};

// The loader's counts of loads and unloads so far: the list of objects is
// unchanged while both are.
struct LoaderCounts {
    unsigned long long adds = 0, subs = 0;
    bool operator==(const LoaderCounts&) const = default;
};

// `size` says how much of the structure the C library filled in; reading the counts without this
// check could go past its end.
LoaderCounts CountsOf(const dl_phdr_info* info, size_t size)
{
    if (size < offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs))
        return {};
    return {info->dlpi_adds, info->dlpi_subs};
}

// Every object loaded in the process, the executable first. dladdr walks
// the symbol table of the object it finds, which in a process holding many
// large libraries costs milliseconds per listing: the list is kept until
// the loader reports a load or an unload.
std::vector<ObjectInfo> LoadedObjects()
{
    struct Listing {
        LoaderCounts counts;
        bool known = false; // counts not reported: list every time
        std::vector<ObjectInfo> objects;
    };
    static std::mutex* lock = new std::mutex;
    static Listing* kept = new Listing;
    Listing now;
    // A cheap first pass: returning 1 stops at the first object, which is enough to read the
    // counts.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) -> int {
            auto* listing = static_cast<Listing*>(data);
            listing->counts = CountsOf(info, size);
            listing->known = size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs);
            return 1;
        },
        &now);
    std::lock_guard<std::mutex> guard(*lock);
    if (now.known && kept->known && now.counts == kept->counts)
        return kept->objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) -> int {
            auto* listing = static_cast<Listing*>(data);
            // Taken again because a library may have been loaded since the first pass. The kept
            // list must carry the counts it was made under, or a later call would take an outdated
            // list for a current one.
            if (listing->objects.empty())
                listing->counts = CountsOf(info, size); // the state this listing shows
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD) {
                    // dladdr needs an address inside the object. dlpi_addr alone would not do, as
                    // it is 0 for an executable linked at a fixed address.
                    auto* address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    listing->objects.push_back({BaseOf(address), info->dlpi_name ? info->dlpi_name : ""});
                    break;
                }
            }
            return 0;
        },
        &now);
    *kept = now;
    return now.objects;
}

std::string ProgramDirectory()
{
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    // "/bin/app" gives "/bin" and "/app" gives "/". An unknown path gives the current folder.
    return slash == std::string::npos ? "." : exe.substr(0, slash == 0 ? 1 : slash);
}

// The file in `folder` whose name is `name` without regard to ASCII case.
std::string FindInFolder(const std::string& folder, const std::string& name)
{
    // The exact name wins over names differing in case. Among several of those, the first one
    // readdir reports is taken, in no set order. The case of `folder` itself has to be right.
    std::string exact = folder + "/" + name;
    struct stat st;
    if (stat(exact.c_str(), &st) == 0)
        return exact;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return "";
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (EqualNoCase(entry->d_name, name)) {
            found = folder + "/" + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

extern "C" {

FARPROC PlatLoadModuleBeside(const void* address, LPCSTR fileName, LPCSTR entryName,
                             PLAT_MODULE_BESIDE_RESULT* result)
{
    PLAT_MODULE_BESIDE_RESULT local{};
    // Callers may pass no result; writing to a local one then spares a null test at every step.
    PLAT_MODULE_BESIDE_RESULT& out = result ? *result : local;
    out = {};
    auto put = [](char* dst, size_t size, const char* text) { snprintf(dst, size, "%s", text); };
    put(out.path, sizeof out.path, fileName ? fileName : "");
    Dl_info info{};
    char self[PATH_MAX];
    // realpath follows links, so the neighbour is sought beside the real library file and not
    // beside a link to it.
    if (!fileName || !entryName || !dladdr(address, &info) || !info.dli_fname || !realpath(info.dli_fname, self)) {
        put(out.why, sizeof out.why, "the library's own path is unknown");
        return nullptr;
    }
    std::string path(self);
    // realpath gives an absolute path, so there is a slash, and it is kept for the name appended
    // next.
    path.erase(path.rfind('/') + 1);
    path += fileName;
    put(out.path, sizeof out.path, path.c_str());
    // The handle is never closed, and RTLD_NODELETE keeps the library mapped, so the returned
    // entry stays valid.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* err = dlerror();
        put(out.why, sizeof out.why, err ? err : "dlopen failed");
        return nullptr;
    }
    // A library that loads but lacks the entry gives null with `why` empty, unlike the failures
    // above.
    return reinterpret_cast<FARPROC>(dlsym(handle, entryName));
}

// Registering a name again, in whatever case, returns the first handle and ignores the new table.
HMODULE PlatRegisterBuiltinModule(LPCSTR name, const PLAT_BUILTIN_PROC* procs)
{
    if (!name || !procs)
        return nullptr;
    Modules& m = State();
    std::lock_guard<std::mutex> lock(m.lock);
    if (Builtin* existing = FindBuiltin(name))
        return reinterpret_cast<HMODULE>(existing);
    auto* b = new (std::nothrow) Builtin{name, procs};
    if (!b)
        return nullptr;
    m.builtins.push_back(b);
    return reinterpret_cast<HMODULE>(b);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string given = lpLibFileName;
    std::string base = BaseName(given);
    Modules& m = State();
    {
        // Builtins are matched on the last part of the path, so "/x/foo.dll" finds a builtin
        // "foo.dll" wherever the path points. They are not counted.
        std::lock_guard<std::mutex> lock(m.lock);
        if (Builtin* b = FindBuiltin(base))
            return reinterpret_cast<HMODULE>(b);
    }
    size_t slash = given.rfind('/');
    // A bare name is looked for beside the program, not along the loader's search path.
    std::string folder = slash == std::string::npos ? ProgramDirectory() : given.substr(0, slash == 0 ? 1 : slash);
    std::string path = FindInFolder(folder, ObjectName(base));
    // Falls back to the name as given, for a file that really is called "foo.dll".
    if (path.empty() && ObjectName(base) != base)
        path = FindInFolder(folder, base);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Called without the module lock, because the library's constructors run here and may call
    // these functions themselves.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    link_map* map = nullptr;
    HMODULE module = nullptr;
    // l_ld points to the library's dynamic section, an address sure to lie inside it, from which
    // BaseOf finds the base.
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map)
        module = BaseOf(map->l_ld);
    if (!module) {
        dlclose(dl);
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m.lock);
    // Creates an empty entry on the first load. After two loads of one library `count` is 2, yet
    // one loader reference is held, because the second is given back at once.
    Loaded& entry = m.loaded[module];
    if (entry.dl)
        dlclose(dl); // the first load's handle stands for every load
    else
        entry.dl = dl;
    ++entry.count;
    return module;
}

// The file handle and the flags are ignored.
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD)
{
    return LoadLibraryA(lpLibFileName);
}

// After two loads the first call only lowers the count to 1; the second removes the entry and
// closes the library. Builtins and modules not in the table answer TRUE and stay.
BOOL FreeLibrary(HMODULE hLibModule)
{
    if (!hLibModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Modules& m = State();
    void* dl = nullptr;
    {
        std::lock_guard<std::mutex> lock(m.lock);
        if (AsBuiltin(hLibModule))
            return TRUE;
        auto it = m.loaded.find(hLibModule);
        if (it == m.loaded.end())
            return TRUE; // linked at load time: never unloaded
        if (--it->second.count == 0) {
            dl = it->second.dl;
            m.loaded.erase(it);
        }
    }
    // Done after the lock is released, since unloading runs the library's destructors, which may
    // call back into these functions.
    if (dl)
        dlclose(dl);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    // On Windows a name value below 0x10000 is an ordinal. Ordinals are not supported and fail as
    // an unknown procedure, as does a null name.
    if (!hModule || reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(hModule ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Modules& m = State();
    void* dl = nullptr;
    bool own = false;
    {
        std::lock_guard<std::mutex> lock(m.lock);
        if (Builtin* b = AsBuiltin(hModule)) {
            for (const PLAT_BUILTIN_PROC* p = b->procs; p->name; ++p) {
                if (strcmp(p->name, lpProcName) == 0)
                    return p->proc;
            }
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        auto it = m.loaded.find(hModule);
        if (it != m.loaded.end())
            dl = it->second.dl;
    }
    // The module was not loaded through LoadLibraryA: it may be the executable or a library linked
    // to it.
    if (!dl) {
        for (const ObjectInfo& object : LoadedObjects()) {
            if (object.base == hModule) {
                // RTLD_NOLOAD only opens what is already loaded, but still takes a reference,
                // which `own` marks for release below. A null name opens the executable.
                dl = dlopen(object.name.empty() ? nullptr : object.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
                own = true;
                break;
            }
        }
    }
    if (!dl) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // dlsym also searches the libraries this one depends on, and for the executable all global
    // ones, hence the check that follows.
    void* symbol = dlsym(dl, lpProcName);
    // Only a symbol of this very module counts, not one found through it.
    if (symbol && BaseOf(symbol) != hModule)
        symbol = nullptr;
    if (own)
        dlclose(dl);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// Takes no reference, so the handle lasts only as long as something else keeps the module loaded.
HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    std::vector<ObjectInfo> objects = LoadedObjects();
    if (!lpModuleName)
        return objects.empty() ? nullptr : objects[0].base;
    std::string base = BaseName(lpModuleName);
    {
        Modules& m = State();
        std::lock_guard<std::mutex> lock(m.lock);
        if (Builtin* b = FindBuiltin(base))
            return reinterpret_cast<HMODULE>(b);
    }
    // Matches the translated and the given name against file names without their folders. The
    // executable is listed with an empty name, so only a null argument finds it.
    std::string wanted = ObjectName(base);
    for (const ObjectInfo& object : objects) {
        std::string name = BaseName(object.name);
        if (!object.name.empty() && (EqualNoCase(name, wanted) || EqualNoCase(name, base)))
            return object.base;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// A builtin has no file, so its registered name is returned in place of a path.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path;
    std::vector<ObjectInfo> objects = LoadedObjects();
    if (!hModule || (!objects.empty() && hModule == objects[0].base)) {
        path = ExecutablePath();
    } else {
        {
            Modules& m = State();
            std::lock_guard<std::mutex> lock(m.lock);
            if (Builtin* b = AsBuiltin(hModule))
                path = b->name;
        }
        // Starts at 1 because the executable, entry 0, was handled above.
        for (size_t i = 1; path.empty() && i < objects.size(); ++i) {
            if (objects[i].base == hModule)
                path = objects[i].name;
        }
        if (path.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        // A relative path is resolved against the current folder as it is now. A name with no
        // slash is left as it is.
        if (path[0] != '/' && path.find('/') != std::string::npos) {
            char absolute[PATH_MAX];
            if (realpath(path.c_str(), absolute))
                path = absolute;
        }
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // "/a/b.so" has 7 characters and needs a size of 8. With size 5 the buffer gets "/a/b" and a
    // terminator, and 5 is returned.
    if (path.size() + 1 > nSize) {
        memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, path.c_str(), path.size() + 1);
    // Clears any older error, so a caller can tell a full copy from a cut one by GetLastError. The
    // returned length leaves out the terminator.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

} // extern "C"
