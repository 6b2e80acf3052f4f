/*
 * Keeps the size, aspect ratio and scaling settings of a video converting filter and passes them
 * to its converter. Three flags decide where a value comes from: while a flag is on, the value is
 * derived from the input type and the matching setters change nothing; while it is off, the caller
 * sets it. Turning a flag on derives the values again at once if the input is connected. The
 * output side then uses the results to compare picture sizes and to write the aspect ratio into
 * the output type.
 */
#include "ColorConverterFilter.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "plat/streams/TransformInputPin.h"
#include "zkengine/DirectShowUtils.h"

// Follows the COM rule that the caller frees the array with CoTaskMemFree. The count stays zero
// until the array is filled, so a failed allocation leaves an empty list.
HRESULT ZkFillPages(CAUUID* pages, const GUID* const* ids, ULONG count)
{
    if (pages == nullptr)
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * count));
    if (pages->pElems == nullptr)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i)
        pages->pElems[i] = *ids[i];
    pages->cElems = count;
    return S_OK;
}

CColorConverterFilter::CColorConverterFilter(LPUNKNOWN outer, HRESULT* result)
    : CVideoTransformFilter(NAME("Zelkora Color Converter"), outer, CLSID_ZelkoraColorConverter),
      mUseInputSize(true), mAutoInputAspectRatio(true), mAutoOutputAspectRatio(true)
{
    // The result is written only on failure, so an error already stored by the caller is not
    // overwritten with success.
    if (!Construct() && result != nullptr)
        *result = E_OUTOFMEMORY;
}

CVideoConverter* CColorConverterFilter::CreateConverter() { return new (std::nothrow) CAutoVideoConverter; }

STDMETHODIMP CColorConverterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IColorConverter)
        return GetInterface(static_cast<IColorConverter*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CVideoTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Without a connected input there is no type to derive from, and only the flag has changed.
void CColorConverterFilter::Reapply()
{
    if (m_pInput != nullptr && m_pInput->IsConnected())
        ApplyInputSettings(&m_pInput->CurrentMediaType());
}

// Turning the flag off leaves the converter's present size in place until SetWidth or SetHeight
// replaces it.
STDMETHODIMP CColorConverterFilter::SetUseInputSize(bool value)
{
    mUseInputSize = value;
    if (value)
        Reapply();
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetWidth(unsigned short value)
{
    // While the input size is in use the value is ignored, yet the call still returns S_OK.
    if (!mUseInputSize)
        mConverter->SetTargetWidth(value);
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetHeight(unsigned short value)
{
    if (!mUseInputSize)
        mConverter->SetTargetHeight(value);
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetAutoInputAspectRatio(bool value)
{
    mAutoInputAspectRatio = value;
    if (value)
        Reapply();
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetAutoOutputAspectRatio(bool value)
{
    mAutoOutputAspectRatio = value;
    if (value)
        Reapply();
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetInputAspectRatio(double value)
{
    if (!mAutoInputAspectRatio)
        Auto()->SetInputAspectRatio(value);
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetOutputAspectRatio(double value)
{
    if (!mAutoOutputAspectRatio)
        Auto()->SetOutputAspectRatio(value);
    return S_OK;
}

STDMETHODIMP CColorConverterFilter::SetScaling(int value)
{
    Auto()->SetVideoScaling(TVideoScaling(value));
    return S_OK;
}

// Returns from the calling method itself. A null pointer is accepted: nothing is written and the
// result is still S_OK. The loop form makes the macro a single statement.
#define ZK_GET(value, expression) \
    do {                          \
        if (value)                \
            *value = expression;  \
        return S_OK;              \
    } while (0)

STDMETHODIMP CColorConverterFilter::GetUseInputSize(bool* value) { ZK_GET(value, mUseInputSize); }
STDMETHODIMP CColorConverterFilter::GetWidth(unsigned short* value) { ZK_GET(value, mConverter->GetTargetWidth()); }
STDMETHODIMP CColorConverterFilter::GetHeight(unsigned short* value)
{
    ZK_GET(value, mConverter->GetTargetHeight());
}
STDMETHODIMP CColorConverterFilter::GetAutoInputAspectRatio(bool* value) { ZK_GET(value, mAutoInputAspectRatio); }
STDMETHODIMP CColorConverterFilter::GetAutoOutputAspectRatio(bool* value) { ZK_GET(value, mAutoOutputAspectRatio); }
STDMETHODIMP CColorConverterFilter::GetInputAspectRatio(double* value)
{
    ZK_GET(value, Auto()->GetInputAspectRatio());
}
STDMETHODIMP CColorConverterFilter::GetOutputAspectRatio(double* value)
{
    ZK_GET(value, Auto()->GetOutputAspectRatio());
}
STDMETHODIMP CColorConverterFilter::GetScaling(int* value) { ZK_GET(value, int(Auto()->GetVideoScaling())); }

#undef ZK_GET

STDMETHODIMP CColorConverterFilter::GetPages(CAUUID* pages)
{
    static const GUID* const kPages[] = {&CLSID_VideoOutputColorPage, &CLSID_ColorConverterSizePage,
                                         &CLSID_ColorConverterAspectPage};
    return ZkFillPages(pages, kPages, 3);
}

void CColorConverterFilter::ApplyInputSettings(const CMediaType* type)
{
    const RECT* target = nullptr;
    const BITMAPINFOHEADER* header = ZkVideoHeader(type, &target);
    if (header == nullptr)
        return;
    USHORT width = USHORT(header->biWidth), height = USHORT(std::labs(header->biHeight));
    // A target rectangle, when set, overrides the bitmap size, and its right and bottom edges
    // serve as width and height. A 720 x 576 bitmap with a target of 0, 0, 704, 576 counts as 704
    // x 576.
    if (target->right != 0 && target->bottom != 0) {
        width = USHORT(target->right);
        height = USHORT(target->bottom);
    }
    if (mUseInputSize) {
        mConverter->SetTargetWidth(width);
        mConverter->SetTargetHeight(height);
    }
    if (mAutoInputAspectRatio) {
        // The plain pixel ratio is the fallback, with zero height giving 0.0 rather than a
        // division by zero. A ratio in the format block wins: 720 x 576 alone gives 1.25, but 16
        // and 9 in the block give about 1.78.
        double aspect = height != 0 ? double(width) / height : 0.0;
        if (type->formattype == FORMAT_VideoInfo2) {
            const VIDEOINFOHEADER2* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
            if (info->dwPictAspectRatioY != 0)
                aspect = double(info->dwPictAspectRatioX) / info->dwPictAspectRatioY;
        }
        Auto()->SetInputAspectRatio(aspect);
    }
    // Must follow the input step, since it copies the ratio the converter holds by then, whether
    // derived above or set by the caller.
    if (mAutoOutputAspectRatio)
        Auto()->SetOutputAspectRatio(Auto()->GetInputAspectRatio());
}

bool CColorConverterFilter::SizesMatch(const CMediaType* in, const CMediaType* out)
{
    USHORT inWidth = 0, inHeight = 0, outWidth = 0, outHeight = 0;
    UDirectShowUtils::GetVideoSize(out, outWidth, outHeight);
    // Compares the two given types directly, so the answer does not depend on the converter having
    // been set up for this input.
    if (mUseInputSize) {
        UDirectShowUtils::GetVideoSize(in, inWidth, inHeight);
        return inWidth == outWidth && inHeight == outHeight;
    }
    return outWidth == mConverter->GetTargetWidth() && outHeight == mConverter->GetTargetHeight();
}

// Only the VIDEOINFOHEADER2 layout has aspect fields, so other types are left as they are.
void CColorConverterFilter::AdjustOutputType(CMediaType* type)
{
    if (type->formattype != FORMAT_VideoInfo2 || type->cbFormat < sizeof(VIDEOINFOHEADER2))
        return;
    VIDEOINFOHEADER2* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    const double aspect = Auto()->GetOutputAspectRatio();
    // The exact comparison works for ratios made by dividing whole numbers, as 640 / 480 yields
    // the same double as 4.0 / 3.0. Other ratios are written in hundredths: 1.25 becomes 125 to
    // 100.
    if (aspect == 4.0 / 3.0) {
        info->dwPictAspectRatioX = 4;
        info->dwPictAspectRatioY = 3;
    } else if (aspect == 16.0 / 9.0) {
        info->dwPictAspectRatioX = 16;
        info->dwPictAspectRatioY = 9;
    } else {
        info->dwPictAspectRatioX = DWORD(std::lround(aspect * 100.0));
        info->dwPictAspectRatioY = 100;
    }
}
