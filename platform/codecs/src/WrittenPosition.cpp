#include "WrittenPosition.h"

namespace platcodecs {

STDMETHODIMP CWrittenPosition::GetCapabilities(DWORD* pCapabilities)
{
    CheckPointer(pCapabilities, E_POINTER);
    *pCapabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

STDMETHODIMP CWrittenPosition::CheckCapabilities(DWORD* pCapabilities)
{
    CheckPointer(pCapabilities, E_POINTER);
    DWORD ours = 0;
    GetCapabilities(&ours);
    DWORD asked = *pCapabilities;
    *pCapabilities &= ours;
    return *pCapabilities == asked ? S_OK : (*pCapabilities ? S_FALSE : E_FAIL);
}

STDMETHODIMP CWrittenPosition::IsFormatSupported(const GUID* pFormat)
{
    CheckPointer(pFormat, E_POINTER);
    return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

STDMETHODIMP CWrittenPosition::QueryPreferredFormat(GUID* pFormat)
{
    CheckPointer(pFormat, E_POINTER);
    *pFormat = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

STDMETHODIMP CWrittenPosition::GetTimeFormat(GUID* pFormat) { return QueryPreferredFormat(pFormat); }

STDMETHODIMP CWrittenPosition::IsUsingTimeFormat(const GUID* pFormat) { return IsFormatSupported(pFormat); }

STDMETHODIMP CWrittenPosition::SetTimeFormat(const GUID* pFormat)
{
    CheckPointer(pFormat, E_POINTER);
    return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CWrittenPosition::GetDuration(LONGLONG* pDuration)
{
    CheckPointer(pDuration, E_POINTER);
    *pDuration = WrittenPosition();
    return S_OK;
}

STDMETHODIMP CWrittenPosition::GetStopPosition(LONGLONG* pStop) { return GetDuration(pStop); }

STDMETHODIMP CWrittenPosition::GetCurrentPosition(LONGLONG* pCurrent) { return GetDuration(pCurrent); }

STDMETHODIMP CWrittenPosition::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                        const GUID* pSourceFormat)
{
    CheckPointer(pTarget, E_POINTER);
    if ((pTargetFormat && *pTargetFormat != TIME_FORMAT_MEDIA_TIME) ||
        (pSourceFormat && *pSourceFormat != TIME_FORMAT_MEDIA_TIME))
        return E_INVALIDARG;
    *pTarget = Source;
    return S_OK;
}

STDMETHODIMP CWrittenPosition::SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) { return E_NOTIMPL; }

STDMETHODIMP CWrittenPosition::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    REFERENCE_TIME position = WrittenPosition();
    if (pCurrent)
        *pCurrent = position;
    if (pStop)
        *pStop = position;
    return S_OK;
}

STDMETHODIMP CWrittenPosition::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    if (pEarliest)
        *pEarliest = 0;
    if (pLatest)
        *pLatest = WrittenPosition();
    return S_OK;
}

STDMETHODIMP CWrittenPosition::SetRate(double dRate) { return dRate == 1.0 ? S_OK : E_NOTIMPL; }

STDMETHODIMP CWrittenPosition::GetRate(double* pdRate)
{
    CheckPointer(pdRate, E_POINTER);
    *pdRate = 1.0;
    return S_OK;
}

STDMETHODIMP CWrittenPosition::GetPreroll(LONGLONG* pllPreroll)
{
    CheckPointer(pllPreroll, E_POINTER);
    *pllPreroll = 0;
    return S_OK;
}

} // namespace platcodecs
