/*
 * Checks how application ids map to registry, short and full names, and how the program's version
 * is appended to the full name. One id has names of its own; the other ids tried here share those
 * of id 0.
 */
#include "zkwinui/ApplicationUtils.h"

#include <gtest/gtest.h>

#include "zksystem/Version.h"

namespace {

TEST(ApplicationUtilsTest, RecordingProgramNames)
{
    EXPECT_EQ(UApplicationUtils::GetRegistryName(49853), "Tavolen");
    EXPECT_EQ(UApplicationUtils::GetShortApplicationName(49853), "Tavolen");
    EXPECT_EQ(UApplicationUtils::GetApplicationName(49853), "Zelkora Tavolen");
}

TEST(ApplicationUtilsTest, UnknownIdsShareTheDefaultRow)
{
    // The direct neighbours of the known id are included to catch a range test in place of an
    // exact match, and the largest value covers the upper end.
    for (ULONG id : {0u, 1u, 49852u, 49854u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(UApplicationUtils::GetRegistryName(id), UApplicationUtils::GetRegistryName(0));
        EXPECT_EQ(UApplicationUtils::GetShortApplicationName(id), UApplicationUtils::GetShortApplicationName(0));
        EXPECT_EQ(UApplicationUtils::GetApplicationName(id), UApplicationUtils::GetApplicationName(0));
    }
    // Without this, the comparisons above would also pass if every id gave the same name.
    EXPECT_NE(UApplicationUtils::GetApplicationName(0), "Zelkora Tavolen");
    // The registry name forms a key: no blanks.
    EXPECT_EQ(UApplicationUtils::GetRegistryName(0).Find(' '), -1);
}

TEST(ApplicationUtilsTest, NameWithVersionOfTheRunningProgram)
{
    // Every binary of the build carries the project's version.
    const std::string version = CVersion("/proc/self/exe").GetSimpleVersionText();
    EXPECT_NE(version, "0.0.0");
    EXPECT_EQ(UApplicationUtils::GetApplicationNameWithVersion(49853), ("Zelkora Tavolen " + version).c_str());
    // An id without its own names gets the version appended in the same way.
    EXPECT_EQ(UApplicationUtils::GetApplicationNameWithVersion(1), UApplicationUtils::GetApplicationName(1) + " " + version.c_str());
}

} // namespace
