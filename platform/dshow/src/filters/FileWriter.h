// The file writer (CLSID_FileWriter): writes what reaches its one input pin
// "in" into the file that IFileSinkFilter names.
//
// MEDIATYPE_Stream samples go to the byte offset of their start time
// (64 bits); samples of other types, and stream samples without a time,
// follow the last byte written. The file is created, or truncated, when
// the filter pauses from stopped, so an older longer file leaves no tail;
// it stays open after stop, so that an upstream multiplexer can still
// write its header through the pin's IStream while it stops, until the
// next start, a new name, or the filter's end. Data goes to the file at
// once (no cache of our own).
//
// A write that fails (disk full, a removed medium, a file size limit) is
// remembered: the graph gets EC_ERRORABORT with the error, the sample and
// every later sample answer it, and what was written before stays as it
// is; writes through IStream are still tried, so a multiplexer can finish
// its header in what fits. SIGXFSZ is ignored once a file is open, so a size limit fails the
// write instead of ending the process.
#pragma once

#include "plat/streams.h"

#include <mutex>
#include <string>

class CFileWriterFilter;

class CFileWriterPin : public CRenderedInputPin, public IStream {
public:
    CFileWriterPin(CFileWriterFilter* pFilter, CCritSec* pLock, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }
    HRESULT Active() override;

    // ISequentialStream and IStream, at the stream's own position.
    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override;
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD grfCommitFlags) override;
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

private:
    CFileWriterFilter* m_pWriter;
    ULONGLONG m_position = 0; // IStream's position
};

class CFileWriterFilter : public CBaseFilter, public IFileSinkFilter2 {
public:
    CFileWriterFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CFileWriterFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    // IFileSinkFilter2
    STDMETHODIMP SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP SetMode(DWORD dwFlags) override;
    STDMETHODIMP GetMode(DWORD* pdwFlags) override;

    // The file, for the pin. Each answers S_OK or the error of the write.
    HRESULT OpenFile();
    // Samples stop at the first error; writes through IStream are still
    // tried after it (a multiplexer finishing its header in what fits),
    // and each failing one answers its error.
    HRESULT WriteAt(ULONGLONG offset, const void* data, ULONG cb, bool streaming);
    HRESULT Append(const void* data, ULONG cb);
    HRESULT ReadAt(ULONGLONG offset, void* data, ULONG cb, ULONG* got);
    HRESULT Resize(ULONGLONG size);
    HRESULT Size(ULONGLONG* size);
    HRESULT Flush();

private:
    HRESULT Fail(int err);
    void CloseFile();

    CCritSec m_lock;
    CFileWriterPin m_pin;
    std::u16string m_name;
    std::string m_path;
    DWORD m_mode = 0;
    std::mutex m_fileLock; // the file and its error, against the streaming thread
    int m_fd = -1;
    ULONGLONG m_end = 0; // the byte after the last one written
    HRESULT m_error = S_OK;
};
