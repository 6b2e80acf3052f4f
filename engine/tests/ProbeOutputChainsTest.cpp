// The codec probe output chains on the real graph: the platform's audio
// compressors behind the audio test source, and every multiplexer asked.
#include "ModuleTestSupport.h"

#include <filesystem>

#include "zkengine/CompressorWrappers.h"
#include "zkengine/FilterPin.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/ProbeOutputFilters.h"
#include "zkengine/TeeWrappers.h"
#include "zkengine/TestInputFilters.h"
#include "zkwinui/DirectoryUtils.h"

using namespace enginetest;

namespace {

class ProbeOutputChainsTest : public ModuleTest {
protected:
    // The test pin's type of that rate, channels and bits; null when none.
    AM_MEDIA_TYPE* TestType(CFilterPin* pin, DWORD rate, WORD channels, WORD bits)
    {
        // A type that is returned belongs to the caller, who frees it with DeleteMediaType; the
        // types passed over are freed here in the loop.
        IEnumMediaTypes* types = nullptr;
        if (pin->GetPin() == nullptr || FAILED(pin->GetPin()->EnumMediaTypes(&types)))
            return nullptr;
        AM_MEDIA_TYPE* found = nullptr;
        AM_MEDIA_TYPE* type = nullptr;
        while (found == nullptr && types->Next(1, &type, nullptr) == S_OK) {
            const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
            if (wave != nullptr && wave->nSamplesPerSec == rate && wave->nChannels == channels &&
                wave->wBitsPerSample == bits)
                found = type;
            else
                DeleteMediaType(type);
        }
        types->Release();
        return found;
    }
};

} // namespace

TEST_F(ProbeOutputChainsTest, EachPlatformCompressorReachesItsContainers)
{
    struct Case {
        const char* name;
        // AVI, MP3, WAV, MP4, OGG, Matroska, Windows Media (no probe mux).
        bool containers[7];
    };
    const Case cases[] = {
        {"PCM", {true, false, true, false, false, false, false}},
        {"MPEG Layer-3", {true, true, true, false, false, false, false}},
        {"Vorbis Encoder", {false, false, false, false, true, false, false}},
        {"Windows Media Audio V2", {true, false, true, false, false, false, false}},
    };
    // The order must match that of the containers flags, as both are read with the same index. For
    // the Vorbis Encoder the only true flag is at index 4, so just type 1000 is expected to
    // connect.
    const ESplitterType types[] = {1, 2, 5, 17, 1000, 2010, 4};
    // One source serves all the compressors in turn, which is why one filter is still in the graph
    // after each round.
    CAudioTestInputFilters input(&mGraph);
    ASSERT_TRUE(input.Create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioEncoderProbeFilters output(&mGraph);
        output.SetEncoderName(c.name);
        ASSERT_TRUE(output.Create());
        EXPECT_STREQ(output.GetCompressor()->GetFriendlyName(), c.name);
        AM_MEDIA_TYPE* type = TestType(input.GetAudioPin(), 44100, 2, 16);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(output.ConnectEncoderInput(input.GetAudioPin(), type));
        // The test owns the type that TestType returned and frees it once the connection has been
        // tried.
        DeleteMediaType(type);
        ASSERT_NE(output.GetEncoderOutputPin(), nullptr);
        for (size_t i = 0; i < std::size(types); ++i) {
            SCOPED_TRACE(types[i]);
            EXPECT_EQ(output.CanMultiplex(types[i]), c.containers[i]);
            // Each answer undoes its connection.
            EXPECT_EQ(output.GetEncoderOutputPin()->GetConnectedPin(), nullptr);
        }
        // Every round connects the same source pin, so it must be free again before the next
        // compressor can take it.
        output.Disconnect();
        EXPECT_EQ(input.GetAudioPin()->GetConnectedPin(), nullptr);
        output.Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 1);
    }
    // The connect of the root chain is not used.
    CAudioEncoderProbeFilters output(&mGraph);
    // No Create was called on this chain; these calls answer false without one.
    EXPECT_FALSE(output.Connect(nullptr, input.GetAudioPin()));
    double seconds = 0;
    EXPECT_FALSE(output.GetPassTime(seconds));
    EXPECT_FALSE(output.GetPosition(seconds));
}

TEST_F(ProbeOutputChainsTest, AMissingCompressorFailsSilentlyAndAnswersNo)
{
    CDirectShowFilter::sPromptError = false;
    CAudioEncoderProbeFilters output(&mGraph);
    output.SetEncoderName("MPEG Layer-3");
    // The first name is a compressor that the test above creates, so it is the second name, a
    // device that does not exist, that makes Create fail.
    output.SetSecondEncoderName("@device:cm:{33D9A761-90C8-11D0-BD43-00A0C911CE86}\\No Such Device");
    EXPECT_FALSE(output.Create());
    EXPECT_EQ(output.GetEncoderOutputPin(), nullptr);
    // With MPEG Layer-3 in place type 5 is answered with yes; without a compressor there is no
    // output pin to connect and the answer is no.
    EXPECT_FALSE(output.CanMultiplex(5));
    output.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
}

TEST_F(ProbeOutputChainsTest, VideoChainWithoutAVideoCompressorLeavesNoFile)
{
    // The directory is joined without a separator, so it must end with one. Removing an old file
    // first makes the last check speak of this run alone; remove does not complain when there is
    // no file.
    const std::string leftover = std::string(UDirectoryUtils::GetAppDirectory()) + "test.avi";
    std::filesystem::remove(leftover);
    CVideoTestInputFilters input(&mGraph);
    ASSERT_TRUE(input.Create());
    CVideoEncoderProbeFilters output(&mGraph);
    output.SetEncoderName("No Video Codec");
    // The converters, multiplexers and writer are made; the compressor is
    // not there.
    EXPECT_FALSE(output.Create());
    // A failed Create leaves the filters it made in place until Release, so they can still be
    // looked at here.
    EXPECT_NE(output.GetColorConverter()->GetFilter(), nullptr);
    EXPECT_NE(output.GetRgbConverter()->GetFilter(), nullptr);
    EXPECT_NE(output.GetFileWriter()->GetFilter(), nullptr);
    EXPECT_STREQ(output.GetFileWriter()->GetPath(), leftover.c_str());
    EXPECT_EQ(output.GetCompressor()->GetFilter(), nullptr);
    IPin* pin = input.GetVideoPin()->GetPin();
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(output.ConnectEncoderInput(input.GetVideoPin(), nullptr));
    // The failed attempt must leave the source pin free.
    EXPECT_EQ(input.GetVideoPin()->GetConnectedPin(), nullptr);
    for (ESplitterType type : {1, 15, 17, 1000, 2010, 4})
        EXPECT_FALSE(output.CanMultiplex(type));
    output.Release();
    input.Release();
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}
