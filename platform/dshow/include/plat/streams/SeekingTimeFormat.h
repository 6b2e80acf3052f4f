// The time-format half of IMediaSeeking: CheckCapabilities against
// GetCapabilities, and the time formats of a seeker that works in media
// time (100 ns units) only. A seeker that passes the questions on (a
// pass-through, a pin that its filter answers for) names whom to ask in
// TimeFormatPeer; one that can use other formats (the graph, through its
// renderers) overrides the other hooks and SetTimeFormat. The derived class
// implements the rest of IMediaSeeking and IUnknown.
#pragma once

#include "plat/dshow.h"

class PLATDSHOW_API CSeekingTimeFormat : public IMediaSeeking {
public:
    STDMETHODIMP CheckCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP IsFormatSupported(const GUID* pFormat) override;
    STDMETHODIMP QueryPreferredFormat(GUID* pFormat) override;
    STDMETHODIMP GetTimeFormat(GUID* pFormat) override;
    STDMETHODIMP IsUsingTimeFormat(const GUID* pFormat) override;
    // Media time only: S_OK for it, E_INVALIDARG for any other format.
    STDMETHODIMP SetTimeFormat(const GUID* pFormat) override;
    // A null format is the one in use.
    STDMETHODIMP ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                   const GUID* pSourceFormat) override;

protected:
    CSeekingTimeFormat() = default;
    ~CSeekingTimeFormat() = default;
    CSeekingTimeFormat(const CSeekingTimeFormat&) = default;
    CSeekingTimeFormat& operator=(const CSeekingTimeFormat&) = default;

    // Whom the questions go to: S_FALSE (here), this object answers them;
    // S_OK, *ppPeer (AddRef'd) answers them; an error is every answer.
    virtual HRESULT TimeFormatPeer(IMediaSeeking** ppPeer);
    // The format in use: media time here.
    virtual GUID CurrentTimeFormat();
    // S_OK when a format other than media time can be used; S_FALSE here.
    virtual HRESULT IsOtherFormatSupported(const GUID& format);
    // A conversion where either format is not media time; E_INVALIDARG here.
    virtual HRESULT ConvertOtherFormat(LONGLONG* pTarget, const GUID& targetFormat, LONGLONG source,
                                       const GUID& sourceFormat);
};
