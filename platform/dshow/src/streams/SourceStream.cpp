/*
 * Runs a worker thread that fills and delivers samples for one output pin. Active creates the
 * thread and sends it the init and pause commands; Inactive sends stop and exit. ThreadProc takes
 * the commands in turn, and DoBufferProcessingLoop produces samples until a stop command, the end
 * of the data or a failure. A subclass supplies FillBuffer and the media type, since the defaults
 * here return errors.
 */
#include "plat/streams/SourceStream.h"

#include "../WideText.h"
#include "plat/streams/Source.h"

CSourceStream::CSourceStream(const TCHAR* pObjectName, HRESULT* phr, CSource* ps, LPCWSTR pPinName)
    : CAMThread(phr), CBaseOutputPin(pObjectName, ps, ps->pStateLock(), phr, pPinName), m_pSource(ps)
{
    HRESULT hr = ps->AddPin(this);
    if (FAILED(hr) && phr != nullptr)
        *phr = hr;
}

CSourceStream::CSourceStream(const TCHAR* pObjectName, HRESULT* phr, CBaseFilter* pFilter, CCritSec* pLock,
                             LPCWSTR pPinName)
    : CAMThread(phr), CBaseOutputPin(pObjectName, pFilter, pLock, phr, pPinName), m_pSource(nullptr)
{
}

CSourceStream::~CSourceStream()
{
    if (m_pSource != nullptr)
        m_pSource->RemovePin(this);
}

STDMETHODIMP CSourceStream::QueryId(LPWSTR* Id)
{
    if (m_pSource == nullptr)
        return CBaseOutputPin::QueryId(Id);
    // FindPinNumber gives -1 for an unknown pin, which becomes 0 here; index 0 becomes id 1, the
    // form that CSource::FindPin reads back.
    int i = 1 + m_pSource->FindPinNumber(this);
    if (i < 1)
        return VFW_E_NOT_FOUND;
    std::u16string text = platdshow::Utf8ToWide(std::to_string(i).c_str());
    return platdshow::WideToTaskMem(text.c_str(), Id);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* pMediaType)
{
    CAutoLock lock(m_pLock);
    CMediaType mt;
    GetMediaType(&mt);
    return mt == *pMediaType ? NOERROR : E_FAIL;
}

HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    CAutoLock lock(m_pLock);
    if (iPosition < 0)
        return E_INVALIDARG;
    // There is a single type, at position 0.
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    return GetMediaType(pMediaType);
}

HRESULT CSourceStream::FillBuffer(IMediaSample*) { return E_NOTIMPL; }

HRESULT CSourceStream::Active()
{
    CAutoLock lock(m_pLock);
    if (m_pFilter->IsActive())
        return S_FALSE;
    if (!IsConnected())
        return NOERROR;
    // The base call comes first because it readies the allocator, and the worker asks for buffers
    // as soon as Pause starts it.
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    if (!Create())
        return E_FAIL;
    hr = Init();
    if (FAILED(hr))
        return hr;
    return Pause();
}

HRESULT CSourceStream::Inactive()
{
    CAutoLock lock(m_pLock);
    if (!IsConnected())
        return NOERROR;
    // Decommitting first frees a thread that waits for a buffer.
    HRESULT hr = CBaseOutputPin::Inactive();
    if (FAILED(hr))
        return hr;
    if (ThreadExists()) {
        hr = Stop();
        if (FAILED(hr))
            return hr;
        hr = Exit();
        if (FAILED(hr))
            return hr;
        Close();
    }
    return NOERROR;
}

DWORD CSourceStream::ThreadProc()
{
    // Nothing but CMD_INIT is accepted first, and its reply carries the result of OnThreadCreate
    // back to Init.
    Command com;
    do {
        com = GetRequest();
        if (com != CMD_INIT)
            Reply(DWORD(E_UNEXPECTED));
    } while (com != CMD_INIT);

    HRESULT hr = OnThreadCreate();
    if (FAILED(hr)) {
        OnThreadDestroy();
        Reply(DWORD(hr));
        return 1;
    }
    Reply(NOERROR);

    Command cmd;
    do {
        cmd = GetRequest();
        switch (cmd) {
        case CMD_EXIT:
            Reply(NOERROR);
            break;
        case CMD_RUN:
        case CMD_PAUSE:
            // The reply comes before the loop: the sender waits for it, and the loop may run until
            // the next stop.
            Reply(NOERROR);
            DoBufferProcessingLoop();
            break;
        case CMD_STOP:
            Reply(NOERROR);
            break;
        default:
            Reply(DWORD(E_NOTIMPL));
            break;
        }
    } while (cmd != CMD_EXIT);

    OnThreadDestroy();
    return 0;
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    Command com;
    OnThreadStartPlay();
    do {
        while (!CheckRequest(&com)) {
            IMediaSample* pSample = nullptr;
            HRESULT hr = GetDeliveryBuffer(&pSample, nullptr, nullptr, 0);
            if (FAILED(hr)) {
                // Decommitted: wait for the command that follows.
                Sleep(1);
                continue;
            }
            hr = FillBuffer(pSample);
            // S_FALSE from FillBuffer means that the data has ended. After an early return the
            // thread waits in ThreadProc for its next command.
            if (hr == S_OK) {
                hr = Deliver(pSample);
                pSample->Release();
                if (hr != S_OK)
                    return S_OK;
            } else if (hr == S_FALSE) {
                pSample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                pSample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        }
        // CheckRequest only looks at a pending command. Run and pause need just an answer, as
        // samples already flow. CMD_STOP gets none here: it stays pending, so ThreadProc fetches
        // it again and replies. Answering it here would leave ThreadProc waiting for another
        // command.
        if (com == CMD_RUN || com == CMD_PAUSE) {
            Reply(NOERROR);
        } else if (com != CMD_STOP) {
            Reply(DWORD(E_UNEXPECTED));
        }
    } while (com != CMD_STOP);
    return S_FALSE;
}
