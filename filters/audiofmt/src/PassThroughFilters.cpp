/*
 * Two in-place filters: one admits MPEG Layer-3 and leaves its samples untouched, the other swaps
 * the bytes of 16-bit words and relabels DVD LPCM as PCM. The decoder's two sides carry different
 * types, which in-place pins do not expect, so GetPin makes pins of its own that ask the filter
 * about types. Its input is checked by itself, its output against the connected input. mReconnect
 * links BreakConnect and CompleteConnect, so that joining the output reconnects the input once.
 */
#include "PassThroughFilters.h"

#include <new>

#include "zkengine/FilterIds.h"

// {00000055-0000-0010-8000-00AA00389B71}: the WAVE format tag of MPEG Layer-3.
DEFINE_GUID(kMp3Subtype, 0x00000055, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

CMp3MuxFilter::CMp3MuxFilter(LPUNKNOWN outer, HRESULT* result)
    : CTransInPlaceFilter(NAME("Zelkora Mp3 Mux"), outer, CLSID_ZelkoraMp3Mux, result, true)
{
}

HRESULT CMp3MuxFilter::CheckInputType(const CMediaType* type)
{
    return *type->Type() == MEDIATYPE_Audio && *type->Subtype() == kMp3Subtype ? S_OK : E_FAIL;
}

namespace {

class CLpcmInputPin : public CTransInPlaceInputPin {
public:
    CLpcmInputPin(CLpcmDecoderFilter* filter, HRESULT* result)
        : CTransInPlaceInputPin(NAME("LPCM input"), filter, result, u"Input"), mFilter(filter)
    {
    }
    // The in-place base pin would also ask the connected downstream pin to accept this type, and
    // one that takes PCM would refuse LPCM.
    HRESULT CheckMediaType(const CMediaType* type) override { return mFilter->CheckInputType(type); }

private:
    CLpcmDecoderFilter* mFilter;
};

class CLpcmOutputPin : public CTransInPlaceOutputPin {
public:
    CLpcmOutputPin(CLpcmDecoderFilter* filter, HRESULT* result)
        : CTransInPlaceOutputPin(NAME("LPCM output"), filter, result, u"Output"), mFilter(filter)
    {
    }
    // The in-place version would list the upstream pin's types. The CBasePin one goes through the
    // filter's GetMediaType and so offers PCM.
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override { return CBasePin::EnumMediaTypes(types); }
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        CBasePin* input = mFilter->GetPin(0);
        if (input == nullptr || !input->IsConnected())
            return E_UNEXPECTED;
        // CheckTransform refuses with S_FALSE, which is a success code, so it is turned into a
        // real failure here.
        return mFilter->CheckTransform(&input->CurrentMediaType(), type) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

private:
    CLpcmDecoderFilter* mFilter;
};

} // namespace

// Asking for either pin creates both. If the second allocation fails, the first pin is kept and a
// later call tries again for the other.
CBasePin* CLpcmDecoderFilter::GetPin(int n)
{
    HRESULT hr = S_OK;
    if (m_pInput == nullptr) {
        m_pInput = new (std::nothrow) CLpcmInputPin(this, &hr);
        if (m_pInput == nullptr)
            return nullptr;
    }
    if (m_pOutput == nullptr) {
        m_pOutput = new (std::nothrow) CLpcmOutputPin(this, &hr);
        if (m_pOutput == nullptr)
            return nullptr;
    }
    return n == 0 ? static_cast<CBasePin*>(m_pInput) : n == 1 ? static_cast<CBasePin*>(m_pOutput) : nullptr;
}

CLpcmDecoderFilter::CLpcmDecoderFilter(LPUNKNOWN outer, HRESULT* result)
    : CTransInPlaceFilter(NAME("Zelkora LPCM Decoder"), outer, CLSID_ZelkoraLpcmDecoder, result, true)
{
}

HRESULT CLpcmDecoderFilter::CheckInputType(const CMediaType* type)
{
    return *type->Type() == MEDIATYPE_Audio && *type->Subtype() == MEDIASUBTYPE_DVD_LPCM_AUDIO ? S_OK : E_FAIL;
}

HRESULT CLpcmDecoderFilter::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    if (FAILED(CheckInputType(in)))
        return S_FALSE;
    return *out->Type() == MEDIATYPE_Audio && *out->Subtype() == MEDIASUBTYPE_PCM ? S_OK : S_FALSE;
}

// The one type offered is the input's, relabelled as PCM. With 2 channels of 16 bits at 48000 Hz,
// the block align becomes 4 and the byte rate 192000.
HRESULT CLpcmDecoderFilter::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0 || m_pInput == nullptr || !m_pInput->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    *type = m_pInput->CurrentMediaType();
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    if (*type->FormatType() == FORMAT_WaveFormatEx && type->FormatLength() >= 16) {
        WAVEFORMATEX* format = reinterpret_cast<WAVEFORMATEX*>(type->Format());
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nBlockAlign = WORD(format->nChannels * format->wBitsPerSample / 8);
        format->nAvgBytesPerSec = format->nBlockAlign * format->nSamplesPerSec;
    }
    return S_OK;
}

HRESULT CLpcmDecoderFilter::BreakConnect(PIN_DIRECTION direction)
{
    if (direction == PINDIR_OUTPUT)
        mReconnect = true;
    return CTransInPlaceFilter::BreakConnect(direction);
}

// The base version would reconnect the input with the output's type, which is PCM here and would
// be refused. This one reuses the input's own LPCM type. ReconnectPin works through the graph,
// hence the first test.
HRESULT CLpcmDecoderFilter::CompleteConnect(PIN_DIRECTION direction, IPin*)
{
    if (GetFilterGraph() == nullptr)
        return VFW_E_NOT_IN_GRAPH;
    if (direction == PINDIR_OUTPUT && mReconnect && m_pInput->IsConnected()) {
        // Cleared before the reconnect, so it is asked for once per output connection;
        // BreakConnect on the output sets it again.
        mReconnect = false;
        CMediaType type = m_pInput->CurrentMediaType();
        return ReconnectPin(m_pInput, &type);
    }
    return S_OK;
}

// An odd last byte stays as it is: with length 5 the pairs 0-1 and 2-3 are swapped and byte 4 is
// left.
void CLpcmDecoderFilter::SwapWords(BYTE* data, LONG length)
{
    for (LONG i = 0; i + 1 < length; i += 2) {
        BYTE b = data[i];
        data[i] = data[i + 1];
        data[i + 1] = b;
    }
}

HRESULT CLpcmDecoderFilter::Transform(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (SUCCEEDED(sample->GetPointer(&data)) && sample->GetActualDataLength() > 1)
        SwapWords(data, sample->GetActualDataLength());
    return S_OK;
}
