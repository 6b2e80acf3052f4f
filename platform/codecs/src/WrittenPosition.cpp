/*
 * Answers the position queries of a writing filter from one source, the WrittenPosition method
 * that the filter implements. Duration, stop and current position are therefore the same growing
 * value, and calls that would move the position return E_NOTIMPL.
 */
#include "WrittenPosition.h"

namespace platcodecs {

STDMETHODIMP CWrittenPosition::GetCapabilities(DWORD* pCapabilities)
{
    CheckPointer(pCapabilities, E_POINTER);
    *pCapabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

STDMETHODIMP CWrittenPosition::GetDuration(LONGLONG* pDuration)
{
    CheckPointer(pDuration, E_POINTER);
    *pDuration = WrittenPosition();
    return S_OK;
}

STDMETHODIMP CWrittenPosition::GetStopPosition(LONGLONG* pStop) { return GetDuration(pStop); }

STDMETHODIMP CWrittenPosition::GetCurrentPosition(LONGLONG* pCurrent) { return GetDuration(pCurrent); }

STDMETHODIMP CWrittenPosition::SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) { return E_NOTIMPL; }

STDMETHODIMP CWrittenPosition::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    // Read once, so that both results agree even while another thread is writing. Either pointer
    // may be null.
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

// Setting the normal rate succeeds because it changes nothing; other rates are refused.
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
