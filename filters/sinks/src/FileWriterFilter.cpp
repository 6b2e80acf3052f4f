/*
 * Writes the bytes of each sample to one file, in order of arrival and without regard to their
 * time stamps. Pause allows writing, the first sample creates the file, and Stop closes it before
 * the base class stops. Path, handle and flags are shared between the control calls and the
 * streaming thread, so each access after construction is made under the file lock.
 */
#include "FileWriterFilter.h"

#include <cstring>

#include "plat/kernel.h"

CFileWriterFilter::CFileWriterFilter(LPUNKNOWN outer, HRESULT* result)
    : CUntimedRendererFilter(NAME("Zelkora File Writer"), outer, CLSID_ZelkoraFileWriter, result)
{
}

CFileWriterFilter::~CFileWriterFilter() { CloseFile(); }

STDMETHODIMP CFileWriterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFileSinkFilter)
        return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
    return CUntimedRendererFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CFileWriterFilter::SetFileName(LPCOLESTR path, const AM_MEDIA_TYPE*)
{
    if (path == nullptr)
        return E_POINTER;
    // A new name during a run leaves the open file alone; it is used when the next file is
    // created.
    CAutoLock lock(&mFileLock);
    int n = WideCharToMultiByte(CP_ACP, 0, path, -1, mPath, int(sizeof mPath), nullptr, nullptr);
    if (n <= 0)
        mPath[0] = 0;
    mPath[sizeof mPath - 1] = 0;
    return S_OK;
}

STDMETHODIMP CFileWriterFilter::GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type)
{
    if (path == nullptr)
        return E_POINTER;
    *path = static_cast<LPOLESTR>(CoTaskMemAlloc(520));
    // The 520 bytes hold 260 UTF-16 units, and the caller frees them with CoTaskMemFree.
    if (*path == nullptr)
        return E_OUTOFMEMORY;
    {
        CAutoLock lock(&mFileLock);
        int n = MultiByteToWideChar(CP_ACP, 0, mPath, -1, *path, 260);
        if (n <= 0)
            (*path)[0] = 0;
        (*path)[259] = 0;
    }
    if (type != nullptr)
        std::memset(type, 0, sizeof *type);
    return S_OK;
}

// Packs the error code into a Win32 HRESULT: 112, a full disk, becomes 0x80070070. Zero means that
// no cause was recorded and gives plain E_FAIL.
HRESULT CFileWriterFilter::LastErrorResult()
{
    DWORD error = GetLastError();
    if (error == 0)
        return E_FAIL;
    return HRESULT((error & 0xFFFF) | 0x80070000u);
}

void CFileWriterFilter::CloseFile()
{
    CAutoLock lock(&mFileLock);
    if (mFile != INVALID_HANDLE_VALUE) {
        CloseHandle(mFile);
        mFile = INVALID_HANDLE_VALUE;
    }
}

STDMETHODIMP CFileWriterFilter::Pause()
{
    {
        CAutoLock lock(&mFileLock);
        // Only the first Pause after a Stop arms the report again, not a pause in mid-run.
        if (mStopped) {
            mStopped = false;
            mAbortSent = false;
        }
    }
    return CUntimedRendererFilter::Pause();
}

STDMETHODIMP CFileWriterFilter::Stop()
{
    {
        CAutoLock lock(&mFileLock);
        mStopped = true;
        if (mFile != INVALID_HANDLE_VALUE) {
            CloseHandle(mFile);
            mFile = INVALID_HANDLE_VALUE;
        }
    }
    return CUntimedRendererFilter::Stop();
}

HRESULT CFileWriterFilter::OnReceive(IMediaSample* sample)
{
    CAutoLock lock(&mFileLock);
    if (mStopped)
        return S_OK;
    if (mFile == INVALID_HANDLE_VALUE) {
        // CREATE_ALWAYS empties an existing file, so each run after a Stop starts over. If it
        // fails, the handle stays invalid and the next sample tries again.
        mFile = CreateFile(mPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (mFile == INVALID_HANDLE_VALUE)
            return LastErrorResult();
    }
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const LONG length = sample->GetActualDataLength();
    DWORD written = 0;
    // A write can succeed and still be short without setting an error. With the old code cleared,
    // such a case yields E_FAIL and not some unrelated cause.
    SetLastError(0);
    // An empty sample skips the write and counts as success.
    if (length > 0 && (!WriteFile(mFile, data, DWORD(length), &written, nullptr) || written != DWORD(length))) {
        hr = LastErrorResult();
        // A full disk ends the stream: upstream sees the error, and the
        // graph's owner hears of it once.
        if (!mAbortSent) {
            mAbortSent = true;
            NotifyEvent(EC_ERRORABORT, hr, 0);
        }
        return hr;
    }
    return S_OK;
}
