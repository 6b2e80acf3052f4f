#pragma once

#include "UntimedRendererFilter.h"

// "Zelkora File Writer": writes every sample's bytes to a file in arrival
// order with synchronous writes. The file opens (created anew) at the first
// sample after a stop and closes at stop. A failed write is returned from
// Receive and aborts the graph's stream (EC_ERRORABORT, once a run); what
// was written stays in the file.
class CFileWriterFilter : public CUntimedRendererFilter, public IFileSinkFilter {
public:
    CFileWriterFilter(LPUNKNOWN outer, HRESULT* result);
    ~CFileWriterFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP SetFileName(LPCOLESTR path, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type) override;

    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    HRESULT OnReceive(IMediaSample* sample) override;

    // GetLastError as an HRESULT; an error of 0 is still a failure.
    static HRESULT LastErrorResult();

private:
    void CloseFile();

    char mPath[260] = "";
    // Guards the handle and the stopped flag, never the filter lock: a
    // sample that arrives after Stop can neither reopen nor empty the file,
    // and a write under way ends before the file closes.
    CCritSec mFileLock;
    HANDLE mFile = INVALID_HANDLE_VALUE;
    bool mStopped = true;
    bool mAbortSent = false;
};
