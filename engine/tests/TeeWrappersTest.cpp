// The system tees on the platform's tee filters.
#include "EngineTestSupport.h"

#include "zkengine/DirectShowGraph.h"
#include "zkengine/TeeWrappers.h"

using namespace enginetest;

class TeeWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        // The tests' wrappers are locals and already destroyed here, so the graph outlives them.
        mGraph.Release();
        EngineTest::TearDown();
    }
    CDirectShowGraph mGraph;
};

TEST_F(TeeWrappersTest, SmartTeeHasStreamControlOnItsCapturePin)
{
    CSmartTeeWrapper tee(&mGraph, "Smart Tee");
    ASSERT_TRUE(tee.Create());
    EXPECT_NE(tee.GetStreamControl(), nullptr);
    EXPECT_NE(tee.GetPreviewPin()->GetPin(), nullptr);
    EXPECT_NE(tee.GetInputPin()->GetPin(), nullptr);
    tee.Release();
    // The stream control must go with the filter; a pointer kept past Release would be stale.
    EXPECT_EQ(tee.GetStreamControl(), nullptr);
}

TEST_F(TeeWrappersTest, InfiniteTeeOffersItsNextOutputAsCapture)
{
    CInfTeeWrapper tee(&mGraph, "Tee");
    ASSERT_TRUE(tee.Create()); // with or without stream control
    CDirectShowFilter source(&mGraph, "Source");
    source.SetId(CLSID_ZkTestSource);
    CDirectShowFilter first(&mGraph, "First");
    first.SetId(CLSID_ZkTestSink);
    ASSERT_TRUE(source.Create());
    ASSERT_TRUE(first.Create());
    // The last argument picks the direction: false for the source's output, true for the sink's
    // input.
    CFilterPin out(&source, "", false);
    CFilterPin in(&first, "", true);
    // The chain is built from the source down. Once the preview output is taken by the sink, the
    // capture pin has to be found on another output.
    ASSERT_TRUE(out.Connect(tee.GetInputPin(), nullptr));
    ASSERT_TRUE(tee.GetPreviewPin()->Connect(&in, nullptr));
    // The next free output is "Output2".
    EXPECT_NE(tee.GetCapturePin()->GetPin(), nullptr);
    // The pin wrappers let go before the tee they are connected to.
    in.Release();
    out.Release();
    tee.Release();
}

TEST_F(TeeWrappersTest, SystemTransformsCreateWhenThePlatformHasThem)
{
    // Each wrapper is allocated in the list and deleted at the end of its own round. The checks in
    // between are EXPECTs, so a failure does not skip the delete.
    for (CDirectShowFilter* wrapper : std::initializer_list<CDirectShowFilter*>{
             new CRgbConverterWrapper(&mGraph, "RGB Converter"), new CAcmHandlerWrapper(&mGraph, "ACM Handler"),
             new CIcmHandlerWrapper(&mGraph, "ICM Handler")}) {
        EXPECT_TRUE(wrapper->IsSystemComponent());
        IBaseFilter* probe = nullptr;
        // Creating the class directly tells what this platform offers, and that sets the expected
        // result. Where a class is absent, present is false and the wrapper's Create must fail
        // too, with no filter left behind.
        bool present = SUCCEEDED(CoCreateInstance(wrapper->GetId(), nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                                  reinterpret_cast<void**>(&probe)));
        // Only the presence matters, so the probe's reference is dropped before the wrapper makes
        // its own filter.
        if (probe != nullptr)
            probe->Release();
        EXPECT_EQ(wrapper->Create(), present) << wrapper->GetName();
        EXPECT_EQ(wrapper->GetFilter() != nullptr, present);
        delete wrapper;
    }
}
