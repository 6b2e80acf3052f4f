/*
 * Converts uncompressed video frames between colour formats and row orders, without scaling.
 * FrameOf reads a media type and turns down what cannot be handled; the type checks, the buffer
 * sizing and the start of streaming rest on it. GetMediaType offers the formats of kFormats at the
 * connected input's size. StartStreaming builds a converter from the two connected types, and
 * Transform, which fails without one, runs it on one sample at a time.
 */
#include "ColourConverter.h"

#include "zkbase/VideoConverter.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Format {
    const GUID* subtype;
    EColorFormat color;
    WORD bits;
    DWORD compression; // biCompression
};

// The order is the order of offer, since GetMediaType uses iPosition as the index. An entry added
// here is both offered and accepted.
const Format kFormats[] = {
    {&MEDIASUBTYPE_RGB32, kColorRgb32, 32, 0},
    {&MEDIASUBTYPE_RGB24, kColorRgb24, 24, 0},
    {&MEDIASUBTYPE_RGB565, kColorRgb565, 16, 3}, // BI_BITFIELDS
    {&MEDIASUBTYPE_RGB555, kColorRgb555, 16, 0},
    {&MEDIASUBTYPE_YUY2, kColorYuy2, 16, 0x32595559},
    {&MEDIASUBTYPE_UYVY, kColorUyvy, 16, 0x59565955},
    {&MEDIASUBTYPE_IYUV, kColorIyuv, 12, 0x56555949},
};
const size_t kOffered = sizeof(kFormats) / sizeof(kFormats[0]);

// Accepted beyond those offered.
DEFINE_GUID(SUBTYPE_YVYU, 0x55595659, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71);
DEFINE_GUID(SUBTYPE_AYUV, 0x56555941, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71);

// Looks in the offered formats first, then in those that are only accepted. I420 and IYUV share
// one colour value; kColorNone means the subtype is not handled.
EColorFormat ColorOf(const GUID& subtype)
{
    for (const Format& f : kFormats)
        if (*f.subtype == subtype)
            return f.color;
    if (subtype == MEDIASUBTYPE_I420)
        return kColorIyuv;
    if (subtype == MEDIASUBTYPE_YV12)
        return kColorYv12;
    if (subtype == SUBTYPE_YVYU)
        return kColorYvyu;
    if (subtype == SUBTYPE_AYUV)
        return kColorAyuv;
    return kColorNone;
}

// The frame of a type: colour, size, row order; false when not ours.
bool FrameOf(const CMediaType* pmt, EColorFormat& color, LONG& width, LONG& height)
{
    if (pmt == nullptr || *pmt->Type() != MEDIATYPE_Video || *pmt->FormatType() != FORMAT_VideoInfo ||
        pmt->Format() == nullptr || pmt->FormatLength() < sizeof(VIDEOINFOHEADER))
        return false;
    // The three results count only when true is returned; the return above leaves them unset.
    color = ColorOf(*pmt->Subtype());
    const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->Format());
    width = vih->bmiHeader.biWidth;
    height = vih->bmiHeader.biHeight;
    LONG rows = std::abs(height);
    // Sizes are handed to the converter as USHORT, where 65536 would wrap to 0.
    if (color == kColorNone || width <= 0 || width > 65535 || rows == 0 || rows > 65535)
        return false;
    // A YUV frame has no bottom-up form.
    return !(color >= kColorAyuv && color < kColorGrey && height < 0);
}

} // namespace

CColourConverterFilter::CColourConverterFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CTransformFilter(NAME("Colour space converter"), pUnk, CLSID_Colour)
{
    // The flag is static and shared by all instances. It takes the result of Initialize, so after
    // a failure the next filter created tries again.
    if (!UColorSpace::sInitialized)
        UColorSpace::sInitialized = UColorSpace::Initialize();
    (void)phr;
}

CColourConverterFilter::~CColourConverterFilter() = default;

CUnknown* CColourConverterFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CColourConverterFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CColourConverterFilter::CheckInputType(const CMediaType* mtIn)
{
    EColorFormat color;
    LONG width, height;
    return FrameOf(mtIn, color, width, height) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Heights are compared without their sign: 640 x 480 to 640 x -480 passes, since the converter is
// told each side's row order. Any real change of size is refused.
HRESULT CColourConverterFilter::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut)
{
    EColorFormat in, out;
    LONG w1, h1, w2, h2;
    if (!FrameOf(mtIn, in, w1, h1) || !FrameOf(mtOut, out, w2, h2))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return w1 == w2 && std::abs(h1) == std::abs(h2) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColourConverterFilter::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    CheckPointer(pMediaType, E_POINTER);
    if (iPosition < 0)
        return E_INVALIDARG;
    // The offers take their size from the input's type, so there are none before it is connected.
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (size_t(iPosition) >= kOffered)
        return VFW_S_NO_MORE_ITEMS;
    const Format& f = kFormats[iPosition];
    const CMediaType& in = m_pInput->CurrentMediaType();
    // Works on a copy of the input's header, so that the rectangles, bit rate and frame time carry
    // over; only the bitmap fields are rewritten for the offered format.
    VIDEOINFOHEADER vih = *reinterpret_cast<const VIDEOINFOHEADER*>(in.Format());
    LONG width = vih.bmiHeader.biWidth, rows = std::abs(vih.bmiHeader.biHeight);
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biHeight = rows; // RGB bottom-up; YUV top-down by its nature
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = f.bits;
    vih.bmiHeader.biCompression = f.compression;
    vih.bmiHeader.biSizeImage = CVideoConverter::GetBufferSize(f.color, USHORT(width), USHORT(rows));
    vih.bmiHeader.biClrUsed = 0;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetSubtype(f.subtype);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    if (f.color == kColorRgb565) {
        // BI_BITFIELDS: the three masks follow the header.
        BYTE block[sizeof(VIDEOINFOHEADER) + 12];
        memcpy(block, &vih, sizeof(vih));
        // Five bits of red, six of green, five of blue. With them the format block is 88 + 12 =
        // 100 bytes.
        const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        memcpy(block + sizeof(vih), masks, sizeof(masks));
        pMediaType->SetFormat(block, sizeof(block));
    } else {
        pMediaType->SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
    }
    pMediaType->SetSampleSize(vih.bmiHeader.biSizeImage);
    pMediaType->SetTemporalCompression(FALSE);
    return S_OK;
}

HRESULT CColourConverterFilter::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop)
{
    EColorFormat color;
    LONG width, height;
    const CMediaType& out = m_pOutput->CurrentMediaType();
    if (!FrameOf(&out, color, width, height))
        return E_UNEXPECTED;
    // Starts from the peer's request and only raises it: at least one buffer, each large enough
    // for a whole output frame.
    ALLOCATOR_PROPERTIES want = *pprop, actual = {};
    want.cBuffers = std::max(1L, long(want.cBuffers));
    want.cbBuffer = std::max(LONG(CVideoConverter::GetBufferSize(color, USHORT(width), USHORT(std::abs(height)))),
                             want.cbBuffer);
    want.cbAlign = std::max(1L, long(want.cbAlign));
    HRESULT hr = pAllocator->SetProperties(&want, &actual);
    if (FAILED(hr))
        return hr;
    // SetProperties can succeed and still grant less than was asked, which would leave no room for
    // a frame.
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CColourConverterFilter::StartStreaming()
{
    EColorFormat in, out;
    LONG w1, h1, w2, h2;
    const CMediaType& mtIn = m_pInput->CurrentMediaType();
    const CMediaType& mtOut = m_pOutput->CurrentMediaType();
    if (!FrameOf(&mtIn, in, w1, h1) || !FrameOf(&mtOut, out, w2, h2))
        return E_UNEXPECTED;
    // Built anew at each start, so that types agreed since the last run apply; reset frees the old
    // one.
    m_converter.reset(new (std::nothrow) CVideoConverter());
    if (m_converter == nullptr)
        return E_OUTOFMEMORY;
    m_converter->SetInputFormat(in, USHORT(w1), USHORT(std::abs(h1)));
    m_converter->SetOutputFormat(out, USHORT(w2), USHORT(std::abs(h2)));
    // The USHORT sizes above have lost the sign of the height, so the row order is passed
    // separately, from the signed heights.
    m_converter->SetInputTopDown(UColorSpace::GetTopDown(in, h1));
    m_converter->SetOutputTopDown(UColorSpace::GetTopDown(out, h2));
    return S_OK;
}

HRESULT CColourConverterFilter::Transform(IMediaSample* pIn, IMediaSample* pOut)
{
    if (m_converter == nullptr)
        return E_UNEXPECTED;
    BYTE *src = nullptr, *dst = nullptr;
    pIn->GetPointer(&src);
    pOut->GetPointer(&dst);
    const CMediaType& mtIn = m_pInput->CurrentMediaType();
    const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mtIn.Format());
    // The bytes a whole frame of the connected input type takes. The input is judged by the data
    // it holds, the output by its capacity, and both are checked before Convert touches either
    // buffer.
    ULONG need = CVideoConverter::GetBufferSize(m_converter->GetInputColor(), USHORT(vih->bmiHeader.biWidth),
                                                USHORT(std::abs(vih->bmiHeader.biHeight)));
    ULONG out = m_converter->GetOutputBufferSize();
    if (ULONG(pIn->GetActualDataLength()) < need || ULONG(pOut->GetSize()) < out)
        return VFW_E_BUFFER_OVERFLOW; // a short frame is never read past
    m_converter->Convert(src, dst, 0);
    // The length is that of a full output frame, however much the input sample held beyond what
    // was needed.
    pOut->SetActualDataLength(LONG(out));
    return S_OK;
}
