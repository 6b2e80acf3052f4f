/*
 * Keeps a source filter's output streams in an array that is reallocated on each addition. Streams
 * enter through AddPin when built and leave through RemovePin when destroyed; the filter's
 * destructor deletes them and relies on that callback to bring the count down. Pin ids are decimal
 * numbers from 1, while the array and GetPin count from 0.
 */
#include "plat/streams/Source.h"

#include "../WideText.h"
#include "plat/streams/SourceStream.h"

CSource::CSource(const TCHAR* pName, LPUNKNOWN lpunk, CLSID clsid, HRESULT*)
    : CBaseFilter(pName, lpunk, &m_cStateLock, clsid), m_iPins(0), m_paStreams(nullptr)
{
}

CSource::CSource(const TCHAR* pName, LPUNKNOWN lpunk, CLSID clsid)
    : CBaseFilter(pName, lpunk, &m_cStateLock, clsid), m_iPins(0), m_paStreams(nullptr)
{
}

CSource::~CSource()
{
    // The streams take themselves out as they go.
    while (m_iPins != 0)
        delete m_paStreams[m_iPins - 1];
    delete[] m_paStreams;
}

HRESULT CSource::AddPin(CSourceStream* pStream)
{
    CAutoLock lock(&m_cStateLock);
    CSourceStream** paStreams = new (std::nothrow) CSourceStream*[m_iPins + 1];
    if (paStreams == nullptr)
        return E_OUTOFMEMORY;
    for (int i = 0; i < m_iPins; i++)
        paStreams[i] = m_paStreams[i];
    paStreams[m_iPins] = pStream;
    // The old array goes only after the copy is complete, so a failed allocation above leaves the
    // list as it was.
    delete[] m_paStreams;
    m_paStreams = paStreams;
    m_iPins++;
    IncrementPinVersion();
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pStream)
{
    for (int i = 0; i < m_iPins; i++) {
        if (m_paStreams[i] == pStream) {
            for (int j = i; j + 1 < m_iPins; j++)
                m_paStreams[j] = m_paStreams[j + 1];
            m_iPins--;
            if (m_iPins == 0) {
                delete[] m_paStreams;
                m_paStreams = nullptr;
            }
            IncrementPinVersion();
            return S_OK;
        }
    }
    return S_FALSE;
}

STDMETHODIMP CSource::FindPin(LPCWSTR Id, IPin** ppPin)
{
    CheckPointer(ppPin, E_POINTER);
    // Pins are named by their number from 1.
    int i = 0;
    bool digits = Id != nullptr && Id[0] != 0;
    for (const WCHAR* p = Id; digits && *p != 0; ++p) {
        // The bound is tested before each multiplication, so i stays at or below 1000009 and
        // cannot overflow.
        if (*p < u'0' || *p > u'9' || i > 100000)
            digits = false;
        else
            i = i * 10 + int(*p - u'0');
    }
    *ppPin = digits ? GetPin(i - 1) : nullptr;
    // An id of 0 asks for GetPin(-1) and so yields null; such ids, and text that is not a number,
    // go to the base class lookup.
    if (*ppPin == nullptr)
        return CBaseFilter::FindPin(Id, ppPin);
    (*ppPin)->AddRef();
    return NOERROR;
}

int CSource::FindPinNumber(IPin* iPin)
{
    for (int i = 0; i < m_iPins; ++i) {
        if (static_cast<IPin*>(m_paStreams[i]) == iPin)
            return i;
    }
    return -1;
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_cStateLock);
    return m_iPins;
}

CBasePin* CSource::GetPin(int n)
{
    CAutoLock lock(&m_cStateLock);
    if (n >= 0 && n < m_iPins)
        return m_paStreams[n];
    return nullptr;
}
