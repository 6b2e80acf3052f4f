// The audio renderer (CLSID_DSoundRender) on an ALSA playback PCM: one
// input "Audio Input pin (rendered)" of PCM; samples are played as they
// come (the device's pace holds the stream back); while paused a sample
// waits until the graph runs, stops or flushes. At end of stream the
// device plays out what it holds, then EC_COMPLETE goes to the graph.
//
// IBasicAudio: volume in hundredths of a decibel (-10000 silent .. 0) and
// balance (-10000 left .. 10000 right), applied to 16-bit samples as they
// are written (other widths play at full volume). IPersistPropertyBag:
// "AlsaDevice" names the PCM ("default" without).
//
// The filter is a reference clock (IReferenceClock), so the graph takes it
// when it is present; its time is the monotonic system clock's, the one
// the engine's other timing runs on (the device's own clock is not
// followed).
#pragma once

#include "plat/streams.h"

#include "alsa/AlsaPcm.h"

#include <condition_variable>
#include <mutex>
#include <vector>

class CAudioRendererFilter;

class CAudioRendererPin : public CRenderedInputPin {
public:
    CAudioRendererPin(CAudioRendererFilter* pFilter, CCritSec* pLock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP ReceiveCanBlock() override { return S_OK; }
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    void PauseRendering();

private:
    // Waits while paused; false when the sample is not to be played.
    bool WaitForRun();

    CAudioRendererFilter* m_pRenderer;
    platalsa::CPcmStream m_stream;
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    bool m_running = false;
    bool m_stopping = false;
    bool m_flushing = false;
    std::vector<BYTE> m_scaled;
};

class CAudioRendererFilter : public CBaseFilter, public IBasicAudio, public IReferenceClock, public IPersistPropertyBag {
public:
    CAudioRendererFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CAudioRendererFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }
    STDMETHODIMP Pause() override;
    STDMETHODIMP GetClassID(CLSID* pClsID) override { return CBaseFilter::GetClassID(pClsID); }

    // IDispatch (not scriptable here)
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    // IBasicAudio
    STDMETHODIMP put_Volume(LONG lVolume) override;
    STDMETHODIMP get_Volume(LONG* plVolume) override;
    STDMETHODIMP put_Balance(LONG lBalance) override;
    STDMETHODIMP get_Balance(LONG* plBalance) override;
    // IReferenceClock, over the system clock
    STDMETHODIMP GetTime(REFERENCE_TIME* pTime) override;
    STDMETHODIMP AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                            DWORD_PTR* pdwAdviseCookie) override;
    STDMETHODIMP AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                DWORD_PTR* pdwAdviseCookie) override;
    STDMETHODIMP Unadvise(DWORD_PTR dwAdviseCookie) override;
    // IPersistPropertyBag
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHODIMP Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

    const std::string& Device() const { return m_device; }
    // The gains of the left and right channels now.
    void Gains(double& left, double& right);

private:
    CCritSec m_lock;
    CAudioRendererPin m_pin;
    std::string m_device = "default";
    IReferenceClock* m_clock = nullptr;
    std::mutex m_volumeLock;
    LONG m_volume = 0;
    LONG m_balance = 0;
};

// The audio renderer category's provider: every ALSA playback PCM.
void PlatRegisterAudioRendererDevices();
