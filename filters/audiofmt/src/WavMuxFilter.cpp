/*
 * Turns audio samples into the bytes of a WAVE file, with output sample times that stand for byte
 * offsets instead of clock time. StartStreaming resets the counters, the first Receive with a
 * connected output sends a header with maximal sizes, and Transform copies audio and advances
 * mDataBytes. StopStreaming then writes the exact header over the first one. mHeaderBytes must
 * equal the length BuildHeader returns, because data positions are counted from it. A failed
 * header write waits in mHeaderResult until Stop returns it.
 */
#include "WavMuxFilter.h"

#include <cstring>

namespace {

// RIFF sizes are little-endian, so the bytes are stored one by one, whatever the host order or
// alignment.
void Put32(BYTE* p, ULONG v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p[2] = BYTE(v >> 16);
    p[3] = BYTE(v >> 24);
}

} // namespace

CWavMuxFilter::CWavMuxFilter(LPUNKNOWN outer, HRESULT* result)
    : CTransformFilter(NAME("Zelkora Wav Mux"), outer, CLSID_ZelkoraWavMux)
{
}

STDMETHODIMP CWavMuxFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPassTime)
        return GetInterface(static_cast<IPassTime*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The value is atomic because Receive sets it on the streaming thread while another thread may ask
// for it.
STDMETHODIMP CWavMuxFilter::GetPassTime(double* seconds)
{
    if (seconds == nullptr)
        return E_POINTER;
    *seconds = mPassTime.load();
    return S_OK;
}

HRESULT CWavMuxFilter::CheckInputType(const CMediaType* type)
{
    return *type->FormatType() == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
}

HRESULT CWavMuxFilter::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    HRESULT hr = CheckInputType(in);
    if (FAILED(hr))
        return hr;
    // The output pin takes only the WAVE byte stream.
    if (*out->Type() != MEDIATYPE_Stream || *out->Subtype() != MEDIASUBTYPE_WAVE)
        return S_FALSE;
    return S_OK;
}

HRESULT CWavMuxFilter::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    type->ResetFormatBuffer();
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Stream);
    type->SetSubtype(&MEDIASUBTYPE_WAVE);
    return S_OK;
}

// Transform copies one input sample into one output sample, so the output buffer must be as large
// as the input's. The input pin therefore needs its allocator before the output connects.
HRESULT CWavMuxFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES*)
{
    if (!m_pInput->IsConnected() || m_pInput->PeekAllocator() == nullptr)
        return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES input{};
    HRESULT hr = m_pInput->PeekAllocator()->GetProperties(&input);
    if (FAILED(hr))
        return hr;
    ALLOCATOR_PROPERTIES request{1, input.cbBuffer, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer)
        return E_FAIL;
    return S_OK;
}

// The 28 bytes are 12 for RIFF and WAVE, 8 for the fmt chunk's head and 8 for the data chunk's
// head. A 16-byte format gives a 44-byte header, with "data" at 36, its size at 40 and the audio
// from 44.
std::vector<BYTE> CWavMuxFilter::BuildHeader(const BYTE* format, ULONG formatBytes, ULONG dataBytes)
{
    const ULONG headerBytes = formatBytes + 28;
    std::vector<BYTE> header((headerBytes + 3) & ~3u, 0);
    BYTE* p = header.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: a 44-byte header and 1000 data bytes give
    // 1036.
    Put32(p + 4, headerBytes + dataBytes - 8);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    Put32(p + 16, formatBytes);
    if (formatBytes > 0)
        std::memcpy(p + 20, format, formatBytes);
    std::memcpy(p + 20 + formatBytes, "data", 4);
    Put32(p + 24 + formatBytes, dataBytes);
    header.resize(headerBytes);
    return header;
}

HRESULT CWavMuxFilter::StartStreaming()
{
    mDataBytes = 0;
    // The same sum as in BuildHeader; change the two together.
    mHeaderBytes = m_pInput->CurrentMediaType().FormatLength() + 28;
    mHeaderSent = false;
    mHeaderResult = S_OK;
    return S_OK;
}

HRESULT CWavMuxFilter::DeliverProvisionalHeader()
{
    // With a 44-byte header the data size is 0xFFFFFFD3 and the RIFF size 0xFFFFFFF7, so the
    // addition in BuildHeader does not overflow.
    const CMediaType& type = m_pInput->CurrentMediaType();
    // The largest sizes the header can hold, consistent with each other.
    std::vector<BYTE> header = BuildHeader(type.Format(), type.FormatLength(), 0xFFFFFFFFu - mHeaderBytes);
    IMediaSample* out = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    // Even without this header the data positions begin at mHeaderBytes, which keeps its place in
    // the file free.
    if (out->GetSize() < LONG(header.size())) {
        // No room for it: the exact header at stop must do.
        out->Release();
        return S_OK;
    }
    BYTE* p = nullptr;
    out->GetPointer(&p);
    std::memcpy(p, header.data(), header.size());
    out->SetActualDataLength(LONG(header.size()));
    // Byte positions 0 up to the header's length, not times.
    REFERENCE_TIME start = 0, stop = REFERENCE_TIME(header.size());
    out->SetTime(&start, &stop);
    out->SetMediaType(nullptr);
    hr = m_pOutput->Deliver(out);
    out->Release();
    return hr;
}

HRESULT CWavMuxFilter::Receive(IMediaSample* sample)
{
    REFERENCE_TIME start = 0, stop = 0;
    // The pass time has to come from the input sample, since the output's times are file
    // positions. The later of start and stop counts.
    if (sample != nullptr && SUCCEEDED(sample->GetTime(&start, &stop)))
        mPassTime = double(start > stop ? start : stop) * 1e-7;
    if (!mHeaderSent && m_pOutput->IsConnected()) {
        // Set before the delivery, so a header that fails is not sent a second time in this run.
        mHeaderSent = true;
        HRESULT hr = DeliverProvisionalHeader();
        if (hr != S_OK)
            return hr;
    }
    // Transform counts the bytes before they are delivered. If delivery fails the count goes back,
    // so the next position and the final header leave out the refused sample.
    const ULONG before = mDataBytes;
    HRESULT hr = CTransformFilter::Receive(sample);
    if (hr != S_OK)
        mDataBytes = before;
    return hr;
}

HRESULT CWavMuxFilter::Transform(IMediaSample* in, IMediaSample* out)
{
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    in->GetPointer(&from);
    out->GetPointer(&to);
    const LONG length = in->GetActualDataLength();
    if (length < 0 || length > out->GetSize())
        return E_FAIL;
    std::memcpy(to, from, size_t(length));
    // The clock times copied here are replaced by byte positions at the end of the method; the
    // media times and the type pass through.
    REFERENCE_TIME start = 0, stop = 0;
    if (SUCCEEDED(in->GetTime(&start, &stop)))
        out->SetTime(&start, &stop);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (SUCCEEDED(in->GetMediaTime(&mediaStart, &mediaStop)))
        out->SetMediaTime(&mediaStart, &mediaStop);
    AM_MEDIA_TYPE* type = nullptr;
    if (in->GetMediaType(&type) == S_OK && type != nullptr) {
        out->SetMediaType(type);
        DeleteMediaType(type);
    } else {
        out->SetMediaType(nullptr);
    }
    out->SetActualDataLength(length);

    // The sum is made in 64 bits so that it cannot wrap before the limit is tested. With 1000
    // bytes already counted, a 44-byte header and a sample of 500, the sample covers 1044 to 1544.
    const ULONGLONG position = ULONGLONG(mDataBytes) + mHeaderBytes;
    if (position + ULONGLONG(length) > 0xFFFFFFFFull)
        return E_FAIL;
    mDataBytes += ULONG(length);
    REFERENCE_TIME byteStart = REFERENCE_TIME(position);
    REFERENCE_TIME byteStop = REFERENCE_TIME(position + ULONGLONG(length));
    out->SetTime(&byteStart, &byteStop);
    return S_OK;
}

// Failures are stored and S_OK returned, so the base class can finish stopping. The header has the
// provisional one's length, so writing it at offset 0 leaves the audio after it untouched.
HRESULT CWavMuxFilter::StopStreaming()
{
    mHeaderResult = S_OK;
    IPin* peer = m_pOutput->GetConnected();
    if (peer == nullptr) {
        mHeaderResult = E_FAIL;
        return S_OK;
    }
    IStream* stream = nullptr;
    HRESULT hr = peer->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream));
    if (FAILED(hr)) {
        mHeaderResult = hr;
        return S_OK;
    }
    const CMediaType& type = m_pInput->CurrentMediaType();
    std::vector<BYTE> header = BuildHeader(type.Format(), type.FormatLength(), mDataBytes);
    LARGE_INTEGER zero{};
    hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr))
        hr = stream->Write(header.data(), ULONG(header.size()), nullptr);
    stream->Release();
    mHeaderResult = hr;
    return S_OK;
}

// The base Stop calls StopStreaming, which sets mHeaderResult. The value is cleared once read, so
// a repeated Stop does not report the same failure again.
STDMETHODIMP CWavMuxFilter::Stop()
{
    HRESULT hr = CTransformFilter::Stop();
    if (FAILED(hr))
        return hr;
    HRESULT header = mHeaderResult;
    mHeaderResult = S_OK;
    return FAILED(header) ? header : hr;
}
