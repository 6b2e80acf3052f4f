// The MPEG audio decoder's channel setting on the platform's decoder, and
// the audio encoder the factory makes by friendly name.
#include "EngineTestSupport.h"

#include "zkengine/CompressorWrappers.h"
#include "zkengine/DecoderWrappers.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowSettings.h"

using namespace enginetest;

namespace {

// Shares a graph and a way to read the dual mode back from the real decoder, so the tests check
// what reached the filter and not what the wrapper believes.
class DecoderWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        // The channel setting is static, so the value saved in mChannel goes back here, even when
        // a failed assertion ended the test early.
        UDirectShowSettings::sMpegAudioChannel = mChannel;
        mGraph.Release();
        EngineTest::TearDown();
    }
    // Asks the filter itself through its COM interface. The decoder must have been created,
    // because GetFilter is used without a null check.
    static ULONG DualModeOf(CDirectShowFilter& decoder)
    {
        IMpegAudioDecoder* mpeg = nullptr;
        // Starts at a value no test expects, so a missing interface or a failed read cannot pass
        // for a real mode such as 0.
        ULONG mode = 99;
        if (SUCCEEDED(decoder.GetFilter()->QueryInterface(IID_IMpegAudioDecoder, reinterpret_cast<void**>(&mpeg)))) {
            mpeg->get_DualMode(&mode);
            mpeg->Release();
        }
        return mode;
    }
    long mChannel = UDirectShowSettings::sMpegAudioChannel;
    CDirectShowGraph mGraph;
};

} // namespace

TEST(MpegAudioChannel, SettingToDualMode)
{
    // Channels 1 and 2 map to themselves; other values, negative ones included, fall back to 0. So
    // 7 gives 0 and not an out-of-range mode.
    const struct {
        long channel;
        unsigned long mode;
    } cases[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CMpegAudioDecoder::DualModeOf(c.channel), c.mode) << c.channel;
}

TEST_F(DecoderWrappersTest, MpegAudioDecoderTakesTheChannelAtCreateAndConfigure)
{
    CAudioDecoderFilter* made = UFilterUtils::CreateAudioDecoder(&mGraph, EAudioType(5), 0);
    // The factory returns the base type. The cast below proves which class it made, and gives
    // access to Configure without a second owner: made is what gets deleted.
    ASSERT_NE(made, nullptr);
    CMpegAudioDecoder* decoder = dynamic_cast<CMpegAudioDecoder*>(made);
    ASSERT_NE(decoder, nullptr);
    UDirectShowSettings::sMpegAudioChannel = 2;
    decoder->Configure(); // before Create: nothing to do
    ASSERT_TRUE(decoder->Create());
    EXPECT_EQ(DualModeOf(*decoder), 2u);
    // A change made meanwhile takes effect at Configure.
    UDirectShowSettings::sMpegAudioChannel = 1;
    decoder->Configure();
    EXPECT_EQ(DualModeOf(*decoder), 1u);
    // 3 is outside the two mapped channels, so the decoder must go back from mode 1 to mode 0 and
    // not keep the earlier one.
    UDirectShowSettings::sMpegAudioChannel = 3;
    decoder->Configure();
    EXPECT_EQ(DualModeOf(*decoder), 0u);
    delete made;
}

TEST_F(DecoderWrappersTest, FactoryMakesTheAudioEncoderByName)
{
    CAudioCompressorFilter* encoder = UFilterUtils::CreateAudioEncoder(&mGraph, "Vorbis Encoder", 7);
    ASSERT_NE(encoder, nullptr);
    // One argument fills both the wrapper's name and the friendly name that Create searches by.
    EXPECT_EQ(encoder->GetName(), "Vorbis Encoder");
    EXPECT_EQ(encoder->GetFriendlyName(), "Vorbis Encoder");
    EXPECT_TRUE(encoder->Create());
    delete encoder;
}
