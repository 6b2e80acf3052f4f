#pragma once

#include "VideoTransformFilter.h"
#include "zkbase/AutoVideoConverter.h"

// "Zelkora Color Converter": the input picture fitted into the output size
// by the scaling mode and the two aspect ratios.
class CColorConverterFilter : public CVideoTransformFilter, public IColorConverter, public ISpecifyPropertyPages {
public:
    CColorConverterFilter(LPUNKNOWN outer, HRESULT* result);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IColorConverter
    STDMETHODIMP SetUseInputSize(bool value) override;
    STDMETHODIMP SetWidth(unsigned short value) override;
    STDMETHODIMP SetHeight(unsigned short value) override;
    STDMETHODIMP SetAutoInputAspectRatio(bool value) override;
    STDMETHODIMP SetAutoOutputAspectRatio(bool value) override;
    STDMETHODIMP SetInputAspectRatio(double value) override;
    STDMETHODIMP SetOutputAspectRatio(double value) override;
    STDMETHODIMP SetScaling(int value) override;
    STDMETHODIMP GetUseInputSize(bool* value) override;
    STDMETHODIMP GetWidth(unsigned short* value) override;
    STDMETHODIMP GetHeight(unsigned short* value) override;
    STDMETHODIMP GetAutoInputAspectRatio(bool* value) override;
    STDMETHODIMP GetAutoOutputAspectRatio(bool* value) override;
    STDMETHODIMP GetInputAspectRatio(double* value) override;
    STDMETHODIMP GetOutputAspectRatio(double* value) override;
    STDMETHODIMP GetScaling(int* value) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    CVideoConverter* CreateConverter() override;
    bool SizesMatch(const CMediaType* in, const CMediaType* out) override;
    void AdjustOutputType(CMediaType* type) override;
    void ApplyInputSettings(const CMediaType* inputType) override;

protected:
    CAutoVideoConverter* Auto() const { return static_cast<CAutoVideoConverter*>(mConverter); }
    // Applies the input type's settings again when the input is connected.
    void Reapply();

    bool mUseInputSize;
    bool mAutoInputAspectRatio;
    bool mAutoOutputAspectRatio;
};

// Fills a page list from the COM task allocator.
HRESULT ZkFillPages(CAUUID* pages, const GUID* const* ids, ULONG count);
