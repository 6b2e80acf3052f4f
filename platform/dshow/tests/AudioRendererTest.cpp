/*
 * Plays a capture device through the audio renderer in a filter graph and checks the raw file that
 * the playback device leaves behind. Build makes the graph, finds both filters by friendly name
 * and joins their pins directly, so no other filter touches the samples. A test then runs the
 * graph and waits, either for a graph event or for the file to grow, and stops it before reading
 * the file. TearDown stops the graph again and drops the references, also after a Build that ended
 * halfway.
 */
#include "plat/dshow.h"
#include "plat/streams.h"

#include "AlsaTestDevices.h"
#include "CaptureHelpers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

// The caller owns the returned reference. The result is null when no renderer has this name or
// binding fails; with duplicate names the first that binds wins.
IBaseFilter* BindRenderer(const std::string& friendlyName)
{
    std::vector<Device> devices = ListCategory(CLSID_AudioRendererCategory);
    IBaseFilter* filter = nullptr;
    for (Device& d : devices)
        if (d.friendlyName == friendlyName && filter == nullptr)
            d.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    Release(devices);
    return filter;
}

class AudioRendererTest : public ::testing::Test {
protected:
    void Build(const std::string& capture)
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        mGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&mEvents));
        mCapture = BindCapture(capture);
        mRenderer = BindRenderer("ZK File Playback");
        ASSERT_TRUE(mCapture && mRenderer);
        mGraph->AddFilter(mCapture, u"Capture");
        mGraph->AddFilter(mRenderer, u"Audio");
        IPin* out = FindPin(mCapture, u"Capture");
        IPin* in = FindPin(mRenderer, u"Audio Input pin (rendered)");
        ASSERT_TRUE(out && in);
        // A null media type leaves the format to the two pins.
        ASSERT_EQ(mGraph->ConnectDirect(out, in, nullptr), S_OK);
        out->Release();
        in->Release();
    }
    void TearDown() override
    {
        // Streaming has to end before the filters under it are released.
        if (mControl)
            mControl->Stop();
        for (IUnknown* p : {static_cast<IUnknown*>(mRenderer), static_cast<IUnknown*>(mCapture),
                            static_cast<IUnknown*>(mEvents), static_cast<IUnknown*>(mControl),
                            static_cast<IUnknown*>(mGraph)})
            if (p)
                p->Release();
    }
    // Events other than the wanted one are taken off the queue and lost, so wait for events in the
    // order they come. GetEvent blocks for up to 100 ms, which keeps the loop from spinning.
    bool WaitForEvent(LONG wanted)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            LONG code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            if (mEvents->GetEvent(&code, &p1, &p2, 100) == S_OK) {
                mEvents->FreeEventParams(code, p1, p2);
                if (code == wanted)
                    return true;
            }
        }
        return false;
    }

    // The folder is declared first because the devices are built from it and must be destroyed
    // before it.
    TempFolder mFolder;
    AlsaTestDevices mDevices{mFolder};
    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    IMediaEvent* mEvents = nullptr;
    IBaseFilter* mCapture = nullptr;
    IBaseFilter* mRenderer = nullptr;
};

TEST_F(AudioRendererTest, PlaysEverySampleThenCompletes)
{
    Build("ZK Vanishing Capture");
    ASSERT_EQ(mControl->Run(), S_OK);
    // The renderer is the graph's clock.
    IMediaFilter* graphFilter = nullptr;
    mGraph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&graphFilter));
    IReferenceClock* clock = nullptr;
    ASSERT_EQ(graphFilter->GetSyncSource(&clock), S_OK);
    IReferenceClock* own = nullptr;
    mRenderer->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&own));
    EXPECT_EQ(clock, own);
    own->Release();
    clock->Release();
    graphFilter->Release();

    ASSERT_TRUE(WaitForEvent(EC_COMPLETE));
    ASSERT_EQ(mControl->Stop(), S_OK);
    EXPECT_EQ(std::filesystem::file_size(mDevices.PlayFile()), 22050u * 4);
}

TEST_F(AudioRendererTest, TheVolumeScalesTheSamples)
{
    Build("ZK Tone Capture");
    IBasicAudio* audio = nullptr;
    ASSERT_EQ(mRenderer->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
    // Volume is in hundredths of a decibel and ends at 0, and balance ends at 10000, so both
    // values lie one step outside.
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Balance(10001), E_INVALIDARG);
    ASSERT_EQ(audio->put_Volume(-600), S_OK); // -6 dB: about half
    LONG volume = 0;
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    EXPECT_EQ(volume, -600);
    audio->Release();
    ASSERT_EQ(mControl->Run(), S_OK);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    // On an error file_size returns the largest value there is, which would pass the size test,
    // hence the check of error. 176400 bytes are one second: 44100 frames of 4 bytes.
    while (std::chrono::steady_clock::now() < until &&
           !(std::filesystem::file_size(mDevices.PlayFile(), error) >= 176400 && !error))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mControl->Stop();
    std::string played = mFolder.Read("play.raw");
    ASSERT_GE(played.size(), 176400u);
    const int16_t* s = reinterpret_cast<const int16_t*>(played.data());
    // -600 is -6 dB, and 10^(-6/20) = 10^-0.3, about 0.501.
    double gain = std::pow(10.0, -0.3);
    // The odd step visits left and right samples in turn across the first second. A difference of
    // 1 leaves room for rounding.
    for (size_t i = 0; i < 44100 * 2; i += 97)
        EXPECT_NEAR(s[i], mDevices.Tone()[i] * gain, 1.0) << i;
}

} // namespace
