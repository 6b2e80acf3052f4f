// A module that compiles zkbase sources in with ZKBASE_COMPILED_IN exports
// its entry points and nothing of zkbase; the same sources without the
// switch export their classes (the fault the switch mends).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

std::string ModulePath(const char* name)
{
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe");
    return (executable.parent_path() / (std::string("lib") + name + ".so")).string();
}

// Symbols the toolchain and the sanitizers put into every shared object;
// the type information of plain function types (_ZTIF, _ZTSF) comes from
// the undefined-behaviour sanitizer's function checks.
bool IsToolchainSymbol(const std::string& name)
{
    static const char* const kPrefixes[] = {"__asan", "__odr_asan", "__ubsan", "__sanitizer",
                                            "__sancov", "__lsan", "_ZTIF", "_ZTSF"};
    static const std::set<std::string> kNames = {"_init", "_fini", "__bss_start", "_edata", "_end"};
    if (kNames.count(name))
        return true;
    for (const char* prefix : kPrefixes) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// The names of the dynamic symbols the module defines, as nm -D lists them.
std::set<std::string> ExportedSymbols(const std::string& path)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t blank = text.rfind(' ');
        const std::string name = blank == std::string::npos ? text : text.substr(blank + 1);
        if (!name.empty() && !IsToolchainSymbol(name))
            names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

TEST(ExportSwitchTest, CompiledInCopiesStayHidden)
{
    const std::string path = ModulePath("zkbasecompiledin");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(ExportedSymbols(path), std::set<std::string>{"ZkCompiledInEntry"});

    // The module works on its own copies.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<int (*)()>(dlsym(module, "ZkCompiledInEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 208);
    dlclose(module);
}

TEST(ExportSwitchTest, WithoutTheSwitchTheCopiesAreExported)
{
    const std::string path = ModulePath("zkbaseexportedcopy");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::set<std::string> names = ExportedSymbols(path);
    EXPECT_TRUE(names.count("ZkCompiledInEntry"));
    bool exportsPointerList = false;
    for (const std::string& name : names)
        exportsPointerList = exportsPointerList || name.find("12CPointerList") != std::string::npos;
    EXPECT_TRUE(exportsPointerList);
}

} // namespace
