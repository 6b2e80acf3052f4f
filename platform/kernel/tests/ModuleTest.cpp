/*
 * Checks loading modules by Windows-style names, built-in modules made from a function table, and
 * the version records in module files. Expected paths are derived from the running executable,
 * whose folder must also hold libplatktestmod.so and libplatkernel.so. Loads are counted, so in
 * the first test each successful LoadLibraryA is matched by a FreeLibrary, and the handle checks
 * in between depend on that count.
 */
#include "plat/kernel.h"

#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Links are resolved so that the path can be compared with the names the module calls report; an
// empty string means the lookup failed.
std::string Executable()
{
    char path[PATH_MAX];
    return realpath("/proc/self/exe", path) ? path : "";
}

std::string ProgramDirectory()
{
    std::string exe = Executable();
    return exe.substr(0, exe.rfind('/'));
}

// Builds the string from the returned length and not from a terminator, so the tests check that
// length as well.
std::string FileName(HMODULE module)
{
    char path[PATH_MAX];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, n);
}

typedef int (*AnswerFunction)();

TEST(ModuleTest, WindowsNamesLoadSharedObjectsFromTheProgramDirectory)
{
    HMODULE module = LoadLibraryA("PlatkTestMod.DLL");
    ASSERT_NE(module, nullptr);
    // Callers in the older Windows style take values up to 32 for load errors, so a real handle
    // must lie above them.
    EXPECT_GT(reinterpret_cast<uintptr_t>(module), 32u);
    auto answer = reinterpret_cast<AnswerFunction>(reinterpret_cast<void*>(GetProcAddress(module, "PlatkTestAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    // A plain dlsym on a handle also searches the libraries it depends on; the lookup must not
    // answer with a function from one of those.
    EXPECT_EQ(GetProcAddress(module, "LoadLibraryA"), nullptr) << "only the module's own functions";

    // Case and extension do not matter, and a full path leads to the same module. Each of these
    // loads adds a reference, making three with the first.
    EXPECT_EQ(LoadLibraryA("platktestmod.ax"), module) << "one module however it is named";
    EXPECT_EQ(LoadLibraryA((ProgramDirectory() + "/PLATKTESTMOD.dll").c_str()), module);
    // Looking up a handle adds no reference, so three frees are enough to unload the module.
    EXPECT_EQ(GetModuleHandleA("platkTestMod.dll"), module);
    EXPECT_EQ(FileName(module), ProgramDirectory() + "/libplatktestmod.so");
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA("platktestmod.dll"), module) << "still loaded once more";
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA("platktestmod.dll"), nullptr) << "the listing follows an unload";

    // Loaded again: found again, wherever it now lies.
    HMODULE again = LoadLibraryA("PlatkTestMod.DLL");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetModuleHandleA("platktestmod.dll"), again);
    EXPECT_NE(GetProcAddress(again, "PlatkTestAnswer"), nullptr);
    EXPECT_TRUE(FreeLibrary(again));

    EXPECT_EQ(LoadLibraryA("NotThere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    TempFolder dir;
    // Broken.dll maps to this libbroken.so, so the file is found but is no shared object, and the
    // error differs from that of a missing module.
    WriteWholeFile(dir / "libbroken.so", "not an object");
    EXPECT_EQ(LoadLibraryA((dir / "Broken.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(GetModuleHandleA("NotThere.dll"), nullptr);
}

TEST(ModuleTest, TheExecutableAndLinkedModulesHaveTheirFileNames)
{
    HMODULE exe = GetModuleHandleA(nullptr);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(FileName(nullptr), Executable());
    EXPECT_EQ(FileName(exe), Executable());
    HMODULE kernel = GetModuleHandleA("PlatKernel.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(kernel, exe);
    EXPECT_EQ(FileName(kernel), ProgramDirectory() + "/libplatkernel.so");
    // The lookup must give the very function this test is linked with, which shows that the handle
    // stands for the kernel already in the process.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "LoadLibraryA")), reinterpret_cast<void*>(&LoadLibraryA));

    char small[8] = {};
    // Eight bytes hold seven characters and the NUL. The answer is the buffer size, so a cut name
    // is told from a whole one by the last error.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 8u) << "cut to the buffer";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), Executable().substr(0, 7));
}

INT_PTR BuiltinAnswer()
{
    return 7;
}

TEST(ModuleTest, BuiltinModulesReachThePlatformsOwnFunctions)
{
    // The pair of null pointers ends the table.
    static const PLAT_BUILTIN_PROC procs[] = {{"Answer", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&BuiltinAnswer))}, {nullptr, nullptr}};
    HMODULE builtin = PlatRegisterBuiltinModule("zktest32.dll", procs);
    ASSERT_NE(builtin, nullptr);
    // Registering the name again in another case answers the existing module.
    EXPECT_EQ(PlatRegisterBuiltinModule("ZKTEST32.DLL", procs), builtin);
    EXPECT_EQ(LoadLibraryA("ZkTest32.dll"), builtin);
    EXPECT_EQ(GetModuleHandleA("zktest32.DLL"), builtin);
    FARPROC answer = GetProcAddress(builtin, "Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    EXPECT_EQ(GetProcAddress(builtin, "answer"), nullptr) << "function names match exactly";
    // A built-in module has no file, so its name is the registered one without a folder.
    EXPECT_EQ(FileName(builtin), "zktest32.dll");
    EXPECT_TRUE(FreeLibrary(builtin));
    // Freeing a built-in does not remove it: the next load gives the same handle.
    EXPECT_EQ(LoadLibraryA("zktest32.dll"), builtin);
}

// Holds the version block of one file. Read must succeed before Text is called, because Text
// searches the block that Read filled. VerQueryValueA answers with pointers into that block, so
// the fixed record and the strings are copied out.
struct Version {
    VS_FIXEDFILEINFO fixed = {};
    std::vector<char> block;

    bool Read(const std::string& path)
    {
        // Starts as 1 so that the 0 below shows the call wrote it.
        DWORD handle = 1;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        EXPECT_EQ(handle, 0u);
        if (size == 0)
            return false;
        block.assign(size, 0);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
            return false;
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length) || length != sizeof fixed)
            return false;
        fixed = *info;
        return true;
    }
    std::string Text(const char* name)
    {
        char* text = nullptr;
        UINT length = 0;
        std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<LPVOID*>(&text), &length))
            return "<none>";
        // For strings the length counts the terminating NUL.
        EXPECT_EQ(length, strlen(text) + 1);
        return text;
    }
};

TEST(ModuleTest, ModuleFilesCarryTheirVersionRecords)
{
    Version module;
    ASSERT_TRUE(module.Read(ProgramDirectory() + "/libplatktestmod.so"));
    EXPECT_EQ(module.fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(module.fixed.dwStrucVersion, VS_FFI_STRUCVERSION);
    EXPECT_EQ(module.fixed.dwFileVersionMS, 0x00020003u);
    EXPECT_EQ(module.fixed.dwFileVersionLS, 0x00000011u);
    EXPECT_EQ(module.fixed.dwFileType, VFT_DLL);
    EXPECT_EQ(module.Text("FileVersion"), "2.3.0.17");
    // String names are looked up without regard to case.
    EXPECT_EQ(module.Text("filedescription"), "Kernel test module \"quoted\"");
    EXPECT_EQ(module.Text("CompanyName"), "Zelkora");
    EXPECT_EQ(module.Text("ProductName"), "Zelkora Tavolen");
    EXPECT_EQ(module.Text("OriginalFilename"), "libplatktestmod.so");
    EXPECT_EQ(module.Text("Missing"), "<none>");
    DWORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(module.block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length));
    EXPECT_EQ(length, 4u);
    // The same language and code page as in the "040904b0" path, stored as two 16-bit words with
    // the language first, so a little-endian DWORD shows them swapped.
    EXPECT_EQ(*translation, 0x04B00409u);

    // Every module of the build is stamped, the executable as an application.
    Version exe;
    ASSERT_TRUE(exe.Read(Executable()));
    EXPECT_EQ(exe.fixed.dwFileType, VFT_APP);
    EXPECT_EQ(exe.Text("ProductName"), "Zelkora Tavolen");
    Version kernel;
    ASSERT_TRUE(kernel.Read(ProgramDirectory() + "/libplatkernel.so"));
    EXPECT_EQ(kernel.fixed.dwProductVersionMS, exe.fixed.dwProductVersionMS);

    std::vector<char> small(16);
    EXPECT_FALSE(GetFileVersionInfoA((ProgramDirectory() + "/libplatktestmod.so").c_str(), 0, 16, small.data()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    TempFolder dir;
    WriteWholeFile(dir / "plain.txt", "no record here");
    // A file without a record and a missing file both give size 0; the last error tells them
    // apart.
    EXPECT_EQ(GetFileVersionInfoSizeA((dir / "plain.txt").c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSizeA((dir / "missing.so").c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

} // namespace
