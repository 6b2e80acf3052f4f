/*
 * Converts PCM audio into one of 32 offered PCM formats by passing samples through a member
 * converter. Formats set at connection and formats that change in mid-stream both go through
 * TakeFormat, which gives the converter its rate, channels and bits. Transform converts one
 * sample, stamps it with times worked out from the source bytes used, and keeps in mNextStart
 * where the next output begins. EndOfStream needs that value to time the tail it drains, so it
 * must run before StopStreaming closes the converter.
 */
#include "AudioResamplerFilter.h"

#include "zkengine/DirectShowUtils.h"
#include "zkengine/FilterIds.h"

namespace {

// Returns a view into the type's own format block, valid while the type keeps that block, or null
// when there is no usable one. Sixteen bytes reach through wBitsPerSample but not cbSize, so
// callers must not read cbSize through the result.
const WAVEFORMATEX* WaveOf(const AM_MEDIA_TYPE* type)
{
    if (type->formattype != FORMAT_WaveFormatEx || type->pbFormat == nullptr || type->cbFormat < 16)
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
}

// Seconds to 100 ns units, rounded to nearest. The cast truncates toward zero, so the half is
// added with the sign of the value: -2.5 units become -3.
REFERENCE_TIME Units(double seconds)
{
    double t = seconds * 1e7;
    return REFERENCE_TIME(t < 0 ? t - 0.5 : t + 0.5);
}

} // namespace

CAudioResamplerFilter::CAudioResamplerFilter(LPUNKNOWN outer, HRESULT* result)
    : CTransformFilter(NAME("Zelkora Audio Resampler"), outer, CLSID_ZelkoraAudioResampler)
{
}

// Each rate takes four positions, in the order stereo 16, mono 16, stereo 8, mono 8. Position 24
// gives index 6 and remainder 0, so 44100 Hz stereo 16-bit; 31 gives index 7 and remainder 3, so
// 48000 Hz mono 8-bit.
bool CAudioResamplerFilter::TableFormat(int position, ULONG& rate, WORD& channels, WORD& bits)
{
    static const ULONG kRates[] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};
    if (position < 0 || position > 31)
        return false;
    rate = kRates[position / 4];
    channels = (position % 4) % 2 == 0 ? 2 : 1;
    bits = (position % 4) < 2 ? 16 : 8;
    return true;
}

HRESULT CAudioResamplerFilter::CheckInputType(const CMediaType* type)
{
    const WAVEFORMATEX* wave = WaveOf(type);
    return *type->Type() == MEDIATYPE_Audio && wave != nullptr && wave->wFormatTag == WAVE_FORMAT_PCM ? S_OK
                                                                                                      : E_FAIL;
}

// The result depends on the input pin being connected, so the input side has to be joined before
// the output side.
HRESULT CAudioResamplerFilter::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    if (!m_pInput->IsConnected())
        return E_FAIL;
    const WAVEFORMATEX* wave = WaveOf(in);
    if (*out->Type() == MEDIATYPE_Audio && *out->FormatType() == FORMAT_WaveFormatEx && wave != nullptr &&
        wave->wFormatTag == WAVE_FORMAT_PCM)
        return S_OK;
    return E_FAIL;
}

HRESULT CAudioResamplerFilter::GetMediaType(int position, CMediaType* type)
{
    ULONG rate = 0;
    WORD channels = 0, bits = 0;
    if (!TableFormat(position, rate, channels, bits))
        return E_FAIL;
    // The old format block is freed first, because InitMediaType clears the structure and would
    // lose the pointer to it.
    type->ResetFormatBuffer();
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    if (!UDirectShowUtils::MakeAudioInfo(type, rate, char(channels), char(bits)))
        return E_OUTOFMEMORY;
    return S_OK;
}

// A type without a usable wave format leaves the converter on the format it had.
void CAudioResamplerFilter::TakeFormat(PIN_DIRECTION direction, const AM_MEDIA_TYPE* type)
{
    const WAVEFORMATEX* wave = WaveOf(type);
    if (wave == nullptr)
        return;
    if (direction == PINDIR_OUTPUT)
        mResampler.SetOutputFormat(wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample);
    else
        mResampler.SetInputFormat(wave->nSamplesPerSec, wave->nChannels, wave->wBitsPerSample);
}

// The base classes set the type before they settle the allocator, so the converter already knows
// the output format when DecideBufferSize reads it.
HRESULT CAudioResamplerFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* type)
{
    HRESULT hr = CTransformFilter::SetMediaType(direction, type);
    if (type != nullptr)
        TakeFormat(direction, type);
    return hr;
}

// For 48000 Hz stereo 16-bit the request is 16 * 2 * 48000 * 4 / 8 = 768000 bytes in one buffer.
// Output that does not fit stays with the converter for the next call.
HRESULT CAudioResamplerFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*)
{
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    // Four seconds of output.
    ALLOCATOR_PROPERTIES request{1,
                                 LONG(ULONG(mResampler.GetOutputBits()) * mResampler.GetOutputChannels() *
                                      mResampler.GetOutputRate() * 4 / 8),
                                 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed and still grant less than was asked, so the granted values are
    // compared too.
    if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer)
        return E_FAIL;
    return S_OK;
}

HRESULT CAudioResamplerFilter::StopStreaming()
{
    mResampler.Close();
    return CTransformFilter::StopStreaming();
}

HRESULT CAudioResamplerFilter::Transform(IMediaSample* in, IMediaSample* out)
{
    // Either sample can carry a new type. Both are applied before Convert, since a changed format
    // closes the ACM stream and the bytes must be read and written in the new formats.
    AM_MEDIA_TYPE* changed = nullptr;
    if (in->GetMediaType(&changed) == S_OK && changed != nullptr) {
        if (PlatValidateMediaType(changed, FALSE) == S_OK) {
            m_pInput->CurrentMediaType() = *changed;
            TakeFormat(PINDIR_INPUT, changed);
        }
        DeleteMediaType(changed);
    }
    changed = nullptr;
    if (out->GetMediaType(&changed) == S_OK && changed != nullptr) {
        if (PlatValidateMediaType(changed, FALSE) == S_OK) {
            m_pOutput->CurrentMediaType() = *changed;
            TakeFormat(PINDIR_OUTPUT, changed);
        }
        DeleteMediaType(changed);
    }
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    in->GetPointer(&from);
    out->GetPointer(&to);
    REFERENCE_TIME start = 0, stop = 0;
    if (FAILED(in->GetTime(&start, &stop)))
        start = 0;
    // Convert moves the start back by what was left over from the last call. With 2 bytes left at
    // 44100 Hz stereo 16-bit, a start of 2 s becomes 2 - 2/176400 s, or 19999887 units.
    double seconds = double(start) * 1e-7;
    double duration = 0;
    ULONG capacity = ULONG(out->GetSize());
    // A failed conversion yields an empty sample and the stream goes on.
    if (!mResampler.Convert(from, ULONG(in->GetActualDataLength()), to, capacity, seconds, duration))
        capacity = 0;
    out->SetActualDataLength(LONG(capacity));
    REFERENCE_TIME outStart = Units(seconds);
    REFERENCE_TIME outStop = Units(seconds + duration);
    out->SetTime(&outStart, &outStop);
    mNextStart = seconds + duration;
    return S_OK;
}

HRESULT CAudioResamplerFilter::EndOfStream()
{
    // What the converter holds goes out before the end.
    if (mResampler.IsOpen() && m_pOutput->IsConnected()) {
        // Receive holds the same lock while it uses the converter, so the drain cannot overlap a
        // Transform.
        CAutoLock lock(&m_csReceive);
        IMediaSample* out = nullptr;
        if (SUCCEEDED(m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0))) {
            BYTE* to = nullptr;
            out->GetPointer(&to);
            ULONG capacity = ULONG(out->GetSize());
            double seconds = mNextStart, duration = 0;
            // No new data and the end flag make the converter give up what it holds. Nothing is
            // delivered when that comes to zero bytes.
            if (mResampler.Convert(nullptr, 0, to, capacity, seconds, duration, true) && capacity > 0) {
                out->SetActualDataLength(LONG(capacity));
                REFERENCE_TIME s = Units(seconds);
                // The stop time follows the bytes made, not the source used: 19200 bytes at 48000
                // Hz stereo 16-bit last 0.1 s.
                REFERENCE_TIME e = Units(seconds + double(capacity) / (double(mResampler.GetOutputRate()) *
                                                                       mResampler.GetOutputChannels() *
                                                                       mResampler.GetOutputBits() / 8));
                out->SetTime(&s, &e);
                m_pOutput->Deliver(out);
            }
            out->Release();
        }
    }
    // The end is passed on even when no buffer could be had for the tail.
    return CTransformFilter::EndOfStream();
}
