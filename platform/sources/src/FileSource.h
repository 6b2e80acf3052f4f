// "File Source (Async)" (CLSID_AsyncReader): one output pin "Output" of
// MEDIATYPE_Stream that answers IAsyncReader over the file loaded through
// IFileSourceFilter. Reads are served at once; Request queues the filled
// sample for WaitForNext.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "plat/sources.h"
#include "plat/streams.h"

namespace platsources {

class CFileSourceAsync;

// Holds no file state of its own: bytes, length and type come from m_pSource. The finished samples
// and the flush flag are guarded by m_queueLock and not by the filter's lock, so a thread blocked
// in WaitForNext does not hold up the filter.
class CAsyncOutputPin : public CBasePin, public IAsyncReader {
public:
    CAsyncOutputPin(CFileSourceAsync* pFilter, CCritSec* pLock, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT CheckConnect(IPin* pPin) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    // IAsyncReader
    STDMETHODIMP RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps,
                                  IMemAllocator** ppActual) override;
    STDMETHODIMP Request(IMediaSample* pSample, DWORD_PTR dwUser) override;
    STDMETHODIMP WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) override;
    STDMETHODIMP SyncReadAligned(IMediaSample* pSample) override;
    STDMETHODIMP SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) override;
    STDMETHODIMP Length(LONGLONG* pTotal, LONGLONG* pAvailable) override;

private:
    // A read that Request has finished and WaitForNext has yet to hand out. The entry owns one
    // reference to sample, user is the caller's value returned unchanged, and hr tells a full read
    // from a short one.
    struct Done {
        IMediaSample* sample;
        DWORD_PTR user;
        HRESULT hr;
    };
    HRESULT ReadInto(IMediaSample* pSample);
    void DropQueue();

    // A plain pointer without a reference: the pin is a member of this filter and cannot outlive
    // it.
    CFileSourceAsync* m_pSource;
    std::mutex m_queueLock;
    // Signalled when Request adds a sample and when a flush begins.
    std::condition_variable m_queueChanged;
    std::deque<Done> m_done;
    bool m_flushing = false;
};

class CFileSourceAsync : public CBaseFilter, public IFileSourceFilter {
public:
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);
    CFileSourceAsync(LPUNKNOWN pUnk, HRESULT* phr);
    ~CFileSourceAsync() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // There is no pin until Load succeeds, so nothing can connect while the type and length are
    // unknown.
    int GetPinCount() override { return m_fd >= 0 ? 1 : 0; }
    CBasePin* GetPin(int n) override { return n == 0 && m_fd >= 0 ? &m_pin : nullptr; }

    // IFileSourceFilter
    STDMETHODIMP Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    // Reads up to cb bytes at pos; the count read, -1 on a read error.
    LONG ReadAt(LONGLONG pos, LONG cb, BYTE* buffer);
    // Taken once in Load; a file that grows later still reports the old length.
    LONGLONG FileLength() const { return m_length; }
    const CMediaType& StreamType() const { return m_type; }

private:
    // Shared by the filter and its pin, and declared before m_pin so that it exists when the pin
    // is constructed.
    CCritSec m_lock;
    CAsyncOutputPin m_pin;
    // Zero is a valid descriptor, so -1 marks the state without a file and the tests compare with
    // zero.
    int m_fd = -1;
    LONGLONG m_length = 0;
    std::u16string m_path;
    CMediaType m_type;
};

} // namespace platsources
