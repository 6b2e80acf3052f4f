// A media sample over a buffer of its allocator. When its last reference
// goes it returns to the allocator (ReleaseBuffer) instead of being freed.
#pragma once

#include "plat/streams/Unknown.h"

// Couples a piece of memory with the attributes that travel with it: stream and media times, data
// length, media type and flag bits. Bits in m_dwFlags say whether an optional value such as a time
// is set, so its field means nothing while the bit is clear. The allocator classes are friends and
// can reach the fields directly, and m_pAllocator leads back from the sample to its allocator.
class CBaseAllocator;

class PLATDSHOW_API CMediaSample : public IMediaSample2 {
public:
    CMediaSample(const TCHAR* pName, CBaseAllocator* pAllocator, HRESULT* phr, LPBYTE pBuffer = nullptr,
                 LONG length = 0);
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;
    virtual ~CMediaSample();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // Not an interface method, so it needs the concrete class. The constructor's defaults give a
    // null buffer of 0 bytes, which this can replace later.
    HRESULT SetPointer(BYTE* ptr, LONG cBytes);
    STDMETHODIMP GetPointer(BYTE** ppBuffer) override;
    STDMETHODIMP_(LONG) GetSize() override;
    STDMETHODIMP GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
    STDMETHODIMP SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) override;
    STDMETHODIMP IsSyncPoint() override;
    STDMETHODIMP SetSyncPoint(BOOL bIsSyncPoint) override;
    STDMETHODIMP IsPreroll() override;
    STDMETHODIMP SetPreroll(BOOL bIsPreroll) override;
    STDMETHODIMP_(LONG) GetActualDataLength() override;
    STDMETHODIMP SetActualDataLength(LONG length) override;
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** ppMediaType) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* pMediaType) override;
    STDMETHODIMP IsDiscontinuity() override;
    STDMETHODIMP SetDiscontinuity(BOOL bDiscontinuity) override;
    STDMETHODIMP GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
    STDMETHODIMP SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) override;
    STDMETHODIMP GetProperties(DWORD cbProperties, BYTE* pbProperties) override;
    STDMETHODIMP SetProperties(DWORD cbProperties, const BYTE* pbProperties) override;

protected:
    friend class CBaseAllocator;
    friend class CMemAllocator;

    enum {
        Sample_SyncPoint = 0x01,
        Sample_Preroll = 0x02,
        Sample_Discontinuity = 0x04,
        Sample_TypeChanged = 0x08,
        Sample_TimeValid = 0x10,
        Sample_MediaTimeValid = 0x20,
        Sample_TimeDiscontinuity = 0x40,
        // Separate from Sample_TimeValid because a sample may have a start time and no stop time.
        Sample_StopValid = 0x100,
        // Mask of the low nine bits. It also covers 0x80, which has no name here: the named flags
        // together make 0x17F.
        Sample_ValidFlags = 0x1FF,
    };

    DWORD m_dwFlags;
    DWORD m_dwTypeSpecificFlags;
    LPBYTE m_pBuffer;
    LONG m_lActual;
    LONG m_cbBuffer;
    CBaseAllocator* m_pAllocator;
    // Lets samples be chained into a list without separate nodes.
    CMediaSample* m_pNext;
    REFERENCE_TIME m_Start;
    REFERENCE_TIME m_End;
    LONGLONG m_MediaStart;
    LONG m_MediaEnd;
    AM_MEDIA_TYPE* m_pMediaType;
    DWORD m_dwStreamId;

public:
    // Public, so code outside the class can reach the count; changing it directly bypasses what
    // Release does at zero.
    LONG m_cRef;
};
