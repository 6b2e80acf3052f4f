/*
 * Runs real filter graphs in which a capture device feeds an infinite tee or a smart tee, and
 * checks pin lists, negotiated formats, delivered bytes and sample times at the far end. The
 * fixture builds the graph and binds the capture before each test; the test then adds a tee and
 * sinks, connects them by pin name, runs the graph and waits for bytes or events. A tee's outputs
 * can connect only once its input is connected. Sinks are read after the graph has stopped, under
 * their data lock. Filters added by a test go into one list that TearDown releases.
 */
#include "plat/dshow.h"
#include "plat/streams.h"

#include "AlsaTestDevices.h"
#include "CaptureHelpers.h"
#include "TempFolder.h"
#include "TestSink.h"
#include "TestWavMux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps the enumerator's order, so the comparisons in the tests check the order of the pins as
// well as their names.
std::vector<std::string> PinNames(IBaseFilter* filter)
{
    std::vector<std::string> names;
    IEnumPins* pins = nullptr;
    filter->EnumPins(&pins);
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info;
        pin->QueryPinInfo(&info);
        // QueryPinInfo hands out a counted reference to the owning filter; without this release
        // each pin visited would leak one.
        if (info.pFilter)
            info.pFilter->Release();
        names.push_back(Narrow(info.achName));
        pin->Release();
    }
    pins->Release();
    return names;
}

bool IsFormat(const CMediaType* pmt, unsigned rate, unsigned channels)
{
    // Sixteen bytes reach through wBitsPerSample, the last field compared below; a plain PCM
    // format block may end there, without cbSize.
    if (*pmt->Type() != MEDIATYPE_Audio || pmt->FormatLength() < 16)
        return false;
    WAVEFORMATEX wfx = Wave(pmt);
    return wfx.nSamplesPerSec == rate && wfx.nChannels == channels && wfx.wBitsPerSample == 16;
}

class TeeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        mGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&mEvents));
        mCapture = BindCapture("ZK Tone Capture");
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs. That is why the pointers start as null and are checked before release.
        ASSERT_NE(mCapture, nullptr);
        ASSERT_EQ(mGraph->AddFilter(mCapture, u"Capture"), S_OK);
        mCaptureOut = FindPin(mCapture, u"Capture");
    }
    void TearDown() override
    {
        // Streaming has to end before the references go, since a running graph still delivers into
        // the filters.
        if (mControl)
            mControl->Stop();
        for (IUnknown* p : mKeep)
            p->Release();
        for (IUnknown* p : {static_cast<IUnknown*>(mCaptureOut), static_cast<IUnknown*>(mCapture),
                            static_cast<IUnknown*>(mEvents), static_cast<IUnknown*>(mControl),
                            static_cast<IUnknown*>(mGraph)})
            if (p)
                p->Release();
    }
    // The one reference from CoCreateInstance goes to mKeep, so the returned pointer is borrowed
    // and the test must not release it. Returns null when the class cannot be created.
    IBaseFilter* Add(REFCLSID clsid, const char16_t* name)
    {
        IBaseFilter* filter = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&filter))))
            return nullptr;
        mGraph->AddFilter(filter, name);
        mKeep.push_back(filter);
        return filter;
    }
    TestSink* AddSink(const char16_t* name)
    {
        TestSink* sink = new TestSink(MEDIATYPE_Audio);
        // This reference belongs to the fixture and is given back through mKeep, so a test may
        // read the sink's data even after the graph has let go of it.
        sink->AddRef();
        mGraph->AddFilter(sink, name);
        mKeep.push_back(static_cast<IBaseFilter*>(sink));
        return sink;
    }
    // Looks up the output by name and joins it to a pin that stays the caller's. An unknown name
    // gives VFW_E_NOT_FOUND, itself a failure code.
    HRESULT Connect(IBaseFilter* from, const char16_t* out, IPin* to)
    {
        IPin* pin = FindPin(from, out);
        if (pin == nullptr)
            return VFW_E_NOT_FOUND;
        // ConnectDirect puts no converter in between, and the null type leaves the choice to the
        // two pins. A format mismatch therefore shows up as a failure.
        HRESULT hr = mGraph->ConnectDirect(pin, to, nullptr);
        pin->Release();
        return hr;
    }
    HRESULT Connect(IBaseFilter* from, const char16_t* out, IBaseFilter* to, const char16_t* in)
    {
        IPin* pin = FindPin(to, in);
        if (pin == nullptr)
            return VFW_E_NOT_FOUND;
        HRESULT hr = Connect(from, out, pin);
        pin->Release();
        return hr;
    }
    // Takes events off the queue until the wanted one comes or about ten seconds pass. Other
    // events are consumed and lost, so a test must wait for events in the order they are raised.
    // param2 is written only on success.
    bool WaitForEvent(LONG wanted, LONG_PTR* param2 = nullptr)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            LONG code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            // The 100 ms limit lets the loop look at its deadline again even when no event
            // arrives.
            if (mEvents->GetEvent(&code, &p1, &p2, 100) == S_OK) {
                // The parameters are freed before p2 is handed out, so it is good only for events
                // whose second parameter is a plain number, such as a stream control cookie.
                mEvents->FreeEventParams(code, p1, p2);
                if (code == wanted) {
                    if (param2)
                        *param2 = p2;
                    return true;
                }
            }
        }
        return false;
    }

    // Must stay ahead of mDevices, whose initializer uses it; members are built in declaration
    // order and destroyed in reverse.
    TempFolder mFolder;
    AlsaTestDevices mDevices{mFolder};
    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    IMediaEvent* mEvents = nullptr;
    IBaseFilter* mCapture = nullptr;
    IPin* mCaptureOut = nullptr;
    // Holds one reference for each filter the test added, released in TearDown.
    std::vector<IUnknown*> mKeep;
};

TEST_F(TeeTest, TheInfiniteTeeAddsAFreeOutputAsEachConnects)
{
    IBaseFilter* tee = Add(CLSID_InfTee, u"Tee");
    ASSERT_NE(tee, nullptr);
    EXPECT_EQ(PinNames(tee), (std::vector<std::string>{"Input", "Output1"}));
    TestSink* one = AddSink(u"One");
    TestSink* two = AddSink(u"Two");
    // No output before the input.
    EXPECT_TRUE(FAILED(Connect(tee, u"Output1", one->InputPin())));
    ASSERT_EQ(Connect(mCapture, u"Capture", tee, u"Input"), S_OK);
    ASSERT_EQ(Connect(tee, u"Output1", one->InputPin()), S_OK);
    // Output2 appears because Output1 was taken: the tee keeps one free output beyond the
    // connected ones.
    EXPECT_EQ(PinNames(tee), (std::vector<std::string>{"Input", "Output1", "Output2"}));
    ASSERT_EQ(Connect(tee, u"Output2", two->InputPin()), S_OK);
    EXPECT_EQ(PinNames(tee), (std::vector<std::string>{"Input", "Output1", "Output2", "Output3"}));

    ASSERT_EQ(mControl->Run(), S_OK);
    // At 44100 Hz, 16-bit stereo, a second is 176400 bytes, so 88200 is half a second.
    ASSERT_TRUE(one->WaitForBytes(88200));
    ASSERT_TRUE(two->WaitForBytes(88200));
    mControl->Stop();
    std::lock_guard<std::mutex> a(one->m_dataLock);
    std::lock_guard<std::mutex> b(two->m_dataLock);
    // The waits guarantee only a minimum, and one sink may hold more than the other when the graph
    // stops. Only the part both have is compared with each other; the first 88200 bytes are then
    // compared with the tone itself.
    size_t common = std::min(one->bytes.size(), two->bytes.size());
    EXPECT_EQ(0, memcmp(one->bytes.data(), two->bytes.data(), common));
    EXPECT_EQ(0, memcmp(one->bytes.data(), mDevices.Tone().data(), 88200));
    // The peers share the capture's buffers and may not change them.
    EXPECT_TRUE(one->readOnly);
    EXPECT_TRUE(two->readOnly);

    // A disconnected output is free again; no new pin appears for it.
    IPin* out2 = FindPin(tee, u"Output2");
    ASSERT_EQ(mGraph->Disconnect(out2), S_OK);
    // Disconnect breaks only the end it is given, so the peer pin needs a call of its own.
    ASSERT_EQ(mGraph->Disconnect(two->InputPin()), S_OK);
    out2->Release();
    // Four are the input and Output1 to Output3, the same as before the disconnection.
    EXPECT_EQ(PinNames(tee).size(), 4u);
}

TEST_F(TeeTest, AnOutputOfAnotherTypeReconnectsTheInput)
{
    IBaseFilter* tee = Add(CLSID_InfTee, u"Tee");
    TestSink* picky = AddSink(u"Picky");
    picky->accept = [](const CMediaType* pmt) { return IsFormat(pmt, 22050, 1); };
    ASSERT_EQ(Connect(mCapture, u"Capture", tee, u"Input"), S_OK);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(mCaptureOut->ConnectionMediaType(&mt), S_OK);
    {
        // The CMediaType is a copy with its own format block, released at the closing brace; the
        // block in mt is freed separately by FreeMediaType.
        CMediaType before(mt);
        EXPECT_TRUE(IsFormat(&before, 44100, 2));
    }
    FreeMediaType(mt);
    // The output offers the upstream types; the peer takes 22050 Hz mono,
    // the input is reconnected with it.
    ASSERT_EQ(Connect(tee, u"Output1", picky->InputPin()), S_OK);
    ASSERT_EQ(mCaptureOut->ConnectionMediaType(&mt), S_OK);
    {
        CMediaType after(mt);
        EXPECT_TRUE(IsFormat(&after, 22050, 1));
    }
    FreeMediaType(mt);

    // A peer that takes only a type the first output refuses cannot join.
    TestSink* other = AddSink(u"Other");
    other->accept = [](const CMediaType* pmt) { return IsFormat(pmt, 48000, 2); };
    EXPECT_TRUE(FAILED(Connect(tee, u"Output2", other->InputPin())));
    // The refused connection must leave the input's type as the first output needs it.
    ASSERT_EQ(mCaptureOut->ConnectionMediaType(&mt), S_OK);
    {
        CMediaType still(mt);
        EXPECT_TRUE(IsFormat(&still, 22050, 1));
    }
    FreeMediaType(mt);
}

TEST_F(TeeTest, RecordsThroughTheInfiniteTeeIntoAWavFile)
{
    IBaseFilter* tee = Add(CLSID_InfTee, u"Tee");
    HRESULT hr = S_OK;
    TestWavMux* mux = new TestWavMux(&hr);
    mux->AddRef();
    mKeep.push_back(static_cast<IBaseFilter*>(mux));
    mGraph->AddFilter(mux, u"Mux");
    IBaseFilter* writer = Add(CLSID_FileWriter, u"Writer");
    IFileSinkFilter* sink = nullptr;
    writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    std::string path = mFolder.File("tee.wav");
    // Widens the path byte by byte, which is right for ASCII characters only.
    ASSERT_EQ(sink->SetFileName(std::u16string(path.begin(), path.end()).c_str(), nullptr), S_OK);
    sink->Release();
    TestSink* monitor = AddSink(u"Monitor");
    ASSERT_EQ(Connect(mCapture, u"Capture", tee, u"Input"), S_OK);
    ASSERT_EQ(Connect(tee, u"Output1", mux->InputPin()), S_OK);
    ASSERT_EQ(Connect(mux, u"Output", writer, u"in"), S_OK);
    ASSERT_EQ(Connect(tee, u"Output2", monitor->InputPin()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    // 194040 bytes are 1.1 s of sound, a tenth more than the one second the file must hold below.
    ASSERT_TRUE(monitor->WaitForBytes(176400 + 17640));
    // The graph is stopped before sox opens the file, so nothing is still writing to it.
    ASSERT_EQ(mControl->Stop(), S_OK);

    // The first command prints the length in seconds, the second the statistics of the first
    // second of channel 1. sox writes those to stderr, hence the redirection into the pipe.
    FILE* pipe = popen(("sox --i -D '" + path + "' 2>&1; sox '" + path + "' -n trim 0 1 remix 1 stat 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        out += buffer;
    pclose(pipe);
    // atof reads the number at the very start of the output, which is the length.
    EXPECT_GE(std::atof(out.c_str()), 1.0) << out;
    size_t at = out.find("Rough   frequency:");
    ASSERT_NE(at, std::string::npos) << out;
    // The label is 18 characters long; atof skips the blanks after it. A value from 430 to 450
    // passes.
    EXPECT_NEAR(std::atof(out.c_str() + at + 18), 440, 10) << out;
}

TEST_F(TeeTest, TheSmartTeePreviewDropsRatherThanSlowTheCapture)
{
    IBaseFilter* tee = Add(CLSID_SmartTee, u"Smart");
    ASSERT_NE(tee, nullptr);
    EXPECT_EQ(PinNames(tee), (std::vector<std::string>{"Input", "Capture", "Preview"}));
    TestSink* capture = AddSink(u"Capture sink");
    TestSink* preview = AddSink(u"Preview sink");
    preview->delayMs = 200;
    ASSERT_EQ(Connect(mCapture, u"Capture", tee, u"Input"), S_OK);
    ASSERT_EQ(Connect(tee, u"Capture", capture->InputPin()), S_OK);
    ASSERT_EQ(Connect(tee, u"Preview", preview->InputPin()), S_OK);
    ASSERT_EQ(mControl->Run(), S_OK);
    // Two seconds of sound pass to the capture while the preview takes
    // 200 ms for each 100 ms sample.
    auto start = std::chrono::steady_clock::now();
    // Two seconds of sound are 20 samples of 17640 bytes. If the preview held up the capture, its
    // 200 ms for each would add up to 4 s, well over the limit checked next.
    ASSERT_TRUE(capture->WaitForBytes(2 * 176400));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    mControl->Stop();
    std::lock_guard<std::mutex> a(capture->m_dataLock);
    std::lock_guard<std::mutex> b(preview->m_dataLock);
    EXPECT_EQ(0, memcmp(capture->bytes.data(), mDevices.Tone().data(), 2 * 176400));
    // With 20 samples captured, the preview may have taken at most 9.
    EXPECT_LT(preview->samples.size(), capture->samples.size() / 2);
    // Nothing was skipped on the capture side.
    for (size_t i = 1; i < capture->samples.size(); ++i)
        EXPECT_EQ(capture->samples[i].start, capture->samples[i - 1].stop);
}

TEST_F(TeeTest, TheSmartTeeCaptureStopsAndStartsAtItsStreamControl)
{
    IBaseFilter* tee = Add(CLSID_SmartTee, u"Smart");
    TestSink* capture = AddSink(u"Capture sink");
    ASSERT_EQ(Connect(mCapture, u"Capture", tee, u"Input"), S_OK);
    ASSERT_EQ(Connect(tee, u"Capture", capture->InputPin()), S_OK);
    IPin* pin = FindPin(tee, u"Capture");
    IAMStreamControl* control = nullptr;
    ASSERT_EQ(pin->QueryInterface(IID_IAMStreamControl, reinterpret_cast<void**>(&control)), S_OK);
    // The control interface holds its own reference, so the pin's can go here.
    pin->Release();
    // Samples from 0.5 s to 1 s of stream time only.
    REFERENCE_TIME from = 5000000, to = 10000000;
    // Times are in units of 100 ns, so 5000000 is 0.5 s. The numbers 7 and 9 are cookies that come
    // back with the events below and tell the two requests apart.
    ASSERT_EQ(control->StartAt(&from, 7), S_OK);
    ASSERT_EQ(control->StopAt(&to, FALSE, 9), S_OK);
    AM_STREAM_INFO info;
    ASSERT_EQ(control->GetInfo(&info), S_OK);
    EXPECT_EQ(info.tStart, from);
    EXPECT_EQ(info.tStop, to);
    // Masked so that other flags, if set, do not matter.
    EXPECT_EQ(info.dwFlags & (AM_STREAM_INFO_START_DEFINED | AM_STREAM_INFO_STOP_DEFINED),
              DWORD(AM_STREAM_INFO_START_DEFINED | AM_STREAM_INFO_STOP_DEFINED));
    ASSERT_EQ(mControl->Run(), S_OK);
    LONG_PTR cookie = 0;
    // Started has to be awaited first: waiting for the stop event would discard it.
    ASSERT_TRUE(WaitForEvent(EC_STREAM_CONTROL_STARTED, &cookie));
    EXPECT_EQ(cookie, 7);
    ASSERT_TRUE(WaitForEvent(EC_STREAM_CONTROL_STOPPED, &cookie));
    EXPECT_EQ(cookie, 9);
    mControl->Stop();
    control->Release();
    std::lock_guard<std::mutex> guard(capture->m_dataLock);
    ASSERT_FALSE(capture->samples.empty());
    EXPECT_GE(capture->samples.front().start, from);
    // Only start times are checked, so a last sample that begins before 1 s may end after it.
    EXPECT_LT(capture->samples.back().start, to);
}

} // namespace
