/*
 * Checks the texts CVersion gives for a module that carries a version record, and the all-zero
 * texts it falls back to for files without one, a missing file and a null path. The module is
 * looked up beside the running test program, so the working directory does not matter.
 */
#include "zksystem/Version.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <unistd.h>

namespace {

std::string BinFolder()
{
    char exe[PATH_MAX] = {};
    // readlink adds no terminator and returns -1 on failure, hence the spare byte and the check of
    // n; a failure yields an empty folder name.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

TEST(VersionTest, FileVersionOfAModule)
{
    CVersion version((BinFolder() + "/libzksystemversionmod.so").c_str());
    EXPECT_STREQ(version.GetVersionText(), "2.3.0.17");
    EXPECT_STREQ(version.GetSimpleVersionText(), "2.3.0");
}

TEST(VersionTest, NoVersionRecordGivesZeros)
{
    TempFolder folder;
    folder.Write("plain.txt", "no version record here");
    // The literal is split because a hex escape takes in every hex digit after it, and E is one.
    // The ELF mark followed by 0xFF bytes gets past a check of the mark alone but gives no usable
    // header.
    folder.Write("fake.so", std::string("\x7f" "ELF", 4) + std::string(200, '\xff'));
    const std::string paths[] = {folder / "plain.txt", folder / "fake.so", folder / "missing.so", folder.Dir()};
    for (const std::string& path : paths) {
        CVersion version(path.c_str());
        EXPECT_STREQ(version.GetVersionText(), "0.0.0.0") << path;
        EXPECT_STREQ(version.GetSimpleVersionText(), "0.0.0") << path;
    }
    CVersion none(nullptr);
    EXPECT_STREQ(none.GetVersionText(), "0.0.0.0");
}

} // namespace
