#include "zkwinui/DebugLogger.h"

#include <gtest/gtest.h>

#include "WinuiTestSupport.h"
#include "zkbase/ApplicationId.h"
#include "zkwinui/DirectoryUtils.h"

namespace {

// log.ini sits in the program directory; this is the one test that writes it.
TEST(DebugLoggerTest, RunsWriteNumberedLinesWhenSwitchedOn)
{
    TempRegistry registry;
    StApplicationId product(49853);
    const std::string path(UDirectoryUtils::GetAppDirectory() + "log.ini");
    std::filesystem::remove(path);
    CIniProfile log;
    log.SetIniFile(path.c_str());
    auto line = [&log](const char* key) { return CRegistry("Debug", key, &log).GetTextValue("<none>"); };

    // Any value but 1 leaves logging off.
    CRegistry("Debug", "Enable", nullptr).SetValue(2);
    {
        CDebugLogger logger;
        CDebugLogger second;
        EXPECT_FALSE(logger.IsEnabled());
        EXPECT_EQ(CDebugLogger::sLogger, &logger);
        CDebugLogger::Log("ignored");
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    CRegistry("Debug", "Enable", nullptr).SetValue(1);
    {
        CDebugLogger logger;
        EXPECT_EQ(CDebugLogger::sLogger, &logger);
        CDebugLogger::Log("first line");
        logger.LogText("second line");
    }
    EXPECT_EQ(CDebugLogger::sLogger, nullptr);
    EXPECT_EQ(line("1"), "first line");
    EXPECT_EQ(line("2"), "second line");
    EXPECT_EQ(line("3"), "End Log");

    // The next run starts again at 1; keys beyond its last line stay.
    {
        CDebugLogger logger;
        CDebugLogger::Log("again");
    }
    EXPECT_EQ(line("1"), "again");
    EXPECT_EQ(line("2"), "End Log");
    EXPECT_EQ(line("3"), "End Log");
    CDebugLogger::Log("no logger: nothing");
    std::filesystem::remove(path);
}

} // namespace
