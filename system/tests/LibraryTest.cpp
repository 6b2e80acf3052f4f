/*
 * Checks that a library object only stores its path until LoadLibraryA is first called, and then
 * remembers the outcome, good or bad. Copying and assigning carry over the path but not the load
 * state. The tracer tests check that the first live tracer becomes the static hook and that the
 * hook is cleared when that tracer dies.
 */
#include "zksystem/Library.h"
#include "zksystem/Tracer.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include <unistd.h>

namespace {

// A shared object of the build, beside the test program.
std::string BuiltLibrary()
{
    char exe[PATH_MAX] = {};
    // readlink adds no NUL, so the returned length bounds the string. On failure it is -1 and the
    // path is taken as empty.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/')) + "/libzkbase.so";
}

// Exposes the protected state, so tests can tell a library not yet tried from one that was tried
// and failed.
class CCountingLibrary : public CLibrary {
public:
    using CLibrary::CLibrary;
    bool IsLoaded() const { return mModule != nullptr; }
    bool Tried() const { return mTried; }
};

TEST(LibraryTest, LoadsOnFirstDemandOnly)
{
    CCountingLibrary library(BuiltLibrary().c_str());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.Tried());
    EXPECT_STREQ(library.GetFilePath(), BuiltLibrary().c_str());
    EXPECT_TRUE(library.LoadLibraryA());
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_TRUE(library.LoadLibraryA());

    CCountingLibrary copy(library);
    EXPECT_STREQ(copy.GetFilePath(), BuiltLibrary().c_str());
    EXPECT_FALSE(copy.IsLoaded());
    EXPECT_FALSE(copy.Tried());

    CCountingLibrary assigned;
    EXPECT_STREQ(assigned.GetFilePath(), "");
    EXPECT_TRUE(assigned.LoadLibraryA() == false);
    // Assignment must also clear the mark of the failed try above, or the load below would be
    // refused.
    assigned = library;
    EXPECT_FALSE(assigned.Tried());
    EXPECT_TRUE(assigned.LoadLibraryA());
}

TEST(LibraryTest, FailedLoadIsNotRepeated)
{
    TempFolder folder;
    const std::string path = folder / "libmissing.so";
    CCountingLibrary library(path.c_str());
    EXPECT_FALSE(library.LoadLibraryA());
    EXPECT_TRUE(library.Tried());
    // Even once the file is there, the library is not tried again.
    ASSERT_EQ(::symlink(BuiltLibrary().c_str(), path.c_str()), 0);
    EXPECT_FALSE(library.LoadLibraryA());
    // A new object with the same path does load, so the failure is remembered per object and not
    // per path.
    CCountingLibrary fresh(path.c_str());
    EXPECT_TRUE(fresh.LoadLibraryA());
}

TEST(LibraryTest, LongPathIsCut)
{
    const std::string path(400, 'p');
    CLibrary library(path.c_str());
    // 259 characters and the NUL fill a buffer of MAX_PATH, 260.
    EXPECT_EQ(std::string(library.GetFilePath()), path.substr(0, 259));
}

TEST(TracerTest, FirstTracerIsTheHook)
{
    CTracer::Trace("no tracer yet");
    EXPECT_EQ(CTracer::sTracer, nullptr);
    {
        CTracer first;
        EXPECT_EQ(CTracer::sTracer, &first);
        {
            // A second tracer neither replaces the hook nor clears it when it is destroyed.
            CTracer second;
            EXPECT_EQ(CTracer::sTracer, &first);
            EXPECT_FALSE(second.LoadLibraryA());
        }
        EXPECT_EQ(CTracer::sTracer, &first);
        CTracer::Trace("discarded");
        first.DebugTrace(nullptr);
        EXPECT_FALSE(first.LoadLibraryA());
    }
    EXPECT_EQ(CTracer::sTracer, nullptr);
}

} // namespace
