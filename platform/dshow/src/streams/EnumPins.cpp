/*
 * Hands out a filter's pins by index. The constructor and Reset record the filter's pin version
 * and pin count, and m_Position then moves from 0 towards that count. Next, Skip and Clone first
 * ask AreWeOutOfSync and refuse to go on with a stale snapshot; Reset is the way back from that
 * state.
 */
#include "plat/streams/EnumPins.h"

CEnumPins::CEnumPins(CBaseFilter* pFilter, CEnumPins* pEnumPins)
    : m_Position(0), m_PinCount(0), m_pFilter(pFilter), m_Version(0), m_cRef(1)
{
    // Held until the destructor, so the filter outlives its enumerator.
    m_pFilter->AddRef();
    if (pEnumPins == nullptr) {
        m_Version = m_pFilter->GetPinVersion();
        m_PinCount = m_pFilter->GetPinCount();
    } else {
        // A clone copies the snapshot instead of asking the filter again, so it continues from the
        // same position.
        m_Position = pEnumPins->m_Position;
        m_PinCount = pEnumPins->m_PinCount;
        m_Version = pEnumPins->m_Version;
    }
}

CEnumPins::~CEnumPins() { m_pFilter->Release(); }

STDMETHODIMP CEnumPins::QueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    if (riid == IID_IEnumPins || riid == IID_IUnknown) {
        *ppv = static_cast<IEnumPins*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumPins::AddRef() { return ULONG(__atomic_add_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST)); }

STDMETHODIMP_(ULONG) CEnumPins::Release()
{
    LONG cRef = __atomic_sub_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST);
    if (cRef == 0)
        delete this;
    return ULONG(cRef);
}

STDMETHODIMP CEnumPins::Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched)
{
    CheckPointer(ppPins, E_POINTER);
    // Without pcFetched a caller asking for several pins could not learn how many arrived, so at
    // most one may be requested.
    if (pcFetched != nullptr)
        *pcFetched = 0;
    else if (cPins > 1)
        return E_INVALIDARG;
    if (AreWeOutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    ULONG cFetched = 0;
    // At position 2 of 3, a request for 4 pins stores one and returns S_FALSE.
    while (cFetched < cPins && m_Position < m_PinCount) {
        CBasePin* pPin = m_pFilter->GetPin(m_Position++);
        if (pPin == nullptr)
            break;
        ppPins[cFetched] = pPin;
        // The caller owns this reference and must release the pin.
        pPin->AddRef();
        cFetched++;
    }
    if (pcFetched != nullptr)
        *pcFetched = cFetched;
    return cPins == cFetched ? NOERROR : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG cPins)
{
    if (AreWeOutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    // Skipping too far moves nothing: at position 1 of 3, Skip(3) returns S_FALSE and stays at 1,
    // while Skip(2) reaches the end.
    ULONG left = ULONG(m_PinCount - m_Position);
    if (cPins > left)
        return S_FALSE;
    m_Position += int(cPins);
    return NOERROR;
}

STDMETHODIMP CEnumPins::Reset()
{
    m_Version = m_pFilter->GetPinVersion();
    m_PinCount = m_pFilter->GetPinCount();
    m_Position = 0;
    return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    if (AreWeOutOfSync()) {
        *ppEnum = nullptr;
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    *ppEnum = new (std::nothrow) CEnumPins(m_pFilter, this);
    return *ppEnum == nullptr ? E_OUTOFMEMORY : NOERROR;
}
