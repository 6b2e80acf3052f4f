// The audio compressor found by its friendly name among the platform's
// compressors, connected behind a test source.
#include "EngineTestSupport.h"

#include "zkengine/CompressorWrappers.h"
#include "zkengine/DirectShowGraph.h"

using namespace enginetest;

namespace {

class CompressorWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        EngineTest::TearDown();
    }
    CDirectShowGraph mGraph;
};

} // namespace

TEST_F(CompressorWrappersTest, FindsThePlatformCompressorsByName)
{
    for (const char* name : {"PCM", "MPEG Layer-3", "Vorbis Encoder", "Windows Media Audio V2"}) {
        CAudioCompressorFilter compressor(&mGraph, "Audio Compressor");
        compressor.SetFriendlyName(name);
        ASSERT_TRUE(compressor.Create()) << name;
        IBaseFilter* bound = compressor.GetFilter();
        EXPECT_TRUE(compressor.Create()) << name; // keeps its compressor
        EXPECT_EQ(compressor.GetFilter(), bound);
        EXPECT_NE(compressor.GetInputPin()->GetPin(), nullptr) << name;
    }
}

TEST_F(CompressorWrappersTest, NameMustMatchExactly)
{
    for (const char* name : {"mpeg layer-3", "MPEG Layer", "", "No Such Codec"}) {
        CAudioCompressorFilter compressor(&mGraph, "Audio Compressor");
        compressor.SetFriendlyName(name);
        EXPECT_FALSE(compressor.Create()) << name;
        EXPECT_EQ(compressor.GetFilter(), nullptr);
    }
    CAudioCompressorFilter compressor(&mGraph, "Audio Compressor");
    compressor.SetFriendlyName("MPEG Layer-3");
    compressor.SetDisplayName("not its display name");
    EXPECT_FALSE(compressor.Create());
}
