/*
 * Records from an ALSA PCM and sends the audio downstream as timestamped media samples, while the
 * card's mixer lines appear as input pins that carry no data. Pausing from stop opens the device
 * and starts a worker thread, which waits until the filter runs, then reads the device straight
 * into allocator buffers and delivers them. Format negotiation rests on a list of formats asked of
 * the device once and then cached. The thread and the control methods share a running flag and a
 * quit flag under one mutex; mixer calls take a separate lock. Stopping must free the thread from
 * its waits and join it before the device is closed.
 */
#include "AudioCapture.h"

#include "FilterText.h"
#include "plat/dshow/devices.h"
#include "plat/user/devnotify.h"

#include <algorithm>
#include <cstring>
#include <new>

using platalsa::PcmBuffering;
using platalsa::PcmFormat;
using platalsa::PcmStatus;

namespace {

const HRESULT kDeviceGone = HRESULT(0x8007048FL); // HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED)

const unsigned kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

// The counterpart of FormatOf: a type built here passes the consistency checks made there. For
// 44100 Hz, 2 channels, 16 bits, the block is 4 bytes and the byte rate 176400.
void FillType(const PcmFormat& format, CMediaType* pmt)
{
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Audio);
    pmt->SetSubtype(&MEDIASUBTYPE_PCM);
    pmt->SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wfx = {};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = WORD(format.channels);
    wfx.nSamplesPerSec = format.rate;
    wfx.wBitsPerSample = WORD(format.bits);
    wfx.nBlockAlign = WORD(format.FrameBytes());
    wfx.nAvgBytesPerSec = format.rate * format.FrameBytes();
    wfx.cbSize = 0;
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof(wfx));
    pmt->SetSampleSize(wfx.nBlockAlign);
    pmt->SetTemporalCompression(FALSE);
}

// The PCM format of a media type; false when it is none we take.
bool FormatOf(const AM_MEDIA_TYPE* pmt, PcmFormat& format)
{
    // A plain PCM block may end before cbSize, which leaves 16 bytes, so that is the least
    // accepted.
    if (pmt == nullptr || pmt->majortype != MEDIATYPE_Audio || pmt->subtype != MEDIASUBTYPE_PCM ||
        pmt->formattype != FORMAT_WaveFormatEx || pmt->pbFormat == nullptr || pmt->cbFormat < 16)
        return false;
    // Zeroed first, so a 16-byte block leaves cbSize at 0; the min keeps a longer block from
    // overrunning the structure.
    WAVEFORMATEX wfx = {};
    memcpy(&wfx, pmt->pbFormat, std::min<size_t>(pmt->cbFormat, sizeof(wfx)));
    // The derived fields must agree with the basic ones: 2 channels of 16 bits need a block of 4,
    // and at 48000 Hz a byte rate of 192000. On failure the caller's format is left untouched.
    if (wfx.wFormatTag != WAVE_FORMAT_PCM || wfx.nChannels == 0 || wfx.wBitsPerSample == 0 ||
        wfx.nBlockAlign != wfx.nChannels * wfx.wBitsPerSample / 8 ||
        wfx.nAvgBytesPerSec != wfx.nSamplesPerSec * wfx.nBlockAlign)
        return false;
    format = PcmFormat{wfx.nSamplesPerSec, wfx.nChannels, wfx.wBitsPerSample};
    return true;
}

// A pin's id: its place among the filter's pins.
HRESULT PlaceId(int place, LPWSTR* Id)
{
    // The id is allocated with CoTaskMemAlloc, so the caller owns it and frees it with
    // CoTaskMemFree.
    CheckPointer(Id, E_POINTER);
    std::string text = std::to_string(place);
    *Id = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (*Id == nullptr)
        return E_OUTOFMEMORY;
    // The loop runs to size() inclusive to copy the terminating zero too.
    for (size_t i = 0; i <= text.size(); ++i)
        (*Id)[i] = WCHAR(text.c_str()[i]);
    return S_OK;
}

// Converts a frame count to 100 ns units. Whole seconds and the remainder are scaled apart, so a
// long recording doesn't overflow the product: 44101 frames at 44100 Hz give 10000000 + 226.
REFERENCE_TIME FramesToTime(uint64_t frames, unsigned rate)
{
    return REFERENCE_TIME((frames / rate) * 10000000ULL + (frames % rate) * 10000000ULL / rate);
}

} // namespace

// The output pin.

CAudioCapturePin::CAudioCapturePin(CAudioCaptureFilter* pFilter, CCritSec* pLock, HRESULT* phr)
    : CBaseOutputPin(NAME("Audio capture output"), pFilter, pLock, phr, u"Capture"), m_pCapture(pFilter)
{
}

CAudioCapturePin::~CAudioCapturePin()
{
    // Covers a pin destroyed without Inactive: destroying a std::thread that is still joinable
    // would terminate the process.
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(m_runLock);
            m_quit = true;
        }
        m_runChanged.notify_all();
        m_stream.Abort();
        m_thread.join();
    }
}

// Adds the two configuration interfaces an application uses before connecting; other requests go
// to the base pin.
HRESULT CAudioCapturePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig)
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    if (riid == IID_IAMBufferNegotiation)
        return GetInterface(static_cast<IAMBufferNegotiation*>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Asks the device for its formats on first use and keeps the answer. The order matters:
// GetMediaType and GetStreamCaps index this list, and Current takes its first entry as the
// default.
const std::vector<PcmFormat>& CAudioCapturePin::Formats()
{
    if (!m_formatsKnown) {
        std::vector<PcmFormat> candidates;
        // Nine rates, two channel counts and two widths make 36 candidates, with 16-bit stereo
        // ahead of the others at each rate.
        for (unsigned rate : kRates)
            for (unsigned channels : {2u, 1u})
                for (unsigned bits : {16u, 8u})
                    candidates.push_back(PcmFormat{rate, channels, bits});
        // The native format first; one opening of the device asks all.
        m_formats = platalsa::CPcmStream::SupportedFormats(m_pCapture->Device(), true, candidates, true);
        // A device that cannot be asked now is asked again next time.
        m_formatsKnown = !m_formats.empty();
    }
    return m_formats;
}

// The format in force: the connected or chosen one, else the first the device takes. When the list
// is empty it falls back to 44100 Hz, 2 channels, 16 bits, so callers get a usable frame size.
PcmFormat CAudioCapturePin::Current()
{
    if (IsConnected() || m_hasFormat)
        return m_format;
    const std::vector<PcmFormat>& formats = Formats();
    return formats.empty() ? PcmFormat{44100, 2, 16} : formats.front();
}

// Accepts just an exact match of rate, channels and bits with a listed format. While the device
// can't be asked the list is empty and each type is refused.
HRESULT CAudioCapturePin::CheckMediaType(const CMediaType* pmt)
{
    PcmFormat format;
    if (!FormatOf(pmt, format))
        return VFW_E_TYPE_NOT_ACCEPTED;
    const std::vector<PcmFormat>& formats = Formats();
    return std::find(formats.begin(), formats.end(), format) != formats.end() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioCapturePin::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    CheckPointer(pMediaType, E_POINTER);
    const std::vector<PcmFormat>& formats = Formats();
    if (iPosition < 0)
        return E_INVALIDARG;
    // A format chosen with SetFormat is the only one offered.
    if (m_hasFormat) {
        // VFW_S_NO_MORE_ITEMS is a success code that ends the enumeration, so the peer sees a list
        // of one.
        if (iPosition > 0)
            return VFW_S_NO_MORE_ITEMS;
        FillType(m_format, pMediaType);
        return S_OK;
    }
    if (size_t(iPosition) >= formats.size())
        return VFW_S_NO_MORE_ITEMS;
    FillType(formats[size_t(iPosition)], pMediaType);
    return S_OK;
}

// Keeps the agreed format for Current while connected. It doesn't set m_hasFormat, so a format
// that was merely negotiated stops counting after a disconnect, unlike one set with SetFormat.
HRESULT CAudioCapturePin::SetMediaType(const CMediaType* pmt)
{
    HRESULT hr = CBaseOutputPin::SetMediaType(pmt);
    if (SUCCEEDED(hr))
        FormatOf(pmt, m_format);
    return hr;
}

// Size of one sample in whole frames, at least one. A suggestion of 1001 bytes with 4-byte frames
// becomes 1000; without a suggestion it is a tenth of a second, 4410 frames or 17640 bytes for
// 44100 Hz 16-bit stereo.
ULONG CAudioCapturePin::SampleBytes(const PcmFormat& format) const
{
    ULONG frame = std::max(1u, format.FrameBytes());
    if (m_suggested.cbBuffer > 0)
        return std::max(frame, ULONG(m_suggested.cbBuffer) / frame * frame);
    return std::max(1u, format.rate / 10) * frame;
}

PcmBuffering CAudioCapturePin::Buffering(const PcmFormat& format) const
{
    // A period is a sample: one read of the device fills one.
    PcmBuffering buffering;
    buffering.periodFrames = SampleBytes(format) / std::max(1u, format.FrameBytes());
    // The ring needs at least two periods, one to fill while the other is read. Without a
    // suggestion it holds five, half a second at the default period.
    long periods = m_suggested.cBuffers > 0 ? std::max(2L, long(m_suggested.cBuffers)) : 5;
    buffering.bufferFrames = buffering.periodFrames * ULONG(periods);
    return buffering;
}

// Starts from the application's suggestion or the defaults and raises size and count to what
// downstream asks, without lowering either.
HRESULT CAudioCapturePin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    CheckPointer(pAlloc, E_POINTER);
    PcmFormat format = Current();
    ALLOCATOR_PROPERTIES want = {};
    want.cbBuffer = LONG(SampleBytes(format));
    if (pRequest != nullptr && pRequest->cbBuffer > want.cbBuffer)
        want.cbBuffer = pRequest->cbBuffer;
    want.cBuffers = m_suggested.cBuffers > 0 ? std::max(2L, long(m_suggested.cBuffers)) : 8;
    if (pRequest != nullptr && pRequest->cBuffers > want.cBuffers)
        want.cBuffers = pRequest->cBuffers;
    want.cbAlign = m_suggested.cbAlign > 0 ? m_suggested.cbAlign : 1;
    want.cbPrefix = m_suggested.cbPrefix > 0 ? m_suggested.cbPrefix : 0;
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr))
        return hr;
    // The allocator may grant less than asked; a buffer too small for one frame would make every
    // read empty.
    return actual.cbBuffer < LONG(std::max(1u, format.FrameBytes())) ? E_FAIL : S_OK;
}

// Runs when the filter leaves the stopped state. The device is opened here, so a missing one fails
// the pause, but recording starts later, when Run sets m_running.
HRESULT CAudioCapturePin::Active()
{
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    PcmFormat format = Current();
    if (m_stream.Open(m_pCapture->Device(), true, format, Buffering(format)) < 0) {
        // The base class has already committed the allocator, so that is undone before failing.
        CBaseOutputPin::Inactive();
        return VFW_E_NO_CAPTURE_HARDWARE;
    }
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        // Both flags are reset before the thread exists; a quit flag left from the last stop would
        // end it at once.
        m_running = false;
        m_quit = false;
    }
    m_thread = std::thread([this] { Capture(); });
    return S_OK;
}

// The thread can be waiting in three places: for Run, in a device read, or for a free buffer. The
// notify, the abort and the decommit each free one of them, so they must all come before the join.
HRESULT CAudioCapturePin::Inactive()
{
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        m_quit = true;
    }
    m_runChanged.notify_all();
    m_stream.Abort();
    // Decommitting frees a thread that waits for a buffer.
    HRESULT hr = CBaseOutputPin::Inactive();
    if (m_thread.joinable())
        m_thread.join();
    // Closed after the join, because the thread uses the stream until it ends.
    m_stream.Close();
    return hr;
}

// Wakes the thread that Active left waiting, or one held since a pause.
HRESULT CAudioCapturePin::Run(REFERENCE_TIME tStart)
{
    HRESULT hr = CBaseOutputPin::Run(tStart);
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        m_running = true;
    }
    m_runChanged.notify_all();
    return hr;
}

STDMETHODIMP CAudioCapturePin::QueryId(LPWSTR* Id)
{
    return PlaceId(0, Id);
}

// Needs no notify: the thread isn't waiting while m_running is set. It sees the change at the top
// of its loop, after the sample in hand.
void CAudioCapturePin::PauseCapture()
{
    std::lock_guard<std::mutex> guard(m_runLock);
    m_running = false;
}

// The worker thread. Each round waits until running, starts the device if needed, fills one
// buffer, stamps it and delivers it. A segment is the stretch from one start of the device to the
// next halt, with times counted from its first frame.
void CAudioCapturePin::Capture()
{
    const PcmFormat format = m_stream.Format();
    const unsigned frameBytes = format.FrameBytes();
    bool started = false;
    REFERENCE_TIME segmentStart = 0; // stream time of the segment's first frame
    uint64_t segmentFrames = 0;
    // Kept across segments, so times don't go back after a pause.
    REFERENCE_TIME lastEnd = 0;
    unsigned xruns = 0;
    bool discontinuity = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> held(m_runLock);
            // Paused since the last round: the device is halted so it doesn't fill and overrun
            // while nobody reads.
            if (!m_running && started) {
                m_stream.Halt();
                started = false;
            }
            // The predicate also covers a Run or a stop that came before the wait began.
            m_runChanged.wait(held, [this] { return m_running || m_quit; });
            if (m_quit)
                break;
        }
        if (!started) {
            PcmStatus status = m_stream.Start();
            if (status != PcmStatus::Ok) {
                // End of stream goes first, so downstream can finish what it has before the graph
                // hears of the abort.
                DeliverEndOfStream();
                m_pCapture->NotifyEvent(EC_ERRORABORT, status == PcmStatus::DeviceLost ? kDeviceGone : E_FAIL, 0);
                break;
            }
            CRefTime now;
            REFERENCE_TIME start = SUCCEEDED(m_pCapture->StreamTime(now)) ? REFERENCE_TIME(now) : 0;
            // The new segment begins at the current stream time, but not before the last sample's
            // end: with a stream time of 9500000 and a last end of 10000000, it begins at
            // 10000000.
            segmentStart = std::max({start, lastEnd, REFERENCE_TIME(0)});
            segmentFrames = 0;
            started = true;
            discontinuity = true;
        }
        IMediaSample* sample = nullptr;
        // Fails once Inactive has decommitted the allocator, which is a normal stop, so no event
        // is sent.
        if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || sample == nullptr)
            break;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Rounded down to whole frames; a trailing part of a frame in the buffer stays unused.
        size_t frames = size_t(sample->GetSize()) / frameBytes;
        PcmStatus status = PcmStatus::Ok;
        size_t got = m_stream.Read(data, frames, status);
        // The stream recovers overruns inside Read and just counts them, so a changed count shows
        // that sound was lost. The event carries the total count and the position in milliseconds:
        // 15000000 units become 1500.
        if (m_stream.XrunCount() != xruns) {
            xruns = m_stream.XrunCount();
            discontinuity = true;
            REFERENCE_TIME at = segmentStart + FramesToTime(segmentFrames, format.rate);
            m_pCapture->NotifyEvent(EC_PLAT_CAPTURE_OVERRUN, LONG_PTR(xruns), LONG_PTR(at / 10000));
        }
        HRESULT delivered = S_OK;
        if (got > 0) {
            // Both ends come from the segment's total frames, not from summed durations, so
            // rounding doesn't build up. At 11025 Hz, three samples of 1102 frames end at 2998639,
            // where three rounded durations would give 2998638. Each sample also starts exactly
            // where the one before ended.
            REFERENCE_TIME tStart = segmentStart + FramesToTime(segmentFrames, format.rate);
            segmentFrames += got;
            REFERENCE_TIME tEnd = segmentStart + FramesToTime(segmentFrames, format.rate);
            lastEnd = tEnd;
            sample->SetTime(&tStart, &tEnd);
            // The last read before a stop or failure can be short, so the length is what was read,
            // not the buffer size.
            sample->SetActualDataLength(LONG(got * frameBytes));
            sample->SetSyncPoint(TRUE);
            sample->SetDiscontinuity(discontinuity);
            discontinuity = false;
            delivered = Deliver(sample);
        }
        // Drops the thread's own reference, also for an empty sample that wasn't delivered, so the
        // buffer can return to the allocator.
        sample->Release();
        if (status != PcmStatus::Ok) {
            // Everything read is delivered; the stream ends here.
            DeliverEndOfStream();
            m_pCapture->NotifyEvent(EC_ERRORABORT, status == PcmStatus::DeviceLost ? kDeviceGone : E_FAIL, 0);
            break;
        }
        if (delivered != S_OK)
            break; // downstream stopped taking samples; it reports its own error
    }
}

// Fixes the format the pin offers; null lifts that choice and the whole list is offered again. It
// works only while stopped, as the open device and its buffers depend on the format.
STDMETHODIMP CAudioCapturePin::SetFormat(AM_MEDIA_TYPE* pmt)
{
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (pmt == nullptr) {
        m_hasFormat = false;
        return S_OK;
    }
    CMediaType type(*pmt);
    HRESULT hr = CheckMediaType(&type);
    if (FAILED(hr) || hr == S_FALSE)
        return VFW_E_INVALIDMEDIATYPE;
    PcmFormat format;
    FormatOf(pmt, format);
    if (IsConnected()) {
        // The peer is asked before anything changes, so a refusal leaves the connection and the
        // current choice as they were.
        if (GetConnected()->QueryAccept(pmt) != S_OK)
            return VFW_E_INVALIDMEDIATYPE;
        // Set before reconnecting, because GetMediaType must already offer the new format when the
        // pins negotiate again.
        m_format = format;
        m_hasFormat = true;
        return m_pCapture->ReconnectPin(this, pmt);
    }
    m_format = format;
    m_hasFormat = true;
    return S_OK;
}

// The caller owns the returned type and frees it with DeleteMediaType.
STDMETHODIMP CAudioCapturePin::GetFormat(AM_MEDIA_TYPE** ppmt)
{
    CheckPointer(ppmt, E_POINTER);
    CAutoLock lock(m_pLock);
    CMediaType type;
    FillType(Current(), &type);
    *ppmt = CreateMediaType(&type);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

// The count bounds the index of GetStreamCaps and the size tells the caller how much room its pSCC
// needs. The first call may open the device to build the list.
STDMETHODIMP CAudioCapturePin::GetNumberOfCapabilities(int* piCount, int* piSize)
{
    CheckPointer(piCount, E_POINTER);
    CheckPointer(piSize, E_POINTER);
    CAutoLock lock(m_pLock);
    *piCount = int(Formats().size());
    *piSize = int(sizeof(AUDIO_STREAM_CONFIG_CAPS));
    return S_OK;
}

// Returns S_FALSE past the end, which lets a caller loop until then without asking the count.
STDMETHODIMP CAudioCapturePin::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC)
{
    CheckPointer(ppmt, E_POINTER);
    CheckPointer(pSCC, E_POINTER);
    CAutoLock lock(m_pLock);
    const std::vector<PcmFormat>& formats = Formats();
    if (iIndex < 0 || size_t(iIndex) >= formats.size())
        return S_FALSE;
    const PcmFormat& format = formats[size_t(iIndex)];
    CMediaType type;
    FillType(format, &type);
    *ppmt = CreateMediaType(&type);
    if (*ppmt == nullptr)
        return E_OUTOFMEMORY;
    AUDIO_STREAM_CONFIG_CAPS caps = {};
    caps.guid = MEDIATYPE_Audio;
    // An entry stands for one exact format, so minimum and maximum are equal and the granularities
    // have no steps to describe.
    caps.MinimumChannels = caps.MaximumChannels = format.channels;
    caps.ChannelsGranularity = 1;
    caps.MinimumBitsPerSample = caps.MaximumBitsPerSample = format.bits;
    caps.BitsPerSampleGranularity = 8;
    caps.MinimumSampleFrequency = caps.MaximumSampleFrequency = format.rate;
    caps.SampleFrequencyGranularity = 1;
    memcpy(pSCC, &caps, sizeof(caps));
    return S_OK;
}

// Just stores the wishes. The sample size and count are used when buffers are next decided, and
// again for the device's ring in Active; values of 0 or below select the defaults.
STDMETHODIMP CAudioCapturePin::SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* pprop)
{
    CheckPointer(pprop, E_POINTER);
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    m_suggested = *pprop;
    return S_OK;
}

// Reports what the connection's allocator really uses, which can differ from the suggestion.
STDMETHODIMP CAudioCapturePin::GetAllocatorProperties(ALLOCATOR_PROPERTIES* pprop)
{
    CheckPointer(pprop, E_POINTER);
    CAutoLock lock(m_pLock);
    if (m_pAllocator == nullptr)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetProperties(pprop);
}

// The input lines.

CAudioLinePin::CAudioLinePin(CAudioCaptureFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR name, int line,
                             int place)
    : CBasePin(NAME("Audio input line"), pFilter, pLock, phr, name, PINDIR_INPUT), m_pCapture(pFilter), m_line(line),
      m_place(place)
{
}

STDMETHODIMP CAudioLinePin::QueryId(LPWSTR* Id)
{
    return PlaceId(m_place, Id);
}

HRESULT CAudioLinePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMAudioInputMixer)
        return GetInterface(static_cast<IAMAudioInputMixer*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CAudioLinePin::put_Enable(BOOL fEnable)
{
    // A line of -1 stands for a device without mixer lines: it counts as permanently on, so
    // enabling succeeds and disabling can't be done.
    if (m_line < 0)
        return fEnable ? S_OK : E_NOTIMPL;
    std::lock_guard<std::mutex> guard(m_pCapture->MixerLock());
    return m_pCapture->Mixer().SetEnable(size_t(m_line), fEnable != FALSE) ? S_OK : E_FAIL;
}

STDMETHODIMP CAudioLinePin::get_Enable(BOOL* pfEnable)
{
    CheckPointer(pfEnable, E_POINTER);
    if (m_line < 0) {
        *pfEnable = TRUE;
        return S_OK;
    }
    std::lock_guard<std::mutex> guard(m_pCapture->MixerLock());
    bool enabled = false;
    if (!m_pCapture->Mixer().GetEnable(size_t(m_line), enabled))
        return E_FAIL;
    *pfEnable = enabled ? TRUE : FALSE;
    return S_OK;
}

STDMETHODIMP CAudioLinePin::put_MixLevel(double Level)
{
    if (m_line < 0)
        return E_NOTIMPL;
    std::lock_guard<std::mutex> guard(m_pCapture->MixerLock());
    platalsa::CCaptureMixer& mixer = m_pCapture->Mixer();
    // This special value lies outside the 0.0 to 1.0 range, so it must be tested before the range
    // check.
    if (Level == AMF_AUTOMATICGAIN) {
        if (!mixer.HasAutoGain())
            return E_NOTIMPL;
        return mixer.SetAutoGain(true) ? S_OK : E_FAIL;
    }
    // Written as a negated range so that NaN is refused too. The check precedes the switch-off of
    // automatic gain, so a bad level changes nothing.
    if (!(Level >= 0.0 && Level <= 1.0))
        return E_INVALIDARG;
    // A level set by hand ends the automatic gain.
    if (mixer.HasAutoGain())
        mixer.SetAutoGain(false);
    // A line can lack a level, such as a selector item on a card without a "Capture" element; that
    // is answered as not implemented.
    return mixer.SetLevel(size_t(m_line), Level) ? S_OK : E_NOTIMPL;
}

STDMETHODIMP CAudioLinePin::get_MixLevel(double* pLevel)
{
    CheckPointer(pLevel, E_POINTER);
    if (m_line < 0)
        return E_NOTIMPL;
    std::lock_guard<std::mutex> guard(m_pCapture->MixerLock());
    platalsa::CCaptureMixer& mixer = m_pCapture->Mixer();
    bool automatic = false;
    // While automatic gain is on, a fixed level would mislead, so the same special value that
    // turns it on is returned.
    if (mixer.GetAutoGain(automatic) && automatic) {
        *pLevel = AMF_AUTOMATICGAIN;
        return S_OK;
    }
    return mixer.GetLevel(size_t(m_line), *pLevel) ? S_OK : E_NOTIMPL;
}

// The filter.

CAudioCaptureFilter::CAudioCaptureFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(NAME("Audio capture"), pUnk, &m_lock, CLSID_AudioRecord)
{
    HRESULT hr = S_OK;
    m_output.reset(new (std::nothrow) CAudioCapturePin(this, &m_lock, &hr));
    if (m_output == nullptr)
        hr = E_OUTOFMEMORY;
    // Binding "default" makes a filter created directly usable without Load.
    if (SUCCEEDED(hr))
        hr = Bind("default");
    // Written on failure only, so an error already stored by the caller or base class isn't
    // overwritten with success.
    if (phr != nullptr && FAILED(hr))
        *phr = hr;
}

CAudioCaptureFilter::~CAudioCaptureFilter()
{
    // The pins go while the lock and mixer they refer to still exist; member destruction comes
    // after this body.
    m_lines.clear();
    m_output.reset();
}

CUnknown* CAudioCaptureFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CAudioCaptureFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CAudioCaptureFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPersistPropertyBag)
        return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAudioCaptureFilter::Bind(const std::string& device)
{
    // The mixer is opened when the lines are first asked for: a filter
    // made and then loaded with its device opens one mixer, its own.
    m_device = device;
    m_lines.clear();
    // The next pin query builds the lines anew, and the raised pin version tells existing
    // enumerators that their view is stale.
    m_linesBuilt = false;
    IncrementPinVersion();
    return S_OK;
}

// Creates the input pins on the first pin query. Callers hold m_lock, which keeps two threads from
// building them at once.
HRESULT CAudioCaptureFilter::BuildLines()
{
    if (m_linesBuilt)
        return S_OK;
    // Set before the mixer is opened, so a device without one isn't tried again at each pin query
    // until the next Bind.
    m_linesBuilt = true;
    {
        std::lock_guard<std::mutex> guard(m_mixerLock);
        m_mixer.Open(m_device);
    }
    HRESULT hr = S_OK;
    const std::vector<platalsa::MixerLine>& lines = m_mixer.Lines();
    if (lines.empty()) {
        // Without mixer lines there is still one input pin, marked -1, so applications that look
        // for an input find one.
        m_lines.emplace_back(new (std::nothrow) CAudioLinePin(this, &m_lock, &hr, u"Capture", -1, 1));
    } else {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::u16string name = platdshow::Utf16Of(lines[i].name);
            // The pin gets two numbers: i indexes the mixer line, and i + 1 is its id, because 0
            // belongs to the output.
            m_lines.emplace_back(new (std::nothrow) CAudioLinePin(this, &m_lock, &hr, name.c_str(), int(i), int(i) + 1));
        }
    }
    // A line that could not be made is left out.
    m_lines.erase(std::remove(m_lines.begin(), m_lines.end(), nullptr), m_lines.end());
    return hr;
}

int CAudioCaptureFilter::GetPinCount()
{
    CAutoLock lock(&m_lock);
    BuildLines();
    return 1 + int(m_lines.size());
}

// The pointer is returned without an added reference, as the base classes expect. Pin 0 is the
// output and the lines follow from 1.
CBasePin* CAudioCaptureFilter::GetPin(int n)
{
    CAutoLock lock(&m_lock);
    BuildLines();
    if (n == 0)
        return m_output.get();
    if (n > 0 && size_t(n) <= m_lines.size())
        return m_lines[size_t(n - 1)].get();
    return nullptr;
}

STDMETHODIMP CAudioCaptureFilter::FindPin(LPCWSTR Id, IPin** ppPin)
{
    CheckPointer(Id, E_POINTER);
    CheckPointer(ppPin, E_POINTER);
    // GetPinCount and GetPin take this lock again; CCritSec allows that on the same thread.
    CAutoLock lock(&m_lock);
    // The numeric ids from QueryId are compared first; an id that matches none of them goes to the
    // base class.
    for (int i = 0; i < GetPinCount(); ++i) {
        LPWSTR id = nullptr;
        CBasePin* pin = GetPin(i);
        bool same = pin != nullptr && SUCCEEDED(pin->QueryId(&id)) && std::u16string(id) == Id;
        CoTaskMemFree(id);
        if (same) {
            *ppPin = pin;
            pin->AddRef();
            return S_OK;
        }
    }
    return CBaseFilter::FindPin(Id, ppPin);
}

STDMETHODIMP CAudioCaptureFilter::GetState(DWORD dwMSecs, FILTER_STATE* State)
{
    // The base class waits for the state and fills it in. VFW_S_CANT_CUE is a success code that
    // tells the graph not to wait for a first sample.
    HRESULT hr = CBaseFilter::GetState(dwMSecs, State);
    if (SUCCEEDED(hr) && *State == State_Paused)
        return VFW_S_CANT_CUE; // a live source sends nothing while paused
    return hr;
}

STDMETHODIMP CAudioCaptureFilter::Pause()
{
    CAutoLock lock(&m_lock);
    // From running, the thread is told to stop before the state changes. From stopped there is no
    // thread yet; the base class activates the connected pins, which creates it.
    if (m_State == State_Running)
        m_output->PauseCapture();
    return CBaseFilter::Pause();
}

// Nothing to prepare: the constructor has already bound a device.
STDMETHODIMP CAudioCaptureFilter::InitNew()
{
    return S_OK;
}

// Binds the filter to the device named in the property bag, at most once, and before the filter
// joins a graph.
STDMETHODIMP CAudioCaptureFilter::Load(IPropertyBag* pPropBag, IErrorLog*)
{
    CheckPointer(pPropBag, E_POINTER);
    CAutoLock lock(&m_lock);
    // The line pins are replaced: nobody may hold them yet.
    if (m_loaded || !IsStopped() || m_output->IsConnected() || m_pGraph != nullptr)
        return VFW_E_WRONG_STATE;
    VARIANT v;
    VariantInit(&v);
    // The preset type asks the bag for a string; the result is checked again because a bag may
    // return another type.
    v.vt = VT_BSTR;
    HRESULT hr = pPropBag->Read(PLAT_ALSA_DEVICE_PROPERTY, &v, nullptr);
    if (FAILED(hr) || v.vt != VT_BSTR || v.bstrVal == nullptr) {
        VariantClear(&v);
        return E_INVALIDARG;
    }
    std::string device = platdshow::Utf8Of(v.bstrVal);
    VariantClear(&v);
    // Set after the property has been read, so a failed Load can be repeated with another bag.
    m_loaded = true;
    return Bind(device);
}

// The provider of the audio capture category.

namespace {

// Offers each capture PCM as a device whose bag holds the ALSA name that Load reads back. The
// names shown to users are a separate list that runs parallel to the devices, so one index serves
// both.
void EnumerateCaptureDevices(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    std::vector<platalsa::PcmDevice> devices = platalsa::ListPcmDevices(true);
    std::vector<std::string> names = platdshow::UniqueFriendlyNames(devices);
    for (size_t i = 0; i < devices.size(); ++i) {
        IPropertyBag* bag = nullptr;
        if (FAILED(PlatCreatePropertyBag(&bag)))
            continue;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(platdshow::Utf16Of(devices[i].name).c_str());
        bag->Write(PLAT_ALSA_DEVICE_PROPERTY, &v);
        // Frees the string allocated above, so it must come after the write.
        VariantClear(&v);
        PlatAddDevice(list, platdshow::Utf16Of(names[i]).c_str(), CLSID_AudioRecord, bag);
        bag->Release();
    }
}

// The device notices of the capture list: a PCM that appears is an
// arrival, one that goes (or changes its description) a removal, each of
// the capture class and named by its ALSA name.
void WatchCaptureDevices(void*, BOOL baseline, PLAT_DEVICE_CHANGE_PROC report, void* sink)
{
    // The list from the previous call, kept between calls to compare with. A baseline call just
    // fills it and reports nothing.
    static std::vector<platalsa::PcmDevice> known; // calls never overlap
    std::vector<platalsa::PcmDevice> now = platalsa::ListPcmDevices(true);
    auto same = [](const platalsa::PcmDevice& a, const platalsa::PcmDevice& b) {
        return a.name == b.name && a.description == b.description;
    };
    // Removals are reported before arrivals. A PCM that keeps its name but changes its description
    // differs in both searches, so it is reported as removed and then as arrived.
    if (!baseline) {
        for (const platalsa::PcmDevice& d : known)
            if (std::none_of(now.begin(), now.end(), [&](const platalsa::PcmDevice& n) { return same(n, d); }))
                report(sink, DBT_DEVICEREMOVECOMPLETE, &KSCATEGORY_CAPTURE, d.name.c_str());
        for (const platalsa::PcmDevice& d : now)
            if (std::none_of(known.begin(), known.end(), [&](const platalsa::PcmDevice& k) { return same(k, d); }))
                report(sink, DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, d.name.c_str());
    }
    // Done in baseline calls too, so the next call compares with this list.
    known.swap(now);
}

} // namespace

// Connects both callbacks: one lists the devices when the category is enumerated, the other
// reports changes. The cookie isn't kept, so the provider stays registered as far as this code
// goes.
void PlatRegisterAudioCaptureDevices()
{
    DWORD cookie = 0;
    PlatRegisterDeviceProvider(CLSID_AudioInputDeviceCategory, EnumerateCaptureDevices, nullptr, &cookie);
    PlatAddDeviceWatch(WatchCaptureDevices, nullptr);
}
