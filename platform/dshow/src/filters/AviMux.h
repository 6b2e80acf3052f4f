// The AVI multiplexer (CLSID_AviDest): inputs "Input 01", "Input 02", ...
// (a new free one appears as the last connects), audio (WAVEFORMATEX) or
// video (VIDEOINFOHEADER), each with IAMStreamControl; one output "AVI Out"
// of MEDIATYPE_Stream/MEDIASUBTYPE_Avi that connects only to a pin with
// IStream (the file writer's).
//
// The file: RIFF 'AVI ' with hdrl (avih, one strl per stream with strh,
// strf and an OpenDML super index 'indx', odml/dmlh), then 'movi' with the
// chunks in the order they arrive, an OpenDML standard index 'ix##' per
// stream at the end of each movi, and idx1 for the first RIFF. Beyond
// 1 GiB a RIFF is closed and the data goes on in 'AVIX' RIFFs (OpenDML).
// Chunks are written through the output peer's IStream as samples come;
// the headers and indexes are written when the filter stops, after the
// writer stopped, so a file cut short still holds every chunk written.
//
// IConfigInterleaving: both capture and full modes write chunks as they
// arrive (our sources deliver in time order); the mode and interleaving
// are kept and answered.
#pragma once

#include "StreamControl.h"

#include "plat/streams.h"

#include <memory>
#include <mutex>
#include <vector>

class CAviMuxFilter;

class CAviMuxInput : public CBaseInputPin, public CStreamControl {
public:
    CAviMuxInput(CAviMuxFilter* pMux, CCritSec* pLock, HRESULT* phr, LPCWSTR name, int index);
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    HRESULT Active() override;

    bool AtEnd() const { return m_atEnd; }
    int Index() const { return m_index; }

private:
    CAviMuxFilter* m_pMux;
    int m_index;
    bool m_atEnd = false;
};

class CAviMuxOutput : public CBaseOutputPin {
public:
    CAviMuxOutput(CAviMuxFilter* pMux, CCritSec* pLock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT CheckConnect(IPin* pPin) override;
    HRESULT BreakConnect() override;
    // The file goes through IStream; the allocator agreed with the peer
    // carries no samples.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    IStream* Stream() { return m_stream; }

private:
    IStream* m_stream = nullptr;
};

class CAviMuxFilter : public CBaseFilter, public IConfigInterleaving, public CSeekingTimeFormat {
public:
    CAviMuxFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CAviMuxFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;

    // IConfigInterleaving
    STDMETHODIMP put_Mode(InterleavingMode mode) override;
    STDMETHODIMP get_Mode(InterleavingMode* pMode) override;
    STDMETHODIMP put_Interleaving(const REFERENCE_TIME* prtInterleave, const REFERENCE_TIME* prtPreroll) override;
    STDMETHODIMP get_Interleaving(REFERENCE_TIME* prtInterleave, REFERENCE_TIME* prtPreroll) override;

    // IMediaSeeking: the position and duration are the time written so
    // far (media time only); the file cannot be sought.
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP SetPositions(LONGLONG*, DWORD, LONGLONG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double dRate) override { return dRate == 1.0 ? S_OK : E_NOTIMPL; }
    STDMETHODIMP GetRate(double* pdRate) override;
    STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

    // From the inputs.
    HRESULT WriteChunk(int input, const BYTE* data, LONG length, bool keyFrame);
    void InputEnded();
    void KeepOneFree();

    // The largest size of one RIFF before the next begins.
    static constexpr unsigned long long kRiffLimit = 1ULL << 30;

private:
    struct Chunk {
        unsigned long long offset; // of the chunk's data
        DWORD size;
        bool key;
    };
    struct Stream {
        int input;
        CMediaType type;
        DWORD fourcc;     // '00wb', '01dc' ...
        DWORD ixFourcc;   // 'ix00'
        unsigned long long bytes = 0;
        DWORD chunks = 0;
        DWORD maxChunk = 0;
        std::vector<Chunk> current;   // chunks of the RIFF being written
        struct IndexEntry {
            unsigned long long offset;
            DWORD size;
            DWORD duration;
        };
        std::vector<IndexEntry> indexes; // the ix## chunks written
    };
    struct Riff {
        unsigned long long start; // of 'RIFF'
        unsigned long long movi;  // of the movi LIST
    };
    struct LegacyEntry {
        int stream;
        unsigned long long offset;
        DWORD size;
        bool key;
    };

    HRESULT BeginFile();
    HRESULT FinishFile();
    HRESULT WriteAt(unsigned long long offset, const void* data, size_t size);
    HRESULT WriteIndexes(); // the ix## of the current RIFF
    HRESULT CloseRiff(bool last);
    HRESULT WriteHeaders();
    unsigned HeaderBytes() const;
    Stream* StreamOf(int input);
    REFERENCE_TIME Written();

    CCritSec m_lock;
    std::vector<std::unique_ptr<CAviMuxInput>> m_inputs;
    std::unique_ptr<CAviMuxOutput> m_output;
    InterleavingMode m_mode = INTERLEAVE_FULL;
    REFERENCE_TIME m_interleave = 10000000, m_preroll = 0;

    std::mutex m_writeLock; // the file's state, against the streaming threads
    bool m_writing = false;
    HRESULT m_error = S_OK;
    std::vector<Stream> m_streams;
    std::vector<Riff> m_riffs;
    std::vector<LegacyEntry> m_legacy; // idx1 of the first RIFF
    unsigned long long m_end = 0;      // where the next chunk goes
};
