/*
 * Splits a byte stream into its elementary streams and pushes the packets downstream from a worker
 * thread. The bytes come through IAsyncReader, either from the peer of the input pin or, in reader
 * mode, from an inner file source that Load creates; both ways meet in OpenInput, which builds the
 * demuxer and the output pins, and CloseInput takes them down. Pause, Stop and SetPositions start
 * or join the worker under m_workerLock. The worker makes its demuxer calls under m_seekLock, so
 * m_seekLock must not be held while the worker is joined.
 */
#include "Demux.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "Builtin.h"
#include "Classes.h"

namespace platsources {

namespace {

const DWORD kSeekingCaps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                           AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;

// The reader naming wins over the AVI one. index counts all streams from 0, while nth counts from
// 1 within video or audio. Stream 1, as the second audio stream, becomes "Raw Audio 1" in a
// reader, "Stream 01" in the AVI splitter and "Audio 2" elsewhere; the first audio stream there is
// plain "Audio".
std::u16string PinName(bool avi, bool reader, int index, bool video, int nth)
{
    std::string name;
    if (reader) {
        name = std::string(video ? "Raw Video " : "Raw Audio ") + std::to_string(index);
    } else if (avi) {
        char text[24];
        snprintf(text, sizeof text, "Stream %02d", index);
        name = text;
    } else {
        name = video ? "Video" : "Audio";
        if (nth > 1)
            name += " " + std::to_string(nth);
    }
    // Widening char by char is correct only because the names are pure ASCII.
    return std::u16string(name.begin(), name.end());
}

} // namespace

// The input pin.

CDemuxInputPin::CDemuxInputPin(CDemuxFilter* pFilter, CCritSec* pLock, HRESULT* phr)
    : CBasePin(NAME("Demux input"), pFilter, pLock, phr, u"Input", PINDIR_INPUT), m_pDemux(pFilter)
{
}

// Only the major type is tested. Whether the content can be split is found out later, when
// CompleteConnect opens it.
HRESULT CDemuxInputPin::CheckMediaType(const CMediaType* pmt)
{
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
}

// Data is pulled, so a peer without IAsyncReader is refused here. The interface is only probed and
// released; CompleteConnect asks for it again.
HRESULT CDemuxInputPin::CheckConnect(IPin* pPin)
{
    HRESULT hr = CBasePin::CheckConnect(pPin);
    if (FAILED(hr))
        return hr;
    IAsyncReader* reader = nullptr;
    hr = pPin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
    if (FAILED(hr))
        return E_NOINTERFACE;
    reader->Release();
    return S_OK;
}

// Opens the stream as part of connecting, so the output pins exist as soon as the input is
// connected, and a stream that cannot be opened makes the connection fail. OpenInput takes its own
// reference, which is why the local one is released in either case.
HRESULT CDemuxInputPin::CompleteConnect(IPin* pReceivePin)
{
    IAsyncReader* reader = nullptr;
    HRESULT hr = pReceivePin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
    if (FAILED(hr))
        return hr;
    hr = m_pDemux->OpenInput(reader);
    reader->Release();
    return hr;
}

// The output pins depend on the input: they are disconnected and retired before the input pin lets
// go of its peer.
HRESULT CDemuxInputPin::BreakConnect()
{
    m_pDemux->CloseInput();
    return CBasePin::BreakConnect();
}

// The output pins.

CDemuxOutputPin::CDemuxOutputPin(CDemuxFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR name,
                                 const StreamDesc& desc)
    : CBaseOutputPin(NAME("Demux output"), pFilter, pLock, phr, name), m_pDemux(pFilter), m_desc(desc)
{
}

HRESULT CDemuxOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Accepts nothing but the stream's own type, down to the bytes of the format block, since packets
// are passed on unconverted.
HRESULT CDemuxOutputPin::CheckMediaType(const CMediaType* pmt)
{
    const CMediaType& own = m_desc.type;
    if (*pmt->Type() != *own.Type() || *pmt->Subtype() != *own.Subtype())
        return S_FALSE;
    if (*pmt->FormatType() != *own.FormatType() || pmt->FormatLength() != own.FormatLength())
        return S_FALSE;
    // The length test keeps memcmp away from format pointers that may be null when there is no
    // format block.
    if (own.FormatLength() > 0 && memcmp(pmt->Format(), own.Format(), own.FormatLength()) != 0)
        return S_FALSE;
    return S_OK;
}

HRESULT CDemuxOutputPin::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    *pMediaType = m_desc.type;
    return S_OK;
}

// Raises the downstream wishes to a minimum and leaves larger ones alone: a request for 3 buffers
// becomes 8, one for 20 stays. The allocator may settle on other values; only a smaller buffer
// size is refused, the granted count is not tested.
HRESULT CDemuxOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps)
{
    if (pProps->cBuffers < 8)
        pProps->cBuffers = 8;
    if (pProps->cbBuffer < m_desc.bufferSize)
        pProps->cbBuffer = m_desc.bufferSize;
    if (pProps->cbAlign < 1)
        pProps->cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pProps, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < pProps->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CDemuxOutputPin::TimeFormatPeer(IMediaSeeking** ppPeer)
{
    *ppPeer = m_pDemux;
    m_pDemux->AddRef();
    return S_OK;
}

// Seeking on any output pin is forwarded to the filter, so it moves all streams together.
STDMETHODIMP CDemuxOutputPin::GetCapabilities(DWORD* p) { return m_pDemux->GetCapabilities(p); }
STDMETHODIMP CDemuxOutputPin::GetDuration(LONGLONG* p) { return m_pDemux->GetDuration(p); }
STDMETHODIMP CDemuxOutputPin::GetStopPosition(LONGLONG* p) { return m_pDemux->GetStopPosition(p); }
STDMETHODIMP CDemuxOutputPin::GetCurrentPosition(LONGLONG* p) { return m_pDemux->GetCurrentPosition(p); }
STDMETHODIMP CDemuxOutputPin::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                           DWORD dwStopFlags)
{
    return m_pDemux->SetPositions(pCurrent, dwCurrentFlags, pStop, dwStopFlags);
}
STDMETHODIMP CDemuxOutputPin::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    return m_pDemux->GetPositions(pCurrent, pStop);
}
STDMETHODIMP CDemuxOutputPin::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    return m_pDemux->GetAvailable(pEarliest, pLatest);
}
STDMETHODIMP CDemuxOutputPin::SetRate(double dRate) { return m_pDemux->SetRate(dRate); }
STDMETHODIMP CDemuxOutputPin::GetRate(double* pdRate) { return m_pDemux->GetRate(pdRate); }
STDMETHODIMP CDemuxOutputPin::GetPreroll(LONGLONG* p) { return m_pDemux->GetPreroll(p); }

// The filter.

CDemuxFilter::CDemuxFilter(LPUNKNOWN pUnk, HRESULT* phr, REFCLSID clsid, bool aviNames)
    : CBaseFilter(NAME("Demultiplexer"), pUnk, &m_lock, clsid), m_input(this, &m_lock, phr), m_aviNames(aviNames)
{
}

// Builds the variant without an input pin. m_reader must be set before the object is handed out,
// because it decides the pin count, the pin names and whether IFileSourceFilter is offered.
CDemuxFilter* CDemuxFilter::MakeReader(LPUNKNOWN pUnk, HRESULT* phr, REFCLSID clsid)
{
    CDemuxFilter* p = new (std::nothrow) CDemuxFilter(pUnk, phr, clsid, false);
    if (p == nullptr) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
    p->m_reader = true;
    return p;
}

// Reader mode only. Runs a private file source filter and reads from its output pin directly,
// without connecting a pin. Each step runs only if the one before succeeded, and a failure
// anywhere drops the inner filter again, so that Load can be retried; after a success a second
// Load is refused.
STDMETHODIMP CDemuxFilter::Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(pszFileName, E_POINTER);
    if (!m_reader)
        return E_NOTIMPL;
    CAutoLock hold(&m_lock);
    if (m_pFile != nullptr)
        return E_UNEXPECTED;
    HRESULT hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(&m_pFile));
    if (FAILED(hr))
        return hr;
    IFileSourceFilter* file = nullptr;
    hr = m_pFile->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
        hr = file->Load(pszFileName, pmt);
        file->Release();
    }
    IPin* pin = nullptr;
    if (SUCCEEDED(hr))
        hr = m_pFile->FindPin(u"Output", &pin);
    IAsyncReader* reader = nullptr;
    if (SUCCEEDED(hr)) {
        hr = pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
        pin->Release();
    }
    if (SUCCEEDED(hr)) {
        hr = OpenInput(reader);
        reader->Release();
    }
    if (FAILED(hr)) {
        m_pFile->Release();
        m_pFile = nullptr;
    }
    return hr;
}

STDMETHODIMP CDemuxFilter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt)
{
    CheckPointer(ppszFileName, E_POINTER);
    *ppszFileName = nullptr;
    if (!m_reader)
        return E_NOTIMPL;
    CAutoLock hold(&m_lock);
    if (m_pFile == nullptr)
        return E_FAIL;
    IFileSourceFilter* file = nullptr;
    HRESULT hr = m_pFile->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
        hr = file->GetCurFile(ppszFileName, pmt);
        file->Release();
    }
    return hr;
}

// The order matters: the worker uses the demuxer and the pins, so it is joined first. CloseInput
// then moves the remaining pins to m_retired, so the loop deletes the current pins as well as
// those of earlier inputs.
CDemuxFilter::~CDemuxFilter()
{
    StopWorker(false);
    CloseInput();
    if (m_pFile != nullptr)
        m_pFile->Release();
    for (CDemuxOutputPin* pin : m_retired)
        delete pin;
}

HRESULT CDemuxFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    if (riid == IID_IFileSourceFilter && m_reader)
        return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CDemuxFilter::GetPinCount() { return (m_reader ? 0 : 1) + static_cast<int>(m_outputs.size()); }

// Index 0 is the input pin and outputs follow from 1. A reader has no input pin, so its index is
// shifted by one: GetPin(0) becomes 1 and yields m_outputs[0].
CBasePin* CDemuxFilter::GetPin(int n)
{
    if (m_reader)
        ++n;
    if (n == 0)
        return &m_input;
    if (n > 0 && static_cast<size_t>(n) <= m_outputs.size())
        return m_outputs[static_cast<size_t>(n - 1)];
    return nullptr;
}

// Returns the number of bytes read, 0 at or past the end and -1 on failure. The request is cut to
// what is left: with a total of 1000, a read of 64 bytes at 990 asks for 10.
int CDemuxFilter::Read(int64_t pos, uint8_t* buffer, int cb)
{
    if (m_pReader == nullptr || cb < 0)
        return -1;
    LONGLONG total = 0, available = 0;
    if (FAILED(m_pReader->Length(&total, &available)))
        return -1;
    if (pos >= total)
        return 0;
    LONG n = static_cast<LONG>(std::min<LONGLONG>(cb, total - pos));
    HRESULT hr = m_pReader->SyncRead(pos, n, buffer);
    return FAILED(hr) ? -1 : n;
}

int64_t CDemuxFilter::Size()
{
    LONGLONG total = 0, available = 0;
    if (m_pReader == nullptr || FAILED(m_pReader->Length(&total, &available)))
        return -1;
    return total;
}

// Callers may already hold m_lock, as Load does, and CloseInput takes it once more, so the lock
// has to be recursive.
HRESULT CDemuxFilter::OpenInput(IAsyncReader* pReader)
{
    CAutoLock hold(&m_lock);
    CloseInput();
    // The reader must be in place before OpenDemuxer runs, because Read and Size, through which
    // this filter serves as the demuxer's source, fail without it.
    m_pReader = pReader;
    m_pReader->AddRef();
    HRESULT hr = S_OK;
    std::unique_ptr<Demuxer> demuxer = OpenDemuxer(this, &hr);
    if (demuxer == nullptr) {
        m_pReader->Release();
        m_pReader = nullptr;
        // A null demuxer with a success code still has to fail the connection, hence the
        // substitute error.
        return FAILED(hr) ? hr : VFW_E_UNSUPPORTED_STREAM;
    }
    int videos = 0, audios = 0;
    for (int i = 0; i < demuxer->StreamCount(); ++i) {
        const StreamDesc& desc = demuxer->Stream(i);
        int nth = desc.video ? ++videos : ++audios;
        std::u16string name = PinName(m_aviNames, m_reader, i, desc.video, nth);
        HRESULT hrPin = S_OK;
        CDemuxOutputPin* pin = new (std::nothrow) CDemuxOutputPin(this, &m_lock, &hrPin, name.c_str(), desc);
        if (pin == nullptr || FAILED(hrPin)) {
            delete pin;
            continue;
        }
        m_outputs.push_back(pin);
    }
    m_demuxer = std::move(demuxer);
    m_start = 0;
    // A stop of 0 means that none is set, and the duration is used in its place. m_needSeek stays
    // false because a freshly opened demuxer already stands at the beginning.
    m_stop = 0;
    m_needSeek = false;
    // Tells pin enumerators that the set of pins has changed.
    IncrementPinVersion();
    return S_OK;
}

// Also runs when nothing is open, as at the start of OpenInput, and then changes nothing.
void CDemuxFilter::CloseInput()
{
    CAutoLock hold(&m_lock);
    for (CDemuxOutputPin* pin : m_outputs) {
        IPin* peer = pin->GetConnected();
        if (peer != nullptr) {
            // Both ends are disconnected, since IPin::Disconnect only clears the side it is called
            // on.
            peer->Disconnect();
            pin->Disconnect();
        }
        // The graph or a caller may still hold the pin: it lives as long
        // as the filter.
        m_retired.push_back(pin);
    }
    if (!m_outputs.empty())
        IncrementPinVersion();
    m_outputs.clear();
    // The demuxer reads through m_pReader, so it goes before the reader is released.
    m_demuxer.reset();
    if (m_pReader != nullptr) {
        m_pReader->Release();
        m_pReader = nullptr;
    }
}

STDMETHODIMP CDemuxFilter::Pause()
{
    // The state is taken before the base call changes it. Only the step out of the stopped state
    // starts a worker; going from running to paused leaves the present one alone. The base call
    // comes first because it commits the allocators from which the worker takes its buffers.
    bool wasStopped = m_State == State_Stopped;
    HRESULT hr = CBaseFilter::Pause();
    if (SUCCEEDED(hr) && wasStopped && m_demuxer != nullptr) {
        std::lock_guard<std::mutex> hold(m_workerLock);
        StartWorker();
    }
    return hr;
}

STDMETHODIMP CDemuxFilter::Stop()
{
    // The flag is set first so that delivery failures caused by stopping are not taken for errors.
    // CBaseFilter::Stop then decommits the allocators, which wakes a worker blocked in
    // GetDeliveryBuffer; joining before that could wait forever.
    m_stopWorker = true;
    HRESULT hr = CBaseFilter::Stop();
    std::lock_guard<std::mutex> hold(m_workerLock);
    StopWorker(false);
    return hr;
}

void CDemuxFilter::StartWorker()
{
    // A worker that ran to the end by itself is still joinable, and assigning to a joinable
    // std::thread terminates the process, so it is joined here first.
    StopWorker(false);
    m_stopWorker = false;
    m_worker = std::thread([this] { WorkerLoop(); });
}

// With flush set, the flush begins before the join, because it frees a worker that is blocked in a
// downstream call, and ends after it, so that no old sample can follow the flush. Without flush,
// the caller must make sure that the worker can get out by itself.
void CDemuxFilter::StopWorker(bool flush)
{
    if (!m_worker.joinable())
        return;
    m_stopWorker = true;
    if (flush) {
        for (CDemuxOutputPin* pin : m_outputs) {
            if (pin->IsConnected())
                pin->DeliverBeginFlush();
        }
    }
    m_worker.join();
    if (flush) {
        for (CDemuxOutputPin* pin : m_outputs) {
            if (pin->IsConnected())
                pin->DeliverEndFlush();
        }
    }
}

// Runs on the worker thread from one start position to the stop, the end of the data, an error or
// a stop request.
void CDemuxFilter::WorkerLoop()
{
    REFERENCE_TIME start, stop;
    {
        std::lock_guard<std::mutex> hold(m_seekLock);
        // The first run after opening from position 0 needs no seek. Setting m_needSeek afterwards
        // makes each later run seek, so that Stop followed by Pause begins at m_start again and
        // not where the demuxer was left.
        if (m_needSeek || m_start > 0)
            m_demuxer->Seek(m_start);
        m_needSeek = true;
        start = m_start;
        stop = m_stop > 0 ? m_stop : m_demuxer->Duration();
        m_lastTime = start;
    }
    std::vector<bool> done(m_outputs.size(), false);
    std::vector<bool> fresh(m_outputs.size(), true);
    for (size_t i = 0; i < m_outputs.size(); ++i) {
        // Unconnected pins count as done from the beginning, so their packets are dropped and they
        // do not keep the loop alive.
        if (m_outputs[i]->IsConnected())
            m_outputs[i]->DeliverNewSegment(start, stop, 1.0);
        else
            done[i] = true;
    }
    Packet packet;
    bool failed = false;
    while (!m_stopWorker) {
        if (std::all_of(done.begin(), done.end(), [](bool d) { return d; }))
            break;
        int r;
        {
            // The lock covers the read only. Delivery can block for long, for example on a paused
            // renderer, and the position queries must still get through.
            std::lock_guard<std::mutex> hold(m_seekLock);
            r = m_demuxer->ReadPacket(&packet);
        }
        if (r == 0)
            break;
        if (r < 0) {
            failed = true;
            break;
        }
        size_t index = static_cast<size_t>(packet.stream);
        if (index >= m_outputs.size() || done[index])
            continue;
        CDemuxOutputPin* pin = m_outputs[index];
        // A stream ends with its first packet that starts at or after the stop. The others go on
        // until they are done too.
        if (packet.hasTime && m_stop > 0 && packet.start >= m_stop) {
            done[index] = true;
            continue;
        }
        size_t offset = 0;
        // A packet larger than a sample buffer is sent in pieces: 10000 bytes through buffers of
        // 4096 go out as 4096, 4096 and 1808. Only the first piece carries the times and the sync
        // and discontinuity flags. An empty packet sends nothing.
        while (offset < packet.data.size() && !m_stopWorker) {
            IMediaSample* sample = nullptr;
            // No buffer is to be had once the allocator is decommitted. This is treated as a stop
            // request, so neither an error nor an end of stream is sent.
            if (FAILED(pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
                m_stopWorker = true;
                break;
            }
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            size_t n = std::min(packet.data.size() - offset, static_cast<size_t>(sample->GetSize()));
            memcpy(data, packet.data.data() + offset, n);
            sample->SetActualDataLength(static_cast<LONG>(n));
            if (offset == 0) {
                if (packet.hasTime) {
                    // Sample times count from the segment start, in units of 100 ns. With start at
                    // 50000000, a packet from 48000000 to 48400000 gets -2000000 to -1600000 and
                    // is marked as preroll: to be decoded but not shown. A packet without length
                    // still gets one unit.
                    REFERENCE_TIME t0 = packet.start - start;
                    REFERENCE_TIME t1 = std::max(packet.stop - start, t0 + 1);
                    sample->SetTime(&t0, &t1);
                    sample->SetPreroll(packet.stop <= start && packet.start < start);
                    m_lastTime = std::max(m_lastTime, packet.start);
                }
                sample->SetSyncPoint(packet.key);
                sample->SetDiscontinuity(fresh[index]);
                fresh[index] = false;
            }
            HRESULT hr = pin->Deliver(sample);
            sample->Release();
            offset += n;
            // S_FALSE means that downstream wants no more, which ends this stream quietly. A
            // failure code ends all streams, unless a stop is under way and explains it.
            if (hr != S_OK) {
                if (FAILED(hr) && !m_stopWorker)
                    failed = true;
                done[index] = true;
                break;
            }
        }
        if (failed)
            break;
    }
    // Whoever asked for the stop also handles what follows, so no end of stream is sent that might
    // reach the next segment.
    if (m_stopWorker)
        return;
    if (failed)
        NotifyEvent(EC_ERRORABORT, VFW_E_INVALID_FILE_FORMAT, 0);
    // Sent after an error as well, so that downstream filters do not wait for more data.
    for (CDemuxOutputPin* pin : m_outputs) {
        if (pin->IsConnected())
            pin->DeliverEndOfStream();
    }
}

// IMediaSeeking

STDMETHODIMP CDemuxFilter::GetCapabilities(DWORD* pCapabilities)
{
    CheckPointer(pCapabilities, E_POINTER);
    *pCapabilities = kSeekingCaps;
    return S_OK;
}

STDMETHODIMP CDemuxFilter::GetDuration(LONGLONG* pDuration)
{
    CheckPointer(pDuration, E_POINTER);
    std::lock_guard<std::mutex> hold(m_seekLock);
    if (m_demuxer == nullptr)
        return E_UNEXPECTED;
    *pDuration = m_demuxer->Duration();
    return S_OK;
}

STDMETHODIMP CDemuxFilter::GetStopPosition(LONGLONG* pStop)
{
    CheckPointer(pStop, E_POINTER);
    std::lock_guard<std::mutex> hold(m_seekLock);
    if (m_demuxer == nullptr)
        return E_UNEXPECTED;
    *pStop = m_stop > 0 ? m_stop : m_demuxer->Duration();
    return S_OK;
}

// The largest start time handed downstream so far, which runs ahead of what has been rendered.
STDMETHODIMP CDemuxFilter::GetCurrentPosition(LONGLONG* pCurrent)
{
    CheckPointer(pCurrent, E_POINTER);
    std::lock_guard<std::mutex> hold(m_seekLock);
    *pCurrent = m_lastTime;
    return S_OK;
}

STDMETHODIMP CDemuxFilter::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop,
                                        DWORD dwStopFlags)
{
    DWORD currentHow = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
    DWORD stopHow = dwStopFlags & AM_SEEKING_PositioningBitsMask;
    if ((currentHow != AM_SEEKING_NoPositioning && pCurrent == nullptr) ||
        (stopHow != AM_SEEKING_NoPositioning && pStop == nullptr))
        return E_POINTER;
    if (m_demuxer == nullptr)
        return E_UNEXPECTED;
    REFERENCE_TIME duration = m_demuxer->Duration();
    REFERENCE_TIME newStart = m_start, newStop = m_stop;
    if (currentHow == AM_SEEKING_AbsolutePositioning)
        newStart = *pCurrent;
    else if (currentHow == AM_SEEKING_RelativePositioning)
        newStart = m_lastTime + *pCurrent;
    // A relative stop counts from the stop in force, which is the duration when none is set: with
    // a duration of 600000000, an offset of -100000000 gives 500000000.
    if (stopHow == AM_SEEKING_AbsolutePositioning)
        newStop = *pStop;
    else if (stopHow == AM_SEEKING_RelativePositioning)
        newStop = (m_stop > 0 ? m_stop : duration) + *pStop;
    newStart = std::clamp<REFERENCE_TIME>(newStart, 0, duration > 0 ? duration : newStart);
    if (newStop < 0)
        newStop = 0;
    // Only a new current position restarts delivery; a new stop alone leaves the worker running.
    bool restart = currentHow != AM_SEEKING_NoPositioning;
    std::lock_guard<std::mutex> holdWorker(m_workerLock);
    // The worker stays joinable after it has reached the end, so a seek after the end of the
    // stream starts delivery again. If it was never started or has been joined, the positions are
    // just stored for the next Pause.
    bool running = m_worker.joinable() && restart;
    if (running)
        StopWorker(true);
    {
        // Taken only after the join: the worker needs this lock for each packet, so holding it
        // earlier could deadlock.
        std::lock_guard<std::mutex> hold(m_seekLock);
        m_start = newStart;
        m_stop = newStop;
        if (restart) {
            m_needSeek = true;
            m_lastTime = newStart;
        }
    }
    if (running && !IsStopped())
        StartWorker();
    // AM_SEEKING_ReturnTime overwrites the caller's values with the resulting absolute times, also
    // where offsets were passed in.
    if ((dwCurrentFlags & AM_SEEKING_ReturnTime) && pCurrent != nullptr)
        *pCurrent = newStart;
    if ((dwStopFlags & AM_SEEKING_ReturnTime) && pStop != nullptr)
        *pStop = newStop > 0 ? newStop : duration;
    return S_OK;
}

STDMETHODIMP CDemuxFilter::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    if (pCurrent != nullptr)
        GetCurrentPosition(pCurrent);
    if (pStop != nullptr)
        return GetStopPosition(pStop);
    return S_OK;
}

STDMETHODIMP CDemuxFilter::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    if (pEarliest != nullptr)
        *pEarliest = 0;
    if (pLatest != nullptr)
        return GetDuration(pLatest);
    return S_OK;
}

// Segments are announced with rate 1.0 and sample times are not scaled, so no other rate is
// accepted.
STDMETHODIMP CDemuxFilter::SetRate(double dRate) { return dRate == 1.0 ? S_OK : E_INVALIDARG; }

STDMETHODIMP CDemuxFilter::GetRate(double* pdRate)
{
    CheckPointer(pdRate, E_POINTER);
    *pdRate = 1.0;
    return S_OK;
}

STDMETHODIMP CDemuxFilter::GetPreroll(LONGLONG* pllPreroll)
{
    CheckPointer(pllPreroll, E_POINTER);
    *pllPreroll = 0;
    return S_OK;
}

// Registration under the splitter class ids.

namespace {

// The class id and the naming are template arguments so that each instance is a plain function
// with the usual creation signature. The id is bound by reference and must therefore name an
// object with static storage.
template <const GUID& clsid, bool avi>
CUnknown* CreateDemux(LPUNKNOWN pUnk, HRESULT* phr)
{
    if (!BackendReady(phr))
        return nullptr;
    CDemuxFilter* p = new (std::nothrow) CDemuxFilter(pUnk, phr, clsid, avi);
    if (p == nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

template <const GUID& clsid>
CUnknown* CreateReader(LPUNKNOWN pUnk, HRESULT* phr)
{
    if (!BackendReady(phr))
        return nullptr;
    return CDemuxFilter::MakeReader(pUnk, phr, clsid);
}

} // namespace

// The class id goes no further than CBaseFilter and does not restrict what is opened. The two
// readers take a file through Load, the splitters take a connection, and among these only the AVI
// one differs, in its pin names.
void RegisterDemuxClasses()
{
    PlatRegisterBuiltinClass(CLSID_WMAsfReader, CreateBuiltin<CreateReader<CLSID_WMAsfReader>>);
    PlatRegisterBuiltinClass(CLSID_WmSource, CreateBuiltin<CreateReader<CLSID_WmSource>>);
    PlatRegisterBuiltinClass(CLSID_AviSplitter, CreateBuiltin<CreateDemux<CLSID_AviSplitter, true>>);
    PlatRegisterBuiltinClass(CLSID_WAVEParser, CreateBuiltin<CreateDemux<CLSID_WAVEParser, false>>);
    PlatRegisterBuiltinClass(CLSID_MPEG1Splitter, CreateBuiltin<CreateDemux<CLSID_MPEG1Splitter, false>>);
    PlatRegisterBuiltinClass(CLSID_DVSplitter, CreateBuiltin<CreateDemux<CLSID_DVSplitter, false>>);
    PlatRegisterBuiltinClass(CLSID_3ivxSplitter, CreateBuiltin<CreateDemux<CLSID_3ivxSplitter, false>>);
    PlatRegisterBuiltinClass(CLSID_Ac3Splitter, CreateBuiltin<CreateDemux<CLSID_Ac3Splitter, false>>);
    PlatRegisterBuiltinClass(CLSID_MatroskaSplitter, CreateBuiltin<CreateDemux<CLSID_MatroskaSplitter, false>>);
    PlatRegisterBuiltinClass(CLSID_Mpeg2Demux, CreateBuiltin<CreateDemux<CLSID_Mpeg2Demux, false>>);
    PlatRegisterBuiltinClass(CLSID_Mpeg2Splitter, CreateBuiltin<CreateDemux<CLSID_Mpeg2Splitter, false>>);
    PlatRegisterBuiltinClass(CLSID_ElecardMpeg2Splitter,
                             CreateBuiltin<CreateDemux<CLSID_ElecardMpeg2Splitter, false>>);
    PlatRegisterBuiltinClass(CLSID_LigosMpeg2Splitter, CreateBuiltin<CreateDemux<CLSID_LigosMpeg2Splitter, false>>);
    PlatRegisterBuiltinClass(CLSID_PixelaMpeg2Splitter,
                             CreateBuiltin<CreateDemux<CLSID_PixelaMpeg2Splitter, false>>);
    PlatRegisterBuiltinClass(CLSID_OggSplitter, CreateBuiltin<CreateDemux<CLSID_OggSplitter, false>>);
    PlatRegisterBuiltinClass(CLSID_RealSplitter, CreateBuiltin<CreateDemux<CLSID_RealSplitter, false>>);
}

} // namespace platsources
