#include "plat/dshow.h"
#include "plat/streams.h"

#include "TestSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

CMediaType VideoType(const GUID& subtype, WORD bits, DWORD compression, LONG width, LONG height, DWORD size)
{
    CMediaType mt(&MEDIATYPE_Video);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_VideoInfo);
    VIDEOINFOHEADER vih = {};
    vih.AvgTimePerFrame = 400000;
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = width;
    vih.bmiHeader.biHeight = height;
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = bits;
    vih.bmiHeader.biCompression = compression;
    vih.bmiHeader.biSizeImage = size;
    mt.SetFormat(reinterpret_cast<BYTE*>(&vih), sizeof(vih));
    mt.SetSampleSize(size);
    return mt;
}

// A source of frames the test hands it.
class FrameSource : public CBaseFilter {
public:
    class Pin : public CBaseOutputPin {
    public:
        Pin(FrameSource* source, HRESULT* phr)
            : CBaseOutputPin(NAME("Frame source"), source, &source->m_lock, phr, u"Out"), m_source(source) {}
        HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt == m_source->type ? S_OK : S_FALSE; }
        HRESULT GetMediaType(int i, CMediaType* pmt) override
        {
            if (i != 0)
                return VFW_S_NO_MORE_ITEMS;
            *pmt = m_source->type;
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES*) override
        {
            ALLOCATOR_PROPERTIES want = {2, LONG(m_source->type.GetSampleSize()), 1, 0}, actual;
            return pAlloc->SetProperties(&want, &actual);
        }
        FrameSource* m_source;
    };
    explicit FrameSource(const CMediaType& mt)
        : CBaseFilter(NAME("Frame source"), nullptr, &m_lock, GUID_NULL), type(mt), m_pin(this, &m_hr) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    IPin* OutputPin() { return &m_pin; }
    HRESULT Send(const std::vector<BYTE>& frame)
    {
        IMediaSample* sample = nullptr;
        HRESULT hr = m_pin.GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        memcpy(data, frame.data(), frame.size());
        sample->SetActualDataLength(LONG(frame.size()));
        hr = m_pin.Deliver(sample);
        sample->Release();
        return hr;
    }
    CMediaType type;

private:
    CCritSec m_lock;
    HRESULT m_hr = S_OK;
    Pin m_pin;
};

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
        mSource->AddRef();
        mSink = new TestSink();
        mSink->AddRef();
        GUID subtype = wanted;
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
        pins->Next(1, &in, nullptr);
        pins->Next(1, &out, nullptr);
        pins->Release();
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
    std::lock_guard<std::mutex> guard(mSink->m_dataLock);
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
    ASSERT_EQ(mSink->bytes.size(), 24u);
    // RGB rows come bottom first: black, then white.
    for (int i = 0; i < 12; ++i)
        EXPECT_LE(mSink->bytes[size_t(i)], 1) << i;
    for (int i = 12; i < 24; ++i)
        EXPECT_GE(mSink->bytes[size_t(i)], 254) << i;
}

TEST_F(ColourConverterTest, AShortFrameIsRefused)
{
    Build(VideoType(MEDIASUBTYPE_RGB32, 32, 0, 4, 2, 32), MEDIASUBTYPE_YUY2);
    ASSERT_EQ(mControl->Run(), S_OK);
    EXPECT_TRUE(FAILED(mSource->Send(std::vector<BYTE>(8, 255))));
}

} // namespace
