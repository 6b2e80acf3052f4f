// The video capture filter (the class video capture monikers bind,
// CLSID_PlatVideoCapture) on a V4L2 capture device, and the video capture
// category: the machine's V4L2 capture devices (see v4l2/V4l2Device.h),
// each by its card name, "V4L2Device" in its moniker's bag naming the
// node. A machine without a camera lists nothing, and asking costs one
// scan of /dev.
//
// One output pin, "Capture", of the formats the device delivers (YUY2,
// UYVY, MJPG, I420, NV12, RGB24, RGB32; VIDEOINFOHEADER with the frame
// interval), each size and interval it lists, in its order; it keeps
// listing and accepting them while connected, and IAMStreamConfig
// SetFormat reconnects it while stopped. Without a device (not loaded, or
// a node that is gone or no capture device) it lists nothing, cannot
// connect, and GetFormat answers VFW_E_NO_CAPTURE_HARDWARE.
//
// The device streams while the filter is paused or running (opened at
// pause); frames are delivered while running, each stamped with the
// stream time it arrived and one frame interval long. A device that
// vanishes ends the stream: end of stream, then EC_ERRORABORT with
// HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED).
#pragma once

#include "plat/streams.h"

#include "v4l2/V4l2Device.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CVideoCaptureFilter;

class CVideoCapturePin : public CBaseOutputPin, public IAMStreamConfig {
public:
    CVideoCapturePin(CVideoCaptureFilter* pFilter, CCritSec* pLock, HRESULT* phr);
    ~CVideoCapturePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    void PauseCapture();
    // The device changed: the formats are asked again.
    void Forget();

    // IAMStreamConfig
    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** ppmt) override;
    STDMETHODIMP GetNumberOfCapabilities(int* piCount, int* piSize) override;
    STDMETHODIMP GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) override;

private:
    const std::vector<platv4l2::VideoFormat>& Formats();
    void Capture();

    CVideoCaptureFilter* m_pCapture;
    std::vector<platv4l2::VideoFormat> m_formats;
    bool m_formatsKnown = false;
    bool m_hasFormat = false;
    platv4l2::VideoFormat m_format;

    platv4l2::CVideoStream m_stream;
    std::thread m_thread;
    std::mutex m_runLock;
    std::condition_variable m_runChanged;
    bool m_running = false;
    bool m_quit = false;
};

class CVideoCaptureFilter : public CBaseFilter, public IPersistPropertyBag {
public:
    CVideoCaptureFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CVideoCaptureFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    STDMETHODIMP GetState(DWORD dwMSecs, FILTER_STATE* State) override;
    STDMETHODIMP Pause() override;

    // IPersistPropertyBag: "V4L2Device" names the node.
    STDMETHODIMP GetClassID(CLSID* pClsID) override { return CBaseFilter::GetClassID(pClsID); }
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHODIMP Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

    const std::string& Node() const { return m_node; }

private:
    CCritSec m_lock;
    std::string m_node;
    std::unique_ptr<CVideoCapturePin> m_output;
};

void PlatRegisterVideoCaptureDevices();
