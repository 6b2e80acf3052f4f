// The Color Converter and the Video Scaler between a video source and a
// sink: types agreed, pixels converted, and their interfaces.
#include "FilterGraphKit.h"

#include <cmath>
#include <cstdlib>

#include "ColorConverterFilter.h"
#include "VideoScalerFilter.h"
#include "plat/streams/TransformInputPin.h"
#include "plat/streams/TransformOutputPin.h"
#include "zkengine/DirectShowUtils.h"

namespace {

CMediaType Video(EColorFormat color, USHORT width, USHORT height)
{
    CMediaType type(&MEDIATYPE_Video);
    UDirectShowUtils::MakeVideoInfo(&type, color, false, width, height);
    return type;
}

// The ratio is written into the type's own format block, so it travels with the returned type.
// Zero for both values leaves the ratio unstated.
CMediaType Video2(EColorFormat color, USHORT width, USHORT height, DWORD aspectX, DWORD aspectY)
{
    CMediaType type(&MEDIATYPE_Video);
    UDirectShowUtils::MakeVideoInfo2(&type, color, false, width, height);
    VIDEOINFOHEADER2* info = reinterpret_cast<VIDEOINFOHEADER2*>(type.Format());
    info->dwPictAspectRatioX = aspectX;
    info->dwPictAspectRatioY = aspectY;
    return type;
}

// A BGRX frame, bottom-up rows; pixel(x, y) gives each pixel.
template <class F>
KitBlock Frame(USHORT width, USHORT height, F pixel)
{
    KitBlock b;
    b.bytes.resize(size_t(width) * height * 4);
    for (USHORT y = 0; y < height; ++y)
        for (USHORT x = 0; x < width; ++x) {
            // A colour is written as 0xRRGGBB and stored low byte first, so 0x804020 becomes the
            // bytes 20, 40, 80 in blue, green, red order. Row y = 0 is the first in memory and the
            // bottom of the picture.
            DWORD p = pixel(x, y);
            BYTE* q = &b.bytes[(size_t(y) * width + x) * 4];
            q[0] = BYTE(p);
            q[1] = BYTE(p >> 8);
            q[2] = BYTE(p >> 16);
            q[3] = 0;
        }
    b.start = 0;
    // 400000 units of 100 ns: a frame lasts 40 ms.
    b.stop = 400000;
    return b;
}

// Compares blue, green and red and ignores the fourth byte. The tolerance leaves room for rounding
// in the conversion.
bool Near(const BYTE* p, DWORD colour, int tolerance = 2)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(BYTE(colour >> (8 * i)))) > tolerance)
            return false;
    return true;
}

// Source -> filter -> sink in a graph of the platform.
struct VideoChain {
    // Declared first, so it is destroyed last, after the destructor body has stopped the graph and
    // released both ends.
    KitGraph kit;
    CKitSource* source = nullptr;
    CKitSink* sink = nullptr;

    VideoChain(const CMediaType& type, const std::vector<KitBlock>& blocks)
    {
        HRESULT hr = S_OK;
        source = new CKitSource(&hr);
        source->AddRef();
        source->stream->type = type;
        source->stream->blocks = blocks;
        // Sized from the first block, so later blocks should be no larger. A test may lower it
        // before connecting to make the samples too small.
        source->stream->bufferSize = LONG(blocks.empty() ? 4096 : blocks[0].bytes.size());
        sink = new CKitSink();
        sink->AddRef();
    }
    ~VideoChain()
    {
        // The graph is stopped before the references go, so no streaming thread still uses the
        // source or the sink.
        kit.control->Stop();
        source->Release();
        sink->Release();
    }
    // A failed ASSERT leaves this helper but not the test that called it, which carries on with
    // its next line.
    void Add(IBaseFilter* filter)
    {
        ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
        ASSERT_EQ(kit.Add(filter, u"Filter"), S_OK);
        ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
    }
    void Run(size_t frames)
    {
        ASSERT_EQ(kit.control->Run(), S_OK);
        // Waits for at least this many frames; more may have arrived by the time the graph stops.
        ASSERT_TRUE(KitGraph::WaitFor([&] { return sink->ReceivedCount() >= frames; }));
        kit.control->Stop();
    }
};

} // namespace

// Checks type negotiation on an unconnected filter: the input colours, the narrowing by an output
// colour, the size rule and the errors for a bad position or a missing input.
TEST(VideoTransform, InputTypesTakenAndRefused)
{
    CColorConverterFilter* converter = MakeFilter<CColorConverterFilter>();
    struct Case {
        EColorFormat color;
        HRESULT expected;
    };
    const Case cases[] = {{kColorRgb24, S_OK},
                          {kColorRgb32, S_OK},
                          {kColorYuy2, S_OK},
                          {kColorUyvy, S_OK},
                          {kColorPalette8, E_FAIL}};
    // Each colour is tried with both header kinds, and the answer must be the same.
    for (const Case& c : cases) {
        CMediaType type = Video(c.color, 32, 16);
        EXPECT_EQ(converter->CheckInputType(&type), c.expected) << c.color;
        CMediaType type2 = Video2(c.color, 32, 16, 4, 3);
        EXPECT_EQ(converter->CheckInputType(&type2), c.expected) << c.color;
    }
    // Names a format type but has no format block, so it fails although its colour is known.
    CMediaType bare(&MEDIATYPE_Video);
    GUID subtype = UDirectShowUtils::GetColorType(kColorRgb32);
    bare.SetSubtype(&subtype);
    bare.SetFormatType(&FORMAT_VideoInfo);
    EXPECT_EQ(converter->CheckInputType(&bare), E_FAIL);

    // An output colour set narrows the transform to it.
    CMediaType in = Video(kColorRgb32, 32, 16);
    CMediaType yuy2 = Video(kColorYuy2, 32, 16);
    EXPECT_EQ(converter->CheckTransform(&in, &yuy2), S_OK);
    EXPECT_EQ(converter->SetOutputColor(kColorRgb24), S_OK);
    int color = 0;
    EXPECT_EQ(converter->GetOutputColor(&color), S_OK);
    EXPECT_EQ(color, kColorRgb24);
    EXPECT_EQ(converter->CheckTransform(&in, &yuy2), E_FAIL);
    // With the input size in use, the output must be that size.
    CMediaType bigger = Video(kColorRgb24, 64, 16);
    // The colour matches the one set above, so only the width, 64 against 32, can cause the
    // refusal.
    EXPECT_EQ(converter->CheckTransform(&in, &bigger), E_FAIL);

    CMediaType offered;
    EXPECT_EQ(converter->GetMediaType(-1, &offered), E_INVALIDARG);
    // Position 0 is valid, but there is no connected input whose type could be copied.
    EXPECT_EQ(converter->GetMediaType(0, &offered), E_UNEXPECTED);
    converter->Release();
}

TEST(VideoTransform, InterfacesAndPages)
{
    CColorConverterFilter* converter = MakeFilter<CColorConverterFilter>();
    CVideoScalerFilter* scaler = MakeFilter<CVideoScalerFilter>();
    struct Case {
        IUnknown* filter;
        IID iid;
        bool answered;
    };
    // The false rows ask each filter for the other's interface, so a query that answers too much
    // fails as well.
    const Case cases[] = {
        {converter->GetOwner(), IID_IOutputColor, true},      {converter->GetOwner(), IID_IColorConverter, true},
        {converter->GetOwner(), IID_ISpecifyPropertyPages, true}, {converter->GetOwner(), IID_IVideoScaler, false},
        {scaler->GetOwner(), IID_IOutputColor, true},         {scaler->GetOwner(), IID_IVideoScaler, true},
        {scaler->GetOwner(), IID_ISpecifyPropertyPages, true}, {scaler->GetOwner(), IID_IColorConverter, false},
    };
    for (const Case& c : cases) {
        IUnknown* p = nullptr;
        EXPECT_EQ(c.filter->QueryInterface(c.iid, reinterpret_cast<void**>(&p)) == S_OK, c.answered);
        // A successful query adds a reference, which has to be given back.
        if (p)
            p->Release();
        EXPECT_EQ(c.filter->QueryInterface(c.iid, nullptr), E_POINTER);
    }
    CAUUID pages{};
    ASSERT_EQ(converter->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 3u);
    EXPECT_EQ(pages.pElems[0], CLSID_VideoOutputColorPage);
    EXPECT_EQ(pages.pElems[2], CLSID_ColorConverterAspectPage);
    // The list belongs to the caller. It is freed before the structure is used again for the
    // scaler's pages.
    CoTaskMemFree(pages.pElems);
    ASSERT_EQ(scaler->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_EQ(pages.pElems[1], CLSID_VideoScalerPage);
    CoTaskMemFree(pages.pElems);

    // Setting the target width resets the output rectangle's width.
    scaler->SetOutputX(3);
    scaler->SetTargetWidth(100);
    // Starts at 1, so a getter that wrote nothing could not pass for the expected 0.
    USHORT value = 1;
    scaler->GetOutputX(&value);
    EXPECT_EQ(value, 0);
    scaler->GetOutputWidth(&value);
    EXPECT_EQ(value, 100);
    converter->Release();
    scaler->Release();
}

// Calls the hooks directly, without a graph, to check which ratio and size are taken from an input
// type and what is written into an output type.
TEST(VideoTransform, AspectRatiosFollowTheInputAndMarkTheOutput)
{
    CColorConverterFilter* converter = MakeFilter<CColorConverterFilter>();
    CMediaType pal = Video2(kColorYuy2, 720, 576, 16, 9);
    converter->ApplyInputSettings(&pal);
    double in = 0, out = 0;
    converter->GetInputAspectRatio(&in);
    converter->GetOutputAspectRatio(&out);
    // 720 / 576 is 1.25, so 16 / 9 can come only from the ratio in the header and not from the
    // picture size.
    EXPECT_EQ(in, 16.0 / 9.0);
    EXPECT_EQ(out, 16.0 / 9.0);
    USHORT width = 0, height = 0;
    converter->GetWidth(&width);
    converter->GetHeight(&height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);

    // Starts with no ratio stated, so the 16 and 9 found afterwards were written by
    // AdjustOutputType.
    CMediaType marked = Video2(kColorYuy2, 720, 576, 0, 0);
    converter->AdjustOutputType(&marked);
    const VIDEOINFOHEADER2* info = reinterpret_cast<const VIDEOINFOHEADER2*>(marked.Format());
    EXPECT_EQ(info->dwPictAspectRatioX, 16u);
    EXPECT_EQ(info->dwPictAspectRatioY, 9u);

    // A fixed ratio is kept only while the automatic one is off.
    converter->SetOutputAspectRatio(1.85);
    converter->GetOutputAspectRatio(&out);
    // The 1.85 was dropped because the automatic ratio is still on; the same call takes effect
    // once it is switched off below.
    EXPECT_EQ(out, 16.0 / 9.0);
    converter->SetAutoOutputAspectRatio(false);
    converter->SetOutputAspectRatio(1.85);
    converter->AdjustOutputType(&marked);
    // 1.85 is written as 185:100, not reduced to 37:20, while 4.0 / 3.0 comes out as plain 4:3.
    EXPECT_EQ(info->dwPictAspectRatioX, 185u);
    EXPECT_EQ(info->dwPictAspectRatioY, 100u);
    converter->SetOutputAspectRatio(4.0 / 3.0);
    converter->AdjustOutputType(&marked);
    EXPECT_EQ(info->dwPictAspectRatioX, 4u);
    EXPECT_EQ(info->dwPictAspectRatioY, 3u);

    // A VIDEOINFOHEADER input: width over height.
    CMediaType square = Video(kColorRgb32, 320, 320);
    converter->ApplyInputSettings(&square);
    converter->GetInputAspectRatio(&in);
    // This header has no ratio field, so the size decides: 320 / 320 = 1.
    EXPECT_EQ(in, 1.0);
    converter->Release();
}

// Scales an 8 by 4 frame to 16 by 8 through a whole graph and checks the offered type, the agreed
// type and the pixels.
TEST(VideoTransform, ColorConverterScalesASolidFrameIntoTheSetSize)
{
    const DWORD colour = 0x804020;
    VideoChain chain(Video(kColorRgb32, 8, 4), {Frame(8, 4, [&](USHORT, USHORT) { return colour; })});
    CColorConverterFilter* converter = MakeFilter<CColorConverterFilter>();
    converter->SetOutputColor(kColorRgb32);
    // Ignored while the input size is used.
    USHORT before = 0, width = 0;
    // The initial width is read and compared, so the test does not depend on a particular default.
    converter->GetWidth(&before);
    converter->SetWidth(640);
    converter->GetWidth(&width);
    EXPECT_EQ(width, before);
    EXPECT_NE(width, 640);
    // Has to come before the two setters below, which are ignored while the input size is in use.
    converter->SetUseInputSize(false);
    converter->SetWidth(16);
    converter->SetHeight(8);
    chain.Add(converter);
    ASSERT_EQ(chain.kit.Connect(chain.source, converter), S_OK);

    CMediaType offered;
    // Works now that the input is connected; without a connection the answer is E_UNEXPECTED.
    ASSERT_EQ(converter->GetMediaType(0, &offered), S_OK);
    USHORT w = 0, h = 0;
    UDirectShowUtils::GetVideoSize(&offered, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&offered), kColorRgb32);

    ASSERT_EQ(chain.kit.Connect(converter, chain.sink), S_OK);
    CMediaType agreed = chain.sink->Pin()->CurrentMediaType();
    UDirectShowUtils::GetVideoSize(&agreed, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&agreed), kColorRgb32);

    chain.Run(1);
    std::vector<KitBlock> got = chain.sink->Received();
    ASSERT_GE(got.size(), 1u);
    // 16 * 8 pixels of four bytes: 512 bytes, four times the 128 of the input frame.
    ASSERT_EQ(got[0].bytes.size(), 16u * 8 * 4);
    EXPECT_EQ(got[0].start, 0);
    // Scaling a single colour mixes equal values, so every output pixel must keep it whatever the
    // filter does between pixels.
    for (size_t i = 0; i < 16 * 8; ++i)
        ASSERT_TRUE(Near(&got[0].bytes[i * 4], colour)) << "pixel " << i;
    converter->Release();
}

// Sends a white RGB32 frame through the converter at its own size and checks the packed YUV bytes.
TEST(VideoTransform, ColorConverterTurnsRgbIntoYuy2)
{
    VideoChain chain(Video(kColorRgb32, 8, 4), {Frame(8, 4, [](USHORT, USHORT) { return DWORD(0xFFFFFF); })});
    CColorConverterFilter* converter = MakeFilter<CColorConverterFilter>();
    converter->SetOutputColor(kColorYuy2);
    chain.Add(converter);
    ASSERT_EQ(chain.kit.Connect(chain.source, converter), S_OK);
    ASSERT_EQ(chain.kit.Connect(converter, chain.sink), S_OK);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&chain.sink->Pin()->CurrentMediaType()), kColorYuy2);
    chain.Run(1);
    std::vector<KitBlock> got = chain.sink->Received();
    ASSERT_GE(got.size(), 1u);
    // YUY2 takes two bytes a pixel: 8 * 4 * 2 = 64.
    ASSERT_EQ(got[0].bytes.size(), 8u * 4 * 2);
    // White in studio range: Y 235, U and V 128.
    for (size_t i = 0; i < got[0].bytes.size(); i += 2) {
        // The bytes run Y, U, Y, V, so the even ones hold brightness and the odd ones hold colour.
        EXPECT_NEAR(got[0].bytes[i], 235, 2) << i;
        EXPECT_NEAR(got[0].bytes[i + 1], 128, 2) << i;
    }
    converter->Release();
}

// Crops the right half of a two-coloured frame and stretches it over the whole target, so the
// expected picture is plain blue.
TEST(VideoTransform, VideoScalerTakesTheInputRectangle)
{
    // Left half red, right half blue.
    const DWORD red = 0xFF0000, blue = 0x0000FF;
    VideoChain chain(Video(kColorRgb32, 8, 8), {Frame(8, 8, [&](USHORT x, USHORT) { return x < 4 ? red : blue; })});
    CVideoScalerFilter* scaler = MakeFilter<CVideoScalerFilter>();
    scaler->SetOutputColor(kColorRgb32);
    scaler->SetTargetWidth(8);
    scaler->SetTargetHeight(8);
    chain.Add(scaler);
    ASSERT_EQ(chain.kit.Connect(chain.source, scaler), S_OK);
    // Set after the input is connected, because connecting hands the type's full 8 by 8 size to
    // the converter through InputGeometry.
    scaler->SetInputX(4);
    scaler->SetInputWidth(4);
    USHORT value = 0;
    scaler->GetInputX(&value);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(chain.kit.Connect(scaler, chain.sink), S_OK);
    USHORT w = 0, h = 0;
    UDirectShowUtils::GetVideoSize(&chain.sink->Pin()->CurrentMediaType(), w, h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    chain.Run(1);
    std::vector<KitBlock> got = chain.sink->Received();
    ASSERT_GE(got.size(), 1u);
    ASSERT_EQ(got[0].bytes.size(), 8u * 8 * 4);
    // Columns 4 to 7 of the source fill all 8 output columns. A red or mixed pixel would mean that
    // the scaler read to the left of x = 4.
    for (size_t i = 0; i < 8 * 8; ++i)
        ASSERT_TRUE(Near(&got[0].bytes[i * 4], blue)) << "pixel " << i;
    scaler->Release();
}

// Feeds samples of 64 bytes for a frame of 8 * 4 * 4 = 128 and expects Transform to fail before
// anything reaches the sink.
TEST(VideoTransform, ABufferShorterThanItsFrameIsRefused)
{
    VideoChain chain(Video(kColorRgb32, 8, 4), {Frame(8, 4, [](USHORT, USHORT) { return DWORD(0x102030); })});
    // Half the frame's 128 bytes.
    chain.source->stream->bufferSize = 64;
    CColorConverterFilter* converter = MakeFilter<CColorConverterFilter>();
    converter->SetOutputColor(kColorRgb32);
    chain.Add(converter);
    ASSERT_EQ(chain.kit.Connect(chain.source, converter), S_OK);
    ASSERT_EQ(chain.kit.Connect(converter, chain.sink), S_OK);
    ASSERT_EQ(chain.kit.control->Run(), S_OK);
    // Makes sure that a sample was sent; otherwise an empty sink would prove nothing.
    ASSERT_TRUE(KitGraph::WaitFor([&] { return chain.source->stream->sent.load() >= 1; }));
    // Gives a frame that was wrongly let through time to arrive before the count is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    chain.kit.control->Stop();
    EXPECT_EQ(chain.sink->ReceivedCount(), 0u);
    converter->Release();
}
