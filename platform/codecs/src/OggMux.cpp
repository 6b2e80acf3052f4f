/*
 * Multiplexes Vorbis streams into one Ogg byte stream. Each input pin passes its samples to the
 * filter's Packet, which feeds that pin's libogg stream and sends finished pages through Write and
 * WriteBytes to the output pin or, failing that, the downstream IStream. The inputs share one
 * output offset, so mWriteLock serialises packets, stream ends and page writes. Where both locks
 * are held, mLock comes before mWriteLock. Three header packets must come first on each input, and
 * the end goes downstream once each connected input has ended.
 */
#include "OggMux.h"

#include "plat/codecs/guids.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace platcodecs {

COggInputPin::COggInputPin(COggMux* mux, int index, HRESULT* phr, LPCWSTR name)
    : CBaseInputPin(NAME("Ogg input"), mux, &mux->mLock, phr, name), mMux(mux), mIndex(index)
{
}

COggInputPin::~COggInputPin()
{
    // The libogg state exists only if ogg_stream_init succeeded in Active.
    if (mStreamOpen)
        ogg_stream_clear(&mStream);
}

// Accepts Vorbis with a complete format block only. Active later copies the same structure without
// checking its length, so the size test here is what makes that copy valid.
HRESULT COggInputPin::CheckMediaType(const CMediaType* pmt)
{
    if (*pmt->Type() == MEDIATYPE_Audio && *pmt->Subtype() == MEDIASUBTYPE_Vorbis &&
        *pmt->FormatType() == FORMAT_VorbisFormat && pmt->FormatLength() >= sizeof(VORBISFORMAT)) {
        VORBISFORMAT f;
        std::memcpy(&f, pmt->Format(), sizeof f);
        if (f.nSamplesPerSec != 0 && f.nChannels != 0)
            return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

// Inputs propose no types of their own; the upstream pin has to offer one.
HRESULT COggInputPin::GetMediaType(int iPosition, CMediaType*)
{
    return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

// Using up an input makes the filter offer another, so there is a free one for the next stream. By
// this point the base classes count the pin as connected, which AddFreeInput depends on.
HRESULT COggInputPin::CompleteConnect(IPin* pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    if (SUCCEEDED(hr))
        mMux->AddFreeInput();
    return hr;
}

// Starts the pin afresh for a new run: any libogg state left from the last one is released before
// it is set up again. If the set-up fails, mStreamOpen stays false and Packet answers S_FALSE. The
// base classes activate connected pins only, so m_mt holds a checked format.
HRESULT COggInputPin::Active()
{
    CAutoLock lock(&mMux->mWriteLock);
    if (mStreamOpen)
        ogg_stream_clear(&mStream);
    // Each stream has its own serial number.
    mStreamOpen = ogg_stream_init(&mStream, 0x5a4b0100 + mIndex) == 0;
    mHeaders = 0;
    mEnded = false;
    mHaveHeld = false;
    mPacketNo = 0;
    mGranule = 0;
    VORBISFORMAT f;
    std::memcpy(&f, m_mt.Format(), sizeof f);
    mRate = f.nSamplesPerSec;
    return CBaseInputPin::Active();
}

STDMETHODIMP COggInputPin::Receive(IMediaSample* pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    LONG size = pSample->GetActualDataLength();
    // An empty sample must not reach Packet, where it would count as one of the three headers or
    // as an audio packet.
    if (size <= 0)
        return S_OK;
    LONGLONG first = 0, granule = 0;
    // The end of the sample's media time carries the granule position. Without one, -1 tells
    // Packet to reuse the stream's last position.
    if (FAILED(pSample->GetMediaTime(&first, &granule)))
        granule = -1;
    return mMux->Packet(this, data, static_cast<size_t>(size), granule, false);
}

STDMETHODIMP COggInputPin::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    if (hr != S_OK)
        return hr;
    hr = mMux->EndStream(this);
    // Checked even if ending this stream failed, so that the end still goes downstream when this
    // was the last input.
    mMux->CheckAllEnded();
    return hr;
}

COggOutputPin::COggOutputPin(COggMux* mux, HRESULT* phr)
    : CBaseOutputPin(NAME("Ogg output"), mux, &mux->mLock, phr, u"Out")
{
}

HRESULT COggOutputPin::CheckMediaType(const CMediaType* pmt)
{
    return *pmt->Type() == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT COggOutputPin::GetMediaType(int iPosition, CMediaType* pmt)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Stream);
    pmt->SetSubtype(&GUID_NULL);
    return S_OK;
}

HRESULT COggOutputPin::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps)
{
    // A page is at most 27 + 255 + 255 * 255 bytes.
    const LONG page = 27 + 255 + 255 * 255;
    pProps->cBuffers = std::max<LONG>(pProps->cBuffers, 8);
    pProps->cbBuffer = std::max<LONG>(pProps->cbBuffer, page);
    pProps->cbAlign = std::max<LONG>(pProps->cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAlloc->SetProperties(pProps, &actual);
    if (FAILED(hr))
        return hr;
    // The allocator may settle for less than was asked, and Deliver refuses a piece larger than
    // its sample.
    return actual.cbBuffer >= page ? S_OK : E_FAIL;
}

COggMux::COggMux(LPUNKNOWN pUnk, HRESULT* phr) : CBaseFilter(NAME("Ogg Mux"), pUnk, &mLock, CLSID_OggMux)
{
    mOutput = new (std::nothrow) COggOutputPin(this, phr);
    if (!mOutput && phr)
        *phr = E_OUTOFMEMORY;
    AddFreeInput();
}

COggMux::~COggMux()
{
    // In the base classes a pin's reference counts go to its filter, so the filter has to delete
    // the pins itself.
    for (COggInputPin* pin : mInputs)
        delete pin;
    delete mOutput;
}

CUnknown* COggMux::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) { return new (std::nothrow) COggMux(pUnk, phr); }

HRESULT COggMux::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Appends an input unless one is still unconnected. Pins are added at the end, so a pin's index
// matches its place in GetPin and gives its stream a distinct serial number.
void COggMux::AddFreeInput()
{
    CAutoLock lock(&mLock);
    for (COggInputPin* pin : mInputs) {
        if (!pin->IsConnected())
            return;
    }
    HRESULT hr = S_OK;
    const int index = static_cast<int>(mInputs.size());
    std::u16string name = u"Stream " + std::u16string(1, static_cast<char16_t>(u'0' + index % 10));
    if (index >= 10)
        name = u"Stream " + std::u16string(1, static_cast<char16_t>(u'0' + index / 10)) +
               std::u16string(1, static_cast<char16_t>(u'0' + index % 10));
    auto* pin = new (std::nothrow) COggInputPin(this, index, &hr, name.c_str());
    if (!pin)
        return;
    mInputs.push_back(pin);
    // Tells pin enumerators already handed out that the set of pins has changed.
    IncrementPinVersion();
}

int COggMux::GetPinCount()
{
    CAutoLock lock(&mLock);
    return static_cast<int>(mInputs.size()) + 1;
}

CBasePin* COggMux::GetPin(int n)
{
    CAutoLock lock(&mLock);
    if (n >= 0 && n < static_cast<int>(mInputs.size()))
        return mInputs[static_cast<size_t>(n)];
    // The output comes after the inputs, so its number moves as they grow: with two inputs it is
    // 2, with three it is 3.
    if (n == static_cast<int>(mInputs.size()))
        return mOutput;
    return nullptr;
}

STDMETHODIMP COggMux::Pause()
{
    CAutoLock lock(&mLock);
    // Only a start from stopped begins a new file; pausing a running graph must keep the offset.
    // The reset comes before the base call because that activates the pins, after which samples
    // may arrive.
    if (m_State == State_Stopped) {
        CAutoLock write(&mWriteLock);
        mOffset = 0;
        mStopping = false;
        mEndSent = false;
        mFailed = false;
    }
    return CBaseFilter::Pause();
}

STDMETHODIMP COggMux::Stop()
{
    {
        // Streams stopped before their end: their last pages close the file,
        // written through the writer's stream since it stopped already.
        CAutoLock write(&mWriteLock);
        if (m_State != State_Stopped && !mEndSent) {
            mStopping = true;
            for (COggInputPin* pin : mInputs) {
                if (pin->IsConnected())
                    EndStream(pin);
            }
        }
    }
    // Taken only after mWriteLock is released: Pause takes these two locks in the opposite order,
    // so nesting them here could deadlock.
    CAutoLock lock(&mLock);
    return CBaseFilter::Stop();
}

// Queues one packet on the pin's stream and writes the pages that result. A stream that is not
// open or has ended, or an earlier write failure, gives S_FALSE, which tells the sender to stop.
// Null data comes from EndStream and means that only the held packet is to be written.
HRESULT COggMux::Packet(COggInputPin* pin, const BYTE* data, size_t size, LONGLONG granule, bool last)
{
    CAutoLock write(&mWriteLock);
    if (!pin->mStreamOpen || pin->mEnded || mFailed)
        return S_FALSE;
    const bool header = pin->mHeaders < 3;
    if (header) {
        // The identification, comment and setup headers, each its own
        // packet; the first page holds the first alone.
        ogg_packet op{};
        op.packet = const_cast<unsigned char*>(data);
        op.bytes = static_cast<long>(size);
        op.b_o_s = pin->mHeaders == 0;
        op.granulepos = 0;
        op.packetno = pin->mPacketNo++;
        // libogg copies the packet into its own buffers, so the sample's memory need not outlive
        // this call.
        if (ogg_stream_packetin(&pin->mStream, &op) != 0)
            return E_FAIL;
        ++pin->mHeaders;
        // Flushing after the third header ends its page, so the first audio packet starts a new
        // one as Ogg Vorbis requires.
        if (pin->mHeaders == 1 || pin->mHeaders == 3) {
            ogg_page page;
            while (ogg_stream_flush(&pin->mStream, &page) != 0) {
                HRESULT hr = Write(page);
                if (FAILED(hr))
                    return hr;
            }
        }
        return S_OK;
    }
    // Held back by one, so that the last can be marked the end.
    if (pin->mHaveHeld) {
        ogg_packet op{};
        op.packet = pin->mHeld.data();
        op.bytes = static_cast<long>(pin->mHeld.size());
        op.granulepos = pin->mHeldGranule;
        op.packetno = pin->mPacketNo++;
        op.e_o_s = last;
        if (ogg_stream_packetin(&pin->mStream, &op) != 0)
            return E_FAIL;
        pin->mGranule = std::max(pin->mGranule, pin->mHeldGranule);
        pin->mHaveHeld = false;
        ogg_page page;
        // Normally only full pages are taken; at the end a flush forces out the part-filled one as
        // well.
        while (last ? ogg_stream_flush(&pin->mStream, &page) != 0 : ogg_stream_pageout(&pin->mStream, &page) != 0) {
            HRESULT hr = Write(page);
            if (FAILED(hr))
                return hr;
        }
    }
    if (data) {
        pin->mHeld.assign(data, data + size);
        // With A at granule 1024 and then B without one, A is written first and sets mGranule to
        // 1024, which B then takes.
        pin->mHeldGranule = granule >= 0 ? granule : pin->mGranule;
        pin->mHaveHeld = true;
    }
    return S_OK;
}

HRESULT COggMux::EndStream(COggInputPin* pin)
{
    CAutoLock write(&mWriteLock);
    if (!pin->mStreamOpen || pin->mEnded)
        return S_OK;
    HRESULT hr = S_OK;
    if (pin->mHaveHeld) {
        // Packet locks mWriteLock again on the same thread, so the lock has to be re-entrant.
        hr = Packet(pin, nullptr, 0, 0, true);
    } else if (pin->mHeaders >= 3) {
        // Nothing held: close the stream with an empty last page.
        ogg_page page;
        while (ogg_stream_flush(&pin->mStream, &page) != 0)
            Write(page);
    }
    // Set only now, because Packet turns away a pin already marked ended and the held packet would
    // be lost.
    pin->mEnded = true;
    return hr;
}

// Sends the end downstream once per run, when each connected input has ended. Unconnected inputs
// are passed over; the spare one would otherwise hold the end back for good.
void COggMux::CheckAllEnded()
{
    CAutoLock write(&mWriteLock);
    if (mEndSent)
        return;
    for (COggInputPin* pin : mInputs) {
        if (pin->IsConnected() && !pin->mEnded)
            return;
    }
    mEndSent = true;
    if (mOutput->IsConnected())
        mOutput->DeliverEndOfStream();
}

HRESULT COggMux::Write(const ogg_page& page)
{
    HRESULT hr = WriteBytes(page.header, static_cast<size_t>(page.header_len));
    if (SUCCEEDED(hr))
        hr = WriteBytes(page.body, static_cast<size_t>(page.body_len));
    return hr;
}

HRESULT COggMux::WriteThroughStream(const BYTE* data, size_t size)
{
    IPin* peer = mOutput->GetConnected();
    IStream* stream = nullptr;
    HRESULT hr = peer ? peer->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)) : VFW_E_NOT_CONNECTED;
    if (FAILED(hr))
        return hr;
    LARGE_INTEGER at;
    at.QuadPart = mOffset;
    // The writer's own position is not known here, so each write first seeks to the absolute
    // offset.
    hr = stream->Seek(at, STREAM_SEEK_SET, nullptr);
    ULONG written = 0;
    if (SUCCEEDED(hr))
        hr = stream->Write(data, static_cast<ULONG>(size), &written);
    stream->Release();
    // A short write that reports success would leave a gap in the file, so it is turned into an
    // error.
    if (SUCCEEDED(hr) && written != size)
        hr = STG_E_MEDIUMFULL;
    return hr;
}

HRESULT COggMux::Deliver(const BYTE* data, size_t size)
{
    IMediaSample* sample = nullptr;
    HRESULT hr = mOutput->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    if (static_cast<size_t>(sample->GetSize()) < size) {
        sample->Release();
        return E_FAIL;
    }
    std::memcpy(p, data, size);
    sample->SetActualDataLength(static_cast<LONG>(size));
    // The sample times are byte positions in the file, not times. A first page with a 28-byte
    // header and a 30-byte body goes out as 0 to 28 and then 28 to 58.
    REFERENCE_TIME start = mOffset;
    REFERENCE_TIME stop = mOffset + static_cast<LONGLONG>(size);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    hr = mOutput->Deliver(sample);
    sample->Release();
    return hr;
}

HRESULT COggMux::WriteBytes(const BYTE* data, size_t size)
{
    if (size == 0)
        return S_OK;
    if (!mOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // While the graph stops, the writer downstream stops first: what comes
    // then goes through its stream, so that no page is lost.
    HRESULT hr = mStopping ? E_FAIL : Deliver(data, size);
    // S_FALSE counts as undelivered too, since a downstream pin returns it when it no longer takes
    // samples.
    if (hr != S_OK)
        hr = WriteThroughStream(data, size);
    if (FAILED(hr)) {
        // From here on Packet refuses data for all inputs, and the event tells the graph to abort.
        mFailed = true;
        NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
    }
    // Advanced only after success, because both ways of writing place the data at mOffset.
    mOffset += static_cast<LONGLONG>(size);
    return S_OK;
}

REFERENCE_TIME COggMux::WrittenPosition()
{
    CAutoLock write(&mWriteLock);
    REFERENCE_TIME position = 0;
    for (COggInputPin* pin : mInputs) {
        // Granules count samples, so 96000 at 48000 Hz gives 20000000 units, or 2 seconds. The
        // furthest stream decides the result, and a pin without a rate is skipped to avoid
        // dividing by zero.
        if (pin->mRate)
            position = std::max(position, pin->mGranule * UNITS / pin->mRate);
    }
    return position;
}

} // namespace platcodecs
