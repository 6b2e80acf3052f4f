// The Audio Test and Video Test sources: the types they offer, and a run.
#include "FilterGraphKit.h"

#include "TestSourceFilters.h"
#include "zkengine/DirectShowUtils.h"

namespace {

// The casts hold only for types whose format block is of that kind; the tests call them on types
// made by the matching pin.
const WAVEFORMATEX* Wave(const CMediaType& t) { return reinterpret_cast<const WAVEFORMATEX*>(t.Format()); }
const VIDEOINFOHEADER* Video(const CMediaType& t) { return reinterpret_cast<const VIDEOINFOHEADER*>(t.Format()); }

} // namespace

TEST(TestSources, AudioPinOffersThirtySixPcmFormats)
{
    CAudioTestFilter* filter = MakeFilter<CAudioTestFilter>();
    // GetPin adds no reference, so the pin is not released here.
    CSourceStream* pin = static_cast<CSourceStream*>(filter->GetPin(0));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(std::u16string(pin->Name()), u"Audio Pin");
    CMediaType type;
    int count = 0;
    // The end of the list is a success code too, so a SUCCEEDED test would never leave the loop.
    while (pin->GetMediaType(count, &type) == S_OK)
        ++count;
    EXPECT_EQ(count, 36);
    EXPECT_EQ(pin->GetMediaType(-1, &type), E_INVALIDARG);
    // Position 3 is the last layout of the first rate: 8000 Hz, stereo, 16 bits.
    ASSERT_EQ(pin->GetMediaType(3, &type), S_OK);
    EXPECT_EQ(Wave(type)->nSamplesPerSec, 8000u);
    EXPECT_EQ(Wave(type)->nChannels, 2);
    EXPECT_EQ(Wave(type)->wBitsPerSample, 16);
    ASSERT_EQ(pin->GetMediaType(35, &type), S_OK);
    EXPECT_EQ(Wave(type)->nSamplesPerSec, 96000u);
    // 96000 x 2 channels x 2 bytes = 384000, so a sample is sized for one second.
    EXPECT_EQ(type.GetSampleSize(), 384000u);
    filter->Release();
}

TEST(TestSources, VideoPinSizesAndTypes)
{
    CVideoTestFilter* filter = MakeFilter<CVideoTestFilter>();
    CSourceStream* pin = static_cast<CSourceStream*>(filter->GetPin(0));
    // Walks the list afresh at each call and so shows the effect of SetStandardSizes.
    auto count = [&] {
        CMediaType type;
        int n = 0;
        while (pin->GetMediaType(n, &type) == S_OK)
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 16);
    IVideoTestSizes* sizes = nullptr;
    // Asked of the filter, answered by its pin.
    ASSERT_EQ(filter->QueryInterface(IID_IVideoTestSizes, reinterpret_cast<void**>(&sizes)), S_OK);
    sizes->SetStandardSizes(0);
    // The switch acts on the next GetMediaType call, with no need to reconnect.
    EXPECT_EQ(count(), 7);
    CMediaType type;
    ASSERT_EQ(pin->GetMediaType(0, &type), S_OK);
    EXPECT_EQ(Video(type)->bmiHeader.biWidth, 321);
    EXPECT_EQ(Video(type)->bmiHeader.biHeight, 321);
    EXPECT_EQ(Video(type)->AvgTimePerFrame, 666666);
    EXPECT_EQ(pin->CheckMediaType(&type), S_OK);
    // Also needed for the run below, whose buffer size comes from the first standard size.
    sizes->SetStandardSizes(1);
    EXPECT_EQ(count(), 16);
    sizes->Release();
    // RGB24, YUY2 and VIDEOINFOHEADER2 types are refused.
    for (EColorFormat f : {kColorRgb24, kColorYuy2}) {
        CMediaType other(&MEDIATYPE_Video);
        UDirectShowUtils::MakeVideoInfo(&other, f, false, 16, 16);
        EXPECT_EQ(pin->CheckMediaType(&other), E_FAIL);
    }
    CMediaType v2(&MEDIATYPE_Video);
    UDirectShowUtils::MakeVideoInfo2(&v2, kColorRgb32, false, 16, 16);
    // The pixel format is the accepted one here, so it is the format type that gets refused.
    EXPECT_EQ(pin->CheckMediaType(&v2), E_FAIL);

    // Run into a sink: empty buffers of the first size flow.
    KitGraph kit;
    CKitSink* sink = new CKitSink();
    sink->AddRef();
    ASSERT_EQ(kit.Add(filter, u"Video Test"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
    ASSERT_EQ(kit.Connect(filter, sink), S_OK);
    ALLOCATOR_PROPERTIES props{};
    ASSERT_NE(sink->Pin()->PeekAllocator(), nullptr);
    sink->Pin()->PeekAllocator()->GetProperties(&props);
    // 128 x 96 pixels x 4 bytes = 49152.
    EXPECT_EQ(props.cbBuffer, 49152);
    ASSERT_EQ(kit.control->Run(), S_OK);
    // The source has just one buffer, so a second arrival shows that the first came back and was
    // used again.
    EXPECT_TRUE(KitGraph::WaitFor([&] { return sink->ReceivedCount() >= 2; }));
    kit.control->Stop();
    sink->Release();
    filter->Release();
}
