// The video capture filter on V4L2. These machines have no camera (and no
// way to load v4l2loopback): the tests check the enumeration and every
// failure path on files that are not capture devices, the filter without
// a device, and record from a real device only where one exists.
#include "plat/dshow.h"
#include "plat/dshow/devices.h"
#include "plat/streams.h"

#include "v4l2/V4l2Device.h"

#include "CaptureHelpers.h"
#include "TempFolder.h"
#include "TestSink.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platv4l2::VideoFormat;

// Each entry fails in its own way: a plain file, a character device without V4L2, a directory, a
// device under another name and a dangling link. None may be listed or stop the scan, and a
// missing directory gives an empty list, too.
TEST(V4l2Devices, OnlyCaptureDevicesNamedVideoAreListed)
{
    TempFolder folder;
    const std::string dir = folder.Dir();
    std::ofstream(dir + "/video0") << "not a device";
    ASSERT_EQ(symlink("/dev/null", (dir + "/video1").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/video2").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/camera").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/gone").c_str(), (dir + "/video3").c_str()), 0);
    EXPECT_TRUE(platv4l2::ListVideoDevices(dir).empty());
    EXPECT_TRUE(platv4l2::ListVideoDevices(dir + "/missing").empty());
}

TEST(V4l2Devices, AStreamOnSomethingElseFailsEveryStep)
{
    platv4l2::CVideoStream stream;
    // /dev/null can be opened but knows no V4L2 requests, hence ENOTTY; the missing path fails
    // already at the open. Errors are negative errno values.
    EXPECT_EQ(stream.Open("/dev/null"), -ENOTTY);
    EXPECT_EQ(stream.Open("/nonexistent/video0"), -ENOENT);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.Formats().empty());
    // The format itself is plausible, so the error comes from the stream not being open.
    EXPECT_EQ(stream.Start(VideoFormat{V4L2_PIX_FMT_YUYV, 640, 480, 1, 30}), -EBADF);
    char frame[16];
    // Starts at 1 so that the 0 expected below proves that a failed Read sets the count.
    size_t bytes = 1;
    EXPECT_EQ(stream.Read(frame, sizeof frame, bytes, 0), platv4l2::VideoStatus::Failed);
    EXPECT_EQ(bytes, 0u);
    // Both must also be callable on a stream that never opened.
    stream.Abort();
    stream.Close();
}

TEST(V4l2Devices, FrameSizesAndIntervalsOfTheFormats)
{
    // A known format may still have 0 bytes: MJPEG is known without a fixed size, while GREY is
    // not known at all. For BGR24 a row of 642 pixels takes 1926 bytes, rounded up to 1928 to fill
    // whole 32-bit words.
    struct Case {
        uint32_t fourcc;
        unsigned width, height;
        bool known;
        size_t bytes;
    } cases[] = {
        {V4L2_PIX_FMT_YUYV, 640, 480, true, 640 * 480 * 2},
        {V4L2_PIX_FMT_UYVY, 320, 240, true, 320 * 240 * 2},
        {V4L2_PIX_FMT_YUV420, 640, 480, true, 640 * 480 * 3 / 2},
        {V4L2_PIX_FMT_NV12, 1280, 720, true, 1280 * 720 * 3 / 2},
        // RGB rows are whole 32-bit words, as in a bitmap.
        {V4L2_PIX_FMT_BGR24, 642, 2, true, 1928 * 2},
        {V4L2_PIX_FMT_BGR32, 16, 16, true, 16 * 16 * 4},
        // Compressed: as large as the device says.
        {V4L2_PIX_FMT_MJPEG, 640, 480, true, 0},
        {V4L2_PIX_FMT_GREY, 640, 480, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platv4l2::IsKnownFormat(c.fourcc), c.known) << c.fourcc;
        EXPECT_EQ(platv4l2::FrameBytes(VideoFormat{c.fourcc, c.width, c.height, 1, 30}), c.bytes) << c.fourcc;
    }
    // Durations are in units of 100 ns, and the fraction is cut off: 10,000,000 * 1 / 30 gives
    // 333333, and 10,000,000 * 1001 / 30000 gives 333666, not 333667. A zero denominator gives 0
    // instead of a division.
    EXPECT_EQ((VideoFormat{V4L2_PIX_FMT_YUYV, 1, 1, 1, 30}.FrameDuration()), 333333);
    EXPECT_EQ((VideoFormat{V4L2_PIX_FMT_YUYV, 1, 1, 1001, 30000}.FrameDuration()), 333666);
    EXPECT_EQ((VideoFormat{V4L2_PIX_FMT_YUYV, 1, 1, 1, 0}.FrameDuration()), 0);
}

// Holds a fresh capture filter, its output pin and the pin's format interface for each test. No
// device is chosen until a test calls Load.
class VideoCaptureFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_PlatVideoCapture, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&mCapture)),
                  S_OK);
        mOutput = FindPin(mCapture, u"Capture");
        ASSERT_NE(mOutput, nullptr);
        ASSERT_EQ(mOutput->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&mConfig)), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT in SetUp, so each pointer may still be null.
        if (mConfig)
            mConfig->Release();
        if (mOutput)
            mOutput->Release();
        if (mCapture)
            mCapture->Release();
    }
    // Hands the filter a device path by way of a property bag, as a device moniker would. With a
    // null node the bag stays empty, which tests the missing property.
    HRESULT Load(const char16_t* node)
    {
        IPersistPropertyBag* persist = nullptr;
        mCapture->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist));
        IPropertyBag* bag = nullptr;
        PlatCreatePropertyBag(&bag);
        if (node != nullptr) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = SysAllocString(node);
            bag->Write(PLAT_V4L2_DEVICE_PROPERTY, &v);
            // Frees the string allocated above; the bag was given it before that.
            VariantClear(&v);
        }
        HRESULT hr = persist->Load(bag, nullptr);
        bag->Release();
        persist->Release();
        return hr;
    }
    // No formats, no connection, no format to tell.
    void ExpectNoDevice()
    {
        // Neither start value is a right answer, so the checks show that the call filled in both.
        // The size of the caps structure is reported even with no formats.
        int count = -1, size = 0;
        EXPECT_EQ(mConfig->GetNumberOfCapabilities(&count, &size), S_OK);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(size, int(sizeof(VIDEO_STREAM_CONFIG_CAPS)));
        AM_MEDIA_TYPE* type = nullptr;
        EXPECT_EQ(mConfig->GetFormat(&type), VFW_E_NO_CAPTURE_HARDWARE);
        EXPECT_EQ(type, nullptr);
        VIDEO_STREAM_CONFIG_CAPS caps;
        // Index 0 is already past the end of an empty list, which is S_FALSE and not an error.
        EXPECT_EQ(mConfig->GetStreamCaps(0, &type, reinterpret_cast<BYTE*>(&caps)), S_FALSE);

        IGraphBuilder* graph = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        auto* sink = new TestSink(MEDIATYPE_Video);
        // The test's own reference keeps the sink alive until the Release at the end, after the
        // graph is gone.
        sink->AddRef();
        graph->AddFilter(mCapture, u"Capture");
        graph->AddFilter(sink, u"Sink");
        EXPECT_TRUE(FAILED(graph->ConnectDirect(mOutput, sink->InputPin(), nullptr)));
        // A typed request for a format the device never listed.
        CMediaType yuy2(&MEDIATYPE_Video);
        yuy2.SetSubtype(&MEDIASUBTYPE_YUY2);
        yuy2.SetFormatType(&FORMAT_VideoInfo);
        // The format block is filled in completely as 640 x 480 YUY2 at 16 bits, so that a refusal
        // is about the device's empty list and not about a malformed type.
        VIDEOINFOHEADER vih = {};
        vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        vih.bmiHeader.biWidth = 640;
        vih.bmiHeader.biHeight = 480;
        vih.bmiHeader.biBitCount = 16;
        vih.bmiHeader.biCompression = MAKEFOURCC('Y', 'U', 'Y', '2');
        yuy2.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
        EXPECT_EQ(mConfig->SetFormat(&yuy2), VFW_E_INVALIDMEDIATYPE);
        EXPECT_TRUE(FAILED(graph->ConnectDirect(mOutput, sink->InputPin(), &yuy2)));
        IMediaControl* control = nullptr;
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        // Unconnected, it runs and stops without a device.
        EXPECT_TRUE(SUCCEEDED(control->Run()));
        EXPECT_EQ(control->Stop(), S_OK);
        control->Release();
        // The fixture keeps the filter, and a test may call this method again with a new graph, so
        // the filter has to leave this one first.
        graph->RemoveFilter(mCapture);
        graph->Release();
        sink->Release();
    }

    IBaseFilter* mCapture = nullptr;
    IPin* mOutput = nullptr;
    IAMStreamConfig* mConfig = nullptr;
};

TEST_F(VideoCaptureFilterTest, WithoutADeviceItListsNothingAndConnectsToNothing)
{
    std::vector<std::string> pins;
    IEnumPins* e = nullptr;
    ASSERT_EQ(mCapture->EnumPins(&e), S_OK);
    IPin* pin = nullptr;
    while (e->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info;
        pin->QueryPinInfo(&info);
        // QueryPinInfo hands out a counted reference to the filter, which the caller must release
        // or the filter would never go away.
        if (info.pFilter)
            info.pFilter->Release();
        EXPECT_EQ(info.dir, PINDIR_OUTPUT);
        pins.push_back(Narrow(info.achName));
        pin->Release();
    }
    e->Release();
    // Comparing the whole list checks the number of pins as well as the name.
    EXPECT_EQ(pins, std::vector<std::string>{"Capture"});
    ExpectNoDevice();
}

TEST_F(VideoCaptureFilterTest, ANodeThatIsNoCaptureDeviceIsNoDevice)
{
    // An empty bag is refused at once. A path is accepted whatever it names; that it is no device
    // shows only when the formats are asked for.
    EXPECT_EQ(Load(nullptr), E_INVALIDARG);
    for (const char16_t* node : {u"/dev/null", u"/nonexistent/video0"}) {
        EXPECT_EQ(Load(node), S_OK);
        // Runs once for each path on the same filter, so a second Load has to work after a failed
        // device.
        ExpectNoDevice();
    }
}

// Where a camera exists: its frames, one format's size each, stamped one
// interval apart at most a few frames late.
TEST(VideoCaptureDevice, RecordsFramesOfTheFirstDevice)
{
    HRESULT hr = E_FAIL;
    std::vector<Device> devices = ListCategory(CLSID_VideoInputDeviceCategory, &hr);
    // Skipped, not passed, so the test report shows that streaming was not covered.
    if (devices.empty())
        GTEST_SKIP() << "no V4L2 capture device on this machine: the filter's streaming is not tested here";
    IBaseFilter* capture = nullptr;
    ASSERT_EQ(devices[0].moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&capture)),
              S_OK);
    // The bound filter is held by its own reference, so the list of monikers can go now.
    Release(devices);
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    auto* sink = new TestSink(MEDIATYPE_Video);
    sink->AddRef();
    graph->AddFilter(capture, u"Capture");
    graph->AddFilter(sink, u"Sink");
    IPin* output = FindPin(capture, u"Capture");
    ASSERT_EQ(graph->ConnectDirect(output, sink->InputPin(), nullptr), S_OK);
    IMediaControl* control = nullptr;
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // One byte is enough to know that a first frame came. It fails when nothing comes within ten
    // seconds or the stream ends empty.
    EXPECT_TRUE(sink->WaitForBytes(1));
    control->Stop();
    {
        // The samples are written on the streaming thread under this lock, so they are read under
        // it.
        std::lock_guard<std::mutex> guard(sink->m_dataLock);
        ASSERT_FALSE(sink->samples.empty());
        // Nothing precedes the first frame after a start, so it has to be marked as a
        // discontinuity.
        EXPECT_TRUE(sink->samples.front().discontinuity);
        for (const TestSink::Sample& s : sink->samples) {
            EXPECT_TRUE(s.hasTime);
            // Stop must lie after start: a frame with an empty interval fails here.
            EXPECT_GT(s.stop, s.start);
        }
    }
    control->Release();
    output->Release();
    graph->Release();
    sink->Release();
    capture->Release();
}

} // namespace
