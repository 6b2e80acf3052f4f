#pragma once

#include "UntimedRendererFilter.h"
#include "zksystem/AsyncFileWriter.h"
#include "zksystem/WaveOutDevice.h"

// "Zelkora Async File Writer": writes the received bytes through the
// double-buffered overlapped writer, so the streaming thread does not wait
// for the disk. The writer collects finished writes itself before it
// starts the next one. Like the File Writer, a sample after Stop never
// reopens or empties the file, and a failed write aborts the stream.
class CAsyncFileWriterFilter : public CUntimedRendererFilter, public IFileSinkFilter {
public:
    CAsyncFileWriterFilter(LPUNKNOWN outer, HRESULT* result);
    ~CAsyncFileWriterFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP SetFileName(LPCOLESTR path, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;
    HRESULT OnReceive(IMediaSample* sample) override;

private:
    CCritSec mWriterLock;
    CAsyncFileWriter mWriter;
    bool mStopped = true;
    bool mAbortSent = false;
};

// "Zelkora Wave Out Renderer": plays PCM through the platform's wave-out
// device (ALSA) as fast as samples arrive. A sample that comes after Stop
// (upstream stops after the renderer) does not open the device again.
class CWaveOutRendererFilter : public CUntimedRendererFilter {
public:
    CWaveOutRendererFilter(LPUNKNOWN outer, HRESULT* result);
    ~CWaveOutRendererFilter() override;

    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;
    HRESULT OnReceive(IMediaSample* sample) override;
    CWaveOutDevice& Device() { return mDevice; }

private:
    CCritSec mDeviceLock;
    CWaveOutDevice mDevice;
    bool mStopped = true;
};
