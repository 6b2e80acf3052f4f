/*
 * Checks what ShellExecuteA hands to the system's opener and what it refuses. The fixture puts its
 * own script ahead of the real xdg-open, and the script writes its arguments to a log. A test
 * calls Open and then Opened, which waits for that log, returns its text and deletes it, so each
 * call must be read back before the next one.
 */
#include "plat/shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Puts a stand-in xdg-open first on PATH that records its arguments, one a
// line, in a log file.
class ExecuteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "platshell-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        log = dir + "/log";
        std::string opener = dir + "/xdg-open";
        // The arguments go to a .part file that is then renamed, so the log appears complete and
        // Opened cannot read half of it.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" << log << ".part\"; done\n"
                              << "mv \"" << log << ".part\" \"" << log << "\"\n";
        chmod(opener.c_str(), 0755);
        const char* path = getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (dir + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    // The arguments the opener was given; empty when it never ran.
    std::string Opened(int waitSteps = 500)
    {
        // The opener runs on its own, so the log is awaited in steps of 10 ms, 500 of them making
        // about five seconds.
        for (int i = 0; i < waitSteps && access(log.c_str(), F_OK) != 0; ++i)
            usleep(10000);
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        unlink(log.c_str());
        return text;
    }
    // A result above 32 means success; lower values are error codes.
    static INT_PTR Open(const char* file, const char* verb = "open", const char* folder = nullptr)
    {
        return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, verb, file, nullptr, folder, SW_SHOW));
    }
    std::string dir, log, savedPath;
};

TEST_F(ExecuteTest, OpensWebAddressesAndPathsAsOneArgument)
{
    EXPECT_GT(Open("https://example.com/page?a=1&b=$(id)"), 32);
    EXPECT_EQ(Opened(), "https://example.com/page?a=1&b=$(id)\n");
    EXPECT_GT(Open("HTTP://example.com", nullptr), 32);
    EXPECT_EQ(Opened(), "HTTP://example.com\n");

    // A name full of shell syntax is one argument, as it stands.
    std::string tricky = "-a; touch pwned $(id) `x`.txt";
    std::ofstream(dir + "/" + tricky) << "x";
    EXPECT_GT(Open(tricky.c_str(), "Open", dir.c_str()), 32);
    EXPECT_EQ(Opened(), dir + "/" + tricky + "\n") << "relative paths go on absolute, so never as an option";
    // The file would exist had a shell run the "touch pwned" in the name.
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
    EXPECT_GT(Open((dir + "/" + tricky).c_str(), ""), 32);
    EXPECT_EQ(Opened(), dir + "/" + tricky + "\n");

    // A quoted path is the path inside the quotes.
    std::ofstream(dir + "/help file.chm") << "x";
    EXPECT_GT(Open(("\"" + dir + "/help file.chm\"").c_str()), 32);
    EXPECT_EQ(Opened(), dir + "/help file.chm\n");
}

TEST_F(ExecuteTest, RefusesWhatItMustNotOpen)
{
    struct Case {
        const char* file;
        const char* verb;
        INT_PTR result;
    } cases[] = {
        {"file:///etc/passwd", "open", SE_ERR_NOASSOC},
        {"javascript:alert(1)", "open", SE_ERR_NOASSOC},
        {"mailto:someone@example.com", "open", SE_ERR_NOASSOC},
        {"https://example.com/\nsecond", "open", SE_ERR_NOASSOC},
        {"https://example.com", "print", SE_ERR_NOASSOC},
        {"", "open", SE_ERR_FNF},
        {"\"\"", "open", SE_ERR_FNF},
        {"/no/such/folder/file.txt", "open", SE_ERR_PNF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.file, c.verb), c.result) << c.file;
    EXPECT_EQ(Open((dir + "/missing.txt").c_str()), SE_ERR_FNF);
    // Zero steps means one look without waiting, as nothing should have been started.
    EXPECT_EQ(Opened(0), "") << "refused before anything was started";
}

} // namespace
