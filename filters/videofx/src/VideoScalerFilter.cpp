/*
 * Fits a plain CVideoConverter into the shared video transform filter and exposes its rectangles
 * as a COM interface. Values set through the interface go straight to the converter and are read
 * back from it, so the filter keeps no copy of its own. The accessors use mConverter without a
 * check, which is why the constructor has to make it before the filter is used.
 */
#include "VideoScalerFilter.h"

#include <new>

#include "ColorConverterFilter.h"

CVideoScalerFilter::CVideoScalerFilter(LPUNKNOWN outer, HRESULT* result)
    : CVideoTransformFilter(NAME("Zelkora Video Scaler"), outer, CLSID_ZelkoraVideoScaler)
{
    // Called here and not in the base constructor, where the virtual CreateConverter would not yet
    // reach this class. The result is written on failure alone, so the caller has to start it at
    // S_OK.
    if (!Construct() && result != nullptr)
        *result = E_OUTOFMEMORY;
}

CVideoConverter* CVideoScalerFilter::CreateConverter() { return new (std::nothrow) CVideoConverter; }

STDMETHODIMP CVideoScalerFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IVideoScaler)
        return GetInterface(static_cast<IVideoScaler*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CVideoTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The converter's setters rebuild it only when the value changes.
#define ZK_SCALER_PAIR(Name)                                                 \
    STDMETHODIMP CVideoScalerFilter::Set##Name(unsigned short value)         \
    {                                                                        \
        mConverter->Set##Name(value);                                        \
        return S_OK;                                                         \
    }                                                                        \
    STDMETHODIMP CVideoScalerFilter::Get##Name(unsigned short* value)        \
    {                                                                        \
        if (value)                                                           \
            *value = mConverter->Get##Name();                                \
        return S_OK;                                                         \
    }

// A getter given null still returns S_OK. Properties are not independent in the converter: after
// SetOutputX(3), SetTargetWidth(100) leaves an output x of 0 and a width of 100, so set the target
// size before the output rectangle.
ZK_SCALER_PAIR(InputX)
ZK_SCALER_PAIR(InputY)
ZK_SCALER_PAIR(InputWidth)
ZK_SCALER_PAIR(InputHeight)
ZK_SCALER_PAIR(OutputX)
ZK_SCALER_PAIR(OutputY)
ZK_SCALER_PAIR(OutputWidth)
ZK_SCALER_PAIR(OutputHeight)
ZK_SCALER_PAIR(TargetWidth)
ZK_SCALER_PAIR(TargetHeight)

#undef ZK_SCALER_PAIR

STDMETHODIMP CVideoScalerFilter::GetPages(CAUUID* pages)
{
    // The count passed below must match this array. ZkFillPages allocates the list with the COM
    // task allocator, and the caller frees it with CoTaskMemFree.
    static const GUID* const kPages[] = {&CLSID_VideoOutputColorPage, &CLSID_VideoScalerPage};
    return ZkFillPages(pages, kPages, 2);
}
