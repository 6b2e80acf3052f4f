/*
 * Stores incoming samples in a file with positioned writes and gives a multiplexer the same file
 * through the pin's IStream. Activating the pin opens and empties the file; Receive then sends
 * each sample either to an offset taken from its start time or to the end of what was written,
 * while the IStream methods work at a position the pin keeps. Both routes meet in the filter's
 * file methods, which share one descriptor, one end mark and one remembered error under a mutex. A
 * name must be set before the pin is activated, as opening fails without a path.
 */
#include "FileWriter.h"

#include "FilterText.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opening, reading and sizing use this table as well as writing, so an errno that isn't listed,
// such as EIO, comes back as a write fault even from a read. An exceeded quota counts as a full
// disk.
HRESULT ResultOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return HRESULT_FROM_WIN32(112);  // ERROR_DISK_FULL
    case EFBIG: return HRESULT_FROM_WIN32(223);   // ERROR_FILE_TOO_LARGE
    case EACCES:
    case EPERM:
    case EROFS: return HRESULT_FROM_WIN32(5);     // ERROR_ACCESS_DENIED
    case ENOENT:
    case ENOTDIR: return HRESULT_FROM_WIN32(3);   // ERROR_PATH_NOT_FOUND
    case ENODEV:
    case ENXIO: return HRESULT_FROM_WIN32(1167);  // ERROR_DEVICE_NOT_CONNECTED
    default: return HRESULT_FROM_WIN32(29);       // ERROR_WRITE_FAULT
    }
}

// pwrite may take fewer bytes than asked, so the rest is tried again further on: 10 bytes at
// offset 100 of which 6 are taken leave 4 for offset 106. err is set only on failure, and bytes
// written before the failure stay in the file.
bool WriteAll(int fd, const void* data, size_t cb, off_t offset, int& err)
{
    const char* p = static_cast<const char*>(data);
    while (cb > 0) {
        ssize_t n = pwrite(fd, p, cb, offset);
        if (n < 0) {
            // An interrupted call wrote nothing, so it is repeated with the same pointer, count
            // and offset.
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        // Zero bytes without an error would make this loop spin, and errno says nothing here, so
        // it is reported as no space.
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        p += n;
        cb -= size_t(n);
        offset += n;
    }
    return true;
}

} // namespace

// The pin.

CFileWriterPin::CFileWriterPin(CFileWriterFilter* pFilter, CCritSec* pLock, HRESULT* phr)
    : CRenderedInputPin(NAME("File writer input"), pFilter, pLock, phr, u"in"), m_pWriter(pFilter)
{
}

HRESULT CFileWriterPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IStream)
        return GetInterface(static_cast<IStream*>(this), ppv);
    if (riid == IID_ISequentialStream)
        return GetInterface(static_cast<ISequentialStream*>(static_cast<IStream*>(this)), ppv);
    return CRenderedInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CFileWriterPin::CheckMediaType(const CMediaType* pmt)
{
    // Any stream: multiplexed files, and raw samples of other types.
    return pmt != nullptr && *pmt->Type() != GUID_NULL ? S_OK : S_FALSE;
}

// The file is opened before the base class is activated, so a bad path makes activation fail. The
// IStream position returns to 0 because the file has just been emptied.
HRESULT CFileWriterPin::Active()
{
    HRESULT hr = m_pWriter->OpenFile();
    if (FAILED(hr))
        return hr;
    m_position = 0;
    return CRenderedInputPin::Active();
}

STDMETHODIMP CFileWriterPin::Receive(IMediaSample* pSample)
{
    HRESULT hr = CRenderedInputPin::Receive(pSample);
    // S_FALSE, the base class's answer while flushing, also ends here, so a flushed sample is not
    // written.
    if (hr != S_OK)
        return hr;
    BYTE* data = nullptr;
    if (FAILED(pSample->GetPointer(&data)))
        return E_POINTER;
    LONG length = pSample->GetActualDataLength();
    if (length <= 0)
        return S_OK;
    REFERENCE_TIME start = 0, stop = 0;
    // In a byte stream the start time is a file offset, not a clock time: start 4096 with 512
    // bytes fills 4096 to 4607. Only a plain S_OK from GetTime counts, so a sample with a start
    // but no stop time is appended. A negative start is appended too, since the cast to unsigned
    // would turn it into a huge offset.
    bool timed = *CurrentMediaType().Type() == MEDIATYPE_Stream && pSample->GetTime(&start, &stop) == S_OK &&
                 start >= 0;
    hr = timed ? m_pWriter->WriteAt(ULONGLONG(start), data, ULONG(length), true) : m_pWriter->Append(data, ULONG(length));
    return hr;
}

STDMETHODIMP CFileWriterPin::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    CheckPointer(pv, STG_E_INVALIDPOINTER);
    ULONG got = 0;
    HRESULT hr = m_pWriter->ReadAt(m_position, pv, cb, &got);
    // The position moves by what was really read, also after a short or failed read; got is 0 if
    // nothing was.
    m_position += got;
    if (pcbRead)
        *pcbRead = got;
    return hr;
}

STDMETHODIMP CFileWriterPin::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    CheckPointer(pv, STG_E_INVALIDPOINTER);
    HRESULT hr = m_pWriter->WriteAt(m_position, pv, cb, false);
    // A failed write reports 0 bytes and leaves the position alone, even if part of the data
    // reached the file, so a repeat starts at the same offset.
    if (pcbWritten)
        *pcbWritten = SUCCEEDED(hr) ? cb : 0;
    if (SUCCEEDED(hr))
        m_position += cb;
    return hr;
}

STDMETHODIMP CFileWriterPin::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition)
{
    LONGLONG base = 0;
    if (dwOrigin == STREAM_SEEK_CUR)
        base = LONGLONG(m_position);
    else if (dwOrigin == STREAM_SEEK_END) {
        ULONGLONG size = 0;
        HRESULT hr = m_pWriter->Size(&size);
        if (FAILED(hr))
            return hr;
        base = LONGLONG(size);
    } else if (dwOrigin != STREAM_SEEK_SET)
        return STG_E_INVALIDFUNCTION;
    // The move is signed: -24 from the end of a 1000-byte file gives 976. A target before the
    // start is refused with the position unchanged; one past the end is accepted, and a later
    // write there leaves a gap that reads as zeros.
    LONGLONG target = base + dlibMove.QuadPart;
    if (target < 0)
        return STG_E_INVALIDFUNCTION;
    m_position = ULONGLONG(target);
    if (plibNewPosition)
        plibNewPosition->QuadPart = m_position;
    return S_OK;
}

STDMETHODIMP CFileWriterPin::SetSize(ULARGE_INTEGER libNewSize)
{
    return m_pWriter->Resize(libNewSize.QuadPart);
}

STDMETHODIMP CFileWriterPin::Commit(DWORD)
{
    return m_pWriter->Flush();
}

STDMETHODIMP CFileWriterPin::Stat(STATSTG* pstatstg, DWORD)
{
    CheckPointer(pstatstg, STG_E_INVALIDPOINTER);
    // Clearing the whole structure leaves the name pointer null whatever flag was passed, so the
    // caller has no string to free.
    memset(pstatstg, 0, sizeof(*pstatstg));
    pstatstg->type = STGTY_STREAM;
    ULONGLONG size = 0;
    HRESULT hr = m_pWriter->Size(&size);
    pstatstg->cbSize.QuadPart = size;
    return hr;
}

// The filter.

CFileWriterFilter::CFileWriterFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(NAME("File writer"), pUnk, &m_lock, CLSID_FileWriter), m_pin(this, &m_lock, phr)
{
}

CFileWriterFilter::~CFileWriterFilter()
{
    // The descriptor outlives a stop, so the last one is closed here.
    CloseFile();
}

CUnknown* CFileWriterFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CFileWriterFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CFileWriterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFileSinkFilter)
        return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
    if (riid == IID_IFileSinkFilter2)
        return GetInterface(static_cast<IFileSinkFilter2*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CFileWriterFilter::GetPin(int n)
{
    return n == 0 ? &m_pin : nullptr;
}

STDMETHODIMP CFileWriterFilter::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*)
{
    CheckPointer(pszFileName, E_POINTER);
    CAutoLock lock(&m_lock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // The name is converted before anything is changed, so an empty or unconvertible one leaves
    // the former name and its open file as they were.
    std::string path = platdshow::Utf8Of(pszFileName);
    if (path.empty())
        return E_INVALIDARG;
    CloseFile();
    m_name = pszFileName;
    m_path = path;
    return S_OK;
}

STDMETHODIMP CFileWriterFilter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt)
{
    CheckPointer(ppszFileName, E_POINTER);
    CAutoLock lock(&m_lock);
    *ppszFileName = nullptr;
    if (m_name.empty())
        return E_FAIL;
    // The count includes the terminating zero: "a.avi" takes 6 units of 2 bytes, 12 in all. The
    // caller owns the block and frees it with CoTaskMemFree.
    size_t bytes = (m_name.size() + 1) * sizeof(WCHAR);
    *ppszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (*ppszFileName == nullptr)
        return E_OUTOFMEMORY;
    memcpy(*ppszFileName, m_name.c_str(), bytes);
    if (pmt != nullptr) {
        if (m_pin.IsConnected())
            CopyMediaType(pmt, &m_pin.CurrentMediaType());
        else {
            // Without a connection the type is a bare stream type with no format block.
            memset(pmt, 0, sizeof(*pmt));
            pmt->majortype = MEDIATYPE_Stream;
        }
    }
    return S_OK;
}

STDMETHODIMP CFileWriterFilter::SetMode(DWORD dwFlags)
{
    if ((dwFlags & ~DWORD(AM_FILE_OVERWRITE)) != 0)
        return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    m_mode = dwFlags;
    return S_OK;
}

STDMETHODIMP CFileWriterFilter::GetMode(DWORD* pdwFlags)
{
    CheckPointer(pdwFlags, E_POINTER);
    CAutoLock lock(&m_lock);
    *pdwFlags = m_mode;
    return S_OK;
}

HRESULT CFileWriterFilter::OpenFile()
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    // A run that ended leaves its file open, so a restart under the same name finds a descriptor
    // to close first.
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (m_path.empty())
        return E_FAIL; // no file name
    // A file size limit fails the write (EFBIG) rather than end the process.
    struct sigaction current = {};
    // Only the default action is replaced; a handler the host process installed stays. The signal
    // setting holds for the whole process.
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        signal(SIGXFSZ, SIG_IGN);
    // Opened for reading too, because IStream::Read uses the same descriptor. O_CLOEXEC keeps it
    // out of programs the process starts.
    m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return ResultOf(errno);
    // The first appended sample goes to offset 0, and an error from an earlier run no longer
    // blocks samples.
    m_end = 0;
    m_error = S_OK;
    return S_OK;
}

void CFileWriterFilter::CloseFile()
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

// The graph is notified once per opened file. The return value is the first error, not necessarily
// this one, so callers that must report their own failure convert err themselves.
HRESULT CFileWriterFilter::Fail(int err)
{
    // Called with the file lock held; the first error is the one kept.
    if (SUCCEEDED(m_error)) {
        m_error = ResultOf(err);
        NotifyEvent(EC_ERRORABORT, m_error, 0);
    }
    return m_error;
}

HRESULT CFileWriterFilter::WriteAt(ULONGLONG offset, const void* data, ULONG cb, bool streaming)
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    if (m_fd < 0)
        return E_UNEXPECTED;
    if (streaming && FAILED(m_error))
        return m_error;
    int err = 0;
    // The limit is tested by subtraction because offset + cb could wrap. If this test fails,
    // WriteAll is not run and err stays 0, which the lines below turn into EFBIG.
    if (offset > ULONGLONG(INT64_MAX) - cb || !WriteAll(m_fd, data, cb, off_t(offset), err)) {
        HRESULT first = Fail(err ? err : EFBIG);
        return streaming ? first : ResultOf(err ? err : EFBIG);
    }
    // The mark only moves forward here: rewriting a 100-byte header at offset 0 of a 5000-byte
    // file leaves it at 5000, where the next untimed sample belongs.
    if (offset + cb > m_end)
        m_end = offset + cb;
    return S_OK;
}

HRESULT CFileWriterFilter::Append(const void* data, ULONG cb)
{
    ULONGLONG at;
    {
        // The inner block releases the mutex before WriteAt takes it; std::mutex is not recursive,
        // so holding it across the call would deadlock.
        std::lock_guard<std::mutex> guard(m_fileLock);
        at = m_end;
    }
    return WriteAt(at, data, cb, true);
}

HRESULT CFileWriterFilter::ReadAt(ULONGLONG offset, void* data, ULONG cb, ULONG* got)
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    *got = 0;
    if (m_fd < 0)
        return E_UNEXPECTED;
    char* p = static_cast<char*>(data);
    while (*got < cb) {
        ssize_t n = pread(m_fd, p + *got, cb - *got, off_t(offset + *got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ResultOf(errno);
        if (n == 0)
            break;
        *got += ULONG(n);
    }
    // S_FALSE marks a read cut short by the end of the file: 100 bytes asked at 950 of 1000 give
    // 50.
    return *got == cb ? S_OK : S_FALSE;
}

HRESULT CFileWriterFilter::Resize(ULONGLONG size)
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    if (m_fd < 0)
        return E_UNEXPECTED;
    if (size > ULONGLONG(INT64_MAX) || ftruncate(m_fd, off_t(size)) != 0) {
        // The size is tested again because errno means nothing when ftruncate was not called.
        int err = size > ULONGLONG(INT64_MAX) ? EFBIG : errno;
        Fail(err);
        return ResultOf(err);
    }
    // The end mark follows the new size both ways; after growing a file from 1000 to 5000 bytes,
    // appended samples start at 5000.
    m_end = size;
    return S_OK;
}

HRESULT CFileWriterFilter::Size(ULONGLONG* size)
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    if (m_fd < 0)
        return E_UNEXPECTED;
    struct stat st = {};
    if (fstat(m_fd, &st) != 0)
        return ResultOf(errno);
    *size = ULONGLONG(st.st_size);
    return S_OK;
}

HRESULT CFileWriterFilter::Flush()
{
    std::lock_guard<std::mutex> guard(m_fileLock);
    if (m_fd < 0)
        return E_UNEXPECTED;
    // EINVAL comes from targets that cannot be synchronised, such as a pipe, and does not count as
    // a failure.
    if (fdatasync(m_fd) != 0 && errno != EINVAL) {
        int err = errno;
        Fail(err);
        return ResultOf(err);
    }
    // An earlier write error is returned even if this flush worked, so Commit does not report
    // success for a file with lost data.
    return m_error;
}
