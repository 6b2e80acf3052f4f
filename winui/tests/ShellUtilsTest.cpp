/*
 * Checks what UShellUtils::Open hands to the desktop's opener, by placing a script named xdg-open
 * in a temporary folder at the front of PATH. A test calls Open, and Opened then waits for the
 * script's record and returns its text. PATH belongs to the whole process, so the destructor puts
 * the old value back.
 */
#include "zkwinui/ShellUtils.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "WinuiTestSupport.h"

namespace {

// A stand-in opener first on PATH records the arguments it was given.
class ShellUtilsTest : public testing::Test
{
protected:
    ShellUtilsTest()
    {
        const std::string opener = mFolder.File("xdg-open");
        // The script prints one argument per line into opened.tmp and then renames it, so the
        // polling in Opened cannot pick up a half-written record.
        WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + mFolder.File("opened.tmp") + "\"\nmv \"" +
                                   mFolder.File("opened.tmp") + "\" \"" + mFolder.File("opened") + "\"\n");
        chmod(opener.c_str(), 0755);
        const char* path = getenv("PATH");
        mOldPath = path ? path : "";
        setenv("PATH", (mFolder.Path() + ":" + mOldPath).c_str(), 1);
    }
    ~ShellUtilsTest() override { setenv("PATH", mOldPath.c_str(), 1); }

    // What the opener was given; empty when it did not run within 10 s.
    std::string Opened() const
    {
        const std::string record = mFolder.File("opened");
        for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadWholeFile(record);
    }

    TempFolder mFolder;
    std::string mOldPath;
};

TEST_F(ShellUtilsTest, OpensAWebAddressAsOneArgument)
{
    UShellUtils::Open("https://www.example.org/a b?x=1;y=2");
    // An address split at its space would be recorded as two lines instead of one.
    EXPECT_EQ(Opened(), "https://www.example.org/a b?x=1;y=2\n");
}

TEST_F(ShellUtilsTest, OpensAnExistingFile)
{
    const std::string help = mFolder.File("help file.chm");
    WriteWholeFile(help, "x");
    UShellUtils::Open(help.c_str());
    EXPECT_EQ(Opened(), help + "\n");
}

} // namespace
