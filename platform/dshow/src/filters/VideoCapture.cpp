/*
 * Captures video from a V4L2 device and delivers it as a live stream. Load stores the device node
 * in the filter; the pin then probes that node for its formats, and a table turns them into media
 * types and back. The type agreed at connection, or chosen through SetFormat, ends up in m_format,
 * which sizes the buffers and configures the device. Active opens the device and starts a thread
 * that waits until Run, then reads, stamps and delivers frames until Inactive or an error ends it.
 * The last part lists the devices for the enumerator and writes the property that Load reads.
 */
#include "VideoCapture.h"

#include "FilterText.h"

#include "plat/dshow.h"
#include "plat/dshow/devices.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <new>

using platv4l2::VideoFormat;
using platv4l2::VideoStatus;

namespace {

const HRESULT kDeviceGone = HRESULT(0x8007048FL); // HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED)

// Links a V4L2 pixel format to its media type. With a null subtype, GuidOf builds the GUID from
// the compression code.
struct Subtype {
    uint32_t fourcc;     // V4L2's
    const GUID* subtype; // ours
    WORD bits;
    DWORD compression;
};

const Subtype kSubtypes[] = {
    {V4L2_PIX_FMT_YUYV, &MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2')},
    {V4L2_PIX_FMT_UYVY, &MEDIASUBTYPE_UYVY, 16, MAKEFOURCC('U', 'Y', 'V', 'Y')},
    {V4L2_PIX_FMT_MJPEG, &MEDIASUBTYPE_MJPG, 24, MAKEFOURCC('M', 'J', 'P', 'G')},
    {V4L2_PIX_FMT_YUV420, &MEDIASUBTYPE_IYUV, 12, MAKEFOURCC('I', 'Y', 'U', 'V')},
    {V4L2_PIX_FMT_NV12, nullptr, 12, MAKEFOURCC('N', 'V', '1', '2')},
    {V4L2_PIX_FMT_BGR24, &MEDIASUBTYPE_RGB24, 24, BI_RGB},
    {V4L2_PIX_FMT_BGR32, &MEDIASUBTYPE_RGB32, 32, BI_RGB},
};

const Subtype* SubtypeOf(uint32_t fourcc)
{
    for (const Subtype& s : kSubtypes)
        if (s.fourcc == fourcc)
            return &s;
    // Pixel formats outside the table cannot be offered or matched: FillType and Match both depend
    // on this result.
    return nullptr;
}

GUID GuidOf(const Subtype& s)
{
    return s.subtype != nullptr ? *s.subtype : GUID(FOURCCMap(s.compression));
}

// Room for one frame: a compressed frame is at most an RGB24 one.
size_t BufferBytes(const VideoFormat& format)
{
    // A size of 0 is taken as no fixed frame size. For 640x480 the fallback is 640 * 480 * 3 =
    // 921600 bytes.
    size_t bytes = platv4l2::FrameBytes(format);
    return bytes != 0 ? bytes : size_t(format.width) * format.height * 3;
}

// Describes a device format as a media type. It returns false, leaving pmt untouched, when the
// pixel format is not in the table.
bool FillType(const VideoFormat& format, CMediaType* pmt)
{
    const Subtype* s = SubtypeOf(format.fourcc);
    if (s == nullptr)
        return false;
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Video);
    GUID subtype = GuidOf(*s);
    pmt->SetSubtype(&subtype);
    pmt->SetFormatType(&FORMAT_VideoInfo);
    VIDEOINFOHEADER vih = {};
    vih.AvgTimePerFrame = format.FrameDuration();
    size_t bytes = BufferBytes(format);
    // The frame duration is in 100 ns units, hence the factor 10000000. A buffer of 921600 bytes
    // every 400000 units gives 184320000 bits per second. An unknown duration leaves the rate 0,
    // which also avoids dividing by zero; larger results are capped to fit the DWORD.
    if (vih.AvgTimePerFrame > 0)
        vih.dwBitRate = DWORD(std::min<uint64_t>(0xFFFFFFFFu, uint64_t(bytes) * 8 * 10000000 / uint64_t(vih.AvgTimePerFrame)));
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = LONG(format.width);
    vih.bmiHeader.biHeight = LONG(format.height);
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = s->bits;
    vih.bmiHeader.biCompression = s->compression;
    vih.bmiHeader.biSizeImage = DWORD(bytes);
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof(vih));
    // An MJPEG frame varies in length, so the type promises no fixed sample size. Each frame
    // stands alone, hence no temporal compression.
    bool compressed = format.fourcc == V4L2_PIX_FMT_MJPEG;
    pmt->SetTemporalCompression(FALSE);
    if (compressed)
        pmt->SetVariableSize();
    else
        pmt->SetSampleSize(ULONG(bytes));
    return true;
}

// The listed format a media type names: same pixels and size, and the same
// frame interval unless the type leaves it 0.
const VideoFormat* Match(const std::vector<VideoFormat>& formats, const AM_MEDIA_TYPE* pmt)
{
    // The size of the format block is checked before the copy, because the caller supplies the
    // pointer and its length.
    if (pmt == nullptr || pmt->majortype != MEDIATYPE_Video || pmt->formattype != FORMAT_VideoInfo ||
        pmt->pbFormat == nullptr || pmt->cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    VIDEOINFOHEADER vih;
    memcpy(&vih, pmt->pbFormat, sizeof(vih));
    for (const VideoFormat& format : formats) {
        const Subtype* s = SubtypeOf(format.fourcc);
        // The comparison is exact. A height of -480 does not match 480, nor does an interval of
        // 333334 match 333333.
        if (s != nullptr && GuidOf(*s) == pmt->subtype && vih.bmiHeader.biWidth == LONG(format.width) &&
            vih.bmiHeader.biHeight == LONG(format.height) &&
            (vih.AvgTimePerFrame == 0 || vih.AvgTimePerFrame == format.FrameDuration()))
            return &format;
    }
    // A returned pointer refers into the caller's vector, so it must be used or copied before that
    // list changes.
    return nullptr;
}

} // namespace

// The output pin.

CVideoCapturePin::CVideoCapturePin(CVideoCaptureFilter* pFilter, CCritSec* pLock, HRESULT* phr)
    : CBaseOutputPin(NAME("Video capture output"), pFilter, pLock, phr, u"Capture"), m_pCapture(pFilter)
{
}

// Covers a pin destroyed without Inactive: the thread uses the pin's members and must have ended
// before they go. Both the wait for Run and a read in progress are interrupted before the join.
CVideoCapturePin::~CVideoCapturePin()
{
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

HRESULT CVideoCapturePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig)
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Probes the device on first use and keeps the list. If the device cannot be opened, nothing is
// marked as known, so the next call tries again.
const std::vector<VideoFormat>& CVideoCapturePin::Formats()
{
    if (!m_formatsKnown && !m_pCapture->Node().empty()) {
        platv4l2::CVideoStream probe;
        if (probe.Open(m_pCapture->Node()) == 0) {
            m_formats = probe.Formats();
            m_formatsKnown = true;
        }
    }
    return m_formats;
}

// Called when the filter gets another device: the old list and the chosen format may not exist
// there.
void CVideoCapturePin::Forget()
{
    m_formats.clear();
    m_formatsKnown = false;
    m_hasFormat = false;
}

HRESULT CVideoCapturePin::CheckMediaType(const CMediaType* pmt)
{
    return Match(Formats(), pmt) != nullptr ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CVideoCapturePin::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    CheckPointer(pMediaType, E_POINTER);
    if (iPosition < 0)
        return E_INVALIDARG;
    // After SetFormat the pin offers that one format alone, so a connection cannot settle on
    // another from the list.
    if (m_hasFormat) {
        if (iPosition > 0)
            return VFW_S_NO_MORE_ITEMS;
        return FillType(m_format, pMediaType) ? S_OK : E_UNEXPECTED;
    }
    const std::vector<VideoFormat>& formats = Formats();
    if (size_t(iPosition) >= formats.size())
        return VFW_S_NO_MORE_ITEMS;
    return FillType(formats[size_t(iPosition)], pMediaType) ? S_OK : E_UNEXPECTED;
}

HRESULT CVideoCapturePin::SetMediaType(const CMediaType* pmt)
{
    const VideoFormat* format = Match(Formats(), pmt);
    if (format == nullptr)
        return VFW_E_TYPE_NOT_ACCEPTED;
    HRESULT hr = CBaseOutputPin::SetMediaType(pmt);
    // Stored only once the base class has accepted the type. DecideBufferSize and Active rely on
    // m_format matching the connection.
    if (SUCCEEDED(hr))
        m_format = *format;
    return hr;
}

HRESULT CVideoCapturePin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest)
{
    CheckPointer(pAlloc, E_POINTER);
    ALLOCATOR_PROPERTIES want = {};
    want.cbBuffer = LONG(BufferBytes(m_format));
    want.cBuffers = 4;
    want.cbAlign = 1;
    if (pRequest != nullptr) {
        // The peer's wishes can only raise the values: if it asks for 2 buffers it still gets a
        // request for 4, and if it asks for 8 the request is 8.
        want.cbBuffer = std::max(want.cbBuffer, pRequest->cbBuffer);
        want.cBuffers = std::max(want.cBuffers, pRequest->cBuffers);
    }
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = pAlloc->SetProperties(&want, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may grant less than was asked, and a smaller buffer might not hold a whole
    // frame.
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CVideoCapturePin::Active()
{
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    // A V4L2 driver may replace the requested size with one it supports. Frames of another size
    // would not fit the connected type, so that counts as a failure.
    if (m_stream.Open(m_pCapture->Node()) < 0 || m_stream.Start(m_format) < 0 ||
        m_stream.Format().width != m_format.width || m_stream.Format().height != m_format.height) {
        m_stream.Close();
        // Undoes the base class's activation, so a failed start leaves the pin inactive.
        CBaseOutputPin::Inactive();
        return VFW_E_NO_CAPTURE_HARDWARE;
    }
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        // The thread starts in the paused state and reads nothing until Run. The quit flag must be
        // cleared because the previous Inactive left it set.
        m_running = false;
        m_quit = false;
    }
    m_thread = std::thread([this] { Capture(); });
    return S_OK;
}

// The thread can block in three places, and each is released before the join: the wait for Run by
// the notification, the device read by Abort, and the wait for a free buffer when the base class
// decommits the allocator. Joining earlier could hang. The device is closed last, when the thread
// no longer reads from it.
HRESULT CVideoCapturePin::Inactive()
{
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        m_quit = true;
    }
    m_runChanged.notify_all();
    m_stream.Abort();
    HRESULT hr = CBaseOutputPin::Inactive();
    if (m_thread.joinable())
        m_thread.join();
    m_stream.Close();
    return hr;
}

HRESULT CVideoCapturePin::Run(REFERENCE_TIME tStart)
{
    HRESULT hr = CBaseOutputPin::Run(tStart);
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        m_running = true;
    }
    m_runChanged.notify_all();
    return hr;
}

// The thread is not interrupted: it finishes the frame in hand and then waits at the top of its
// loop.
void CVideoCapturePin::PauseCapture()
{
    std::lock_guard<std::mutex> guard(m_runLock);
    m_running = false;
}

void CVideoCapturePin::Capture()
{
    const int64_t duration = m_stream.Format().FrameDuration();
    bool discontinuity = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> held(m_runLock);
            // Frames are missed while paused, so the first one after each wait is marked as a
            // discontinuity, like the first of the stream.
            if (!m_running)
                discontinuity = true;
            m_runChanged.wait(held, [this] { return m_running || m_quit; });
            if (m_quit)
                break;
        }
        IMediaSample* sample = nullptr;
        // This fails once the allocator is decommitted, which is how Inactive gets the thread out
        // of here.
        if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0)) || sample == nullptr)
            break;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        size_t bytes = 0;
        VideoStatus status = m_stream.Read(data, size_t(sample->GetSize()), bytes, 200);
        HRESULT delivered = S_OK;
        // A read that brings no frame but reports no failure falls through: the buffer is released
        // and the loop tests for pause and quit again.
        if (status == VideoStatus::Ok && bytes > 0) {
            CRefTime now;
            // A frame is stamped with the stream time at which its read returned, and ends one
            // frame duration later: 10000000 to 10400000 for a duration of 400000.
            REFERENCE_TIME tStart = SUCCEEDED(m_pCapture->StreamTime(now)) ? REFERENCE_TIME(now) : 0;
            REFERENCE_TIME tEnd = tStart + duration;
            sample->SetTime(&tStart, &tEnd);
            sample->SetActualDataLength(LONG(bytes));
            sample->SetSyncPoint(TRUE);
            sample->SetDiscontinuity(discontinuity);
            discontinuity = false;
            delivered = Deliver(sample);
        }
        sample->Release();
        if (status == VideoStatus::DeviceLost) {
            // End of stream goes first, so that downstream can finish what it has before the graph
            // is told to abort.
            DeliverEndOfStream();
            m_pCapture->NotifyEvent(EC_ERRORABORT, kDeviceGone, 0);
            break;
        }
        if (status == VideoStatus::Failed) {
            // Abort can make the read fail during a normal stop. Only a failure without a quit
            // request is reported.
            bool quitting = false;
            {
                std::lock_guard<std::mutex> guard(m_runLock);
                quitting = m_quit;
            }
            if (!quitting) {
                DeliverEndOfStream();
                m_pCapture->NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
            }
            break;
        }
        // Downstream refuses more data, for instance while it flushes or after an error. The
        // thread ends here and is joined in Inactive.
        if (delivered != S_OK)
            break;
    }
}

STDMETHODIMP CVideoCapturePin::SetFormat(AM_MEDIA_TYPE* pmt)
{
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // Null withdraws the choice, so the full list is offered again. An existing connection keeps
    // its m_format.
    if (pmt == nullptr) {
        m_hasFormat = false;
        return S_OK;
    }
    const VideoFormat* format = Match(Formats(), pmt);
    if (format == nullptr)
        return VFW_E_INVALIDMEDIATYPE;
    // Copied because the peer query and the reconnection can call back into this pin, and the
    // pointer refers into its list.
    VideoFormat chosen = *format;
    if (IsConnected()) {
        if (GetConnected()->QueryAccept(pmt) != S_OK)
            return VFW_E_INVALIDMEDIATYPE;
        // Set before reconnecting, so that GetMediaType already offers the new format alone. A
        // refusal by the peer returns earlier and changes nothing.
        m_format = chosen;
        m_hasFormat = true;
        return m_pCapture->ReconnectPin(this, pmt);
    }
    m_format = chosen;
    m_hasFormat = true;
    return S_OK;
}

STDMETHODIMP CVideoCapturePin::GetFormat(AM_MEDIA_TYPE** ppmt)
{
    CheckPointer(ppmt, E_POINTER);
    CAutoLock lock(m_pLock);
    *ppmt = nullptr;
    // The format in use or chosen wins; otherwise the device's first one stands for the default.
    // The caller owns the returned media type and must free it.
    VideoFormat format;
    if (IsConnected() || m_hasFormat)
        format = m_format;
    else if (!Formats().empty())
        format = Formats().front();
    else
        return VFW_E_NO_CAPTURE_HARDWARE;
    CMediaType type;
    if (!FillType(format, &type))
        return E_UNEXPECTED;
    *ppmt = CreateMediaType(&type);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

// The index range for GetStreamCaps and the size its pSCC buffer must have.
STDMETHODIMP CVideoCapturePin::GetNumberOfCapabilities(int* piCount, int* piSize)
{
    CheckPointer(piCount, E_POINTER);
    CheckPointer(piSize, E_POINTER);
    CAutoLock lock(m_pLock);
    *piCount = int(Formats().size());
    *piSize = int(sizeof(VIDEO_STREAM_CONFIG_CAPS));
    return S_OK;
}

STDMETHODIMP CVideoCapturePin::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC)
{
    CheckPointer(ppmt, E_POINTER);
    CheckPointer(pSCC, E_POINTER);
    CAutoLock lock(m_pLock);
    const std::vector<VideoFormat>& formats = Formats();
    // S_FALSE marks the end of the list, so a caller can count upwards until it appears.
    if (iIndex < 0 || size_t(iIndex) >= formats.size())
        return S_FALSE;
    const VideoFormat& format = formats[size_t(iIndex)];
    CMediaType type;
    if (!FillType(format, &type))
        return E_UNEXPECTED;
    *ppmt = CreateMediaType(&type);
    if (*ppmt == nullptr)
        return E_OUTOFMEMORY;
    // One size and interval a capability: no cropping or scaling here.
    VIDEO_STREAM_CONFIG_CAPS caps = {};
    caps.guid = FORMAT_VideoInfo;
    SIZE size = {LONG(format.width), LONG(format.height)};
    caps.InputSize = caps.MinCroppingSize = caps.MaxCroppingSize = caps.MinOutputSize = caps.MaxOutputSize = size;
    caps.CropGranularityX = caps.CropGranularityY = caps.CropAlignX = caps.CropAlignY = 1;
    caps.OutputGranularityX = caps.OutputGranularityY = 1;
    caps.MinFrameInterval = caps.MaxFrameInterval = format.FrameDuration();
    LONG bits = 0;
    // The same calculation as in FillType, but capped at the largest LONG because these fields are
    // signed.
    if (format.FrameDuration() > 0)
        bits = LONG(std::min<uint64_t>(0x7FFFFFFF, uint64_t(BufferBytes(format)) * 8 * 10000000 /
                                                       uint64_t(format.FrameDuration())));
    caps.MinBitsPerSecond = caps.MaxBitsPerSecond = bits;
    memcpy(pSCC, &caps, sizeof(caps));
    return S_OK;
}

// The filter.

CVideoCaptureFilter::CVideoCaptureFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseFilter(NAME("Video capture"), pUnk, &m_lock, CLSID_PlatVideoCapture)
{
    // Collected locally because phr may be null. Only a failure is written back, so an error
    // already stored there is not replaced by success.
    HRESULT hr = S_OK;
    m_output.reset(new (std::nothrow) CVideoCapturePin(this, &m_lock, &hr));
    if (m_output == nullptr)
        hr = E_OUTOFMEMORY;
    if (phr != nullptr && FAILED(hr))
        *phr = hr;
}

CVideoCaptureFilter::~CVideoCaptureFilter()
{
    // The pin holds pointers to this filter and its lock, and its thread calls StreamTime. It is
    // therefore destroyed while the filter's members still exist.
    m_output.reset();
}

CUnknown* CVideoCaptureFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CVideoCaptureFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CVideoCaptureFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPersistPropertyBag)
        return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CVideoCaptureFilter::GetPin(int n)
{
    return n == 0 ? m_output.get() : nullptr;
}

STDMETHODIMP CVideoCaptureFilter::GetState(DWORD dwMSecs, FILTER_STATE* State)
{
    HRESULT hr = CBaseFilter::GetState(dwMSecs, State);
    // A live source delivers nothing while paused. This success code tells the graph not to wait
    // for a first sample, which would not come.
    if (SUCCEEDED(hr) && *State == State_Paused)
        return VFW_S_CANT_CUE;
    return hr;
}

STDMETHODIMP CVideoCaptureFilter::Pause()
{
    CAutoLock lock(&m_lock);
    // The thread must stop taking frames before the state changes. Coming from stopped, this is
    // not needed: Active starts the thread paused.
    if (m_State == State_Running)
        m_output->PauseCapture();
    return CBaseFilter::Pause();
}

STDMETHODIMP CVideoCaptureFilter::Load(IPropertyBag* pPropBag, IErrorLog*)
{
    CheckPointer(pPropBag, E_POINTER);
    CAutoLock lock(&m_lock);
    // The connected type and an open stream belong to the current device, so it can be changed
    // only when stopped and unconnected.
    if (!IsStopped() || m_output->IsConnected())
        return VFW_E_WRONG_STATE;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    HRESULT hr = pPropBag->Read(PLAT_V4L2_DEVICE_PROPERTY, &v, nullptr);
    if (FAILED(hr) || v.vt != VT_BSTR || v.bstrVal == nullptr) {
        // The read may have stored a value of another type, so the variant is cleared on this path
        // too.
        VariantClear(&v);
        return E_INVALIDARG;
    }
    m_node = platdshow::Utf8Of(v.bstrVal);
    VariantClear(&v);
    // Formats probed from the previous node must not be offered for the new one.
    m_output->Forget();
    return S_OK;
}

// The provider of the video capture category.

namespace {

// Gives each device a property bag holding its node, the value Load needs to open it. The card
// names pass through UniqueFriendlyNames, and the result is used by the same index as the devices.
void EnumerateVideoDevices(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    std::vector<platv4l2::VideoDevice> found = platv4l2::ListVideoDevices();
    std::vector<platalsa::PcmDevice> devices; // name: the node; description: the card
    for (const platv4l2::VideoDevice& d : found)
        devices.push_back({d.node, d.card});
    std::vector<std::string> names = platdshow::UniqueFriendlyNames(devices);
    for (size_t i = 0; i < devices.size(); ++i) {
        IPropertyBag* bag = nullptr;
        // One device that cannot be described is left out; the others are still listed.
        if (FAILED(PlatCreatePropertyBag(&bag)))
            continue;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(platdshow::Utf16Of(devices[i].name).c_str());
        bag->Write(PLAT_V4L2_DEVICE_PROPERTY, &v);
        // Frees the string allocated for the node.
        VariantClear(&v);
        PlatAddDevice(list, platdshow::Utf16Of(names[i]).c_str(), CLSID_PlatVideoCapture, bag);
        bag->Release();
    }
}

} // namespace

// Registers the callback only, so devices are looked up when the category is enumerated and not at
// load time. The cookie is not kept, so the provider stays registered.
void PlatRegisterVideoCaptureDevices()
{
    DWORD cookie = 0;
    PlatRegisterDeviceProvider(CLSID_VideoInputDeviceCategory, EnumerateVideoDevices, nullptr, &cookie);
}
