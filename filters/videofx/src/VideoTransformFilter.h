#pragma once

#include "plat/streams.h"
#include "zkbase/ColorSpace.h"
#include "zkbase/PointerList.h"
#include "zkbase/VideoConverter.h"
#include "zkengine/FilterIds.h"

// A transform filter around a frame converter: any known RGB or YUV input
// (not the palette) into the output colour format at the converter's
// target size. The converter is made by CreateConverter right after
// construction. The interface setters change the converter without a lock:
// configure the filter before the graph runs.
class CVideoTransformFilter : public CTransformFilter, public IOutputColor {
public:
    CVideoTransformFilter(const TCHAR* name, LPUNKNOWN outer, REFCLSID clsid);
    ~CVideoTransformFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IOutputColor
    STDMETHODIMP SetOutputColor(int colorFormat) override;
    STDMETHODIMP GetOutputColor(int* colorFormat) override;

    HRESULT CheckInputType(const CMediaType* in) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

    virtual CVideoConverter* CreateConverter() = 0;
    virtual bool SizesMatch(const CMediaType* in, const CMediaType* out);
    virtual void AdjustOutputType(CMediaType* type);
    virtual void ApplyInputSettings(const CMediaType* inputType);

    CVideoConverter* Converter() const { return mConverter; }
    // Makes the converter; false when memory ran out.
    bool Construct();

protected:
    // The converter's geometry of one side from a video type.
    void InputGeometry(const AM_MEDIA_TYPE* type);
    void OutputGeometry(const AM_MEDIA_TYPE* type);

    CVideoConverter* mConverter;
    EColorFormat mOutputColor;
    CPointerList mOutputColors; // kept for the output colour choice; empty
};

// The video format type and block of a type, or null.
const BITMAPINFOHEADER* ZkVideoHeader(const AM_MEDIA_TYPE* type, const RECT** target = nullptr);
