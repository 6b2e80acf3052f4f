/*
 * Plays PCM samples by writing each one to an ALSA stream on the thread that delivers it. Receive
 * sleeps in WaitForRun until flags set by the run, stop and flush calls let it go on, then scales
 * the data and writes it under m_stateLock, the same lock that guards closing the stream. Active
 * opens the stream and resets the flags; Inactive has to abort a write before it can take that
 * lock. Volume and balance sit behind a lock of their own and are read once per sample, so a
 * change is heard from the next sample on. The filter's clock methods forward to a system clock
 * made in its constructor.
 */
#include "AudioRenderer.h"

#include "FilterText.h"
#include "plat/dshow/devices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Fills format only when it returns true; on false the caller's value is untouched.
bool PcmOf(const AM_MEDIA_TYPE* pmt, platalsa::PcmFormat& format)
{
    if (pmt == nullptr || pmt->majortype != MEDIATYPE_Audio || pmt->subtype != MEDIASUBTYPE_PCM ||
        pmt->formattype != FORMAT_WaveFormatEx || pmt->pbFormat == nullptr || pmt->cbFormat < 16)
        return false;
    WAVEFORMATEX wfx = {};
    // A block of 16 bytes ends before cbSize, which then stays zero from the initialiser; bytes
    // beyond the structure are ignored.
    memcpy(&wfx, pmt->pbFormat, std::min<size_t>(pmt->cbFormat, sizeof(wfx)));
    // The block size must agree with the other fields, as Receive cuts the data into whole frames:
    // 2 channels of 16 bits need nBlockAlign 4.
    if (wfx.wFormatTag != WAVE_FORMAT_PCM || wfx.nChannels == 0 || wfx.nChannels > 8 ||
        wfx.nBlockAlign != wfx.nChannels * wfx.wBitsPerSample / 8 || wfx.nSamplesPerSec == 0)
        return false;
    format = platalsa::PcmFormat{wfx.nSamplesPerSec, wfx.nChannels, wfx.wBitsPerSample};
    return true;
}

double GainOf(LONG hundredthsDb)
{
    // Hundredths of a decibel divided by 100 and then by 20 give the exponent: -600 becomes
    // 10^-0.3, about 0.501. The lowest value would still give 0.00001, so it is made exact
    // silence.
    return hundredthsDb <= -10000 ? 0.0 : std::pow(10.0, double(hundredthsDb) / 2000.0);
}

} // namespace

// The pin.

CAudioRendererPin::CAudioRendererPin(CAudioRendererFilter* pFilter, CCritSec* pLock, HRESULT* phr)
    : CRenderedInputPin(NAME("Audio renderer input"), pFilter, pLock, phr, u"Audio Input pin (rendered)"),
      m_pRenderer(pFilter)
{
}

HRESULT CAudioRendererPin::CheckMediaType(const CMediaType* pmt)
{
    platalsa::PcmFormat format;
    if (!PcmOf(pmt, format))
        return S_FALSE;
    // The answer depends on the device named at this moment, which is why Load refuses a new name
    // once the pin is connected.
    return platalsa::CPcmStream::Supports(m_pRenderer->Device(), false, format) ? S_OK : S_FALSE;
}

HRESULT CAudioRendererPin::Active()
{
    platalsa::PcmFormat format;
    if (!PcmOf(&m_mt, format))
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (m_stream.Open(m_pRenderer->Device(), false, format, {}) < 0)
        return VFW_E_NO_AUDIO_HARDWARE;
    {
        // Inactive leaves m_stopping set, so without this reset WaitForRun would turn away every
        // sample after a restart. m_running starts false because the pin becomes active paused.
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_running = false;
        m_stopping = false;
        m_flushing = false;
    }
    return CRenderedInputPin::Active();
}

HRESULT CAudioRendererPin::Inactive()
{
    // A write in progress returns at once.
    m_stream.Abort();
    {
        // Receive holds this lock during a write, so the abort has to come first or stopping would
        // wait for the device. Setting the flag under the lock also keeps a waiter from missing
        // the wake-up between its test and its sleep.
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_stopping = true;
    }
    m_stateChanged.notify_all();
    HRESULT hr = CRenderedInputPin::Inactive();
    // A Receive still writing holds the streaming lock of its own thread;
    // the stream closes once it returned (Abort ends its wait).
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_stream.Close();
    return hr;
}

HRESULT CAudioRendererPin::Run(REFERENCE_TIME tStart)
{
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_running = true;
    }
    m_stateChanged.notify_all();
    return CRenderedInputPin::Run(tStart);
}

// Needs no notify, since clearing m_running cannot end a wait. It blocks until a write in progress
// has returned; the next sample then waits.
void CAudioRendererPin::PauseRendering()
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_running = false;
}

bool CAudioRendererPin::WaitForRun()
{
    std::unique_lock<std::mutex> held(m_stateLock);
    m_stateChanged.wait(held, [this] { return m_running || m_stopping || m_flushing; });
    // Stopping and flushing win over running, so a sample caught by either is dropped even if the
    // graph runs.
    return m_running && !m_stopping && !m_flushing;
}

STDMETHODIMP CAudioRendererPin::Receive(IMediaSample* pSample)
{
    HRESULT hr = CRenderedInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    // S_FALSE tells the upstream filter to send no more, without reporting an error.
    if (!WaitForRun())
        return S_FALSE;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    LONG length = pSample->GetActualDataLength();
    const platalsa::PcmFormat& format = m_stream.Format();
    unsigned frameBytes = std::max(1u, format.FrameBytes());
    // A negative length counts as empty and a partial frame at the end is dropped: 1002 bytes in
    // 4-byte frames give 250 frames.
    size_t frames = size_t(std::max<LONG>(0, length)) / frameBytes;
    double left = 1.0, right = 1.0;
    m_pRenderer->Gains(left, right);
    const BYTE* play = data;
    if (format.bits == 16 && (left != 1.0 || right != 1.0)) {
        // Scaling works on a copy, leaving the sample's own buffer unchanged; at full gain the
        // data is written straight from the sample.
        m_scaled.assign(data, data + frames * frameBytes);
        int16_t* s = reinterpret_cast<int16_t*>(m_scaled.data());
        for (size_t i = 0; i < frames * format.channels; ++i) {
            // A mono stream takes the lower gain, so balance to either side makes it quieter.
            double gain = format.channels >= 2 ? (i % format.channels == 0 ? left : right) : std::min(left, right);
            s[i] = int16_t(std::lround(std::clamp(s[i] * gain, -32768.0, 32767.0)));
        }
        play = m_scaled.data();
    }
    std::lock_guard<std::mutex> guard(m_stateLock);
    // Inactive may have closed the stream after WaitForRun let go of the lock, so this is tested
    // again under it.
    if (!m_stream.IsOpen())
        return S_FALSE;
    platalsa::PcmStatus status;
    m_stream.Write(play, frames, status);
    if (status == platalsa::PcmStatus::DeviceLost) {
        // The code is the HRESULT form of Win32 error 1167 (0x48F), device not connected.
        m_pRenderer->NotifyEvent(EC_ERRORABORT, HRESULT(0x8007048FL), 0);
        return E_FAIL;
    }
    return status == platalsa::PcmStatus::Ok ? S_OK : E_FAIL;
}

STDMETHODIMP CAudioRendererPin::EndOfStream()
{
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Draining comes before the base class call, so completion is not signalled while the
        // device still holds sound.
        if (m_stream.IsOpen() && !m_stopping)
            m_stream.Drain();
    }
    return CRenderedInputPin::EndOfStream();
}

STDMETHODIMP CAudioRendererPin::BeginFlush()
{
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // Set before the base class begins its flush, so a Receive waiting in a paused graph wakes
        // and gives its sample up.
        m_flushing = true;
    }
    m_stateChanged.notify_all();
    return CRenderedInputPin::BeginFlush();
}

STDMETHODIMP CAudioRendererPin::EndFlush()
{
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_flushing = false;
    }
    return CRenderedInputPin::EndFlush();
}

// The filter.

CAudioRendererFilter::CAudioRendererFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(NAME("Audio renderer"), pUnk, &m_lock, CLSID_DSoundRender), m_pin(this, &m_lock, phr)
{
    HRESULT hr = PlatCreateSystemClock(&m_clock);
    if (FAILED(hr) && phr)
        *phr = hr;
}

CAudioRendererFilter::~CAudioRendererFilter()
{
    if (m_clock)
        m_clock->Release();
}

CUnknown* CAudioRendererFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CAudioRendererFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CAudioRendererFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IBasicAudio)
        return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    if (riid == IID_IDispatch)
        return GetInterface(static_cast<IDispatch*>(this), ppv);
    if (riid == IID_IReferenceClock)
        return GetInterface(static_cast<IReferenceClock*>(this), ppv);
    if (riid == IID_IPersistPropertyBag)
        return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CAudioRendererFilter::Pause()
{
    CAutoLock lock(&m_lock);
    // From the stopped state there is nothing to hold back, as Active clears m_running itself.
    if (m_State == State_Running)
        m_pin.PauseRendering();
    return CBaseFilter::Pause();
}

STDMETHODIMP CAudioRendererFilter::GetTypeInfoCount(UINT* pctinfo)
{
    CheckPointer(pctinfo, E_POINTER);
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CAudioRendererFilter::put_Volume(LONG lVolume)
{
    if (lVolume < -10000 || lVolume > 0)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_volumeLock);
    m_volume = lVolume;
    return S_OK;
}

STDMETHODIMP CAudioRendererFilter::get_Volume(LONG* plVolume)
{
    CheckPointer(plVolume, E_POINTER);
    std::lock_guard<std::mutex> guard(m_volumeLock);
    *plVolume = m_volume;
    return S_OK;
}

STDMETHODIMP CAudioRendererFilter::put_Balance(LONG lBalance)
{
    if (lBalance < -10000 || lBalance > 10000)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_volumeLock);
    m_balance = lBalance;
    return S_OK;
}

STDMETHODIMP CAudioRendererFilter::get_Balance(LONG* plBalance)
{
    CheckPointer(plBalance, E_POINTER);
    std::lock_guard<std::mutex> guard(m_volumeLock);
    *plBalance = m_balance;
    return S_OK;
}

// With volume -600 and balance 1000 the right gain is 0.501 and the left 0.501 * 0.316, about
// 0.158. At balance -10000 the right gain is exactly 0.
void CAudioRendererFilter::Gains(double& left, double& right)
{
    std::lock_guard<std::mutex> guard(m_volumeLock);
    double gain = GainOf(m_volume);
    // The balance lowers the other side only.
    left = gain * (m_balance > 0 ? GainOf(-m_balance) : 1.0);
    right = gain * (m_balance < 0 ? GainOf(m_balance) : 1.0);
}

STDMETHODIMP CAudioRendererFilter::GetTime(REFERENCE_TIME* pTime)
{
    return m_clock ? m_clock->GetTime(pTime) : E_UNEXPECTED;
}

STDMETHODIMP CAudioRendererFilter::AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                              DWORD_PTR* pdwAdviseCookie)
{
    return m_clock ? m_clock->AdviseTime(baseTime, streamTime, hEvent, pdwAdviseCookie) : E_UNEXPECTED;
}

STDMETHODIMP CAudioRendererFilter::AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime,
                                                  HSEMAPHORE hSemaphore, DWORD_PTR* pdwAdviseCookie)
{
    return m_clock ? m_clock->AdvisePeriodic(startTime, periodTime, hSemaphore, pdwAdviseCookie) : E_UNEXPECTED;
}

STDMETHODIMP CAudioRendererFilter::Unadvise(DWORD_PTR dwAdviseCookie)
{
    // Cookies come from the inner clock, so they must be given back to that same clock.
    return m_clock ? m_clock->Unadvise(dwAdviseCookie) : E_UNEXPECTED;
}

STDMETHODIMP CAudioRendererFilter::Load(IPropertyBag* pPropBag, IErrorLog*)
{
    CheckPointer(pPropBag, E_POINTER);
    CAutoLock lock(&m_lock);
    if (!IsStopped() || m_pin.IsConnected())
        return VFW_E_WRONG_STATE;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    HRESULT hr = pPropBag->Read(PLAT_ALSA_DEVICE_PROPERTY, &v, nullptr);
    if (FAILED(hr) || v.vt != VT_BSTR || v.bstrVal == nullptr) {
        VariantClear(&v);
        return E_INVALIDARG;
    }
    // The name is converted into the filter's own string before VariantClear frees the BSTR.
    m_device = platdshow::Utf8Of(v.bstrVal);
    VariantClear(&v);
    return S_OK;
}

namespace {

void EnumeratePlaybackDevices(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    std::vector<platalsa::PcmDevice> devices = platalsa::ListPcmDevices(false);
    std::vector<std::string> names = platdshow::UniqueFriendlyNames(devices);
    for (size_t i = 0; i < devices.size(); ++i) {
        IPropertyBag* bag = nullptr;
        // A device whose bag cannot be made is left out and the rest are still listed.
        if (FAILED(PlatCreatePropertyBag(&bag)))
            continue;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(platdshow::Utf16Of(devices[i].name).c_str());
        // This is the property Load reads, so a filter loaded from this bag plays on this PCM.
        bag->Write(PLAT_ALSA_DEVICE_PROPERTY, &v);
        VariantClear(&v);
        PlatAddDevice(list, platdshow::Utf16Of(names[i]).c_str(), CLSID_DSoundRender, bag);
        bag->Release();
    }
}

} // namespace

void PlatRegisterAudioRendererDevices()
{
    DWORD cookie = 0;
    PlatRegisterDeviceProvider(CLSID_AudioRendererCategory, EnumeratePlaybackDevices, nullptr, &cookie);
}
