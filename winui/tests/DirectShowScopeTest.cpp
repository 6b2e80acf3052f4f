// The process's COM scope holder.
#include "zkwinui/DirectShowScope.h"

#include "plat/com.h"

#include <gtest/gtest.h>

namespace {

// Whether COM is initialised on this thread, leaving the count as it was.
bool ComInitialised()
{
    HRESULT hr = CoInitialize(nullptr);
    CoUninitialize();
    return hr == S_FALSE;
}

TEST(DirectShowScopeTest, OnlyTheOuterHolderInitialises)
{
    ASSERT_FALSE(ComInitialised());
    {
        StDirectShow outer;
        EXPECT_EQ(StDirectShow::sDirectShow, &outer);
        EXPECT_TRUE(ComInitialised());
        {
            StDirectShow inner;
            StDirectShow copy(outer);
            EXPECT_EQ(StDirectShow::sDirectShow, &outer);
        }
        EXPECT_TRUE(ComInitialised()); // the inner ones did not uninitialise
        EXPECT_EQ(StDirectShow::sDirectShow, &outer);
    }
    EXPECT_EQ(StDirectShow::sDirectShow, nullptr);
    EXPECT_FALSE(ComInitialised());
}

} // namespace
