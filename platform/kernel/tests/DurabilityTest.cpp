// The atomic rewrites flush the new file before the rename and the folder
// after it, so a power loss keeps either the old or the new contents.
#include "plat/kernel.h"

#include "SyncLog.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The entries of the log from the rename onto `path`: the fsync before it
// (of the file renamed) and the fsync after it (of the folder).
void ExpectFlushedAroundTheRename(const std::vector<std::string>& log, const std::string& path,
                                  const std::string& folder)
{
    size_t renamed = log.size();
    std::string from;
    for (size_t i = 0; i < log.size(); ++i) {
        const std::string tail = " " + path;
        if (log[i].rfind("rename ", 0) == 0 && log[i].size() > tail.size() &&
            log[i].compare(log[i].size() - tail.size(), tail.size(), tail) == 0) {
            renamed = i;
            from = log[i].substr(7, log[i].size() - 7 - tail.size());
        }
    }
    ASSERT_LT(renamed, log.size()) << "no rename onto " << path;
    bool fileFlushed = false;
    for (size_t i = 0; i < renamed; ++i)
        fileFlushed = fileFlushed || log[i] == "fsync " + from;
    EXPECT_TRUE(fileFlushed) << "the new file is flushed before the rename";
    bool folderFlushed = false;
    for (size_t i = renamed + 1; i < log.size(); ++i)
        folderFlushed = folderFlushed || log[i] == "fsync " + folder;
    EXPECT_TRUE(folderFlushed) << "the folder is flushed after the rename";
}

TEST(DurabilityTest, IniAndRegistryRewritesFlushTheFileThenTheFolder)
{
    TempFolder dir;
    const std::string ini = dir / "settings.ini";
    synclog::Clear();
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", ini.c_str()));
    ExpectFlushedAroundTheRename(synclog::Take(), ini, dir.Dir());

    setenv("ZK_REGISTRY_ROOT", dir.Dir().c_str(), 1);
    HKEY key = nullptr;
    synclog::Clear();
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Durable", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ExpectFlushedAroundTheRename(synclog::Take(), dir / "HKEY_CURRENT_USER.reg", dir.Dir());
    unsetenv("ZK_REGISTRY_ROOT");
}

} // namespace
