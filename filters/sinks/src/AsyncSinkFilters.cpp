/*
 * Takes samples straight from the streaming thread into a file or a sound device. Both filters
 * follow one scheme: they start out stopped, Pause clears the flag, the first sample after that
 * opens the target, and Stop sets the flag and closes it. One lock in each filter guards flag and
 * target together, and OnReceive holds it for the whole sample, so Stop comes either before or
 * after a sample. Late samples are answered with S_OK and dropped. Errors go upstream as results
 * made from the last error code.
 */
#include "AsyncSinkFilters.h"

#include <cstring>

#include "FileWriterFilter.h"

// Async File Writer

CAsyncFileWriterFilter::CAsyncFileWriterFilter(LPUNKNOWN outer, HRESULT* result)
    : CUntimedRendererFilter(NAME("Zelkora Async File Writer"), outer, CLSID_ZelkoraAsyncFileWriter, result)
{
    mWriter.SetFilePath("", true);
}

CAsyncFileWriterFilter::~CAsyncFileWriterFilter()
{
    // Covers a filter that is destroyed without a Stop.
    mWriter.Close();
}

STDMETHODIMP CAsyncFileWriterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFileSinkFilter)
        return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
    return CUntimedRendererFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CAsyncFileWriterFilter::SetFileName(LPCOLESTR path, const AM_MEDIA_TYPE*)
{
    if (path == nullptr)
        return E_POINTER;
    char narrow[260] = "";
    // A path that cannot be converted or does not fit in 260 bytes leaves an empty name, and the
    // call still returns S_OK.
    if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, int(sizeof narrow), nullptr, nullptr) <= 0)
        narrow[0] = 0;
    narrow[sizeof narrow - 1] = 0;
    CAutoLock lock(&mWriterLock);
    mWriter.SetFilePath(narrow, true);
    return S_OK;
}

STDMETHODIMP CAsyncFileWriterFilter::GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type)
{
    if (path == nullptr)
        return E_POINTER;
    *path = static_cast<LPOLESTR>(CoTaskMemAlloc(520));
    if (*path == nullptr)
        return E_OUTOFMEMORY;
    char narrow[260] = "";
    {
        // The lock is held just for the copy; the conversion works on the local buffer.
        CAutoLock lock(&mWriterLock);
        mWriter.GetFilePath(narrow);
    }
    if (MultiByteToWideChar(CP_ACP, 0, narrow, -1, *path, 260) <= 0)
        (*path)[0] = 0;
    (*path)[259] = 0;
    if (type != nullptr)
        std::memset(type, 0, sizeof *type);
    return S_OK;
}

STDMETHODIMP CAsyncFileWriterFilter::Pause()
{
    {
        CAutoLock lock(&mWriterLock);
        // Pause also comes on the way from running to paused. The error report is armed again only
        // after a Stop, so a pause in mid-run does not repeat it.
        if (mStopped) {
            mStopped = false;
            mAbortSent = false;
        }
    }
    return CUntimedRendererFilter::Pause();
}

STDMETHODIMP CAsyncFileWriterFilter::Stop()
{
    {
        // Close lets the writes in flight finish: nothing written is lost.
        CAutoLock lock(&mWriterLock);
        // Flag and close belong under one lock: a sample between them would find the writer closed
        // and create the file anew.
        mStopped = true;
        mWriter.Close();
    }
    return CUntimedRendererFilter::Stop();
}

HRESULT CAsyncFileWriterFilter::OnReceive(IMediaSample* sample)
{
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    CAutoLock lock(&mWriterLock);
    if (mStopped)
        return S_OK;
    // Clears an older error of this thread, which LastErrorResult would otherwise report as the
    // cause.
    SetLastError(0);
    if (!mWriter.IsOpen()) {
        if (!mWriter.Create() || !mWriter.Open())
            return CFileWriterFilter::LastErrorResult();
    }
    if (!mWriter.WriteData(data, ULONG(sample->GetActualDataLength()))) {
        hr = CFileWriterFilter::LastErrorResult();
        // The graph is told once per run, while each failing sample still returns its error
        // upstream.
        if (!mAbortSent) {
            mAbortSent = true;
            NotifyEvent(EC_ERRORABORT, hr, 0);
        }
        return hr;
    }
    return S_OK;
}

// Wave Out Renderer

CWaveOutRendererFilter::CWaveOutRendererFilter(LPUNKNOWN outer, HRESULT* result)
    : CUntimedRendererFilter(NAME("Zelkora Wave Out Renderer"), outer, CLSID_ZelkoraWaveOutRenderer, result)
{
    // These values stay in force if the connected type has no usable wave format.
    mDevice.SetAudioInfo(2, 16, 44100);
    mDevice.Create();
}

CWaveOutRendererFilter::~CWaveOutRendererFilter() { mDevice.Close(); }

STDMETHODIMP CWaveOutRendererFilter::Pause()
{
    {
        CAutoLock lock(&mDeviceLock);
        mStopped = false;
    }
    return CUntimedRendererFilter::Pause();
}

STDMETHODIMP CWaveOutRendererFilter::Stop()
{
    {
        CAutoLock lock(&mDeviceLock);
        mStopped = true;
        mDevice.Close();
    }
    return CUntimedRendererFilter::Stop();
}

HRESULT CWaveOutRendererFilter::OnReceive(IMediaSample* sample)
{
    CAutoLock lock(&mDeviceLock);
    if (mStopped)
        return S_OK;
    SetLastError(0);
    if (!mDevice.IsOpen()) {
        // The type is read at each opening, so a format agreed while the filter was stopped takes
        // effect with the next run.
        const CMediaType& type = mPin->CurrentMediaType();
        // The fields up to nBlockAlign take 2 + 2 + 4 + 4 + 2 = 14 bytes, and wBitsPerSample ends
        // at 16. A 14-byte block is accepted and counts as 16-bit.
        if (*type.FormatType() == FORMAT_WaveFormatEx && type.Format() != nullptr && type.FormatLength() >= 14) {
            const WAVEFORMATEX* format = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
            // Bits come only from a block that holds them.
            USHORT bits = type.FormatLength() >= 16 ? format->wBitsPerSample : 16;
            mDevice.SetAudioInfo(format->nChannels, bits, format->nSamplesPerSec);
        }
        if (!mDevice.Open())
            return CFileWriterFilter::LastErrorResult();
    }
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    if (!mDevice.WriteData(data, ULONG(sample->GetActualDataLength())))
        return CFileWriterFilter::LastErrorResult();
    return S_OK;
}
