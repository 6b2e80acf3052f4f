/*
 * Declares a video filter whose source rectangle, destination rectangle and target size are chosen
 * by the caller. The setters and getters forward to the converter that the base class holds, while
 * the base class agrees the types and moves the samples. The size hooks of the base are not
 * overridden, so any pair of input and output sizes passes its check.
 */
#pragma once

#include "VideoTransformFilter.h"

// "Zelkora Video Scaler": the input and output rectangles set one by one.
class CVideoScalerFilter : public CVideoTransformFilter, public IVideoScaler, public ISpecifyPropertyPages {
public:
    CVideoScalerFilter(LPUNKNOWN outer, HRESULT* result);

    // Several bases bring in their own IUnknown; this gives them one set of methods that goes to
    // the owner.
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IVideoScaler
    STDMETHODIMP SetInputX(unsigned short value) override;
    STDMETHODIMP SetInputY(unsigned short value) override;
    STDMETHODIMP SetInputWidth(unsigned short value) override;
    STDMETHODIMP SetInputHeight(unsigned short value) override;
    STDMETHODIMP SetOutputX(unsigned short value) override;
    STDMETHODIMP SetOutputY(unsigned short value) override;
    STDMETHODIMP SetOutputWidth(unsigned short value) override;
    STDMETHODIMP SetOutputHeight(unsigned short value) override;
    // Also resets the width of the output rectangle, so call it before SetOutputX and
    // SetOutputWidth.
    STDMETHODIMP SetTargetWidth(unsigned short value) override;
    STDMETHODIMP SetTargetHeight(unsigned short value) override;
    STDMETHODIMP GetInputX(unsigned short* value) override;
    STDMETHODIMP GetInputY(unsigned short* value) override;
    STDMETHODIMP GetInputWidth(unsigned short* value) override;
    STDMETHODIMP GetInputHeight(unsigned short* value) override;
    STDMETHODIMP GetOutputX(unsigned short* value) override;
    STDMETHODIMP GetOutputY(unsigned short* value) override;
    STDMETHODIMP GetOutputWidth(unsigned short* value) override;
    STDMETHODIMP GetOutputHeight(unsigned short* value) override;
    STDMETHODIMP GetTargetWidth(unsigned short* value) override;
    STDMETHODIMP GetTargetHeight(unsigned short* value) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // Made with new and handed to the base class, whose destructor deletes it; null when memory
    // runs out.
    CVideoConverter* CreateConverter() override;
};
