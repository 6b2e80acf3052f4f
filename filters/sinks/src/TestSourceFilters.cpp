/*
 * Implements two push sources whose pins list media types by position, one PCM audio and one RGB32
 * video. A connecting filter reads the list from position 0 until VFW_S_NO_MORE_ITEMS, then the
 * pin asks the allocator for a single buffer sized from the type at position 0. While running,
 * buffers go downstream with their contents untouched. The video list comes from one of two size
 * tables, chosen through an interface that the filter hands out from its pin.
 */
#include "TestSourceFilters.h"

#include <new>

#include "zkengine/DirectShowUtils.h"

namespace {

// The size follows the first offered type, not the connected one. For the standard video list that
// is 128 x 96 x 4 = 49152 bytes.
HRESULT OneBufferOf(CSourceStream* pin, IMemAllocator* allocator)
{
    CMediaType first;
    // VFW_S_NO_MORE_ITEMS is a success code, so the test is against S_OK and not FAILED.
    if (pin->GetMediaType(0, &first) != S_OK)
        return E_FAIL;
    // In order: buffer count, bytes for each, alignment and prefix.
    ALLOCATOR_PROPERTIES request{1, LONG(first.GetSampleSize()), 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may report success and still grant less than was asked.
    if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer)
        return E_FAIL;
    return S_OK;
}

// S_FALSE makes the base class end the stream, so a sample without a pointer stops the source
// quietly. No data, length or time is set on the sample.
HRESULT EmptyFill(IMediaSample* sample)
{
    BYTE* data = nullptr;
    return FAILED(sample->GetPointer(&data)) ? S_FALSE : S_OK;
}

struct SSize {
    USHORT width, height;
};
// The order matters: the first entry also decides the buffer size.
const SSize kStandard[] = {{128, 96},  {160, 120}, {176, 144}, {320, 240}, {320, 288}, {352, 240},
                           {352, 288}, {352, 480}, {352, 576}, {480, 480}, {480, 576}, {704, 480},
                           {704, 576}, {720, 480}, {720, 576}, {1408, 1152}};
// Each side is 320 plus a power of two, from 320 + 1 to 320 + 64, which tries widths of different
// alignment.
const SSize kSquare[] = {{321, 321}, {322, 322}, {324, 324}, {328, 328}, {336, 336}, {352, 352}, {384, 384}};

} // namespace

CAudioTestPin::CAudioTestPin(CSource* filter, HRESULT* result)
    : CSourceStream(NAME("Audio test pin"), result, filter, u"Audio Pin")
{
}

HRESULT CAudioTestPin::GetMediaType(int position, CMediaType* type)
{
    static const ULONG kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
    if (position < 0)
        return E_INVALIDARG;
    // The last position is 9 rates x 4 layouts - 1 = 35. It must follow the length of kRates, or
    // the lookup below runs past the table.
    if (position > 35)
        return VFW_S_NO_MORE_ITEMS;
    // Four layouts for each rate: mono 8, mono 16, stereo 8, stereo 16 bits. Position 35 gives
    // rate 35 / 4 = 8 (96000) and layout 35 % 4 = 3, stereo 16.
    const int inGroup = position % 4;
    const char channels = inGroup < 2 ? 1 : 2;
    const char bits = inGroup % 2 == 0 ? 8 : 16;
    // Callers reuse one type object for many positions. InitMediaType clears the format pointer,
    // so the old block must be freed first.
    type->ResetFormatBuffer();
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    type->SetTemporalCompression(FALSE);
    if (!UDirectShowUtils::MakeAudioInfo(type, kRates[position / 4], channels, bits))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT CAudioTestPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*)
{
    return OneBufferOf(this, allocator);
}

HRESULT CAudioTestPin::FillBuffer(IMediaSample* sample) { return EmptyFill(sample); }

CVideoTestPin::CVideoTestPin(CSource* filter, HRESULT* result)
    : CSourceStream(NAME("Video test pin"), result, filter, u"Video Pin")
{
}

STDMETHODIMP CVideoTestPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IVideoTestSizes)
        return GetInterface(static_cast<IVideoTestSizes*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CVideoTestPin::SetStandardSizes(int value)
{
    mStandardSizes = value;
    return S_OK;
}

HRESULT CVideoTestPin::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    // Read once, so that table and count match even if SetStandardSizes is called meanwhile.
    const bool standard = mStandardSizes != 0;
    const SSize* sizes = standard ? kStandard : kSquare;
    const int count = standard ? int(std::size(kStandard)) : int(std::size(kSquare));
    if (position >= count)
        return VFW_S_NO_MORE_ITEMS;
    type->ResetFormatBuffer();
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Video);
    if (!UDirectShowUtils::MakeVideoInfo(type, kColorRgb32, false, sizes[position].width, sizes[position].height))
        return E_OUTOFMEMORY;
    VIDEOINFOHEADER* info = reinterpret_cast<VIDEOINFOHEADER*>(type->Format());
    // 666666 units of 100 ns are about 1/15 s, and 8 bits x 15 frames gives the factor 120.
    info->dwBitRate = info->bmiHeader.biSizeImage * 120;
    info->AvgTimePerFrame = 666666;
    return S_OK;
}

HRESULT CVideoTestPin::CheckMediaType(const CMediaType* type)
{
    // The format type is tested before the color format, which refuses VIDEOINFOHEADER2 types. The
    // frame size is not compared with the tables.
    if (*type->FormatType() != FORMAT_VideoInfo || type->Format() == nullptr)
        return E_FAIL;
    return UDirectShowUtils::GetColorFormat(type) == kColorRgb32 ? S_OK : E_FAIL;
}

HRESULT CVideoTestPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*)
{
    return OneBufferOf(this, allocator);
}

HRESULT CVideoTestPin::FillBuffer(IMediaSample* sample) { return EmptyFill(sample); }

CAudioTestFilter::CAudioTestFilter(LPUNKNOWN outer, HRESULT* result)
    : CSource(NAME("Zelkora Audio Test Filter"), outer, CLSID_ZelkoraAudioTestFilter, result)
{
    // The pin adds itself to the source's pins, which own it.
    if (new (std::nothrow) CAudioTestPin(this, result) == nullptr && result != nullptr)
        *result = E_OUTOFMEMORY;
}

CVideoTestFilter::CVideoTestFilter(LPUNKNOWN outer, HRESULT* result)
    : CSource(NAME("Zelkora Video Test Filter"), outer, CLSID_ZelkoraVideoTestFilter, result)
{
    // The source's pin list owns the pin; this pointer serves the interface query below and is not
    // deleted here.
    mPin = new (std::nothrow) CVideoTestPin(this, result);
    if (mPin == nullptr && result != nullptr)
        *result = E_OUTOFMEMORY;
}

STDMETHODIMP CVideoTestFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IVideoTestSizes && mPin != nullptr)
        return mPin->QueryInterface(riid, ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}
