#include "plat/dshow.h"
#include "plat/dshow/devices.h"
#include "plat/streams.h"

#include "AlsaTestDevices.h"
#include "TempFolder.h"
#include "TestSink.h"
#include "CaptureHelpers.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

class AudioCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        mGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&mEvents));
        mSink = new TestSink(MEDIATYPE_Audio);
        mSink->AddRef();
    }
    void TearDown() override
    {
        if (mControl)
            mControl->Stop();
        if (mCapture)
            mCapture->Release();
        if (mOutput)
            mOutput->Release();
        if (mEvents)
            mEvents->Release();
        if (mControl)
            mControl->Release();
        if (mGraph)
            mGraph->Release();
        mSink->Release();
    }
    // Binds the device, adds it and the sink, connects them.
    void Build(const std::string& device, const AM_MEDIA_TYPE* type = nullptr, bool connect = true)
    {
        mCapture = BindCapture(device);
        ASSERT_NE(mCapture, nullptr) << device;
        ASSERT_EQ(mGraph->AddFilter(mCapture, u"Capture"), S_OK);
        ASSERT_EQ(mGraph->AddFilter(mSink, u"Sink"), S_OK);
        mOutput = FindPin(mCapture, u"Capture");
        ASSERT_NE(mOutput, nullptr);
        if (connect) {
            ASSERT_EQ(mGraph->ConnectDirect(mOutput, mSink->InputPin(), type), S_OK);
        }
    }
    // The next event of the code given within the time; false without.
    bool WaitForEvent(LONG wanted, LONG_PTR* param1 = nullptr)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            LONG code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            if (mEvents->GetEvent(&code, &p1, &p2, 100) == S_OK) {
                mEvents->FreeEventParams(code, p1, p2);
                if (code == wanted) {
                    if (param1)
                        *param1 = p1;
                    return true;
                }
            }
        }
        return false;
    }

    TempFolder mFolder;
    AlsaTestDevices mDevices{mFolder};
    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    IMediaEvent* mEvents = nullptr;
    TestSink* mSink = nullptr;
    IBaseFilter* mCapture = nullptr;
    IPin* mOutput = nullptr;
};

TEST_F(AudioCaptureTest, TheCategoryListsEveryCapturePcmByItsDescription)
{
    std::vector<Device> devices = ListCategory(CLSID_AudioInputDeviceCategory);
    std::vector<std::string> names;
    for (const Device& d : devices) {
        names.push_back(d.friendlyName);
        // A prefix without a backslash, then "\", then the friendly name.
        size_t slash = d.displayName.find('\\');
        ASSERT_NE(slash, std::string::npos) << d.displayName;
        EXPECT_EQ(d.displayName.substr(slash + 1), d.friendlyName);
        EXPECT_EQ(d.displayName.find('\\', slash + 1), std::string::npos);
    }
    Release(devices);
    EXPECT_NE(std::find(names.begin(), names.end(), "ZK Tone Capture"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Default Test Device"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "ZK Vanishing Capture"), names.end());
}

TEST_F(AudioCaptureTest, ADeviceWithoutAMixerHasOneAlwaysEnabledLine)
{
    Build("ZK Tone Capture", nullptr, false);
    IEnumPins* pins = nullptr;
    ASSERT_EQ(mCapture->EnumPins(&pins), S_OK);
    std::vector<std::string> inputs;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info;
        pin->QueryPinInfo(&info);
        if (info.pFilter)
            info.pFilter->Release();
        if (info.dir == PINDIR_INPUT) {
            inputs.push_back(Narrow(info.achName));
            IAMAudioInputMixer* mixer = nullptr;
            ASSERT_EQ(pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer)), S_OK);
            BOOL enabled = FALSE;
            EXPECT_EQ(mixer->get_Enable(&enabled), S_OK);
            EXPECT_TRUE(enabled);
            EXPECT_EQ(mixer->put_Enable(TRUE), S_OK);
            EXPECT_EQ(mixer->put_MixLevel(0.5), E_NOTIMPL);
            EXPECT_EQ(mixer->put_MixLevel(AMF_AUTOMATICGAIN), E_NOTIMPL);
            mixer->Release();
        }
        pin->Release();
    }
    pins->Release();
    EXPECT_EQ(inputs, std::vector<std::string>{"Capture"});
    // The device is bound once: its line pins are not replaced under a caller.
    IPersistPropertyBag* persist = nullptr;
    ASSERT_EQ(mCapture->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)), S_OK);
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(PlatCreatePropertyBag(&bag), S_OK);
    EXPECT_EQ(persist->Load(bag, nullptr), VFW_E_WRONG_STATE);
    bag->Release();
    persist->Release();
}

// The pins of the filter, in order: name, direction and id.
struct PinRecord {
    IPin* pin;
    std::string name;
    bool input;
    std::string id;
};

std::vector<PinRecord> PinsOf(IBaseFilter* filter)
{
    std::vector<PinRecord> records;
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return records;
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info;
        pin->QueryPinInfo(&info);
        if (info.pFilter)
            info.pFilter->Release();
        LPWSTR id = nullptr;
        pin->QueryId(&id);
        records.push_back({pin, Narrow(info.achName), info.dir == PINDIR_INPUT, id ? Narrow(id) : ""});
        CoTaskMemFree(id);
    }
    pins->Release();
    return records;
}

void Release(std::vector<PinRecord>& records)
{
    for (PinRecord& r : records)
        r.pin->Release();
    records.clear();
}

// A line looked for as the recorder's pin wrappers look: the first pin of
// the direction whose name holds the text, or else whose id holds it.
const PinRecord* FindByTag(const std::vector<PinRecord>& pins, bool input, const std::string& tag)
{
    for (const PinRecord& r : pins)
        if ((r.input == input && r.name.find(tag) != std::string::npos) || r.id.find(tag) != std::string::npos)
            return &r;
    return nullptr;
}

IAMAudioInputMixer* MixerOf(const PinRecord* record)
{
    IAMAudioInputMixer* mixer = nullptr;
    if (record != nullptr)
        record->pin->QueryInterface(IID_IAMAudioInputMixer, reinterpret_cast<void**>(&mixer));
    return mixer;
}

// A control's values as amixer, a program of its own, reads them from the
// card: "16,16", "on,on".
std::string ControlValues(const std::string& card, const std::string& control)
{
    std::string command = "amixer -D " + card + " cget name='" + control + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string values;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text = line;
        size_t at = text.find(": values=");
        if (at != std::string::npos)
            values = text.substr(at + 9, text.find_last_not_of("\r\n") - at - 8);
    }
    pclose(pipe);
    return values;
}

TEST_F(AudioCaptureTest, ALineFoundByNameOrIdIsTheLineNeverTheOutput)
{
    for (const char* device : {"ZK Tone Capture", "ZK Mixer Capture", "ZK Source Capture"}) {
        SCOPED_TRACE(device);
        IBaseFilter* capture = BindCapture(device);
        ASSERT_NE(capture, nullptr);
        std::vector<PinRecord> pins = PinsOf(capture);
        ASSERT_GE(pins.size(), 2u);
        EXPECT_FALSE(pins[0].input);
        EXPECT_EQ(pins[0].name, "Capture");
        for (size_t i = 0; i < pins.size(); ++i) {
            // Ids are unique and FindPin gives each pin back by its id.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(pins[i].id, pins[j].id);
            IPin* found = nullptr;
            ASSERT_EQ(capture->FindPin(Wide(pins[i].id).c_str(), &found), S_OK);
            EXPECT_EQ(found, pins[i].pin);
            found->Release();
            if (!pins[i].input)
                continue;
            const PinRecord* line = FindByTag(pins, true, pins[i].name);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->pin, pins[i].pin) << pins[i].name;
            IAMAudioInputMixer* mixer = MixerOf(line);
            ASSERT_NE(mixer, nullptr) << pins[i].name;
            mixer->Release();
        }
        // The output by its name, and by the tag of its name.
        IPin* output = nullptr;
        ASSERT_EQ(capture->FindPin(u"Capture", &output), S_OK);
        EXPECT_EQ(output, pins[0].pin);
        output->Release();
        EXPECT_EQ(FindByTag(pins, false, "Capture")->pin, pins[0].pin);
        Release(pins);
        capture->Release();
    }
}

TEST_F(AudioCaptureTest, ACardsCaptureElementsAreItsLines)
{
    IBaseFilter* capture = BindCapture("ZK Mixer Capture");
    ASSERT_NE(capture, nullptr);
    std::vector<PinRecord> pins = PinsOf(capture);
    std::vector<std::string> lines;
    for (const PinRecord& r : pins)
        if (r.input)
            lines.push_back(r.name);
    std::sort(lines.begin(), lines.end());
    // "Master" plays; it is no line.
    EXPECT_EQ(lines, (std::vector<std::string>{"CD", "Line-in", "Microphone"}));
    Release(pins);
    capture->Release();
}

TEST_F(AudioCaptureTest, ALevelSetWhileRecordingReachesTheCard)
{
    Build("ZK Mixer Capture");
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_TRUE(mSink->WaitForBytes(4410 * 4));
    std::vector<PinRecord> pins = PinsOf(mCapture);
    IAMAudioInputMixer* mic = MixerOf(FindByTag(pins, true, "Microphone"));
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(ControlValues("zkmic", "Mic Capture Switch"), "off,off");
    EXPECT_EQ(mic->put_Enable(TRUE), S_OK);
    EXPECT_EQ(ControlValues("zkmic", "Mic Capture Switch"), "on,on");
    BOOL enabled = FALSE;
    EXPECT_EQ(mic->get_Enable(&enabled), S_OK);
    EXPECT_TRUE(enabled);

    struct Case {
        double level;
        const char* values; // of "Mic Capture Volume", 0-31
    } cases[] = {{0.5, "16,16"}, {1.0, "31,31"}, {0.0, "0,0"}, {0.25, "8,8"}};
    for (const Case& c : cases) {
        EXPECT_EQ(mic->put_MixLevel(c.level), S_OK) << c.level;
        EXPECT_EQ(ControlValues("zkmic", "Mic Capture Volume"), c.values) << c.level;
        double level = -2;
        EXPECT_EQ(mic->get_MixLevel(&level), S_OK);
        EXPECT_NEAR(level, c.level, 0.5 / 31);
    }
    EXPECT_EQ(mic->put_MixLevel(1.5), E_INVALIDARG);
    EXPECT_EQ(mic->put_MixLevel(-0.5), E_INVALIDARG);
    // No "Auto Gain" switch on this card.
    EXPECT_EQ(mic->put_MixLevel(AMF_AUTOMATICGAIN), E_NOTIMPL);
    EXPECT_EQ(ControlValues("zkmic", "Mic Capture Volume"), "8,8");
    EXPECT_EQ(mic->put_Enable(FALSE), S_OK);
    EXPECT_EQ(ControlValues("zkmic", "Mic Capture Switch"), "off,off");
    // The other lines were left alone.
    EXPECT_EQ(ControlValues("zkmic", "Line Capture Volume"), "0,0");
    mic->Release();

    // CD has a level and no switch: always on, it cannot be turned off.
    IAMAudioInputMixer* cd = MixerOf(FindByTag(pins, true, "CD"));
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->get_Enable(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(cd->put_Enable(TRUE), S_OK);
    EXPECT_TRUE(FAILED(cd->put_Enable(FALSE)));
    EXPECT_EQ(cd->put_MixLevel(0.6), S_OK);
    EXPECT_EQ(ControlValues("zkmic", "CD Capture Volume"), "9,9");
    cd->Release();
    Release(pins);

    // Still recording the tone, unbroken.
    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(mSink->m_dataLock);
        before = mSink->bytes.size();
    }
    ASSERT_TRUE(mSink->WaitForBytes(before + 4410 * 4));
    ASSERT_EQ(mControl->Stop(), S_OK);
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    size_t compared = std::min(mSink->bytes.size(), mDevices.Tone().size() * 2);
    EXPECT_EQ(0, memcmp(mSink->bytes.data(), mDevices.Tone().data(), compared));
}

TEST_F(AudioCaptureTest, AutomaticGainWhereTheCardHasTheSwitch)
{
    IBaseFilter* capture = BindCapture("ZK Auto Gain Capture");
    ASSERT_NE(capture, nullptr);
    std::vector<PinRecord> pins = PinsOf(capture);
    // The switch serves every line; it is no line of its own.
    EXPECT_EQ(FindByTag(pins, true, "Auto Gain"), nullptr);
    IAMAudioInputMixer* line = MixerOf(FindByTag(pins, true, "Line-in"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->put_MixLevel(AMF_AUTOMATICGAIN), S_OK);
    EXPECT_EQ(ControlValues("zkagc", "Auto Gain Capture Switch"), "on");
    double level = 0;
    EXPECT_EQ(line->get_MixLevel(&level), S_OK);
    EXPECT_EQ(level, AMF_AUTOMATICGAIN);
    // A level set by hand ends it.
    EXPECT_EQ(line->put_MixLevel(1.0), S_OK);
    EXPECT_EQ(ControlValues("zkagc", "Auto Gain Capture Switch"), "off");
    EXPECT_EQ(ControlValues("zkagc", "Line Capture Volume"), "31,31");
    EXPECT_EQ(line->get_MixLevel(&level), S_OK);
    EXPECT_EQ(level, 1.0);
    line->Release();
    Release(pins);
    capture->Release();
}

// A card that records what its "Input Source" selects.
class SourceSelectorTest : public AudioCaptureTest {
protected:
    std::vector<std::string> InputNames(const std::vector<PinRecord>& pins)
    {
        std::vector<std::string> names;
        for (const PinRecord& r : pins)
            if (r.input)
                names.push_back(r.name);
        return names;
    }

    // The line that get_Enable answers is on; "" when none or more.
    std::string Selected(const std::vector<PinRecord>& pins)
    {
        std::string selected;
        int count = 0;
        for (const PinRecord& r : pins) {
            if (!r.input)
                continue;
            IAMAudioInputMixer* mixer = MixerOf(&r);
            BOOL enabled = FALSE;
            EXPECT_EQ(mixer->get_Enable(&enabled), S_OK) << r.name;
            mixer->Release();
            if (enabled) {
                selected = r.name;
                ++count;
            }
        }
        return count == 1 ? selected : std::string();
    }
};

TEST_F(SourceSelectorTest, EachItemOfTheSelectorIsALineInItsOrder)
{
    IBaseFilter* capture = BindCapture("ZK Source Capture");
    ASSERT_NE(capture, nullptr);
    std::vector<PinRecord> pins = PinsOf(capture);
    // "Capture" is the items' level, no line of its own; "Master" plays.
    EXPECT_EQ(InputNames(pins),
              (std::vector<std::string>{"Front Microphone", "Rear Microphone", "Line-in", "CD"}));
    // The card starts on its first item.
    EXPECT_EQ(Selected(pins), "Front Microphone");
    Release(pins);
    capture->Release();
}

TEST_F(SourceSelectorTest, EnablingALineSelectsItsItemWhileRecording)
{
    Build("ZK Source Capture");
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_TRUE(mSink->WaitForBytes(4410 * 4));
    std::vector<PinRecord> pins = PinsOf(mCapture);
    EXPECT_EQ(ControlValues("zksrc", "Capture Switch"), "off,off");

    struct Case {
        const char* line;
        const char* item; // the value of "Input Source"
    } cases[] = {{"Line-in", "2"}, {"Rear Microphone", "1"}, {"CD", "3"}, {"Front Microphone", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IAMAudioInputMixer* line = MixerOf(FindByTag(pins, true, c.line));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->put_Enable(TRUE), S_OK);
        EXPECT_EQ(ControlValues("zksrc", "Input Source"), c.item);
        // A selected line is heard.
        EXPECT_EQ(ControlValues("zksrc", "Capture Switch"), "on,on");
        EXPECT_EQ(Selected(pins), c.line);
        // The card records one line: the selected one cannot be turned off.
        EXPECT_TRUE(FAILED(line->put_Enable(FALSE)));
        EXPECT_EQ(ControlValues("zksrc", "Input Source"), c.item);
        line->Release();
    }
    // Turning off a line that is not selected changes nothing.
    IAMAudioInputMixer* cd = MixerOf(FindByTag(pins, true, "CD"));
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->put_Enable(FALSE), S_OK);
    EXPECT_EQ(ControlValues("zksrc", "Input Source"), "0");
    cd->Release();

    // A selection made by another program is the one answered.
    ASSERT_EQ(system("amixer -q -D zksrc cset name='Input Source' Line >/dev/null 2>&1"), 0);
    EXPECT_EQ(Selected(pins), "Line-in");
    Release(pins);

    // Still recording the tone, byte for byte.
    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(mSink->m_dataLock);
        before = mSink->bytes.size();
    }
    ASSERT_TRUE(mSink->WaitForBytes(before + 4410 * 4));
    ASSERT_EQ(mControl->Stop(), S_OK);
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    size_t compared = std::min(mSink->bytes.size(), mDevices.Tone().size() * 2);
    EXPECT_EQ(0, memcmp(mSink->bytes.data(), mDevices.Tone().data(), compared));
}

TEST_F(SourceSelectorTest, TheLevelOfEveryItemIsTheCardsCaptureVolume)
{
    Build("ZK Source Capture");
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_TRUE(mSink->WaitForBytes(4410 * 4));
    std::vector<PinRecord> pins = PinsOf(mCapture);
    IAMAudioInputMixer* mic = MixerOf(FindByTag(pins, true, "Rear Microphone"));
    IAMAudioInputMixer* line = MixerOf(FindByTag(pins, true, "Line-in"));
    ASSERT_NE(mic, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(mic->put_Enable(TRUE), S_OK);
    struct Case {
        double level;
        const char* values; // of "Capture Volume", 0-63
    } cases[] = {{0.5, "32,32"}, {1.0, "63,63"}, {0.0, "0,0"}, {0.25, "16,16"}};
    for (const Case& c : cases) {
        EXPECT_EQ(mic->put_MixLevel(c.level), S_OK) << c.level;
        EXPECT_EQ(ControlValues("zksrc", "Capture Volume"), c.values) << c.level;
        // One gain for every item: the other lines read it too.
        double level = -2;
        EXPECT_EQ(line->get_MixLevel(&level), S_OK);
        EXPECT_NEAR(level, c.level, 0.5 / 63);
    }
    EXPECT_EQ(mic->put_MixLevel(2.0), E_INVALIDARG);
    EXPECT_EQ(mic->put_MixLevel(AMF_AUTOMATICGAIN), E_NOTIMPL);
    EXPECT_EQ(ControlValues("zksrc", "Capture Volume"), "16,16");
    // Setting a level selects nothing.
    EXPECT_EQ(line->put_MixLevel(0.75), S_OK);
    EXPECT_EQ(ControlValues("zksrc", "Input Source"), "1");
    EXPECT_EQ(ControlValues("zksrc", "Capture Volume"), "47,47");
    mic->Release();
    line->Release();
    Release(pins);

    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(mSink->m_dataLock);
        before = mSink->bytes.size();
    }
    ASSERT_TRUE(mSink->WaitForBytes(before + 4410 * 4));
    ASSERT_EQ(mControl->Stop(), S_OK);
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    size_t compared = std::min(mSink->bytes.size(), mDevices.Tone().size() * 2);
    EXPECT_EQ(0, memcmp(mSink->bytes.data(), mDevices.Tone().data(), compared));
}

TEST_F(AudioCaptureTest, TheOutputListsTheNativeFormatFirstThenTheUsualOnes)
{
    Build("ZK Tone Capture", nullptr, false);
    IAMStreamConfig* config = nullptr;
    ASSERT_EQ(mOutput->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)), S_OK);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(size, int(sizeof(AUDIO_STREAM_CONFIG_CAPS)));
    ASSERT_GE(count, 36);
    bool sawLowest = false;
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* mt = nullptr;
        AUDIO_STREAM_CONFIG_CAPS caps;
        ASSERT_EQ(config->GetStreamCaps(i, &mt, reinterpret_cast<BYTE*>(&caps)), S_OK);
        WAVEFORMATEX wfx = Wave(mt);
        if (i == 0) {
            EXPECT_EQ(wfx.nSamplesPerSec, 44100u);
            EXPECT_EQ(wfx.nChannels, 2);
            EXPECT_EQ(wfx.wBitsPerSample, 16);
        }
        EXPECT_EQ(caps.MinimumSampleFrequency, wfx.nSamplesPerSec);
        sawLowest |= wfx.nSamplesPerSec == 8000 && wfx.nChannels == 1 && wfx.wBitsPerSample == 8;
        DeleteMediaType(mt);
    }
    EXPECT_TRUE(sawLowest);
    AM_MEDIA_TYPE* mt = nullptr;
    EXPECT_EQ(config->GetStreamCaps(count, &mt, nullptr), E_POINTER);

    // A format set before connecting is the one the pin connects with.
    CMediaType chosen = PcmType(22050, 1, 16);
    EXPECT_EQ(config->SetFormat(&chosen), S_OK);
    ASSERT_EQ(config->GetFormat(&mt), S_OK);
    EXPECT_EQ(Wave(mt).nSamplesPerSec, 22050u);
    DeleteMediaType(mt);
    CMediaType odd = PcmType(22050, 1, 16);
    reinterpret_cast<WAVEFORMATEX*>(odd.Format())->nAvgBytesPerSec = 1;
    EXPECT_EQ(config->SetFormat(&odd), VFW_E_INVALIDMEDIATYPE);
    ASSERT_EQ(mGraph->ConnectDirect(mOutput, mSink->InputPin(), nullptr), S_OK);
    CMediaType connected = mSink->Connected();
    EXPECT_EQ(Wave(&connected).nSamplesPerSec, 22050u);

    // Connected and stopped: another format reconnects the pin.
    CMediaType other = PcmType(48000, 2, 16);
    EXPECT_EQ(mOutput->QueryAccept(&other), S_OK);
    EXPECT_EQ(config->SetFormat(&other), S_OK);
    connected = mSink->Connected();
    EXPECT_EQ(Wave(&connected).nSamplesPerSec, 48000u);
    EXPECT_EQ(Wave(&connected).nChannels, 2);
    config->Release();
}

TEST_F(AudioCaptureTest, RecordsTheDeviceSamplesStampedFromTheirCount)
{
    Build("ZK Tone Capture");
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_TRUE(mSink->WaitForBytes(44100 * 4));
    ASSERT_EQ(mControl->Stop(), S_OK);
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    ASSERT_GE(mSink->bytes.size(), 44100u * 4);
    EXPECT_EQ(0, memcmp(mSink->bytes.data(), mDevices.Tone().data(), 44100 * 4));
    ASSERT_FALSE(mSink->samples.empty());
    EXPECT_TRUE(mSink->samples.front().discontinuity);
    EXPECT_GE(mSink->samples.front().start, 0);
    REFERENCE_TIME first = mSink->samples.front().start;
    long long frames = 0;
    for (const TestSink::Sample& s : mSink->samples) {
        ASSERT_TRUE(s.hasTime);
        EXPECT_EQ(s.start, first + frames * 10000000 / 44100);
        frames += s.length / 4;
        EXPECT_EQ(s.stop, first + frames * 10000000 / 44100);
    }
    EXPECT_EQ(mSink->endOfStreams, 0);
}

TEST_F(AudioCaptureTest, BufferNegotiationSetsSampleAndDeviceSizes)
{
    Build("ZK Tone Capture", nullptr, false);
    IAMBufferNegotiation* negotiation = nullptr;
    ASSERT_EQ(mOutput->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation)), S_OK);
    ALLOCATOR_PROPERTIES props = {3, 4410 * 4, -1, -1};
    EXPECT_EQ(negotiation->SuggestAllocatorProperties(&props), S_OK);
    EXPECT_EQ(negotiation->GetAllocatorProperties(&props), VFW_E_NO_ALLOCATOR);
    ASSERT_EQ(mGraph->ConnectDirect(mOutput, mSink->InputPin(), nullptr), S_OK);
    ASSERT_EQ(negotiation->GetAllocatorProperties(&props), S_OK);
    EXPECT_EQ(props.cBuffers, 3);
    EXPECT_EQ(props.cbBuffer, 4410 * 4);
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_TRUE(mSink->WaitForBytes(4410 * 4 * 3));
    mControl->Stop();
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    EXPECT_EQ(mSink->samples.front().length, 4410 * 4);
    negotiation->Release();
}

TEST_F(AudioCaptureTest, ADeviceThatVanishesEndsTheStreamWithAnAbort)
{
    Build("ZK Vanishing Capture");
    ASSERT_EQ(mControl->Run(), S_OK);
    LONG_PTR hr = 0;
    ASSERT_TRUE(WaitForEvent(EC_ERRORABORT, &hr));
    EXPECT_TRUE(FAILED(HRESULT(hr)));
    ASSERT_TRUE(mSink->WaitForEndOfStream());
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(mControl->Stop(), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    // Everything the device gave before it went is there.
    EXPECT_EQ(mSink->bytes.size(), 22050u * 4);
}

TEST_F(AudioCaptureTest, AnOverrunIsRecoveredCountedAndReported)
{
    Build("ZK Overrunning Capture", nullptr, false);
    IAMBufferNegotiation* negotiation = nullptr;
    ASSERT_EQ(mOutput->QueryInterface(IID_IAMBufferNegotiation, reinterpret_cast<void**>(&negotiation)), S_OK);
    ALLOCATOR_PROPERTIES props = {4, 441 * 4, -1, -1};
    negotiation->SuggestAllocatorProperties(&props);
    negotiation->Release();
    ASSERT_EQ(mGraph->ConnectDirect(mOutput, mSink->InputPin(), nullptr), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    LONG_PTR overruns = 0;
    ASSERT_TRUE(WaitForEvent(EC_PLAT_CAPTURE_OVERRUN, &overruns));
    EXPECT_EQ(overruns, 1);
    // Reading went on after it, up to the device's end.
    ASSERT_TRUE(mSink->WaitForEndOfStream());
    mControl->Stop();
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    EXPECT_EQ(mSink->bytes.size(), 22050u * 4);
    size_t discontinuities = 0, at = 0;
    for (size_t i = 0; i < mSink->samples.size(); ++i)
        if (mSink->samples[i].discontinuity) {
            ++discontinuities;
            at = i;
        }
    EXPECT_EQ(discontinuities, 2u);
    EXPECT_EQ(at, 11025u / 441);
}

TEST_F(AudioCaptureTest, AMissingDeviceFailsToStart)
{
    Build("ZK Tone Capture");
    // The configuration no longer has the device.
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    EXPECT_TRUE(FAILED(mControl->Run()));
}

} // namespace

namespace {

// These machines have no camera; the category answers as Windows does for
// an empty one. The compressor categories stay empty too.
TEST(VideoCaptureCategory, IsEmptyWithoutACamera)
{
    DIR* dev = opendir("/dev");
    bool camera = false;
    while (dirent* entry = dev ? readdir(dev) : nullptr)
        camera |= strncmp(entry->d_name, "video", 5) == 0;
    if (dev)
        closedir(dev);
    if (camera)
        GTEST_SKIP() << "this machine has a video device";
    HRESULT hr = E_FAIL;
    std::vector<Device> devices = ListCategory(CLSID_VideoInputDeviceCategory, &hr);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_TRUE(devices.empty());
    devices = ListCategory(CLSID_VideoCompressorCategory, &hr);
    EXPECT_EQ(hr, S_FALSE);
    Release(devices);
}

} // namespace
