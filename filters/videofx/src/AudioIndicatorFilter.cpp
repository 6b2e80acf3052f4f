/*
 * Turns PCM audio into pictures of its level. The input pin hands each block's bytes and times to
 * a level indicator shared through the filter, and the output pin's own thread polls that
 * indicator until a picture is ready, then sends it with the times it returns. Both pins also pass
 * their media types to the filter, which sets up the indicator from them. A stop flag in the
 * indicator ties the two sides together: it is cleared when the output thread starts, and set at
 * end of stream, when the input goes inactive and when the filter stops.
 */
#include "AudioIndicatorFilter.h"

#include <new>

#include "zkengine/DirectShowUtils.h"
#include "zkengine/FilterIds.h"

namespace {

// Returns a pointer into the type's own format block, so it is valid only as long as that block.
// The length is checked before each cast; a short block or another format type gives null, which
// callers must handle.
const BITMAPINFOHEADER* BitmapOf(const AM_MEDIA_TYPE* type)
{
    if (type->pbFormat == nullptr)
        return nullptr;
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
    if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->bmiHeader;
    return nullptr;
}

// A bitmap height may be negative to mark top-down rows: -256 and 256 both mean 256 lines.
LONG Magnitude(LONG v) { return v < 0 ? -v : v; }

} // namespace

// Input pin

CAudioIndicatorInputPin::CAudioIndicatorInputPin(CAudioIndicatorFilter* filter, CCritSec* lock, HRESULT* result)
    : CBaseInputPin(NAME("Audio Indicator input"), filter, lock, result, u"Input"), mFilter(filter)
{
}

HRESULT CAudioIndicatorInputPin::CheckMediaType(const CMediaType* type)
{
    return *type->Type() == MEDIATYPE_Audio && *type->Subtype() == MEDIASUBTYPE_PCM ? S_OK : E_FAIL;
}

HRESULT CAudioIndicatorInputPin::SetMediaType(const CMediaType* type)
{
    mFilter->ConfigureAudio(type);
    return CBaseInputPin::SetMediaType(type);
}

STDMETHODIMP CAudioIndicatorInputPin::Receive(IMediaSample* sample)
{
    // The base class decides first whether the sample may be taken. Its result is returned in the
    // end, and the audio is used only when it is S_OK.
    HRESULT hr = CBaseInputPin::Receive(sample);
    AM_MEDIA_TYPE* changed = nullptr;
    // A sample carries a type only when the format changes. It must be applied before AddSamples,
    // so that these bytes are measured in their own format. The type is a copy that belongs to the
    // caller, hence the DeleteMediaType.
    if (sample != nullptr && sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
        if (PlatValidateMediaType(changed, FALSE) == S_OK) {
            m_mt = *changed;
            mFilter->ConfigureAudio(changed);
        }
        DeleteMediaType(changed);
    }
    if (hr != S_OK || sample == nullptr)
        return hr;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)))
        return hr;
    // Times go to the indicator in seconds: 10,000,000 units become 1.0. A sample without times is
    // passed on as 0 to 0.
    REFERENCE_TIME start = 0, stop = 0;
    sample->GetTime(&start, &stop);
    // The indicator's own lock guards its queue.
    mFilter->Indicator().AddSamples(data, ULONG(sample->GetActualDataLength()), double(start) * 1e-7,
                                    double(stop) * 1e-7);
    return hr;
}

STDMETHODIMP CAudioIndicatorInputPin::EndOfStream()
{
    // Ends the wait in FillBuffer, whose S_FALSE makes the base class send the end of stream from
    // the output pin.
    mFilter->Indicator().SetStopped(true);
    return CBaseInputPin::EndOfStream();
}

HRESULT CAudioIndicatorInputPin::Inactive()
{
    mFilter->Indicator().SetStopped(true);
    // The base result is dropped, since it is an error when the pin has no allocator, and an
    // unconnected input must not make stopping fail.
    CBaseInputPin::Inactive();
    return S_OK;
}

// Output pin

CAudioIndicatorOutputPin::CAudioIndicatorOutputPin(CAudioIndicatorFilter* filter, HRESULT* result)
    : CSourceStream(NAME("Audio Indicator output"), result, filter, u"Output"), mFilter(filter)
{
}

HRESULT CAudioIndicatorOutputPin::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    CAudioLevelIndicator& indicator = mFilter->Indicator();
    type->ResetFormatBuffer();
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Video);
    if (!UDirectShowUtils::ModifyScreenCaptureColorType(position, type, indicator.GetColor(), indicator.GetWidth(),
                                                        256))
        return VFW_S_NO_MORE_ITEMS;
    if (*type->FormatType() == FORMAT_VideoInfo && type->FormatLength() >= sizeof(VIDEOINFOHEADER)) {
        VIDEOINFOHEADER* info = reinterpret_cast<VIDEOINFOHEADER*>(type->Format());
        info->rcSource = {0, 0, LONG(indicator.GetWidth()), 256};
        info->rcTarget = info->rcSource;
        // Half a second is only the nominal frame time; real frames carry the times of the audio.
        // Two frames a second at 8 bits a byte give the factor 16 below, so an image of 4,096
        // bytes means 65,536 bits a second.
        info->AvgTimePerFrame = 5000000;
        info->dwBitRate = 16 * info->bmiHeader.biSizeImage;
    }
    return S_OK;
}

// The colour format must be the one the indicator now has and the height 256 in either direction,
// but the width is left open: ConfigureVideo takes it over from the agreed type.
HRESULT CAudioIndicatorOutputPin::CheckMediaType(const CMediaType* type)
{
    const BITMAPINFOHEADER* bitmap = BitmapOf(type);
    if (bitmap == nullptr)
        return E_FAIL;
    if (UDirectShowUtils::GetColorFormat(type) != mFilter->Indicator().GetColor())
        return E_FAIL;
    return Magnitude(bitmap->biHeight) == 256 ? S_OK : E_FAIL;
}

HRESULT CAudioIndicatorOutputPin::SetMediaType(const CMediaType* type)
{
    mFilter->ConfigureVideo(type);
    return CSourceStream::SetMediaType(type);
}

HRESULT CAudioIndicatorOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    ALLOCATOR_PROPERTIES request = *props;
    request.cBuffers = 1;
    const BITMAPINFOHEADER* bitmap = BitmapOf(&m_mt);
    if (bitmap != nullptr)
        request.cbBuffer = LONG(UColorSpace::GetLineSize(UDirectShowUtils::GetColorFormat(&m_mt),
                                                         USHORT(bitmap->biWidth))) *
                           Magnitude(bitmap->biHeight);
    if (request.cbAlign < 1)
        request.cbAlign = 1;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may report success and still grant less than was asked, so the actual values
    // decide.
    if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer)
        return E_FAIL;
    return S_OK;
}

HRESULT CAudioIndicatorOutputPin::OnThreadCreate()
{
    // The flag is still set from the last stop. Without this reset, the first FillBuffer of a new
    // run would end the stream at once.
    mFilter->Indicator().SetStopped(false);
    return S_OK;
}

HRESULT CAudioIndicatorOutputPin::FillBuffer(IMediaSample* sample)
{
    AM_MEDIA_TYPE* changed = nullptr;
    // The downstream side can change the picture format through the sample. This comes before the
    // size check below, because the image size depends on the new width and colour.
    if (sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
        if (PlatValidateMediaType(changed, FALSE) == S_OK) {
            m_mt = *changed;
            mFilter->ConfigureVideo(changed);
        }
        DeleteMediaType(changed);
    }
    CAudioLevelIndicator& indicator = mFilter->Indicator();
    BYTE* frame = nullptr;
    if (FAILED(sample->GetPointer(&frame)))
        return E_FAIL;
    if (sample->GetSize() < LONG(indicator.GetImageSize()))
        return E_FAIL;
    while (!indicator.IsStopped()) {
        double start = 0, stop = 0;
        if (indicator.GetFrame(frame, start, stop)) {
            // The cast cuts off the fraction, so adding 0.5 rounds to the nearest unit and a
            // result such as 12,345,677.9999 does not lose one.
            REFERENCE_TIME s = REFERENCE_TIME(start * 1e7 + 0.5);
            REFERENCE_TIME e = REFERENCE_TIME(stop * 1e7 + 0.5);
            sample->SetTime(&s, &e);
            return S_OK;
        }
        // A stop command ends the wait as well: the thread never sleeps
        // through the state change that waits for it.
        Command command;
        // CheckRequest only looks at the command and does not answer it, so the base class's
        // thread loop still finds the stop and replies to it.
        if (CheckRequest(&command) && command == CMD_STOP)
            return S_FALSE;
        Sleep(100);
    }
    return S_FALSE;
}

// Filter

CAudioIndicatorFilter::CAudioIndicatorFilter(LPUNKNOWN outer, HRESULT* result)
    : CSource(NAME("Zelkora Audio Indicator"), outer, CLSID_ZelkoraAudioIndicator, result)
{
    UColorSpace::Initialize();
    // These starting values let the output pin offer a picture type before either side is
    // connected.
    mIndicator.SetSampleRate(22050);
    mIndicator.SetChannelCount(2);
    mIndicator.SetBitsPerSample(16);
    mIndicator.SetColor(kColorRgb32);
    mIndicator.SetWidth(4);
    mIndicator.SetTopDown(true);
    mInput = new (std::nothrow) CAudioIndicatorInputPin(this, &m_cStateLock, result);
    // The output pin adds itself to the source's pins.
    mOutput = new (std::nothrow) CAudioIndicatorOutputPin(this, result);
    if ((mInput == nullptr || mOutput == nullptr) && result != nullptr)
        *result = E_OUTOFMEMORY;
}

// The output pin is not deleted here because CSource deletes the streams that were added to it.
CAudioIndicatorFilter::~CAudioIndicatorFilter() { delete mInput; }

CBasePin* CAudioIndicatorFilter::GetPin(int n)
{
    if (n == 0)
        return mInput;
    if (n == 1)
        return mOutput;
    return nullptr;
}

STDMETHODIMP CAudioIndicatorFilter::FindPin(LPCWSTR id, IPin** pin)
{
    // The base class names its first stream "1" and looks it up as GetPin(0), which is the input
    // pin here. The id is therefore caught first and led to the output pin.
    if (id != nullptr && pin != nullptr && id[0] == u'1' && id[1] == 0 && mOutput != nullptr) {
        *pin = mOutput;
        mOutput->AddRef();
        return S_OK;
    }
    return CSource::FindPin(id, pin);
}

STDMETHODIMP CAudioIndicatorFilter::Stop()
{
    // The output thread sees the end before the base waits for it.
    mIndicator.SetStopped(true);
    return CSource::Stop();
}

void CAudioIndicatorFilter::ConfigureAudio(const AM_MEDIA_TYPE* type)
{
    // Only a WAVEFORMATEX block that holds the bit depth is read.
    if (type == nullptr || type->formattype != FORMAT_WaveFormatEx || type->pbFormat == nullptr ||
        type->cbFormat < 16)
        return;
    const WAVEFORMATEX* format = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    mIndicator.SetSampleRate(format->nSamplesPerSec);
    mIndicator.SetChannelCount(UCHAR(format->nChannels));
    mIndicator.SetBitsPerSample(UCHAR(format->wBitsPerSample));
}

void CAudioIndicatorFilter::ConfigureVideo(const AM_MEDIA_TYPE* type)
{
    const BITMAPINFOHEADER* bitmap = type != nullptr ? BitmapOf(type) : nullptr;
    if (bitmap == nullptr)
        return;
    mIndicator.SetWidth(USHORT(bitmap->biWidth));
    // A negative height marks rows stored from the top down.
    mIndicator.SetTopDown(bitmap->biHeight < 0);
    mIndicator.SetColor(UDirectShowUtils::GetColorFormat(type));
}
