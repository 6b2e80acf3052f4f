/*
 * Serves a regular file's bytes to a peer that pulls them through IAsyncReader. Load opens the
 * file and settles its length and media type, and from then on the filter shows its one pin. The
 * pin's reads end in ReadAt, which gives pread an explicit offset and so depends on no shared file
 * position. Request does its read on the calling thread and queues the filled sample with its
 * result; WaitForNext hands it out later under the queue's own mutex. A filter keeps one file for
 * its whole life, as Load refuses a second.
 */
#include "FileSource.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Sniff.h"
#include "Wide.h"

namespace platsources {

namespace {

// A sample's times stand for byte positions, 10000000 time units to the byte, so bytes 512 to 1024
// travel as 5120000000 to 10240000000.
const LONGLONG kUnits = 10000000;

} // namespace

// The output pin.

CAsyncOutputPin::CAsyncOutputPin(CFileSourceAsync* pFilter, CCritSec* pLock, HRESULT* phr)
    : CBasePin(NAME("Async output pin"), pFilter, pLock, phr, u"Output", PINDIR_OUTPUT), m_pSource(pFilter)
{
}

HRESULT CAsyncOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // A peer finds the reading side by querying the pin for IAsyncReader, which the base class
    // does not offer.
    if (riid == IID_IAsyncReader)
        return GetInterface(static_cast<IAsyncReader*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType* pmt)
{
    const CMediaType& own = m_pSource->StreamType();
    if (*pmt->Type() != MEDIATYPE_Stream)
        return S_FALSE;
    // An open subtype in the proposal is accepted, which lets the second type from GetMediaType
    // connect. A subtype that is named must equal the one settled by Load.
    if (*pmt->Subtype() != GUID_NULL && *pmt->Subtype() != *own.Subtype())
        return S_FALSE;
    return S_OK;
}

HRESULT CAsyncOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 1)
        return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_pSource->StreamType();
    // The second type leaves the subtype open for readers that probe.
    if (iPosition == 1)
        pMediaType->SetSubtype(&GUID_NULL);
    return S_OK;
}

// The peer reads through IAsyncReader and needs no IMemInputPin.
HRESULT CAsyncOutputPin::CheckConnect(IPin* pPin) { return CBasePin::CheckConnect(pPin); }

STDMETHODIMP CAsyncOutputPin::BeginFlush()
{
    // The flag changes under the queue's mutex, so a thread in WaitForNext cannot test its
    // condition, miss the change and then sleep through the wake-up.
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_flushing = true;
    m_queueChanged.notify_all();
    return S_OK;
}

STDMETHODIMP CAsyncOutputPin::EndFlush()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    // Request accepts samples and WaitForNext blocks again from here; the queue itself is not
    // touched.
    m_flushing = false;
    return S_OK;
}

void CAsyncOutputPin::DropQueue()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    for (Done& d : m_done)
        d.sample->Release();
    m_done.clear();
}

STDMETHODIMP CAsyncOutputPin::RequestAllocator(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps,
                                               IMemAllocator** ppActual)
{
    CheckPointer(pProps, E_POINTER);
    CheckPointer(ppActual, E_POINTER);
    *ppActual = nullptr;
    ALLOCATOR_PROPERTIES want = *pProps;
    // One byte is the smallest alignment that makes sense, so a caller that left the field at zero
    // gets that.
    if (want.cbAlign < 1)
        want.cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    if (pPreferred != nullptr) {
        // The peer's allocator is used only if it accepts the properties, and then gets a
        // reference for the caller to release. If it refuses, a new memory allocator is made
        // below.
        HRESULT hr = pPreferred->SetProperties(&want, &actual);
        if (SUCCEEDED(hr)) {
            pPreferred->AddRef();
            *ppActual = pPreferred;
            return S_OK;
        }
    }
    IMemAllocator* pAlloc = nullptr;
    HRESULT hr = CreateMemoryAllocator(&pAlloc);
    if (FAILED(hr))
        return hr;
    hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr)) {
        // The new allocator's only reference is held here until success passes it to the caller,
        // so a refusal must release it.
        pAlloc->Release();
        return hr;
    }
    *ppActual = pAlloc;
    return S_OK;
}

// Does the work of both Request and SyncReadAligned. The sample's times give the byte range, and a
// range larger than its buffer is refused before anything is read.
HRESULT CAsyncOutputPin::ReadInto(IMediaSample* pSample)
{
    REFERENCE_TIME tStart = 0, tStop = 0;
    HRESULT hr = pSample->GetTime(&tStart, &tStop);
    if (FAILED(hr))
        return hr;
    if (tStart < 0 || tStop < tStart)
        return E_INVALIDARG;
    LONGLONG pos = tStart / kUnits;
    LONGLONG want = tStop / kUnits - pos;
    if (want > pSample->GetSize())
        return E_INVALIDARG;
    BYTE* buffer = nullptr;
    hr = pSample->GetPointer(&buffer);
    if (FAILED(hr))
        return hr;
    // The cast loses nothing: want is not negative and is at most the sample's size.
    LONG got = m_pSource->ReadAt(pos, static_cast<LONG>(want), buffer);
    if (got < 0)
        return E_FAIL;
    pSample->SetActualDataLength(got);
    // The file ended inside the range. In a file of 1000 bytes, a sample for bytes 512 to 1024
    // gets 488 bytes, its stop time is pulled back to 10000000000 and the result is S_FALSE.
    if (got < want) {
        REFERENCE_TIME tEnd = (pos + got) * kUnits;
        pSample->SetTime(&tStart, &tEnd);
        return S_FALSE;
    }
    return S_OK;
}

STDMETHODIMP CAsyncOutputPin::Request(IMediaSample* pSample, DWORD_PTR dwUser)
{
    CheckPointer(pSample, E_POINTER);
    {
        // The lock is let go before the read, so a slow disk holds up neither a flush nor a thread
        // in WaitForNext.
        std::lock_guard<std::mutex> hold(m_queueLock);
        if (m_flushing)
            return VFW_E_WRONG_STATE;
    }
    // A failed read is returned at once and is not queued, so a queued result is S_OK or, for a
    // short read, S_FALSE.
    HRESULT hr = ReadInto(pSample);
    if (FAILED(hr))
        return hr;
    pSample->AddRef();
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_done.push_back(Done{pSample, dwUser, hr});
    m_queueChanged.notify_all();
    return S_OK;
}

STDMETHODIMP CAsyncOutputPin::WaitForNext(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser)
{
    CheckPointer(ppSample, E_POINTER);
    CheckPointer(pdwUser, E_POINTER);
    *ppSample = nullptr;
    *pdwUser = 0;
    std::unique_lock<std::mutex> hold(m_queueLock);
    // Tested again at each wake-up, so a spurious one does not end the wait. A flush has to count
    // as ready, or an infinite wait on an empty queue would never return.
    auto ready = [this] { return !m_done.empty() || m_flushing; };
    if (dwTimeout == INFINITE)
        m_queueChanged.wait(hold, ready);
    else
        m_queueChanged.wait_for(hold, std::chrono::milliseconds(dwTimeout), ready);
    if (m_done.empty())
        return m_flushing ? VFW_E_WRONG_STATE : VFW_E_TIMEOUT;
    Done d = m_done.front();
    m_done.pop_front();
    // The sample goes back with the reference Request took.
    *ppSample = d.sample;
    *pdwUser = d.user;
    // During a flush a queued sample is still handed over along with the failure code, so the
    // caller must release it even then.
    return m_flushing ? VFW_E_WRONG_STATE : d.hr;
}

STDMETHODIMP CAsyncOutputPin::SyncReadAligned(IMediaSample* pSample)
{
    CheckPointer(pSample, E_POINTER);
    return ReadInto(pSample);
}

STDMETHODIMP CAsyncOutputPin::SyncRead(LONGLONG llPosition, LONG lLength, BYTE* pBuffer)
{
    CheckPointer(pBuffer, E_POINTER);
    if (llPosition < 0 || lLength < 0)
        return E_INVALIDARG;
    LONG got = m_pSource->ReadAt(llPosition, lLength, pBuffer);
    if (got < 0)
        return E_FAIL;
    // Meeting the end of the file is no error: S_FALSE says that fewer bytes than asked for are in
    // the buffer.
    return got == lLength ? S_OK : S_FALSE;
}

// The whole file is on hand from the start, so the total and the available length are the same
// number.
STDMETHODIMP CAsyncOutputPin::Length(LONGLONG* pTotal, LONGLONG* pAvailable)
{
    CheckPointer(pTotal, E_POINTER);
    CheckPointer(pAvailable, E_POINTER);
    *pTotal = *pAvailable = m_pSource->FileLength();
    return S_OK;
}

// The filter.

CUnknown* CFileSourceAsync::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CFileSourceAsync* p = new (std::nothrow) CFileSourceAsync(pUnk, phr);
    if (p == nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

CFileSourceAsync::CFileSourceAsync(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(NAME("File Source (Async)"), pUnk, &m_lock, CLSID_AsyncReader), m_pin(this, &m_lock, phr)
{
}

CFileSourceAsync::~CFileSourceAsync()
{
    if (m_fd >= 0)
        close(m_fd);
}

HRESULT CFileSourceAsync::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFileSourceFilter)
        return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CFileSourceAsync::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(pszFileName, E_POINTER);
    CAutoLock hold(&m_lock);
    if (m_fd >= 0)
        return E_UNEXPECTED;
    std::string path = WideToUtf8(pszFileName);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file or folder is told apart; other failures of open are reported as access
    // denied.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                                   : HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    struct stat st{};
    // A directory can be opened read-only too, so the kind is checked here. The descriptor is not
    // yet in m_fd, so the destructor would not close it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // Must come before the sniffing below, because ReadAt reads through m_fd.
    m_fd = fd;
    m_length = st.st_size;
    m_path = pszFileName;
    m_type.InitMediaType();
    m_type.SetType(&MEDIATYPE_Stream);
    // A subtype given by the caller wins, and the file's contents are then not looked at.
    if (pmt != nullptr && pmt->subtype != GUID_NULL) {
        m_type.SetSubtype(&pmt->subtype);
    } else {
        BYTE head[512];
        LONG got = ReadAt(0, sizeof head, head);
        // A failed read counts as zero bytes, which leaves the path's extension to decide.
        GUID subtype = SniffStreamSubtype(head, got > 0 ? static_cast<size_t>(got) : 0, path);
        m_type.SetSubtype(&subtype);
    }
    m_type.bFixedSizeSamples = TRUE;
    m_type.lSampleSize = 1;
    // The pin count has just gone from 0 to 1, and the new version tells existing pin enumerators
    // that their view is stale.
    IncrementPinVersion();
    return S_OK;
}

STDMETHODIMP CFileSourceAsync::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt)
{
    CheckPointer(ppszFileName, E_POINTER);
    *ppszFileName = nullptr;
    CAutoLock hold(&m_lock);
    if (m_fd < 0)
        return E_FAIL;
    *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc((m_path.size() + 1) * sizeof(WCHAR)));
    if (*ppszFileName == nullptr)
        return E_OUTOFMEMORY;
    // The copy leaves out the terminating zero, which is written after it into the extra character
    // allocated above.
    std::copy(m_path.begin(), m_path.end(), *ppszFileName);
    (*ppszFileName)[m_path.size()] = 0;
    if (pmt != nullptr)
        return CopyMediaType(pmt, &m_type);
    return S_OK;
}

// Loops because pread may return fewer bytes than asked for. A count below cb therefore means the
// end of the file, while an error gives -1 even if some bytes were already read.
LONG CFileSourceAsync::ReadAt(LONGLONG pos, LONG cb, BYTE* buffer)
{
    if (m_fd < 0 || pos < 0 || cb < 0)
        return -1;
    LONG done = 0;
    while (done < cb) {
        ssize_t n = pread(m_fd, buffer + done, static_cast<size_t>(cb - done), static_cast<off_t>(pos + done));
        if (n < 0) {
            // A signal interrupted the call before it read anything, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<LONG>(n);
    }
    return done;
}

} // namespace platsources
