// The demultiplexer filter: an "Input" pin that reads the upstream
// IAsyncReader and one output pin per stream the backend describes, made
// when the input connects. One worker thread reads the packets while the
// filter is active and delivers each to its stream's pin. IMediaSeeking on
// the filter and its output pins: duration, positions, seeking.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Backend.h"
#include "plat/sources.h"

namespace platsources {

class CDemuxFilter;

class CDemuxInputPin : public CBasePin {
public:
    CDemuxInputPin(CDemuxFilter* pFilter, CCritSec* pLock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT BreakConnect() override;
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

private:
    CDemuxFilter* m_pDemux;
};

class CDemuxOutputPin : public CBaseOutputPin, public CSeekingTimeFormat {
public:
    CDemuxOutputPin(CDemuxFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR name, const StreamDesc& desc);
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;

    // IMediaSeeking, answered by the filter.
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double dRate) override;
    STDMETHODIMP GetRate(double* pdRate) override;
    STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

    const StreamDesc& Desc() const { return m_desc; }

protected:
    HRESULT TimeFormatPeer(IMediaSeeking** ppPeer) override;

private:
    CDemuxFilter* m_pDemux;
    StreamDesc m_desc;
};

class CDemuxFilter : public CBaseFilter, public CSeekingTimeFormat, public IFileSourceFilter, private ByteSource {
public:
    // aviNames: pins are named "Stream 00", "Stream 01"... as the AVI
    // splitter names them; otherwise "Video", "Audio" ("Video 2"...).
    CDemuxFilter(LPUNKNOWN pUnk, HRESULT* phr, REFCLSID clsid, bool aviNames);
    // The Windows Media reader: a source of its own (IFileSourceFilter)
    // without an input pin, output pins "Raw Video 0", "Raw Audio 1"...
    static CDemuxFilter* MakeReader(LPUNKNOWN pUnk, HRESULT* phr, REFCLSID clsid);
    ~CDemuxFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // The input connected: open the container, make the output pins.
    HRESULT OpenInput(IAsyncReader* pReader);
    void CloseInput();

    // IFileSourceFilter (the reader only)
    STDMETHODIMP Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    // IMediaSeeking
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double dRate) override;
    STDMETHODIMP GetRate(double* pdRate) override;
    STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

private:
    int Read(int64_t pos, uint8_t* buffer, int cb) override;
    int64_t Size() override;

    void StartWorker();
    void StopWorker(bool flush);
    void WorkerLoop();

    CCritSec m_lock;
    CDemuxInputPin m_input;
    std::vector<CDemuxOutputPin*> m_outputs;
    std::vector<CDemuxOutputPin*> m_retired;
    bool m_aviNames;
    bool m_reader = false;
    IBaseFilter* m_pFile = nullptr; // the reader's own file source
    IAsyncReader* m_pReader = nullptr;
    std::unique_ptr<Demuxer> m_demuxer;

    std::mutex m_seekLock; // the demuxer and the positions
    std::mutex m_workerLock; // starting and stopping the worker
    std::thread m_worker;
    std::atomic<bool> m_stopWorker{false};
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0; // 0: the duration
    REFERENCE_TIME m_lastTime = 0;
    bool m_needSeek = false;
};

} // namespace platsources
