/*
 * Starts child processes from the helper at PLATK_HELPER and checks how they are found, fed and
 * waited on; the last two tests cover module loading and debug output. Start wraps CreateProcess
 * and keeps its outcome with the last error. WaitForExit then waits, reads the exit code and
 * closes both handles, so it is called once for each started process, after ok was checked. Where
 * the child's own view matters, the helper writes it to a file that Lines splits for comparison.
 */
#include "plat/kernel.h"

#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

struct Started {
    BOOL ok = FALSE;
    // Means something only when ok is FALSE.
    DWORD error = 0;
    PROCESS_INFORMATION info{};
};

Started Start(const char* application, std::string commandLine, DWORD flags = 0, const char* folder = nullptr,
              const char* environment = nullptr)
{
    STARTUPINFO startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    Started s;
    // The command line goes in as a writable buffer, since Win32 allows the call to change it;
    // that is why Start takes its own copy.
    s.ok = CreateProcess(application, commandLine.data(), nullptr, nullptr, FALSE, flags,
                         const_cast<char*>(environment), folder, &startup, &s.info);
    // Read right after the call, before anything else can replace the thread's last error.
    s.error = GetLastError();
    return s;
}

DWORD WaitForExit(const Started& s)
{
    EXPECT_EQ(WaitForSingleObject(s.info.hProcess, 10000), WAIT_OBJECT_0);
    // No helper call here asks for this exit code, so a failed query cannot pass for an expected
    // one.
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(s.info.hProcess, &code));
    EXPECT_TRUE(CloseHandle(s.info.hThread));
    EXPECT_TRUE(CloseHandle(s.info.hProcess));
    return code;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // Without a further newline, end is npos and the count is far too large, which substr
        // clips to the rest of the text. "a\nb" and "a\nb\n" both give two lines, and an empty
        // line between others is kept.
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(ProcessTest, CommandLinesSplitIntoWordsAsWindowsSplitsThem)
{
    TempFolder folder;
    std::string out = folder / "args.txt";
    // The words go onto the command line as they stand. Backslashes are special only before a
    // quote: four of them there give two and the quote opens a quoted part, while one before a
    // quote keeps that quote as text. A doubled quote inside quotes gives a single one.
    struct Case {
        const char* words;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain  words\there", {"plain", "words", "here"}},
        {"\"with blanks\" x\" y\"z", {"with blanks", "x yz"}},
        {"a\\\\b \\\"q\\\" c\\\\\\\\\"d e\"", {"a\\\\b", "\"q\"", "c\\\\d e"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"$(touch never) `touch never` ;touch never|x", {"$(touch", "never)", "`touch", "never`", ";touch", "never|x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // "helper" only fills the place of the program name, as the program itself is passed
        // separately. The output path is quoted so that blanks in it would not split it.
        std::string line = std::string("helper args \"") + out + "\" " + c.words;
        Started s = Start(PLATK_HELPER, line, 0, folder.Dir().c_str());
        ASSERT_TRUE(s.ok) << s.error;
        EXPECT_EQ(WaitForExit(s), 0u);
        std::vector<std::string> lines = Lines(ReadWholeFile(out));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], folder.Dir()) << "the working folder is the one asked for";
        // The first line is the working folder, so the words begin at the second.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.expected);
    }
    // The cases all ran in this folder, so a touch carried out by a shell would have left its file
    // here.
    struct stat st;
    EXPECT_NE(stat((folder / "never").c_str(), &st), 0) << "no shell ran the words";
}

TEST(ProcessTest, WaitsOnTheProcessAndAnswersItsExitCode)
{
    // The checks down to STILL_ACTIVE need the child to be asleep still, so they come before the
    // long wait.
    Started s = Start(PLATK_HELPER, "helper sleep 300", CREATE_NEW_CONSOLE);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_NE(s.info.dwProcessId, 0u);
    EXPECT_EQ(WaitForSingleObject(s.info.hProcess, 0), (DWORD)WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(s.info.hProcess, &code));
    // The query succeeds for a running process too, so its return value alone does not say that
    // the process has ended.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(s.info.hThread, 10000), WAIT_OBJECT_0) << "the thread handle ends with it";
    EXPECT_EQ(WaitForExit(s), 0u);

    Started seven = Start(PLATK_HELPER, "helper exit 7");
    ASSERT_TRUE(seven.ok);
    EXPECT_EQ(WaitForExit(seven), 7u);
}

TEST(ProcessTest, FindsTheProgramInTheProgramDirectoryByItsName)
{
    // The tests' binaries and the helper share one bin folder.
    Started s = Start(nullptr, "platkernel_helper exit 3");
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(WaitForExit(s), 3u);

    // A relative path is taken from this process's folder, not the child's.
    TempFolder folder;
    std::string relative = std::filesystem::relative(PLATK_HELPER).string();
    // The slash matters: a bare name would be searched for, as in the first half of this test.
    ASSERT_NE(relative.find('/'), std::string::npos);
    Started moved = Start(nullptr, relative + " exit 4", 0, folder.Dir().c_str());
    ASSERT_TRUE(moved.ok) << moved.error;
    EXPECT_EQ(WaitForExit(moved), 4u);
}

TEST(ProcessTest, PassesTheEnvironmentBlockItIsGiven)
{
    TempFolder folder;
    std::string out = folder / "args.txt";
    // Each entry ends with a NUL and one more NUL ends the block; the literal's own terminator
    // supplies that last one.
    static const char block[] = "ZK_HELPER_VALUE=from block\0OTHER=1\0";
    Started s = Start(PLATK_HELPER, "helper args " + out, 0, nullptr, block);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(WaitForExit(s), 0u);
    std::vector<std::string> lines = Lines(ReadWholeFile(out));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "env=from block");
}

TEST(ProcessTest, RefusesWhatItCannotStart)
{
    TempFolder folder;
    WriteWholeFile(folder / "notrunnable", "#!/bin/sh\nexit 0\n");
    // The script itself is valid, so the missing execute permission is what must stop it.
    chmod((folder / "notrunnable").c_str(), 0644);
    // With a null application the program is the first word of the line, so a line of blanks names
    // nothing and is an invalid parameter. The suspended start is refused although its program
    // exists.
    struct Case {
        const char* application;
        std::string line;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {nullptr, "zk-no-such-program-anywhere /s x", 0, ERROR_FILE_NOT_FOUND},
        {nullptr, folder / "missing", 0, ERROR_FILE_NOT_FOUND},
        {nullptr, folder / "notrunnable", 0, ERROR_ACCESS_DENIED},
        {nullptr, "   ", 0, ERROR_INVALID_PARAMETER},
        {PLATK_HELPER, "helper exit 0", CREATE_SUSPENDED, ERROR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Started s = Start(c.application, c.line, c.flags);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.error, c.error);
    }
    DWORD code = 0;
    // No call handed out this number, so it must be recognised as no handle and not followed as a
    // pointer.
    EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x7777)), &code));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(ProcessTest, DirectXModulesAreBuiltIn)
{
    // Two of the modules appear in upper and lower case, so the lookup has to ignore case.
    struct Case {
        const char* module;
        const char* entry;
    } cases[] = {
        {"DDRAW.DLL", "DirectDrawCreate"},
        {"ddraw.dll", "DirectDrawCreateEx"},
        {"D3D8.DLL", "Direct3DCreate8"},
        {"dpnhpast.dll", "DllGetClassObject"},
        {"DPNHPAST.DLL", "DllCanUnloadNow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        HMODULE module = LoadLibrary(c.module);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(GetProcAddress(module, c.entry), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
    using Create8 = void* (*)(UINT);
    auto create = reinterpret_cast<Create8>(reinterpret_cast<void (*)()>(GetProcAddress(LoadLibrary("D3D8.DLL"), "Direct3DCreate8")));
    ASSERT_NE(create, nullptr);
    // The entry point can be found and called and still answers null, so callers have to check its
    // result too.
    EXPECT_EQ(create(220), nullptr) << "no Direct3D device behind it";
}

// The hook lambda captures nothing and reaches its text through this global.
std::string gHooked;

TEST(ProcessTest, DebugOutputGoesToTheHookOrWhereZkDebugSays)
{
    PlatSetDebugOutputHook([](LPCSTR text) { gHooked += text; });
    OutputDebugString("Couldn't LoadLibrary dpnhpast.dll\r\n");
    // A null text must not reach the hook, which would append it to a string.
    OutputDebugString(nullptr);
    // The second half depends on this reset, as a hook still in place would take the text.
    PlatSetDebugOutputHook(nullptr);
    EXPECT_EQ(gHooked, "Couldn't LoadLibrary dpnhpast.dll\r\n");

    TempFolder folder;
    std::string log = folder / "debug.log";
    // The variable changes between calls, so its value has to be looked up each time: a path
    // appends to that file and "0" drops the text.
    setenv("ZK_DEBUG", log.c_str(), 1);
    OutputDebugString("one\n");
    OutputDebugString("two\n");
    setenv("ZK_DEBUG", "0", 1);
    OutputDebugString("dropped\n");
    unsetenv("ZK_DEBUG");
    EXPECT_EQ(ReadWholeFile(log), "one\ntwo\n");
}

} // namespace
