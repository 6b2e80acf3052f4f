// The audio capture filter (CLSID_AudioRecord) on an ALSA capture PCM.
//
// Pins: "Capture", the output of PCM samples, and one input pin per input
// line of the card's mixer ("Microphone", "Line-in", ... see
// alsa/AlsaPcm.h), each with IAMAudioInputMixer; a device without a mixer
// has the one line "Capture", always enabled, without a level. The lines
// never connect.
//
// Pin ids (QueryId) are the pins' places: "0" the output, "1"... the lines,
// so they stay unique when a line shares the output's name ("Capture") and
// a search by name or id meant for a line never lands on the output.
// FindPin takes an id, or a name (the first pin so named).
//
// The output lists the device's native format first, then 8000-96000 Hz,
// stereo and mono, 16 and 8 bits, as far as the device takes them; it
// keeps listing and accepting them while connected, and IAMStreamConfig
// SetFormat reconnects it while stopped. IAMBufferNegotiation: cbBuffer is
// the size of a sample and of an ALSA period, cBuffers the number of
// periods in the ALSA buffer (and of samples in the allocator); -1 or 0
// leaves the default: samples and periods of 100 ms, 5 periods in the
// ALSA buffer, 8 samples in the allocator.
//
// The device is opened when the filter pauses and read while it runs;
// samples carry stream times from the count of frames read, starting at
// the stream time the capture started. An overrun is recovered and reading
// goes on: the next sample is a discontinuity and EC_PLAT_CAPTURE_OVERRUN
// goes to the graph. A device that vanishes ends the stream: what was read
// is delivered, then end of stream and EC_ERRORABORT with
// HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED).
#pragma once

#include "plat/streams.h"

#include "alsa/AlsaPcm.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAudioCaptureFilter;

class CAudioCapturePin : public CBaseOutputPin, public IAMStreamConfig, public IAMBufferNegotiation {
public:
    CAudioCapturePin(CAudioCaptureFilter* pFilter, CCritSec* pLock, HRESULT* phr);
    ~CAudioCapturePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP QueryId(LPWSTR* Id) override;
    void PauseCapture();

    // IAMStreamConfig
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** ppmt) override;
    STDMETHODIMP GetNumberOfCapabilities(int* piCount, int* piSize) override;
    STDMETHODIMP GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;
    // IAMBufferNegotiation
    STDMETHODIMP SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* pprop) override;
    STDMETHODIMP GetAllocatorProperties(ALLOCATOR_PROPERTIES* pprop) override;

private:
    const std::vector<platalsa::PcmFormat>& Formats();
    platalsa::PcmFormat Current();
    void Capture();
    platalsa::PcmBuffering Buffering(const platalsa::PcmFormat& format) const;
    ULONG SampleBytes(const platalsa::PcmFormat& format) const;

    CAudioCaptureFilter* m_pCapture;
    std::vector<platalsa::PcmFormat> m_formats; // filled on first use
    bool m_formatsKnown = false;
    bool m_hasFormat = false;                // SetFormat chose one
    platalsa::PcmFormat m_format;            // the chosen or connected format
    ALLOCATOR_PROPERTIES m_suggested = {-1, -1, -1, -1};

    platalsa::CPcmStream m_stream;
    std::thread m_thread;
    std::mutex m_runLock; // guards the flags below against the thread
    std::condition_variable m_runChanged;
    bool m_running = false;
    bool m_quit = false;
};

// An input line: IAMAudioInputMixer over one mixer element.
class CAudioLinePin : public CBasePin, public IAMAudioInputMixer {
public:
    CAudioLinePin(CAudioCaptureFilter* pFilter, CCritSec* pLock, HRESULT* phr, LPCWSTR name, int line, int place);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT CheckMediaType(const CMediaType*) override { return VFW_E_TYPE_NOT_ACCEPTED; }
    STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    STDMETHODIMP QueryId(LPWSTR* Id) override;

    STDMETHODIMP put_Enable(BOOL fEnable) override;
    STDMETHODIMP get_Enable(BOOL* pfEnable) override;
    STDMETHODIMP put_Mono(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Mono(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MixLevel(double Level) override;
    STDMETHODIMP get_MixLevel(double* pLevel) override;
    STDMETHODIMP put_Pan(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Pan(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Loudness(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Loudness(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Treble(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Treble(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrebleRange(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Bass(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_Bass(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_BassRange(double*) override { return E_NOTIMPL; }

private:
    CAudioCaptureFilter* m_pCapture;
    int m_line; // index into the mixer's lines; -1: the one line of a device without a mixer
    int m_place; // the pin's place among the filter's pins
};

class CAudioCaptureFilter : public CBaseFilter, public IPersistPropertyBag {
public:
    CAudioCaptureFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CAudioCaptureFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP FindPin(LPCWSTR Id, IPin** ppPin) override;
    STDMETHODIMP GetState(DWORD dwMSecs, FILTER_STATE* State) override;
    STDMETHODIMP Pause() override;

    // IPersistPropertyBag: "AlsaDevice" names the PCM ("default" without).
    STDMETHODIMP GetClassID(CLSID* pClsID) override { return CBaseFilter::GetClassID(pClsID); }
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHODIMP Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

    const std::string& Device() const { return m_device; }
    platalsa::CCaptureMixer& Mixer() { return m_mixer; }
    std::mutex& MixerLock() { return m_mixerLock; }

private:
    HRESULT Bind(const std::string& device);
    HRESULT BuildLines();

    CCritSec m_lock;
    std::string m_device;
    bool m_loaded = false; // Load rebinds the line pins: once, right after creation
    bool m_linesBuilt = false;
    std::unique_ptr<CAudioCapturePin> m_output;
    std::vector<std::unique_ptr<CAudioLinePin>> m_lines;
    platalsa::CCaptureMixer m_mixer;
    std::mutex m_mixerLock;
};

// The audio capture category's provider: every ALSA capture PCM. While
// windows are registered for device notices, the list is watched (see
// plat/user/devnotify.h): a PCM that appears or goes is a notice of
// KSCATEGORY_CAPTURE named by its ALSA name, whether a card came or the
// configuration changed.
void PlatRegisterAudioCaptureDevices();
