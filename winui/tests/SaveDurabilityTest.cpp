// Saving a settings file flushes the new file before it replaces the old.
#include "zkwinui/PersistUtils.h"

#include "zkbase/PersistHandle.h"

#include "SyncLog.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SaveDurabilityTest, PersistedFileIsFlushedBeforeTheRename)
{
    TempFolder dir;
    const std::string path = dir / "take.zks";
    CPersistHandle object;
    object.SetData("bytes", 5);
    synclog::Clear();
    ASSERT_TRUE(UPersistUtils::Save(path.c_str(), object));
    const std::vector<std::string> log = synclog::Take();
    const std::string renamed = "rename " + path + ".new " + path;
    size_t at = 0;
    // The scan stops at the first rename of take.zks.new onto take.zks. Reaching log.size() means
    // no such rename was logged, and the assertion then ends the test.
    while (at < log.size() && log[at] != renamed)
        ++at;
    ASSERT_LT(at, log.size()) << "saved through a temporary file";
    // Entries from the rename onwards are not looked at, so a flush that came too late leaves this
    // false.
    bool flushed = false;
    for (size_t i = 0; i < at; ++i)
        flushed = flushed || log[i] == "fsync " + path + ".new";
    EXPECT_TRUE(flushed);
}

} // namespace
