/*
 * Converts video samples from one colour format and size to another by keeping a frame converter
 * in step with the media types of both pins. While pins connect, types are checked and offered,
 * SetMediaType passes each side's geometry to the converter, and DecideBufferSize sizes the output
 * samples. Transform then handles one sample at a time, taking in any type change the samples
 * carry before it converts. Derived classes supply the converter and may adjust sizes, output
 * types and input settings through virtual hooks. Construct has to succeed first, because most of
 * these steps use mConverter unchecked.
 */
#include "VideoTransformFilter.h"

#include <cstdlib>

#include "plat/streams/TransformInputPin.h"
#include "plat/streams/TransformOutputPin.h"
#include "zkengine/DirectShowUtils.h"

// The returned header and the rectangle point into the type's own format block, so they last no
// longer than that block. When null is returned, the target is left as it was.
const BITMAPINFOHEADER* ZkVideoHeader(const AM_MEDIA_TYPE* type, const RECT** target)
{
    if (type == nullptr || type->pbFormat == nullptr)
        return nullptr;
    // The length is tested before the cast, so a block too short for its structure is not read
    // past its end.
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
        if (target)
            *target = &info->rcTarget;
        return &info->bmiHeader;
    }
    if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        const VIDEOINFOHEADER2* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
        if (target)
            *target = &info->rcTarget;
        return &info->bmiHeader;
    }
    return nullptr;
}

namespace {

bool IsVideoFormat(const AM_MEDIA_TYPE* type)
{
    return type->formattype == FORMAT_VideoInfo || type->formattype == FORMAT_VideoInfo2;
}

// The width and height are those of the visible part; imageWidth and imageHeight are those of the
// whole stored picture, which sets the row length.
struct SGeometry {
    EColorFormat color = kColorNone;
    USHORT width = 0, height = 0, imageWidth = 0, imageHeight = 0;
    bool topDown = false;
};

// Returns false and leaves g untouched when the type has no usable video header.
bool GeometryOf(const AM_MEDIA_TYPE* type, SGeometry& g)
{
    const RECT* target = nullptr;
    const BITMAPINFOHEADER* header = ZkVideoHeader(type, &target);
    if (header == nullptr)
        return false;
    g.color = UDirectShowUtils::GetColorFormat(type);
    const LONG height = std::labs(header->biHeight);
    // An empty or inverted rectangle means the whole picture. With biWidth 736 and a target from 0
    // to 720, width is 720 and imageWidth 736; with an all-zero target both are 736.
    const bool hasRect = target->right > target->left && target->bottom > target->top;
    g.width = USHORT(hasRect ? target->right - target->left : header->biWidth);
    g.height = USHORT(hasRect ? target->bottom - target->top : height);
    g.imageWidth = USHORT(header->biWidth);
    g.imageHeight = USHORT(height);
    // Formats from kColorPalette8 to kColorRgb32 are bottom-up unless biHeight is negative. Any
    // other format counts as top-down whatever the sign.
    g.topDown = !(g.color >= kColorPalette8 && g.color <= kColorRgb32) || header->biHeight < 0;
    return true;
}

// For an unusable type this gives the defaults: kColorNone and zero sizes.
SGeometry GeometryOf(const AM_MEDIA_TYPE* type)
{
    SGeometry g;
    GeometryOf(type, g);
    return g;
}

} // namespace

// The converter stays null here because CreateConverter is still pure virtual at this point; the
// derived constructor calls Construct.
CVideoTransformFilter::CVideoTransformFilter(const TCHAR* name, LPUNKNOWN outer, REFCLSID clsid)
    : CTransformFilter(name, outer, clsid), mConverter(nullptr), mOutputColor(kColorNone)
{
}

CVideoTransformFilter::~CVideoTransformFilter() { delete mConverter; }

bool CVideoTransformFilter::Construct()
{
    mConverter = CreateConverter();
    return mConverter != nullptr;
}

STDMETHODIMP CVideoTransformFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IOutputColor)
        return GetInterface(static_cast<IOutputColor*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Just stores the choice, which is read when output types are checked or offered and when buffers
// are sized. kColorNone lifts the restriction.
STDMETHODIMP CVideoTransformFilter::SetOutputColor(int colorFormat)
{
    if (mConverter)
        mOutputColor = EColorFormat(colorFormat);
    return S_OK;
}

STDMETHODIMP CVideoTransformFilter::GetOutputColor(int* colorFormat)
{
    if (mConverter && colorFormat)
        *colorFormat = int(mOutputColor);
    return S_OK;
}

HRESULT CVideoTransformFilter::CheckInputType(const CMediaType* in)
{
    if (in == nullptr || !IsVideoFormat(in) || in->Format() == nullptr)
        return E_FAIL;
    const EColorFormat color = UDirectShowUtils::GetColorFormat(in);
    return color != kColorNone && color != kColorPalette8 ? S_OK : E_FAIL;
}

// With an output colour set, nothing else is accepted; with kColorNone, any recognised colour will
// do.
HRESULT CVideoTransformFilter::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    if (CheckInputType(in) != S_OK || out == nullptr || !IsVideoFormat(out))
        return E_FAIL;
    if (!SizesMatch(in, out) || out->Format() == nullptr)
        return E_FAIL;
    const EColorFormat color = UDirectShowUtils::GetColorFormat(out);
    if (mOutputColor != kColorNone)
        return color == mOutputColor ? S_OK : E_FAIL;
    return color != kColorNone ? S_OK : E_FAIL;
}

HRESULT CVideoTransformFilter::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (m_pInput == nullptr || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (type == nullptr)
        return E_POINTER;
    *type = m_pInput->CurrentMediaType();
    // The offer starts as a copy of the input type and gets the colour for this position and the
    // converter's target size. VFW_S_NO_MORE_ITEMS is a success code, so callers must compare with
    // S_OK to find the end of the list.
    if (!UDirectShowUtils::ModifyColorType(position, type, mOutputColor, mConverter->GetTargetWidth(),
                                           mConverter->GetTargetHeight()))
        return VFW_S_NO_MORE_ITEMS;
    AdjustOutputType(type);
    return S_OK;
}

HRESULT CVideoTransformFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    if (m_pInput == nullptr || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (allocator == nullptr || props == nullptr)
        return E_POINTER;
    props->cBuffers = 1;
    const CMediaType& out = m_pOutput->CurrentMediaType();
    if (const BITMAPINFOHEADER* header = ZkVideoHeader(&out)) {
        const USHORT width = USHORT(header->biWidth);
        const USHORT height = USHORT(std::labs(header->biHeight));
        // With no colour chosen, four bytes a pixel are reserved: a 16 by 8 picture gets 16 * 4 *
        // 8 = 512 bytes.
        if (mOutputColor != kColorNone)
            props->cbBuffer = LONG(CVideoConverter::GetBufferSize(mOutputColor, width, height));
        else
            props->cbBuffer = LONG(width) * 4 * height;
    }
    // Zero is not a valid alignment for SetProperties; 1 asks for none in particular.
    if (props->cbAlign < 1)
        props->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed and still grant less than was asked, so the granted values are
    // compared.
    return actual.cBuffers < props->cBuffers || actual.cbBuffer < props->cbBuffer ? E_FAIL : S_OK;
}

// A type that can't be read leaves the converter's previous geometry in place.
void CVideoTransformFilter::InputGeometry(const AM_MEDIA_TYPE* type)
{
    SGeometry g;
    if (!GeometryOf(type, g))
        return;
    mConverter->SetInputFormat(g.color, g.width, g.height);
    mConverter->SetInputImageWidth(g.imageWidth);
    mConverter->SetInputImageHeight(g.imageHeight);
    mConverter->SetInputTopDown(g.topDown);
}

void CVideoTransformFilter::OutputGeometry(const AM_MEDIA_TYPE* type)
{
    SGeometry g;
    if (!GeometryOf(type, g))
        return;
    mConverter->SetOutputFormat(g.color, g.width, g.height);
    mConverter->SetOutputImageWidth(g.imageWidth);
    mConverter->SetOutputImageHeight(g.imageHeight);
    mConverter->SetOutputTopDown(g.topDown);
}

HRESULT CVideoTransformFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type)
{
    HRESULT hr = CTransformFilter::SetMediaType(direction, type);
    if (FAILED(hr))
        return hr;
    if (direction == PINDIR_OUTPUT) {
        OutputGeometry(type);
    } else {
        // The hook runs before InputGeometry, so the geometry read from the type is what the
        // converter receives last.
        ApplyInputSettings(type);
        InputGeometry(type);
    }
    return hr;
}

HRESULT CVideoTransformFilter::Transform(IMediaSample* in, IMediaSample* out)
{
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when the format changes from here on. The call returns an
    // allocated copy; the pin's type takes its own deep copy, so this one can be deleted after
    // use.
    if (in->GetMediaType(&changed) == S_OK && changed != nullptr) {
        m_pInput->CurrentMediaType() = *changed;
        InputGeometry(changed);
        DeleteMediaType(changed);
    }
    changed = nullptr;
    if (out->GetMediaType(&changed) == S_OK && changed != nullptr) {
        m_pOutput->CurrentMediaType() = *changed;
        OutputGeometry(changed);
        DeleteMediaType(changed);
    }
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    if (FAILED(in->GetPointer(&source)) || FAILED(out->GetPointer(&target)))
        return E_FAIL;
    // A buffer smaller than its frame would be read or written past its end.
    const SGeometry input = GeometryOf(&m_pInput->CurrentMediaType());
    const SGeometry output = GeometryOf(&m_pOutput->CurrentMediaType());
    // The whole stored picture is measured, not the visible part, since hidden columns and rows
    // take up space too. An 8 by 4 RGB32 frame needs 128 bytes, so a 64-byte buffer fails here
    // before the converter runs.
    if (ULONG(in->GetSize()) < CVideoConverter::GetBufferSize(input.color, input.imageWidth, input.imageHeight) ||
        ULONG(out->GetSize()) < CVideoConverter::GetBufferSize(output.color, output.imageWidth, output.imageHeight))
        return E_FAIL;
    REFERENCE_TIME start = 0, stop = 0;
    in->GetTime(&start, &stop);
    // Sample times count units of 100 ns and the converter gets seconds: 400000 becomes 0.04. A
    // sample without a time keeps the zeros set above.
    mConverter->Convert(source, target, double(start) * 1e-7);
    out->SetActualDataLength(out->GetSize());
    return S_OK;
}

// By default any two sizes go together and the two hooks below do nothing. CColorConverterFilter
// overrides all three; CVideoScalerFilter keeps them.
bool CVideoTransformFilter::SizesMatch(const CMediaType*, const CMediaType*) { return true; }

void CVideoTransformFilter::AdjustOutputType(CMediaType*) {}

void CVideoTransformFilter::ApplyInputSettings(const CMediaType*) {}
