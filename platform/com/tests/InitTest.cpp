// Per-thread counting of COM initialisation.
#include "plat/com.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ComInitTest, FirstCallInitialisesLaterOnesOnlyCount)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is a success too and has to be paired with a CoUninitialize, hence two of them
    // below.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    // Fully uninitialised again: the next call is a first one.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
    CoUninitialize(); // one too many does nothing
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST(ComInitTest, TheOtherConcurrencyModelIsRefusedAndNotCounted)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_TRUE(FAILED(RPC_E_CHANGED_MODE));
    // The extra flag does not change the concurrency model, so this is a repeated call and is
    // counted. Two calls succeeded, so two are undone.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK); // the refused call left nothing to undo
    CoUninitialize();
}

TEST(ComInitTest, BadArgumentsAreRefused)
{
    // The reserved argument must be null; the address of any variable will do to break that.
    int reserved = 0;
    EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG);
    EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
    EXPECT_EQ(CoInitialize(nullptr), S_OK); // neither was counted
    CoUninitialize();
}

// The worker picks the other model while this thread is still initialised. S_OK, rather than
// RPC_E_CHANGED_MODE or S_FALSE, shows that neither model nor count is shared.
TEST(ComInitTest, EachThreadCountsOnItsOwn)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    HRESULT other = E_FAIL;
    std::thread worker([&other] {
        other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    });
    // Joining first makes it valid to read `other` here.
    worker.join();
    EXPECT_EQ(other, S_OK);
    CoUninitialize();
}

TEST(ComInitTest, ResultMacros)
{
    EXPECT_TRUE(SUCCEEDED(S_OK));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    for (HRESULT failure : {E_FAIL, E_INVALIDARG, E_OUTOFMEMORY, E_NOTIMPL, E_NOINTERFACE})
        EXPECT_TRUE(FAILED(failure)) << std::hex << failure;
}
