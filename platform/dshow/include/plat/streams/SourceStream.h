// An output pin that pushes samples from a thread of its own. Pausing from
// stopped starts the thread (CMD_INIT, CMD_PAUSE); stopping ends it
// (CMD_STOP, CMD_EXIT). Run and run-to-pause send no command. The
// processing loop is virtual, and the pin may live on any CBaseFilter.
#pragma once

#include "plat/streams/AMThread.h"
#include "plat/streams/BaseOutputPin.h"

class CSource;

class PLATDSHOW_API CSourceStream : public CAMThread, public CBaseOutputPin {
public:
    CSourceStream(const TCHAR* pObjectName, HRESULT* phr, CSource* pms, LPCWSTR pName);
    // On a plain filter: the pin shares the filter's lock.
    CSourceStream(const TCHAR* pObjectName, HRESULT* phr, CBaseFilter* pFilter, CCritSec* pLock, LPCWSTR pName);
    ~CSourceStream() override;

    using CBaseOutputPin::Run;
    enum Command { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
    HRESULT Init() { return HRESULT(CallWorker(CMD_INIT)); }
    HRESULT Exit() { return HRESULT(CallWorker(CMD_EXIT)); }
    HRESULT Run() { return HRESULT(CallWorker(CMD_RUN)); }
    HRESULT Pause() { return HRESULT(CallWorker(CMD_PAUSE)); }
    HRESULT Stop() { return HRESULT(CallWorker(CMD_STOP)); }

    HRESULT Active() override;
    HRESULT Inactive() override;
    STDMETHODIMP QueryId(LPWSTR* Id) override;
    HRESULT CheckMediaType(const CMediaType* pMediaType) override;
    virtual HRESULT GetMediaType(CMediaType* pMediaType);
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;

protected:
    // S_OK: deliver; S_FALSE: end of stream; an error aborts the stream.
    virtual HRESULT FillBuffer(IMediaSample* pSample);
    virtual HRESULT OnThreadCreate() { return NOERROR; }
    virtual HRESULT OnThreadDestroy() { return NOERROR; }
    virtual HRESULT OnThreadStartPlay() { return NOERROR; }
    DWORD ThreadProc() override;
    virtual HRESULT DoBufferProcessingLoop();

    Command GetRequest() { return Command(CAMThread::GetRequest()); }
    BOOL CheckRequest(Command* pCom) { return CAMThread::CheckRequest(reinterpret_cast<DWORD*>(pCom)); }

    CSource* m_pSource;
};
