// A source filter: a set of CSourceStream output pins under one state lock.
#pragma once

#include "plat/streams/BaseFilter.h"

// Keeps its streams in a counted pointer array that AddPin and RemovePin maintain, and lends out
// its state lock through pStateLock.
class CSourceStream;

class PLATDSHOW_API CSource : public CBaseFilter {
public:
    CSource(const TCHAR* pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT* phr);
    CSource(const TCHAR* pName, LPUNKNOWN lpunk, CLSID clsid);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    CCritSec* pStateLock() { return &m_cStateLock; }
    HRESULT AddPin(CSourceStream* pStream);
    HRESULT RemovePin(CSourceStream* pStream);
    STDMETHODIMP FindPin(LPCWSTR Id, IPin** ppPin) override;
    int FindPinNumber(IPin* iPin);

protected:
    int m_iPins;
    // Holds m_iPins entries, so array and count must change together, or GetPin could index past
    // the end.
    CSourceStream** m_paStreams;
    CCritSec m_cStateLock;
};
