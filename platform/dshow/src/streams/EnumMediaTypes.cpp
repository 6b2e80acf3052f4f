/*
 * Enumerates a pin's media types by asking the pin for them one index at a time. The pin's type
 * version is noted at creation and at Reset, and Next, Skip and Clone can fail with
 * VFW_E_ENUM_OUT_OF_SYNC once the enumerator is out of step. A clone takes over both position and
 * version.
 */
#include "plat/streams/EnumMediaTypes.h"

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pPin, CEnumMediaTypes* pEnumMediaTypes)
    : m_Position(0), m_pPin(pPin), m_Version(0), m_cRef(1)
{
    // The reference keeps the pin alive until the destructor releases it.
    m_pPin->AddRef();
    if (pEnumMediaTypes == nullptr) {
        m_Version = m_pPin->GetMediaTypeVersion();
    } else {
        m_Position = pEnumMediaTypes->m_Position;
        m_Version = pEnumMediaTypes->m_Version;
    }
}

CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

STDMETHODIMP CEnumMediaTypes::QueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    if (riid == IID_IEnumMediaTypes || riid == IID_IUnknown) {
        *ppv = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumMediaTypes::AddRef() { return ULONG(__atomic_add_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST)); }

STDMETHODIMP_(ULONG) CEnumMediaTypes::Release()
{
    // The count is kept in a local since the object may be gone by the return.
    LONG cRef = __atomic_sub_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST);
    if (cRef == 0)
        delete this;
    return ULONG(cRef);
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched)
{
    CheckPointer(ppMediaTypes, E_POINTER);
    // Without pcFetched the caller could not learn of a partial result, so requests for more than
    // one type are refused.
    if (pcFetched != nullptr)
        *pcFetched = 0;
    else if (cMediaTypes > 1)
        return E_INVALIDARG;
    if (AreWeOutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    ULONG cFetched = 0;
    while (cFetched < cMediaTypes) {
        CMediaType cmt;
        // Asking for 3 with 2 types left stores 2 and returns S_FALSE. Each returned type is a
        // separate allocation that the caller frees with DeleteMediaType.
        if (m_pPin->GetMediaType(m_Position++, &cmt) != S_OK)
            break;
        AM_MEDIA_TYPE* pType = CreateMediaType(&cmt);
        if (pType == nullptr)
            break;
        ppMediaTypes[cFetched++] = pType;
    }
    if (pcFetched != nullptr)
        *pcFetched = cFetched;
    return cMediaTypes == cFetched ? NOERROR : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Skip(ULONG cMediaTypes)
{
    if (cMediaTypes == 0)
        return S_OK;
    if (AreWeOutOfSync())
        return VFW_E_ENUM_OUT_OF_SYNC;
    // Checks just the last type skipped: from position 0, skipping 2 moves to 2 and asks for index
    // 1.
    m_Position += int(cMediaTypes);
    CMediaType cmt;
    return m_pPin->GetMediaType(m_Position - 1, &cmt) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumMediaTypes::Reset()
{
    m_Position = 0;
    m_Version = m_pPin->GetMediaTypeVersion();
    return NOERROR;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    if (AreWeOutOfSync()) {
        *ppEnum = nullptr;
        return VFW_E_ENUM_OUT_OF_SYNC;
    }
    *ppEnum = new (std::nothrow) CEnumMediaTypes(m_pPin, this);
    return *ppEnum == nullptr ? E_OUTOFMEMORY : NOERROR;
}
