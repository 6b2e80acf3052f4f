// The allocator base: a pool of samples handed out by GetBuffer and given
// back by their last Release. GetBuffer waits until a sample is free or
// the allocator is decommitted; SetProperties is refused while committed
// or while samples are out.
#pragma once

#include <condition_variable>
#include <mutex>

#include "plat/streams/CritSec.h"
#include "plat/streams/MediaSample.h"

class PLATDSHOW_API CBaseAllocator : public CUnknown, public IMemAllocator {
public:
    CBaseAllocator(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr, BOOL bEvent = TRUE,
                   BOOL fEnableReleaseCallback = FALSE);
    ~CBaseAllocator() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* pProps) override;
    STDMETHODIMP Commit() override;
    STDMETHODIMP Decommit() override;
    STDMETHODIMP GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                           DWORD dwFlags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* pBuffer) override;

protected:
    // The free list.
    class CSampleList {
    public:
        CSampleList() : m_List(nullptr), m_nOnList(0) {}
        CMediaSample* Head() const { return m_List; }
        static CMediaSample* Next(CMediaSample* pSample) { return pSample->m_pNext; }
        int GetCount() const { return m_nOnList; }
        void Add(CMediaSample* pSample)
        {
            pSample->m_pNext = m_List;
            m_List = pSample;
            m_nOnList++;
        }
        CMediaSample* RemoveHead()
        {
            CMediaSample* pSample = m_List;
            if (pSample != nullptr) {
                m_List = pSample->m_pNext;
                m_nOnList--;
            }
            return pSample;
        }
        void Remove(CMediaSample* pSample);

    private:
        CMediaSample* m_List;
        int m_nOnList;
    };

    // Frees the samples once every one is back after a decommit.
    virtual void Free() = 0;
    // Makes the samples at Commit.
    virtual HRESULT Alloc();

    CSampleList m_lFree;
    std::mutex m_cs;
    std::condition_variable_any m_freeChanged;
    LONG m_lWaiting;
    LONG m_lCount;
    LONG m_lAllocated;
    LONG m_lSize;
    LONG m_lAlignment;
    LONG m_lPrefix;
    BOOL m_bChanged;
    BOOL m_bCommitted;
    BOOL m_bDecommitInProgress;
};
