// The audio compressor found by its friendly name among the platform's
// compressors, connected behind a test source.
#include "EngineTestSupport.h"

#include "zkengine/CompressorWrappers.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/FilterUtils.h"

using namespace enginetest;

namespace {

// Each test gets a fresh filter graph, which the compressor wrappers take by pointer. The graph is
// created after the base fixture is up and released before the base goes down, so an override that
// adds steps should keep that nesting.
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
    // Each name is passed as the streamed text of the checks, so a failure tells which compressor
    // did not bind.
    for (const char* name : {"PCM", "MPEG Layer-3", "Vorbis Encoder", "Windows Media Audio V2"}) {
        CAudioCompressorFilter compressor(&mGraph, "Audio Compressor");
        compressor.SetFriendlyName(name);
        ASSERT_TRUE(compressor.Create()) << name;
        // Kept to compare after the second Create: a wrapper that bound again would show a
        // different filter pointer here.
        IBaseFilter* bound = compressor.GetFilter();
        EXPECT_TRUE(compressor.Create()) << name; // keeps its compressor
        EXPECT_EQ(compressor.GetFilter(), bound);
        EXPECT_NE(compressor.GetInputPin()->GetPin(), nullptr) << name;
    }
}

TEST_F(CompressorWrappersTest, NameMustMatchExactly)
{
    // In turn: right letters in the wrong case, a mere prefix of a real name, an empty name, and a
    // name that matches nothing. A search that ignored case or compared prefixes would fail the
    // first two.
    for (const char* name : {"mpeg layer-3", "MPEG Layer", "", "No Such Codec"}) {
        CAudioCompressorFilter compressor(&mGraph, "Audio Compressor");
        compressor.SetFriendlyName(name);
        EXPECT_FALSE(compressor.Create()) << name;
        EXPECT_EQ(compressor.GetFilter(), nullptr);
    }
    // The friendly name here is one that binds in the test above, so the failure comes from the
    // display name alone. A display name that is set must match too, and there is no falling back
    // to the friendly name.
    CAudioCompressorFilter compressor(&mGraph, "Audio Compressor");
    compressor.SetFriendlyName("MPEG Layer-3");
    compressor.SetDisplayName("not its display name");
    EXPECT_FALSE(compressor.Create());
}

TEST(VideoCompressorFormat, DvFormatByFrameRate)
{
    // The rates pin down where the choice flips: 25.0 still gives PAL while 27.5 already gives
    // NTSC. An unknown rate of 0.0 falls on the PAL side.
    const struct {
        double rate;
        int format;
    } cases[] = {{27.5, DVENCODERVIDEOFORMAT_NTSC}, {30.0, DVENCODERVIDEOFORMAT_NTSC},
                 {25.0, DVENCODERVIDEOFORMAT_PAL}, {0.0, DVENCODERVIDEOFORMAT_PAL}};
    for (const auto& c : cases)
        EXPECT_EQ(CVideoCompressorFilter::DvVideoFormatOf(c.rate), c.format) << c.rate;
}

TEST_F(CompressorWrappersTest, VideoEncoderByNameWithoutTheCodec)
{
    // The factory returns a wrapper even when the codec is absent; the absence shows up later,
    // when Create fails. The caller owns the wrapper and deletes it at the end of the test.
    CVideoCompressorFilter* encoder = UFilterUtils::CreateVideoEncoder(&mGraph, "No Such Video Codec", 3);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->GetName(), "No Such Video Codec");
    EXPECT_FALSE(encoder->IsDv()); // no catalogue, no record
    EXPECT_FALSE(encoder->Create());
    EXPECT_EQ(encoder->GetFilter(), nullptr);
    // No dialogs without the codec, and the saved state is kept.
    UCHAR state[3] = {1, 2, 3};
    // Three bytes stand in for settings saved earlier. The config dialog call below fails, and the
    // size check proves that the failure does not clear or replace them.
    encoder->GetState().Append(state, 3);
    EXPECT_FALSE(encoder->HasAboutDialog());
    EXPECT_FALSE(encoder->HasConfigDialog());
    EXPECT_FALSE(encoder->ShowConfigDialog(nullptr));
    EXPECT_EQ(encoder->GetState().GetSize(), 3u);
    delete encoder;
}

TEST_F(CompressorWrappersTest, VideoEncoderDialogsByNameWithoutTheCodec)
{
    EXPECT_FALSE(UFilterUtils::HasAboutDialog("No Such Video Codec"));
    EXPECT_FALSE(UFilterUtils::HasSettingDialog("No Such Video Codec"));
    // This call returns nothing to check; the test needs it to come back without a codec to ask.
    UFilterUtils::PromptVideoAbout("No Such Video Codec");
    CHandle state;
    const UCHAR bytes[3] = {1, 2, 3};
    state.Append(bytes, 3);
    UFilterUtils::PromptVideoSetting("No Such Video Codec", state);
    ASSERT_EQ(state.GetSize(), 3u);
    // The last byte is compared as well as the size, so a buffer of the same length with other
    // contents would be noticed.
    EXPECT_EQ(state.GetBuffer()[2], 3);
}

TEST_F(CompressorWrappersTest, VideoEncoderBlockSizeFromTheCatalogue)
{
    EXPECT_EQ(UFilterUtils::GetVideoEncoderBlockSize("Blocky"), 1); // no catalogue
    // The flag is static and outlives the test, so it is turned off before the system is
    // constructed and put back after the inner scope has destroyed it.
    CDirectShowSystem::sNeedsVideo = false;
    {
        CDirectShowSystem system;
        // Registers the name with block size 16, which the lookup finds while the system lives. A
        // name that is not listed gets 1, the same answer as with no system at all.
        system.CreateVideoCompressor("Blocky", 16);
        EXPECT_EQ(UFilterUtils::GetVideoEncoderBlockSize("Blocky"), 16);
        EXPECT_EQ(UFilterUtils::GetVideoEncoderBlockSize("Unlisted"), 1);
    }
    CDirectShowSystem::sNeedsVideo = true;
}
