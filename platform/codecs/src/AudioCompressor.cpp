/*
 * Turns PCM audio into encoded samples inside a DirectShow transform filter, with the codec itself
 * behind an AudioEncoder. The output pin lists the encoder's types for the connected input and can
 * fix one as preferred, which then becomes the single type that negotiation offers and accepts.
 * StartStreaming hands the connected types to the encoder; Receive and EndOfStream collect its
 * packets in mPackets and pass them to Deliver, which fills output samples and derives their times
 * from sample counts. A failure sets mFailed, which refuses further input until streaming starts
 * again.
 */
#include "AudioCompressor.h"

#include "Backend.h"

#include "plat/codecs/guids.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platcodecs {

CCompressorOutputPin::CCompressorOutputPin(CAudioCompressor* filter, HRESULT* phr)
    : CTransformOutputPin(NAME("Compressor output"), filter, phr, u"XForm Out"), mFilter(filter)
{
}

HRESULT CCompressorOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamConfig)
        return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
    return CTransformOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Fixes the type the pin will offer, or with null lifts that choice. The filter must be stopped,
// and except for null the input must be connected, because the encoder judges an output type
// against the input format.
STDMETHODIMP CCompressorOutputPin::SetFormat(AM_MEDIA_TYPE* pmt)
{
    CAutoLock lock(&mFilter->m_csFilter);
    if (!mFilter->IsStopped())
        return VFW_E_NOT_STOPPED;
    if (pmt == nullptr) { // back to every type
        mFilter->mHavePreferred = false;
        return S_OK;
    }
    const WAVEFORMATEX* in = mFilter->Input();
    if (!in)
        return VFW_E_NOT_CONNECTED;
    if (FAILED(PlatValidateMediaType(pmt, FALSE)))
        return E_INVALIDARG;
    CMediaType mt(*pmt);
    if (!mFilter->mEncoder->AcceptsOutput(*in, mt))
        return VFW_E_INVALIDMEDIATYPE;
    // An existing connection is not renegotiated, so while connected only the type already in use
    // can be set.
    if (IsConnected() && CurrentMediaType() != mt)
        return VFW_E_ALREADY_CONNECTED;
    mFilter->mPreferred = mt;
    mFilter->mHavePreferred = true;
    return S_OK;
}

STDMETHODIMP CCompressorOutputPin::GetFormat(AM_MEDIA_TYPE** ppmt)
{
    CheckPointer(ppmt, E_POINTER);
    *ppmt = nullptr;
    CAutoLock lock(&mFilter->m_csFilter);
    CMediaType mt;
    // While unconnected, position 0 stands for the answer: the preferred type if there is one,
    // otherwise the encoder's first.
    if (IsConnected())
        mt = CurrentMediaType();
    else if (FAILED(mFilter->GetMediaType(0, &mt)))
        return VFW_E_NOT_CONNECTED;
    *ppmt = CreateMediaType(&mt);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CCompressorOutputPin::GetNumberOfCapabilities(int* piCount, int* piSize)
{
    CheckPointer(piCount, E_POINTER);
    CheckPointer(piSize, E_POINTER);
    CAutoLock lock(&mFilter->m_csFilter);
    *piCount = 0;
    *piSize = sizeof(AUDIO_STREAM_CONFIG_CAPS);
    const WAVEFORMATEX* in = mFilter->Input();
    if (!in)
        return VFW_E_NOT_CONNECTED;
    CMediaType mt;
    // The encoder has no count to ask for, so indices are tried from 0 until one is refused. A
    // preferred type does not shorten this list.
    while (mFilter->mEncoder->OutputType(*in, *piCount, &mt))
        ++*piCount;
    return S_OK;
}

STDMETHODIMP CCompressorOutputPin::GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC)
{
    CheckPointer(ppmt, E_POINTER);
    CheckPointer(pSCC, E_POINTER);
    *ppmt = nullptr;
    CAutoLock lock(&mFilter->m_csFilter);
    const WAVEFORMATEX* in = mFilter->Input();
    if (!in)
        return VFW_E_NOT_CONNECTED;
    CMediaType mt;
    // S_FALSE tells a caller that steps through the indices that it has passed the end.
    if (iIndex < 0 || !mFilter->mEncoder->OutputType(*in, iIndex, &mt))
        return S_FALSE;
    // The caller's buffer must hold the size that GetNumberOfCapabilities reports. Minimum and
    // maximum are equal because the figures are those of the one connected input.
    auto* caps = reinterpret_cast<AUDIO_STREAM_CONFIG_CAPS*>(pSCC);
    std::memset(caps, 0, sizeof *caps);
    caps->guid = MEDIATYPE_Audio;
    caps->MinimumChannels = caps->MaximumChannels = in->nChannels;
    caps->ChannelsGranularity = 1;
    caps->MinimumBitsPerSample = caps->MaximumBitsPerSample = in->wBitsPerSample;
    caps->BitsPerSampleGranularity = 1;
    caps->MinimumSampleFrequency = caps->MaximumSampleFrequency = in->nSamplesPerSec;
    caps->SampleFrequencyGranularity = 1;
    *ppmt = CreateMediaType(&mt);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

CAudioCompressor::CAudioCompressor(const TCHAR* name, LPUNKNOWN pUnk, REFCLSID clsid,
                                   std::unique_ptr<AudioEncoder> encoder, HRESULT* phr)
    : CTransformFilter(name, pUnk, clsid), mEncoder(std::move(encoder))
{
    // A constructor cannot return null, so a missing encoder is reported through phr; the
    // destructor therefore has to cope with a null mEncoder.
    if (!mEncoder && phr)
        *phr = E_OUTOFMEMORY;
}

CAudioCompressor::~CAudioCompressor()
{
    if (mEncoder)
        mEncoder->Stop();
}

CUnknown* CAudioCompressor::CreatePcm(LPUNKNOWN pUnk, HRESULT* phr)
{
    return new (std::nothrow) CAudioCompressor(NAME("PCM"), pUnk, CLSID_PlatPcmCompressor, CreatePcmEncoder(), phr);
}

CUnknown* CAudioCompressor::CreateMp3(LPUNKNOWN pUnk, HRESULT* phr)
{
    return new (std::nothrow)
        CAudioCompressor(NAME("MPEG Layer-3"), pUnk, CLSID_PlatMp3Compressor, CreateLameEncoder(), phr);
}

CUnknown* CAudioCompressor::CreateVorbis(LPUNKNOWN pUnk, HRESULT* phr)
{
    return new (std::nothrow)
        CAudioCompressor(NAME("Vorbis Encoder"), pUnk, CLSID_PlatVorbisCompressor, CreateVorbisEncoder(), phr);
}

CUnknown* CAudioCompressor::CreateWma(LPUNKNOWN pUnk, HRESULT* phr)
{
    // This factory alone depends on the backend being ready, and BackendReady receives phr to
    // report with.
    if (!BackendReady(phr))
        return nullptr;
    return new (std::nothrow)
        CAudioCompressor(NAME("Windows Media Audio V2"), pUnk, CLSID_PlatWmaCompressor, CreateWmaEncoder(), phr);
}

CBasePin* CAudioCompressor::GetPin(int n)
{
    // Pins are made on first request, both or neither: if the output pin cannot be allocated the
    // input pin is deleted again. A non-null m_pInput thus implies that m_pOutput exists.
    if (m_pInput == nullptr) {
        HRESULT hr = S_OK;
        m_pInput = new (std::nothrow) CTransformInputPin(NAME("Compressor input"), this, &hr, u"XForm In");
        if (m_pInput == nullptr)
            return nullptr;
        m_pOutput = new (std::nothrow) CCompressorOutputPin(this, &hr);
        if (m_pOutput == nullptr) {
            delete m_pInput;
            m_pInput = nullptr;
            return nullptr;
        }
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

// Answers null while the input is unconnected, which callers must test for. The pointer leads into
// the pin's own media type, so it is not to be kept beyond the connection.
const WAVEFORMATEX* CAudioCompressor::Input() const
{
    if (m_pInput == nullptr || !m_pInput->IsConnected())
        return nullptr;
    const CMediaType& mt = m_pInput->CurrentMediaType();
    return reinterpret_cast<const WAVEFORMATEX*>(mt.Format());
}

HRESULT CAudioCompressor::CheckInputType(const CMediaType* mtIn)
{
    // A PCM format block may lack the trailing cbSize, hence the minimum of one WORD less than the
    // structure.
    if (*mtIn->Type() != MEDIATYPE_Audio || *mtIn->FormatType() != FORMAT_WaveFormatEx ||
        mtIn->FormatLength() < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return VFW_E_TYPE_NOT_ACCEPTED;
    WAVEFORMATEX wfx{};
    // Copying into a zeroed structure keeps a short block from being read past its end and leaves
    // cbSize at 0.
    std::memcpy(&wfx, mtIn->Format(), std::min<size_t>(mtIn->FormatLength(), sizeof wfx));
    // The block size must agree with the other fields: 2 channels of 16 bits need nBlockAlign 4.
    if (wfx.wFormatTag != WAVE_FORMAT_PCM || wfx.nChannels == 0 || wfx.nSamplesPerSec == 0 ||
        wfx.nBlockAlign != wfx.nChannels * wfx.wBitsPerSample / 8 || !mEncoder->AcceptsInput(wfx))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CAudioCompressor::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut)
{
    // The input is checked first because the cast below relies on the length and format type
    // verified there.
    if (CheckInputType(mtIn) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const auto* in = reinterpret_cast<const WAVEFORMATEX*>(mtIn->Format());
    if (mHavePreferred)
        return mPreferred == *mtOut ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return mEncoder->AcceptsOutput(*in, *mtOut) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAudioCompressor::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    const WAVEFORMATEX* in = Input();
    if (!in)
        return E_UNEXPECTED;
    if (iPosition < 0)
        return E_INVALIDARG;
    // With a preferred type the list has exactly one entry, at position 0.
    if (mHavePreferred) {
        if (iPosition > 0)
            return VFW_S_NO_MORE_ITEMS;
        *pMediaType = mPreferred;
        return S_OK;
    }
    return mEncoder->OutputType(*in, iPosition, pMediaType) ? S_OK : VFW_S_NO_MORE_ITEMS;
}

HRESULT CAudioCompressor::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt)
{
    // A new input drops a chosen output that does not suit it.
    if (direction == PINDIR_INPUT && mHavePreferred) {
        const auto* in = reinterpret_cast<const WAVEFORMATEX*>(pmt->Format());
        if (!mEncoder->AcceptsOutput(*in, mPreferred))
            mHavePreferred = false;
    }
    return CTransformFilter::SetMediaType(direction, pmt);
}

HRESULT CAudioCompressor::BreakConnect(PIN_DIRECTION dir)
{
    // The preference was judged against the input now going away. Disconnecting the output keeps
    // it, so it can be set before connecting downstream.
    if (dir == PINDIR_INPUT)
        mHavePreferred = false;
    return CTransformFilter::BreakConnect(dir);
}

HRESULT CAudioCompressor::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop)
{
    const WAVEFORMATEX* in = Input();
    if (!in)
        return E_UNEXPECTED;
    // Requests of the downstream side are raised where too small and never lowered.
    pprop->cBuffers = std::max<LONG>(pprop->cBuffers, 8);
    pprop->cbBuffer = std::max<LONG>(pprop->cbBuffer, mEncoder->BufferSize(*in));
    pprop->cbAlign = std::max<LONG>(pprop->cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pprop, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed and still grant less than was asked, so the granted figures are
    // checked too.
    if (actual.cbBuffer < mEncoder->BufferSize(*in) || actual.cBuffers < 1)
        return E_FAIL;
    return S_OK;
}

HRESULT CAudioCompressor::StartStreaming()
{
    const WAVEFORMATEX* in = Input();
    if (!in || !m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // The encoder starts before any state is reset, so a failed start leaves mStreaming as it was
    // and Receive keeps refusing samples.
    if (!mEncoder->Start(*in, m_pOutput->CurrentMediaType()))
        return E_FAIL;
    mStreaming = true;
    mFailed = false;
    mHaveStart = false;
    mStart = 0;
    mLastEnd = 0;
    return S_OK;
}

HRESULT CAudioCompressor::StopStreaming()
{
    mEncoder->Stop();
    mStreaming = false;
    mPackets.clear();
    return S_OK;
}

HRESULT CAudioCompressor::Fail()
{
    // The encoder broke: the stream ends here, what was delivered stays.
    mFailed = true;
    NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    m_pOutput->DeliverEndOfStream();
    return E_FAIL;
}

HRESULT CAudioCompressor::Receive(IMediaSample* pSample)
{
    if (mFailed || !mStreaming)
        return S_FALSE;
    AM_MEDIA_TYPE* changed = nullptr;
    // S_OK means that a type is attached to the sample. It arrives as an allocated copy, which is
    // compared and then freed on both outcomes.
    if (pSample->GetMediaType(&changed) == S_OK && changed) {
        // The connected type again is no change; another format mid-stream
        // is not something an encoder takes.
        const bool same = CMediaType(*changed) == m_pInput->CurrentMediaType();
        DeleteMediaType(changed);
        if (!same)
            return Fail();
    }
    // Only the first sample's time is used, as the base of the stream; without one the base stays
    // 0. Later times are counted from the encoder's sample positions.
    if (!mHaveStart) {
        REFERENCE_TIME start = 0, stop = 0;
        if (SUCCEEDED(pSample->GetTime(&start, &stop)))
            mStart = start;
        mHaveStart = true;
    }
    BYTE* data = nullptr;
    if (FAILED(pSample->GetPointer(&data)))
        return E_POINTER;
    mPackets.clear();
    if (!mEncoder->Encode(data, static_cast<size_t>(pSample->GetActualDataLength()), mPackets))
        return Fail();
    return Deliver(mPackets);
}

HRESULT CAudioCompressor::EndOfStream()
{
    if (mStreaming && !mFailed) {
        mPackets.clear();
        // The encoder may still hold audio, and its last packets have to go out before the end of
        // stream is passed on.
        if (!mEncoder->Finish(mPackets))
            return Fail();
        HRESULT hr = Deliver(mPackets);
        if (FAILED(hr))
            return hr;
    }
    return CTransformFilter::EndOfStream();
}

// Sends each packet as one or more samples. mLastEnd carries the end position, in audio samples,
// from one packet to the next and across calls.
HRESULT CAudioCompressor::Deliver(std::vector<EncodedPacket>& packets)
{
    const WAVEFORMATEX* in = Input();
    const LONGLONG rate = in ? static_cast<LONGLONG>(in->nSamplesPerSec) : 1;
    for (EncodedPacket& packet : packets) {
        size_t offset = 0;
        const LONGLONG first = mLastEnd;
        // A negative endSample marks a packet without a position, which does not advance the time.
        // The maximum keeps positions from running backwards.
        const LONGLONG last = packet.endSample < 0 ? mLastEnd : std::max(packet.endSample, mLastEnd);
        // The body runs at least once, so even an empty packet produces a sample, of length 0.
        do {
            IMediaSample* out = nullptr;
            HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
            if (FAILED(hr))
                return hr;
            BYTE* p = nullptr;
            out->GetPointer(&p);
            size_t n = std::min(packet.data.size() - offset, static_cast<size_t>(out->GetSize()));
            // A packetised format needs each packet whole in one sample, so a buffer too small for
            // it is a failure and not a reason to split.
            if (mEncoder->Packetised() && n < packet.data.size()) {
                out->Release();
                return Fail();
            }
            if (n)
                std::memcpy(p, packet.data.data() + offset, n);
            out->SetActualDataLength(static_cast<LONG>(n));
            // A byte stream split over samples: times in proportion.
            const auto size = static_cast<LONGLONG>(std::max<size_t>(packet.data.size(), 1));
            // For 4000 bytes covering positions 0 to 1000 in buffers of 1000 bytes, the second
            // sample runs from 250 to 500. The size is at least 1, so an empty packet does not
            // divide by zero.
            LONGLONG from = first + (last - first) * static_cast<LONGLONG>(offset) / size;
            LONGLONG to = first + (last - first) * static_cast<LONGLONG>(offset + n) / size;
            if (packet.endSample >= 0) {
                // UNITS is one second in 100 ns steps: position 22050 at 44100 Hz lies 5,000,000
                // units after mStart. The media times below keep the plain positions.
                REFERENCE_TIME start = mStart + from * UNITS / rate;
                REFERENCE_TIME stop = mStart + to * UNITS / rate;
                out->SetTime(&start, &stop);
                LONGLONG mediaFrom = from, mediaTo = to;
                out->SetMediaTime(&mediaFrom, &mediaTo);
            } else {
                // Buffers are reused, so times left from an earlier sample are cleared explicitly.
                out->SetTime(nullptr, nullptr);
                LONGLONG zero = 0;
                out->SetMediaTime(&zero, &zero);
            }
            out->SetSyncPoint(TRUE);
            offset += n;
            hr = m_pOutput->Deliver(out);
            out->Release();
            // S_FALSE from downstream also stops the loop, since it means that no more data is
            // wanted; the remaining packets are not sent.
            if (hr != S_OK)
                return hr;
        } while (offset < packet.data.size());
        mLastEnd = last;
    }
    return S_OK;
}

} // namespace platcodecs
