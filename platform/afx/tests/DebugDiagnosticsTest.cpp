// The diagnostics as a debug build compiles them.
#define _DEBUG 1

#include <gtest/gtest.h>

#include <string>

#include "plat/afx.h"

namespace {

// The count shows that each macro evaluates its argument once: the first ASSERT makes it 1, which
// is not 100, so it logs and execution goes on; the second one holds, and VERIFY makes it 2.
TEST(DebugDiagnostics, FailedAssertLogsAndGoesOn) {
    int evaluated = 0;
    testing::internal::CaptureStderr();
    ASSERT(++evaluated == 100);
    ASSERT(evaluated == 1);
    TRACE("value %d\n", evaluated);
    TRACE0("plain\n");
    VERIFY(++evaluated == 2);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(evaluated, 2);
    EXPECT_NE(log.find("Assertion failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("DebugDiagnosticsTest.cpp"), std::string::npos) << log;
    // Searches from one character past the first hit, so finding anything means a second assertion
    // logged.
    EXPECT_EQ(log.find("Assertion failed", log.find("Assertion failed") + 1), std::string::npos)
        << "only the false assertion logs: " << log;
    EXPECT_NE(log.find("value 1\nplain\n"), std::string::npos) << log;
}

}  // namespace
