// A multiplexer of the tests: PCM in, a WAV file out as MEDIATYPE_Stream.
// Each sample goes to the byte offset after the header and what came
// before (as its start time); the 44-byte header is written at offset 0
// through the downstream pin's IStream when the filter stops, which the
// graph does after the writer stopped.
#pragma once

#include "plat/dshow.h"
#include "plat/streams.h"

#include <cstring>

// A sample runs from Input::Receive through Pass to the output pin. m_dataBytes links the steps:
// it places each sample in the file and later gives the two sizes in the header.
class TestWavMux : public CBaseFilter {
public:
    class Input : public CBaseInputPin {
    public:
        Input(TestWavMux* mux, HRESULT* phr) : CBaseInputPin(NAME("Wav mux input"), mux, &mux->m_lock, phr, u"Input"), m_mux(mux) {}
        HRESULT CheckMediaType(const CMediaType* pmt) override
        {
            return *pmt->Type() == MEDIATYPE_Audio && *pmt->FormatType() == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
        }
        STDMETHODIMP Receive(IMediaSample* pSample) override
        {
            HRESULT hr = CBaseInputPin::Receive(pSample);
            if (hr != S_OK)
                return hr;
            return m_mux->Pass(pSample);
        }
        // Pass keeps nothing back, so the end of the stream can go straight on.
        STDMETHODIMP EndOfStream() override { return m_mux->m_output.DeliverEndOfStream(); }
        TestWavMux* m_mux;
    };
    class Output : public CBaseOutputPin {
    public:
        Output(TestWavMux* mux, HRESULT* phr) : CBaseOutputPin(NAME("Wav mux output"), mux, &mux->m_lock, phr, u"Output") {}
        HRESULT CheckMediaType(const CMediaType* pmt) override { return *pmt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE; }
        HRESULT GetMediaType(int i, CMediaType* pmt) override
        {
            // There is one type, at position 0; any other index ends the enumeration.
            if (i != 0)
                return VFW_S_NO_MORE_ITEMS;
            pmt->InitMediaType();
            pmt->SetType(&MEDIATYPE_Stream);
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES*) override
        {
            // Four buffers of 1 MiB, unaligned and without prefix. Pass puts one input sample into
            // one of them.
            ALLOCATOR_PROPERTIES want = {4, 1 << 20, 1, 0}, actual;
            return pAlloc->SetProperties(&want, &actual);
        }
    };

    explicit TestWavMux(HRESULT* phr)
        : CBaseFilter(NAME("Test wav mux"), nullptr, &m_lock, GUID_NULL), m_input(this, phr), m_output(this, phr)
    {
    }
    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override { return n == 0 ? static_cast<CBasePin*>(&m_input) : n == 1 ? &m_output : nullptr; }
    IPin* InputPin() { return &m_input; }
    IPin* OutputPin() { return &m_output; }

    STDMETHODIMP Pause() override
    {
        CAutoLock lock(&m_lock);
        // Only a start from the stopped state begins a new file; a pause while running keeps the
        // count. The test must come before the base call, which changes m_State.
        if (m_State == State_Stopped)
            m_dataBytes = 0;
        return CBaseFilter::Pause();
    }
    STDMETHODIMP Stop() override
    {
        CAutoLock lock(&m_lock);
        // Read before the base class sets the state to stopped. A second Stop finds it false and
        // does not write the header again.
        bool wasActive = m_State != State_Stopped;
        HRESULT hr = CBaseFilter::Stop();
        if (wasActive && m_output.IsConnected())
            headerResult = WriteHeader();
        return hr;
    }

    // S_FALSE means that no header was tried yet; after that it holds the result of the last
    // WriteHeader.
    HRESULT headerResult = S_FALSE;

private:
    HRESULT Pass(IMediaSample* in)
    {
        BYTE* src = nullptr;
        in->GetPointer(&src);
        LONG length = in->GetActualDataLength();
        IMediaSample* out = nullptr;
        // Takes a free buffer from the output's allocator. A failure is returned upstream before
        // m_dataBytes moves.
        HRESULT hr = m_output.GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE* dst = nullptr;
        out->GetPointer(&dst);
        memcpy(dst, src, size_t(length));
        out->SetActualDataLength(length);
        // Times are byte offsets here, not clock times. Two samples of 1000 bytes get 44 to 1044
        // and 1044 to 2044, so they join without a gap.
        REFERENCE_TIME start = 44 + m_dataBytes, stop = start + length;
        out->SetTime(&start, &stop);
        // Counted before delivery, so the offset moves on even when Deliver fails.
        m_dataBytes += length;
        hr = m_output.Deliver(out);
        // Gives up this method's reference; the buffer can return to the allocator once the
        // receiver has let go as well.
        out->Release();
        return hr;
    }
    HRESULT WriteHeader()
    {
        IStream* stream = nullptr;
        HRESULT hr = m_output.GetConnected()->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream));
        if (FAILED(hr))
            return hr;
        WAVEFORMATEX wfx = {};
        // The first 16 bytes of WAVEFORMATEX, without cbSize, are just the body of a PCM "fmt "
        // chunk, whose length is written as 16 below.
        memcpy(&wfx, m_input.CurrentMediaType().Format(), 16);
        auto u32 = [](BYTE* p, DWORD v) { memcpy(p, &v, 4); };
        BYTE h[44];
        memcpy(h, "RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 plus the data. With 2000
        // data bytes it is 2036 in a file of 2044.
        u32(h + 4, DWORD(36 + m_dataBytes));
        memcpy(h + 8, "WAVEfmt ", 8);
        u32(h + 16, 16);
        memcpy(h + 20, &wfx, 16);
        memcpy(h + 36, "data", 4);
        u32(h + 40, DWORD(m_dataBytes));
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        // The samples left the stream position elsewhere, so the header has to go back to the
        // start explicitly.
        hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG written = 0;
        if (SUCCEEDED(hr))
            hr = stream->Write(h, sizeof(h), &written);
        stream->Release();
        return hr;
    }

    CCritSec m_lock;
    Input m_input;
    Output m_output;
    LONGLONG m_dataBytes = 0;
};
