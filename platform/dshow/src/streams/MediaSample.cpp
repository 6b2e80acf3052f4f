/*
 * Implements a pooled media sample: a buffer pointer with lengths, times, flags and an optional
 * media type. The last Release does not delete the sample but resets its flags and stream id and
 * hands it back to its allocator, so the same object serves many deliveries. The bits of m_dwFlags
 * decide which of the stored times and types count as set, and the setters keep bit and value
 * together. GetProperties and SetProperties move most of this state in one block.
 */
#include "plat/streams/MediaSample.h"

#include <cstring>

#include "plat/streams/BaseAllocator.h"
#include "plat/streams/MediaType.h"

// The buffer belongs to the allocator and is neither allocated nor freed here. The reference count
// starts at 0 because a new sample waits in the allocator's free list.
CMediaSample::CMediaSample(const TCHAR*, CBaseAllocator* pAllocator, HRESULT* phr, LPBYTE pBuffer, LONG length)
    : m_dwFlags(0), m_dwTypeSpecificFlags(0), m_pBuffer(pBuffer), m_lActual(length), m_cbBuffer(length),
      m_pAllocator(pAllocator), m_pNext(nullptr), m_Start(0), m_End(0), m_MediaStart(0), m_MediaEnd(0),
      m_pMediaType(nullptr), m_dwStreamId(AM_STREAM_MEDIA), m_cRef(0)
{
    if (length < 0 && phr != nullptr)
        *phr = VFW_E_BUFFER_OVERFLOW;
}

CMediaSample::~CMediaSample()
{
    // Covers a type still attached when the allocator destroys the sample.
    if (m_pMediaType != nullptr)
        DeleteMediaType(m_pMediaType);
}

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    if (riid == IID_IMediaSample || riid == IID_IMediaSample2 || riid == IID_IUnknown) {
        *ppv = static_cast<IMediaSample2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() { return ULONG(__atomic_add_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST)); }

STDMETHODIMP_(ULONG) CMediaSample::Release()
{
    LONG lRef;
    if (m_cRef == 1) {
        lRef = 0;
        m_cRef = 0;
    } else {
        lRef = __atomic_sub_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST);
    }
    // At zero the object lives on, so the count stays at 0 until the allocator gives the sample
    // out again.
    if (lRef == 0) {
        // Back to the allocator, clean for its next user.
        if (m_dwFlags & Sample_TypeChanged)
            SetMediaType(nullptr);
        m_dwFlags = 0;
        m_dwTypeSpecificFlags = 0;
        m_dwStreamId = AM_STREAM_MEDIA;
        // This comes last: once returned, the sample may be handed to another user, who must not
        // find old flags. For the same reason the result comes from the local lRef and not from
        // m_cRef.
        m_pAllocator->ReleaseBuffer(this);
    }
    return ULONG(lRef);
}

// Points the sample at other memory without freeing the old buffer. The whole new block counts as
// valid data until SetActualDataLength says less.
HRESULT CMediaSample::SetPointer(BYTE* ptr, LONG cBytes)
{
    if (cBytes < 0)
        return VFW_E_BUFFER_OVERFLOW;
    m_pBuffer = ptr;
    m_cbBuffer = cBytes;
    m_lActual = cBytes;
    return S_OK;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** ppBuffer)
{
    CheckPointer(ppBuffer, E_POINTER);
    *ppBuffer = m_pBuffer;
    return NOERROR;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() { return m_cbBuffer; }

STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd)
{
    // Three outcomes: no start time gives an error, a start alone gives a success code with a
    // made-up end, and a full pair gives NOERROR.
    if (!(m_dwFlags & Sample_StopValid)) {
        if (!(m_dwFlags & Sample_TimeValid))
            return VFW_E_SAMPLE_TIME_NOT_SET;
        if (pTimeStart != nullptr)
            *pTimeStart = m_Start;
        // A start of 500 without a stop is reported as 500 to 501, so a caller that tests only
        // SUCCEEDED still gets a range that is not empty.
        if (pTimeEnd != nullptr)
            *pTimeEnd = m_Start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    if (pTimeStart != nullptr)
        *pTimeStart = m_Start;
    if (pTimeEnd != nullptr)
        *pTimeEnd = m_End;
    return NOERROR;
}

STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd)
{
    // A null start clears both times, whatever pTimeEnd holds.
    if (pTimeStart == nullptr) {
        m_dwFlags &= ~(Sample_TimeValid | Sample_StopValid);
        return NOERROR;
    }
    m_Start = *pTimeStart;
    if (pTimeEnd == nullptr) {
        m_dwFlags |= Sample_TimeValid;
        // Without this a stop time from an earlier call would be paired with the new start.
        m_dwFlags &= ~Sample_StopValid;
    } else {
        m_End = *pTimeEnd;
        m_dwFlags |= Sample_TimeValid | Sample_StopValid;
    }
    return NOERROR;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd)
{
    if (!(m_dwFlags & Sample_MediaTimeValid))
        return VFW_E_MEDIA_TIME_NOT_SET;
    if (pTimeStart != nullptr)
        *pTimeStart = m_MediaStart;
    // m_MediaEnd is a length counted from m_MediaStart, so the end is rebuilt by adding the two.
    if (pTimeEnd != nullptr)
        *pTimeEnd = m_MediaStart + m_MediaEnd;
    return NOERROR;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd)
{
    if (pTimeStart == nullptr) {
        m_dwFlags &= ~Sample_MediaTimeValid;
        return NOERROR;
    }
    // Unlike SetTime, a start without an end is refused, and the earlier media times stay as they
    // were.
    if (pTimeEnd == nullptr)
        return E_POINTER;
    m_MediaStart = *pTimeStart;
    // A range of 1000 to 1500 is stored as start 1000 and length 500.
    m_MediaEnd = LONG(*pTimeEnd - *pTimeStart);
    m_dwFlags |= Sample_MediaTimeValid;
    return NOERROR;
}

STDMETHODIMP CMediaSample::IsSyncPoint() { return (m_dwFlags & Sample_SyncPoint) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetSyncPoint(BOOL bIsSyncPoint)
{
    if (bIsSyncPoint)
        m_dwFlags |= Sample_SyncPoint;
    else
        m_dwFlags &= ~Sample_SyncPoint;
    return NOERROR;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() { return (m_dwFlags & Sample_Discontinuity) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL bDiscont)
{
    if (bDiscont)
        m_dwFlags |= Sample_Discontinuity;
    else
        m_dwFlags &= ~Sample_Discontinuity;
    return S_OK;
}

STDMETHODIMP CMediaSample::IsPreroll() { return (m_dwFlags & Sample_Preroll) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetPreroll(BOOL bIsPreroll)
{
    if (bIsPreroll)
        m_dwFlags |= Sample_Preroll;
    else
        m_dwFlags &= ~Sample_Preroll;
    return NOERROR;
}

STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() { return m_lActual; }

STDMETHODIMP CMediaSample::SetActualDataLength(LONG lActual)
{
    // The valid data can never be longer than the buffer; a length of 0 is allowed.
    if (lActual < 0 || lActual > m_cbBuffer)
        return VFW_E_BUFFER_OVERFLOW;
    m_lActual = lActual;
    return NOERROR;
}

STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType)
{
    CheckPointer(ppMediaType, E_POINTER);
    // S_FALSE with a null pointer means the type is unchanged since the last sample, which is the
    // usual case and not an error.
    if (!(m_dwFlags & Sample_TypeChanged)) {
        *ppMediaType = nullptr;
        return S_FALSE;
    }
    *ppMediaType = CreateMediaType(m_pMediaType);
    // The caller gets its own copy and frees it with DeleteMediaType.
    return *ppMediaType == nullptr ? E_OUTOFMEMORY : NOERROR;
}

STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* pMediaType)
{
    // The old type goes first, so after a failed copy the sample has no type at all and the flag
    // is cleared to match.
    if (m_pMediaType != nullptr) {
        DeleteMediaType(m_pMediaType);
        m_pMediaType = nullptr;
    }
    if (pMediaType == nullptr) {
        m_dwFlags &= ~Sample_TypeChanged;
        return NOERROR;
    }
    m_pMediaType = CreateMediaType(pMediaType);
    if (m_pMediaType == nullptr) {
        m_dwFlags &= ~Sample_TypeChanged;
        return E_OUTOFMEMORY;
    }
    m_dwFlags |= Sample_TypeChanged;
    return NOERROR;
}

STDMETHODIMP CMediaSample::GetProperties(DWORD cbProperties, BYTE* pbProperties)
{
    if (cbProperties == 0)
        return S_OK;
    CheckPointer(pbProperties, E_POINTER);
    AM_SAMPLE2_PROPERTIES props{};
    // The caller may pass a shorter block. With cbProperties of 8 just the first two DWORDs are
    // written, and cbData says 8.
    props.cbData = cbProperties < sizeof(props) ? cbProperties : DWORD(sizeof(props));
    props.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
    // Sample_MediaTimeValid is kept for internal use: the property block has no field for media
    // times, so the bit is masked out here and preserved in SetProperties.
    props.dwSampleFlags = m_dwFlags & ~Sample_MediaTimeValid;
    props.lActual = m_lActual;
    props.tStart = m_Start;
    props.tStop = m_End;
    props.dwStreamId = m_dwStreamId;
    // This is the sample's own pointer, not a copy, so the receiver must not free it.
    props.pMediaType = (m_dwFlags & AM_SAMPLE_TYPECHANGED) ? m_pMediaType : nullptr;
    props.pbBuffer = m_pBuffer;
    props.cbBuffer = m_cbBuffer;
    std::memcpy(pbProperties, &props, props.cbData);
    return S_OK;
}

STDMETHODIMP CMediaSample::SetProperties(DWORD cbProperties, const BYTE* pbProperties)
{
    if (cbProperties == 0)
        return S_OK;
    CheckPointer(pbProperties, E_POINTER);
    AM_SAMPLE2_PROPERTIES props{};
    std::memcpy(&props, pbProperties, cbProperties < sizeof(props) ? cbProperties : sizeof(props));
    // cbData is the caller's claim of how much is filled in. It may exceed neither the bytes
    // passed nor the structure known here.
    if (props.cbData > cbProperties || props.cbData > sizeof(props))
        return E_INVALIDARG;
    if (props.cbData >= offsetof(AM_SAMPLE2_PROPERTIES, lActual) + sizeof(LONG) &&
        (props.lActual < 0 || props.lActual > m_cbBuffer))
        return E_INVALIDARG;
    m_dwTypeSpecificFlags = props.dwTypeSpecificFlags;
    // Keeps the sample's own media time bit and takes all other flags from the caller.
    m_dwFlags = (m_dwFlags & Sample_MediaTimeValid) | (props.dwSampleFlags & ~Sample_MediaTimeValid);
    m_lActual = props.lActual;
    m_Start = props.tStart;
    m_End = props.tStop;
    m_dwStreamId = props.dwStreamId;
    // SetMediaType stores a copy and sets or clears the type flag again, so the flag follows the
    // outcome: a null type or a failed copy leaves it off.
    if (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED)
        return SetMediaType(props.pMediaType);
    return S_OK;
}
