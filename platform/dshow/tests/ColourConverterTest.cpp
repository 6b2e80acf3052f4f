/*
 * Sends single small frames through the colour converter and compares the bytes that reach a sink.
 * Build connects source, converter and sink; the sink accepts one subtype only, which forces the
 * conversion under test. Each test then starts the graph, sends a frame and looks either at the
 * bytes the sink collected or at the result of Send.
 */
#include "plat/dshow.h"
#include "plat/streams.h"

#include "TestFrameSource.h"
#include "TestSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class ColourConverterTest : public ::testing::Test {
protected:
    // source -> converter -> a sink that takes only `wanted`.
    void Build(const CMediaType& input, const GUID& wanted)
    {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        mSource = new FrameSource(input);
        // References of the test's own, here and for the sink, so both stay readable until
        // TearDown, whatever the graph does.
        mSource->AddRef();
        mSink = new TestSink();
        mSink->AddRef();
        GUID subtype = wanted;
        // The subtype is captured by value, so the check does not depend on the caller's argument
        // once Build has returned.
        mSink->accept = [subtype](const CMediaType* pmt) { return *pmt->Subtype() == subtype; };
        ASSERT_EQ(CoCreateInstance(CLSID_Colour, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&mConverter)),
                  S_OK);
        mGraph->AddFilter(mSource, u"Source");
        mGraph->AddFilter(mConverter, u"Colour");
        mGraph->AddFilter(mSink, u"Sink");
        IEnumPins* pins = nullptr;
        mConverter->EnumPins(&pins);
        IPin* in = nullptr;
        IPin* out = nullptr;
        // The pins are told apart by order alone: the converter has to list its input first.
        pins->Next(1, &in, nullptr);
        pins->Next(1, &out, nullptr);
        pins->Release();
        // The input goes first, since a converter can only offer output formats once it knows what
        // comes in.
        ASSERT_EQ(mGraph->ConnectDirect(mSource->OutputPin(), in, nullptr), S_OK);
        ASSERT_EQ(mGraph->ConnectDirect(out, mSink->InputPin(), nullptr), S_OK);
        in->Release();
        out->Release();
    }
    void TearDown() override
    {
        if (mControl)
            mControl->Stop();
        for (IUnknown* p : {static_cast<IUnknown*>(mConverter), static_cast<IUnknown*>(mControl),
                            static_cast<IUnknown*>(mGraph)})
            if (p)
                p->Release();
        if (mSource)
            mSource->Release();
        if (mSink)
            mSink->Release();
    }

    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    FrameSource* mSource = nullptr;
    TestSink* mSink = nullptr;
    IBaseFilter* mConverter = nullptr;
};

TEST_F(ColourConverterTest, RgbBecomesYuvAndBack)
{
    // A white 4 x 2 RGB32 frame becomes studio-range white in YUY2.
    Build(VideoType(MEDIASUBTYPE_RGB32, 32, 0, 4, 2, 32), MEDIASUBTYPE_YUY2);
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_EQ(mSource->Send(std::vector<BYTE>(32, 255)), S_OK);
    mControl->Stop();
    // The sink's bytes are shared with the thread that delivers samples, so they are read under
    // its lock.
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    // YUY2 stores two pixels in four bytes: Y, U, Y, V. White is 235 in studio range and 128 means
    // no colour; 8 pixels make 16 bytes.
    const std::vector<BYTE> want = {235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128, 235, 128};
    EXPECT_EQ(mSink->bytes, want);
}

TEST_F(ColourConverterTest, YuvBecomesRgbBottomRowFirst)
{
    // Top row white, bottom row black, in YUY2.
    const std::vector<BYTE> frame = {235, 128, 235, 128, 235, 128, 235, 128, 16, 128, 16, 128, 16, 128, 16, 128};
    Build(VideoType(MEDIASUBTYPE_YUY2, 16, 0x32595559, 4, 2, 16), MEDIASUBTYPE_RGB24);
    ASSERT_EQ(mControl->Run(), S_OK);
    ASSERT_EQ(mSource->Send(frame), S_OK);
    mControl->Stop();
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
    // Four pixels of 3 bytes make a 12-byte row, already a multiple of four, so no padding is
    // added: 2 * 12 = 24.
    ASSERT_EQ(mSink->bytes.size(), 24u);
    // RGB rows come bottom first: black, then white.
    for (int i = 0; i < 12; ++i)
        EXPECT_LE(mSink->bytes[size_t(i)], 1) << i;
    // One step off full white is accepted, as the conversion rounds.
    for (int i = 12; i < 24; ++i)
        EXPECT_GE(mSink->bytes[size_t(i)], 254) << i;
}

TEST_F(ColourConverterTest, AShortFrameIsRefused)
{
    Build(VideoType(MEDIASUBTYPE_RGB32, 32, 0, 4, 2, 32), MEDIASUBTYPE_YUY2);
    ASSERT_EQ(mControl->Run(), S_OK);
    // 8 bytes where the format calls for 4 * 2 * 4 = 32. The error must come back through Send to
    // the source.
    EXPECT_TRUE(FAILED(mSource->Send(std::vector<BYTE>(8, 255))));
}

} // namespace
