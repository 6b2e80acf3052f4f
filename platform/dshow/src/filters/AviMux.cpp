/*
 * Muxes the connected audio and video inputs into one OpenDML AVI file. Pause from the stopped
 * state runs BeginFile, which numbers the connected inputs as streams and reserves the header
 * area. Receive on an input then hands its sample to WriteChunk, which appends at m_end, notes the
 * chunk for the indexes and opens a new RIFF when the size limit is near. Stop runs FinishFile,
 * which writes the last indexes before the headers that point at them. BeginFile, WriteChunk,
 * FinishFile and Written take m_writeLock themselves; the helpers beneath them expect it held, and
 * the mutex is not recursive.
 */
#include "AviMux.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// The first character goes into the lowest byte, so the value written by U32 reads as text in the
// file: "RIFF" gives 0x46464952. The array of five admits exactly four characters and the
// terminator, so a short tag needs its space, as in "AVI ".
constexpr DWORD FourCC(const char (&s)[5])
{
    return DWORD(BYTE(s[0])) | DWORD(BYTE(s[1])) << 8 | DWORD(BYTE(s[2])) << 16 | DWORD(BYTE(s[3])) << 24;
}

constexpr DWORD kSuperEntries = 256; // RIFFs an OpenDML super index can name
// 24 bytes of fixed fields, then 16 per entry: 24 + 16 * 256 = 4120 bytes per stream. It is
// reserved in full so that the headers keep their size as RIFFs are added.
constexpr DWORD kIndxBytes = 24 + 16 * kSuperEntries;
constexpr DWORD kDmlhBytes = 248;
constexpr DWORD AVIIF_KEYFRAME = 0x10;
constexpr DWORD AVIF_HASINDEX = 0x10, AVIF_ISINTERLEAVED = 0x100, AVIF_TRUSTCKTYPE = 0x800;

// Little-endian bytes, built up.
struct Bytes {
    std::vector<BYTE> b;
    void U8(BYTE v) { b.push_back(v); }
    void U16(WORD v) { U8(BYTE(v)), U8(BYTE(v >> 8)); }
    void U32(DWORD v) { U16(WORD(v)), U16(WORD(v >> 16)); }
    void U64(unsigned long long v) { U32(DWORD(v)), U32(DWORD(v >> 32)); }
    void Raw(const void* p, size_t n) { b.insert(b.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n); }
    void Zero(size_t n) { b.insert(b.end(), n, 0); }
    // Fills in a size left as a placeholder; the four bytes at that position must already exist.
    void Set32(size_t at, DWORD v) { memcpy(&b[at], &v, 4); }
};

// 16 bytes is a WAVEFORMATEX without its cbSize, which plain PCM formats may leave out.
bool IsAudio(const CMediaType& mt)
{
    return *mt.Type() == MEDIATYPE_Audio && *mt.FormatType() == FORMAT_WaveFormatEx && mt.FormatLength() >= 16;
}

bool IsVideo(const CMediaType& mt)
{
    return *mt.Type() == MEDIATYPE_Video && *mt.FormatType() == FORMAT_VideoInfo &&
           mt.FormatLength() >= sizeof(VIDEOINFOHEADER);
}

// The copy starts zeroed and takes at most sizeof(WAVEFORMATEX), so a 16-byte format reads with
// cbSize 0 and the extra bytes of a longer one are left behind.
WAVEFORMATEX WaveOf(const CMediaType& mt)
{
    WAVEFORMATEX wfx = {};
    memcpy(&wfx, mt.Format(), std::min<size_t>(mt.FormatLength(), sizeof(wfx)));
    return wfx;
}

// The result points into the type's own format block: check IsVideo first, and do not use it after
// the type is changed or destroyed.
const VIDEOINFOHEADER& VideoOf(const CMediaType& mt)
{
    return *reinterpret_cast<const VIDEOINFOHEADER*>(mt.Format());
}

// Size of the strf payload. For video that is the part from bmiHeader on, with any palette or
// masks behind it: a bare VIDEOINFOHEADER of 88 bytes gives 88 - 48 = 40. What is not audio is
// taken as video, so the type must have passed CheckMediaType.
DWORD FormatBytes(const CMediaType& mt)
{
    if (IsAudio(mt))
        return mt.FormatLength();
    return mt.FormatLength() - DWORD(offsetof(VIDEOINFOHEADER, bmiHeader));
}

const BYTE* FormatData(const CMediaType& mt)
{
    if (IsAudio(mt))
        return mt.Format();
    return mt.Format() + offsetof(VIDEOINFOHEADER, bmiHeader);
}

// RIFF chunks are padded to an even length, and the pad byte is not counted in the chunk's own
// size field. Even(5) is 6, Even(6) stays 6.
DWORD Even(DWORD n)
{
    return n + (n & 1);
}

// Pads to two digits: 3 gives "Input 03", 12 gives "Input 12".
std::u16string InputName(size_t number)
{
    std::string digits = std::to_string(number);
    if (digits.size() < 2)
        digits = "0" + digits;
    return u"Input " + std::u16string(digits.begin(), digits.end());
}

} // namespace

// The inputs.

CAviMuxInput::CAviMuxInput(CAviMuxFilter* pMux, CCritSec* pLock, HRESULT* phr, LPCWSTR name, int index)
    : CBaseInputPin(NAME("AVI mux input"), pMux, pLock, phr, name), CStreamControl(pMux, this), m_pMux(pMux),
      m_index(index)
{
}

HRESULT CAviMuxInput::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IAMStreamControl)
        return GetInterface(static_cast<IAMStreamControl*>(this), ppv);
    return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

// strh takes nBlockAlign as its scale and nAvgBytesPerSec as its rate, so an audio type with
// either at zero has no usable time base and is refused.
HRESULT CAviMuxInput::CheckMediaType(const CMediaType* pmt)
{
    if (pmt == nullptr)
        return S_FALSE;
    if (IsAudio(*pmt)) {
        WAVEFORMATEX wfx = WaveOf(*pmt);
        return wfx.nBlockAlign > 0 && wfx.nAvgBytesPerSec > 0 ? S_OK : S_FALSE;
    }
    return IsVideo(*pmt) ? S_OK : S_FALSE;
}

// The spare input is looked after only once the base class has accepted the connection; a failed
// one leaves the pin list as it was.
HRESULT CAviMuxInput::CompleteConnect(IPin* pReceivePin)
{
    HRESULT hr = CBaseInputPin::CompleteConnect(pReceivePin);
    if (SUCCEEDED(hr))
        m_pMux->KeepOneFree();
    return hr;
}

// Clears the end mark of the last run; otherwise InputEnded would count this input as finished
// before its first sample.
HRESULT CAviMuxInput::Active()
{
    m_atEnd = false;
    return CBaseInputPin::Active();
}

STDMETHODIMP CAviMuxInput::Receive(IMediaSample* pSample)
{
    // Anything but S_OK from the base class, S_FALSE included, goes back to the sender and nothing
    // is written.
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    REFERENCE_TIME start = 0, stop = 0;
    // The stream control is asked only when GetTime gives S_OK, so a sample without times is
    // written unasked. A dropped sample still returns S_OK, so that upstream keeps sending.
    if (pSample->GetTime(&start, &stop) == S_OK && !Pass(start))
        return S_OK;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    return m_pMux->WriteChunk(m_index, data, pSample->GetActualDataLength(), pSample->IsSyncPoint() == S_OK);
}

STDMETHODIMP CAviMuxInput::EndOfStream()
{
    // Set before the call, because InputEnded looks at this input's mark too.
    m_atEnd = true;
    m_pMux->InputEnded();
    return S_OK;
}

// The output.

CAviMuxOutput::CAviMuxOutput(CAviMuxFilter* pMux, CCritSec* pLock, HRESULT* phr)
    : CBaseOutputPin(NAME("AVI mux output"), pMux, pLock, phr, u"AVI Out")
{
}

HRESULT CAviMuxOutput::CheckMediaType(const CMediaType* pmt)
{
    return pmt && *pmt->Type() == MEDIATYPE_Stream &&
                   (*pmt->Subtype() == MEDIASUBTYPE_Avi || *pmt->Subtype() == GUID_NULL)
               ? S_OK
               : S_FALSE;
}

HRESULT CAviMuxOutput::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    pMediaType->InitMediaType();
    pMediaType->SetType(&MEDIATYPE_Stream);
    pMediaType->SetSubtype(&MEDIASUBTYPE_Avi);
    return S_OK;
}

HRESULT CAviMuxOutput::CheckConnect(IPin* pPin)
{
    HRESULT hr = CBaseOutputPin::CheckConnect(pPin);
    if (FAILED(hr))
        return hr;
    // The file is written through the peer's IStream.
    IStream* stream = nullptr;
    if (FAILED(pPin->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream))) || stream == nullptr)
        return E_NOINTERFACE;
    // The reference that QueryInterface added is kept until BreakConnect. One left from an earlier
    // check is released first.
    if (m_stream)
        m_stream->Release();
    m_stream = stream;
    return S_OK;
}

HRESULT CAviMuxOutput::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES*)
{
    ALLOCATOR_PROPERTIES want = {1, 16, 1, 0}, actual = {};
    return pAlloc->SetProperties(&want, &actual);
}

HRESULT CAviMuxOutput::BreakConnect()
{
    if (m_stream) {
        m_stream->Release();
        m_stream = nullptr;
    }
    return CBaseOutputPin::BreakConnect();
}

// The filter.

CAviMuxFilter::CAviMuxFilter(LPUNKNOWN pUnk, HRESULT* phr) : CBaseFilter(NAME("AVI mux"), pUnk, &m_lock, CLSID_AviDest)
{
    HRESULT hr = S_OK;
    m_output.reset(new (std::nothrow) CAviMuxOutput(this, &m_lock, &hr));
    if (m_output == nullptr)
        hr = E_OUTOFMEMORY;
    // Makes "Input 01", so that a new filter already has an input to connect to.
    KeepOneFree();
    if (phr && FAILED(hr))
        *phr = hr;
}

CAviMuxFilter::~CAviMuxFilter() = default;

CUnknown* CAviMuxFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CAviMuxFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CAviMuxFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IConfigInterleaving)
        return GetInterface(static_cast<IConfigInterleaving*>(this), ppv);
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CAviMuxFilter::GetPinCount()
{
    return 1 + int(m_inputs.size());
}

// Pin 0 is the output and pin n is m_inputs[n - 1], so GetPin(3) is "Input 03".
CBasePin* CAviMuxFilter::GetPin(int n)
{
    if (n == 0)
        return m_output.get();
    if (n > 0 && size_t(n) <= m_inputs.size())
        return m_inputs[size_t(n - 1)].get();
    return nullptr;
}

// Adds an input unless one is still unconnected. The index is the place in m_inputs and the name
// is that plus one: with two taken, the new pin has index 2 and is "Input 03". Inputs are only
// ever appended, so an index stays true for the pin's life. The pin version is raised so that
// enumerators notice the new pin.
void CAviMuxFilter::KeepOneFree()
{
    for (const auto& in : m_inputs)
        if (!in->IsConnected())
            return;
    HRESULT hr = S_OK;
    std::u16string name = InputName(m_inputs.size() + 1);
    CAviMuxInput* pin = new (std::nothrow) CAviMuxInput(this, &m_lock, &hr, name.c_str(), int(m_inputs.size()));
    if (pin == nullptr)
        return;
    m_inputs.emplace_back(pin);
    IncrementPinVersion();
}

STDMETHODIMP CAviMuxFilter::put_Mode(InterleavingMode mode)
{
    if (mode < INTERLEAVE_NONE || mode > INTERLEAVE_NONE_BUFFERED)
        return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    m_mode = mode;
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::get_Mode(InterleavingMode* pMode)
{
    CheckPointer(pMode, E_POINTER);
    CAutoLock lock(&m_lock);
    *pMode = m_mode;
    return S_OK;
}

// A null pointer leaves that value as it was.
STDMETHODIMP CAviMuxFilter::put_Interleaving(const REFERENCE_TIME* prtInterleave, const REFERENCE_TIME* prtPreroll)
{
    CAutoLock lock(&m_lock);
    if (prtInterleave)
        m_interleave = *prtInterleave;
    if (prtPreroll)
        m_preroll = *prtPreroll;
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::get_Interleaving(REFERENCE_TIME* prtInterleave, REFERENCE_TIME* prtPreroll)
{
    CAutoLock lock(&m_lock);
    if (prtInterleave)
        *prtInterleave = m_interleave;
    if (prtPreroll)
        *prtPreroll = m_preroll;
    return S_OK;
}

// A file is begun only from the stopped state, so pausing a running filter goes on with the same
// one. BeginFile comes before the base class's Pause, which activates the pins: samples may arrive
// from then on, and a failure here leaves the filter stopped.
STDMETHODIMP CAviMuxFilter::Pause()
{
    CAutoLock lock(&m_lock);
    if (m_State == State_Stopped) {
        HRESULT hr = BeginFile();
        if (FAILED(hr))
            return hr;
    }
    return CBaseFilter::Pause();
}

STDMETHODIMP CAviMuxFilter::Stop()
{
    CAutoLock lock(&m_lock);
    // Read before the base class's Stop changes m_State; afterwards the filter would look stopped
    // and the file would not be finished.
    bool wasActive = m_State != State_Stopped;
    HRESULT hr = CBaseFilter::Stop();
    if (wasActive) {
        // The writer downstream has stopped; its stream still takes the
        // headers and indexes.
        HRESULT finished = FinishFile();
        if (SUCCEEDED(hr) && FAILED(finished))
            hr = finished;
    }
    return hr;
}

// Only connected inputs become streams, so a pin index is no index into m_streams: with inputs 0
// and 2 connected, input 2 is stream 1. Null when the input had no connection as the file began.
CAviMuxFilter::Stream* CAviMuxFilter::StreamOf(int input)
{
    for (Stream& s : m_streams)
        if (s.input == input)
            return &s;
    return nullptr;
}

// Must match byte for byte what WriteHeaders builds, because the movi LIST is placed directly
// behind it; a field added there must be counted here. One audio stream with an 18-byte format
// gives 88 + (4212 + 18) + 268 = 4586.
unsigned CAviMuxFilter::HeaderBytes() const
{
    unsigned n = 12 + 12 + 8 + 56;
    for (const Stream& s : m_streams)
        n += 12 + 8 + 56 + 8 + Even(FormatBytes(s.type)) + 8 + kIndxBytes;
    n += 12 + 8 + kDmlhBytes;
    return n;
}

// Seeks each time, because appended data alternates with patches to sizes written earlier. A short
// write that reports success is turned into STG_E_MEDIUMFULL.
HRESULT CAviMuxFilter::WriteAt(unsigned long long offset, const void* data, size_t size)
{
    IStream* stream = m_output->Stream();
    if (stream == nullptr)
        return E_UNEXPECTED;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    HRESULT hr = stream->Seek(at, STREAM_SEEK_SET, nullptr);
    ULONG written = 0;
    if (SUCCEEDED(hr))
        hr = stream->Write(data, ULONG(size), &written);
    if (SUCCEEDED(hr) && written != size)
        hr = STG_E_MEDIUMFULL;
    return hr;
}

HRESULT CAviMuxFilter::BeginFile()
{
    std::lock_guard<std::mutex> guard(m_writeLock);
    // The last file's state is dropped only now; until then Written goes on answering from it
    // after a stop.
    m_streams.clear();
    m_riffs.clear();
    m_legacy.clear();
    m_error = S_OK;
    m_writing = false;
    if (!m_output->IsConnected() || m_output->Stream() == nullptr)
        return VFW_E_NOT_CONNECTED;
    int number = 0;
    for (const auto& in : m_inputs) {
        if (!in->IsConnected())
            continue;
        Stream s;
        s.input = in->Index();
        s.type = in->CurrentMediaType();
        // Stream 1 becomes "01wb" as audio, "01db" as uncompressed video (biCompression 0) and
        // "01dc" as compressed video; its index chunk is "ix01". The numbers count connected
        // inputs, not pins.
        char digits[3] = {char('0' + number / 10), char('0' + number % 10), 0};
        const char* kind = "wb";
        if (IsVideo(s.type))
            kind = VideoOf(s.type).bmiHeader.biCompression == 0 ? "db" : "dc";
        s.fourcc = DWORD(BYTE(digits[0])) | DWORD(BYTE(digits[1])) << 8 | DWORD(BYTE(kind[0])) << 16 |
                   DWORD(BYTE(kind[1])) << 24;
        s.ixFourcc = FourCC("ix00") & 0x0000FFFF;
        s.ixFourcc |= DWORD(BYTE(digits[0])) << 16 | DWORD(BYTE(digits[1])) << 24;
        m_streams.push_back(std::move(s));
        ++number;
    }
    if (m_streams.empty())
        return VFW_E_NOT_CONNECTED;
    Riff first{0, HeaderBytes()};
    m_riffs.push_back(first);
    // Written now with zero counts to claim the space; FinishFile writes the same bytes again in
    // place with the final figures.
    HRESULT hr = WriteHeaders();
    Bytes movi;
    movi.U32(FourCC("LIST"));
    // Covers just the 'movi' tag until CloseRiff patches in the real size.
    movi.U32(4);
    movi.U32(FourCC("movi"));
    if (SUCCEEDED(hr))
        hr = WriteAt(first.movi, movi.b.data(), movi.b.size());
    m_end = first.movi + 12;
    m_writing = SUCCEEDED(hr);
    return hr;
}

// The first write failure stays in m_error and is returned for later chunks too. The chunk is
// entered in the indexes and totals only after its own write has succeeded, so a failed one is not
// indexed and its space is used again.
HRESULT CAviMuxFilter::WriteChunk(int input, const BYTE* data, LONG length, bool keyFrame)
{
    std::lock_guard<std::mutex> guard(m_writeLock);
    if (!m_writing)
        return VFW_E_WRONG_STATE;
    if (FAILED(m_error))
        return m_error;
    Stream* s = StreamOf(input);
    if (s == nullptr || length < 0)
        return E_UNEXPECTED;
    DWORD size = DWORD(length);
    unsigned long long total = 8ULL + Even(size);
    // The indexes still to come in this RIFF.
    unsigned long long indexes = 0;
    // An ix## takes 32 bytes plus 8 per chunk, idx1 takes 8 plus 16 per chunk. The + 1 makes room
    // for the chunk at hand; adding it for each stream errs on the high side. Streams of 100 and
    // 50 chunks need (32 + 808) + (32 + 408) = 1280 bytes, and in the first RIFF 8 + 16 * 151 =
    // 2424 more.
    for (const Stream& t : m_streams)
        indexes += 32 + 8ULL * (t.current.size() + 1);
    if (m_riffs.size() == 1)
        indexes += 8 + 16ULL * (m_legacy.size() + 1);
    if (m_end + total + indexes - m_riffs.back().start > kRiffLimit) {
        // A RIFF adds at most one entry to a stream's super index, so 256 of them can fill it.
        if (m_riffs.size() >= kSuperEntries)
            return m_error = HRESULT_FROM_WIN32(223); // ERROR_FILE_TOO_LARGE
        HRESULT hr = CloseRiff(false);
        if (SUCCEEDED(hr)) {
            // The new RIFF starts where the closed one ended. Its movi LIST lies 12 bytes in and
            // its first chunk 24 bytes in; both sizes are placeholders until CloseRiff.
            Riff next{m_end, m_end + 12};
            Bytes head;
            head.U32(FourCC("RIFF"));
            head.U32(0);
            head.U32(FourCC("AVIX"));
            head.U32(FourCC("LIST"));
            head.U32(4);
            head.U32(FourCC("movi"));
            hr = WriteAt(next.start, head.b.data(), head.b.size());
            m_riffs.push_back(next);
            m_end = next.movi + 12;
        }
        if (FAILED(hr))
            return m_error = hr;
    }
    Bytes chunk;
    chunk.U32(s->fourcc);
    chunk.U32(size);
    chunk.Raw(data, size);
    if (size & 1)
        chunk.U8(0);
    HRESULT hr = WriteAt(m_end, chunk.b.data(), chunk.b.size());
    if (FAILED(hr))
        return m_error = hr;
    // Only video has delta chunks; audio is marked key whatever the sample says.
    bool key = keyFrame || !IsVideo(s->type);
    // The two indexes want different offsets: ix## points at the chunk's data, idx1 at its header
    // 8 bytes before. idx1 describes the first RIFF alone, so m_legacy stops growing after it.
    s->current.push_back({m_end + 8, size, key});
    if (m_riffs.size() == 1)
        m_legacy.push_back({int(s - m_streams.data()), m_end, size, key});
    // Moves past header, data and pad, while the stream's totals count data only: a 5-byte chunk
    // advances m_end by 14.
    m_end += chunk.b.size();
    s->bytes += size;
    s->chunks++;
    s->maxChunk = std::max(s->maxChunk, size);
    return S_OK;
}

// The end goes downstream only when no connected input is still open. Unconnected ones, such as
// the free spare, do not hold it back.
void CAviMuxFilter::InputEnded()
{
    for (const auto& in : m_inputs)
        if (in->IsConnected() && !in->AtEnd())
            return;
    m_output->DeliverEndOfStream();
}

// Moves each stream's chunks from current into an ix## chunk at m_end and records that chunk in
// indexes, which leaves current empty for the next RIFF. A stream without chunks in this RIFF gets
// neither an ix## nor a super index entry.
HRESULT CAviMuxFilter::WriteIndexes()
{
    const Riff& riff = m_riffs.back();
    for (Stream& s : m_streams) {
        if (s.current.empty())
            continue;
        Bytes ix;
        ix.U32(s.ixFourcc);
        ix.U32(DWORD(24 + 8 * s.current.size()));
        ix.U16(2);
        ix.U8(0);
        ix.U8(1); // AVI_INDEX_OF_CHUNKS
        ix.U32(DWORD(s.current.size()));
        ix.U32(s.fourcc);
        ix.U64(riff.movi);
        ix.U32(0);
        unsigned long long bytes = 0;
        for (const Chunk& c : s.current) {
            // Offsets are 32 bits wide and count from the 64-bit base above, the start of the movi
            // LIST. The first chunk of a RIFF gives 12 + 8 = 20.
            ix.U32(DWORD(c.offset - riff.movi));
            // The top bit marks a delta frame: 500 bytes are stored as 0x1F4 for a key frame and
            // 0x800001F4 otherwise.
            ix.U32(c.size | (c.key ? 0 : 0x80000000u));
            bytes += c.size;
        }
        HRESULT hr = WriteAt(m_end, ix.b.data(), ix.b.size());
        if (FAILED(hr))
            return hr;
        // Durations use the unit of the stream's strh: one per chunk for video, blocks for audio,
        // where 176400 bytes at 4 a block are 44100.
        DWORD duration = DWORD(s.current.size());
        if (IsAudio(s.type))
            duration = DWORD(bytes / std::max<WORD>(1, WaveOf(s.type).nBlockAlign));
        s.indexes.push_back({m_end, DWORD(ix.b.size()), duration});
        m_end += ix.b.size();
        s.current.clear();
    }
    return S_OK;
}

// The order matters: the ix## chunks belong inside the movi LIST, so its end is taken after them,
// and idx1 follows outside the LIST but inside the RIFF. The sizes are patched last, when both
// ends are known. Opening the next RIFF is left to the caller.
HRESULT CAviMuxFilter::CloseRiff(bool)
{
    HRESULT hr = WriteIndexes();
    if (FAILED(hr))
        return hr;
    const Riff& riff = m_riffs.back();
    unsigned long long moviEnd = m_end;
    if (m_riffs.size() == 1) {
        Bytes idx;
        idx.U32(FourCC("idx1"));
        idx.U32(DWORD(16 * m_legacy.size()));
        for (const LegacyEntry& e : m_legacy) {
            idx.U32(m_streams[size_t(e.stream)].fourcc);
            idx.U32(e.key ? AVIIF_KEYFRAME : 0);
            // Counts from the 'movi' tag, 8 bytes into the LIST, to the chunk's header: the first
            // chunk gives 12 - 8 = 4.
            idx.U32(DWORD(e.offset - (riff.movi + 8)));
            idx.U32(e.size);
        }
        hr = WriteAt(m_end, idx.b.data(), idx.b.size());
        if (FAILED(hr))
            return hr;
        m_end += idx.b.size();
    }
    DWORD riffSize = DWORD(m_end - riff.start - 8);
    DWORD moviSize = DWORD(moviEnd - riff.movi - 8);
    hr = WriteAt(riff.start + 4, &riffSize, 4);
    if (SUCCEEDED(hr))
        hr = WriteAt(riff.movi + 4, &moviSize, 4);
    return hr;
}

HRESULT CAviMuxFilter::FinishFile()
{
    std::lock_guard<std::mutex> guard(m_writeLock);
    if (!m_writing)
        return S_OK;
    // Cleared first, so that a late chunk gets VFW_E_WRONG_STATE and a second call does nothing.
    m_writing = false;
    // After a failed write, what is written is finished as far as it goes.
    HRESULT hr = CloseRiff(true);
    // Must follow CloseRiff, because the super indexes list the ix## chunks it has just written.
    // It runs even if CloseRiff failed.
    HRESULT headers = WriteHeaders();
    if (SUCCEEDED(hr))
        hr = headers;
    if (SUCCEEDED(hr)) {
        IStream* stream = m_output->Stream();
        ULARGE_INTEGER size;
        // Cuts off whatever the stream still holds beyond m_end, such as the tail of a longer
        // file.
        size.QuadPart = m_end;
        hr = stream->SetSize(size);
    }
    return FAILED(m_error) ? m_error : hr;
}

HRESULT CAviMuxFilter::WriteHeaders()
{
    const Stream* video = nullptr;
    for (const Stream& s : m_streams)
        if (IsVideo(s.type) && video == nullptr)
            video = &s;
    // avih counts the frames of the first RIFF, dmlh those of the whole file: with 60000 frames,
    // 40000 of them in the first RIFF, they say 40000 and 60000. Without video the chunks of
    // stream 0 are counted instead.
    DWORD firstRiffFrames = 0;
    for (const LegacyEntry& e : m_legacy)
        if ((video && &m_streams[size_t(e.stream)] == video) || (!video && e.stream == 0))
            ++firstRiffFrames;
    DWORD totalFrames = video ? video->chunks : (m_streams.empty() ? 0 : m_streams[0].chunks);
    DWORD maxChunk = 0, maxBytesPerSec = 0;
    for (const Stream& s : m_streams) {
        maxChunk = std::max(maxChunk, s.maxChunk);
        if (IsAudio(s.type))
            maxBytesPerSec += WaveOf(s.type).nAvgBytesPerSec;
    }

    Bytes h;
    h.U32(FourCC("RIFF"));
    h.U32(0); // the first RIFF's size: CloseRiff writes it
    h.U32(FourCC("AVI "));
    h.U32(FourCC("LIST"));
    size_t hdrlSize = h.b.size();
    h.U32(0);
    h.U32(FourCC("hdrl"));
    h.U32(FourCC("avih"));
    h.U32(56);
    REFERENCE_TIME frameTime = video ? VideoOf(video->type).AvgTimePerFrame : 0;
    // From units of 100 ns to microseconds: 333667 becomes 33366.
    h.U32(DWORD(frameTime / 10));
    h.U32(maxBytesPerSec);
    h.U32(0);
    h.U32(AVIF_HASINDEX | AVIF_ISINTERLEAVED | AVIF_TRUSTCKTYPE);
    h.U32(firstRiffFrames);
    h.U32(0);
    h.U32(DWORD(m_streams.size()));
    // The largest chunk with its 8-byte header, as a buffer size for readers.
    h.U32(maxChunk + 8);
    h.U32(video ? DWORD(VideoOf(video->type).bmiHeader.biWidth) : 0);
    h.U32(video ? DWORD(std::abs(VideoOf(video->type).bmiHeader.biHeight)) : 0);
    h.Zero(16);
    for (const Stream& s : m_streams) {
        DWORD formatBytes = FormatBytes(s.type);
        h.U32(FourCC("LIST"));
        h.U32(4 + 8 + 56 + 8 + Even(formatBytes) + 8 + kIndxBytes);
        h.U32(FourCC("strl"));
        h.U32(FourCC("strh"));
        h.U32(56);
        if (IsAudio(s.type)) {
            WAVEFORMATEX wfx = WaveOf(s.type);
            h.U32(FourCC("auds"));
            h.U32(0);
            h.U32(0);
            h.U16(0);
            h.U16(0);
            h.U32(0);
            // Rate over scale is blocks per second: 176400 / 4 = 44100. The length below is in the
            // same blocks.
            h.U32(wfx.nBlockAlign);
            h.U32(wfx.nAvgBytesPerSec);
            h.U32(0);
            h.U32(DWORD(s.bytes / std::max<WORD>(1, wfx.nBlockAlign)));
            h.U32(s.maxChunk);
            h.U32(0xFFFFFFFFu);
            h.U32(wfx.nBlockAlign);
            h.Zero(8);
        } else {
            const VIDEOINFOHEADER& vih = VideoOf(s.type);
            h.U32(FourCC("vids"));
            h.U32(vih.bmiHeader.biCompression == 0 ? FourCC("DIB ") : vih.bmiHeader.biCompression);
            h.U32(0);
            h.U16(0);
            h.U16(0);
            h.U32(0);
            // Scale and rate give the frame rate: 10000000 / 333667 is about 29.97, which is also
            // assumed when the type has no frame time.
            h.U32(DWORD(vih.AvgTimePerFrame > 0 ? vih.AvgTimePerFrame : 333667));
            h.U32(10000000);
            h.U32(0);
            h.U32(s.chunks);
            h.U32(s.maxChunk);
            h.U32(0xFFFFFFFFu);
            h.U32(0);
            h.U16(0);
            h.U16(0);
            h.U16(WORD(vih.bmiHeader.biWidth));
            h.U16(WORD(std::abs(vih.bmiHeader.biHeight)));
        }
        h.U32(FourCC("strf"));
        h.U32(formatBytes);
        h.Raw(FormatData(s.type), formatBytes);
        if (formatBytes & 1)
            h.U8(0);
        h.U32(FourCC("indx"));
        h.U32(kIndxBytes);
        // Four DWORDs, or 16 bytes, per entry; an ix## has two.
        h.U16(4);
        h.U8(0);
        h.U8(0); // AVI_INDEX_OF_INDEXES
        h.U32(DWORD(s.indexes.size()));
        h.U32(s.fourcc);
        h.Zero(12);
        // All 256 slots are written, the unused ones as zeros, so the header is as long at the end
        // as it was in BeginFile.
        for (size_t i = 0; i < kSuperEntries; ++i) {
            if (i < s.indexes.size()) {
                h.U64(s.indexes[i].offset);
                h.U32(s.indexes[i].size);
                h.U32(s.indexes[i].duration);
            } else {
                h.Zero(16);
            }
        }
    }
    h.U32(FourCC("LIST"));
    h.U32(4 + 8 + kDmlhBytes);
    h.U32(FourCC("odml"));
    h.U32(FourCC("dmlh"));
    h.U32(kDmlhBytes);
    h.U32(totalFrames);
    h.Zero(kDmlhBytes - 4);
    // Counts what follows the size field at offset 16: a header of 4586 bytes gives 4586 - 16 - 4
    // = 4566.
    h.Set32(hdrlSize, DWORD(h.b.size() - hdrlSize - 4));
    // All but the RIFF size, which is CloseRiff's.
    HRESULT hr = WriteAt(8, h.b.data() + 8, h.b.size() - 8);
    if (SUCCEEDED(hr)) {
        // Written apart, so that bytes 4 to 7 stay untouched: in FinishFile CloseRiff has already
        // run, and the zero held in h would wipe out its size.
        DWORD riff = FourCC("RIFF");
        hr = WriteAt(0, &riff, 4);
    }
    return hr;
}

// IMediaSeeking

REFERENCE_TIME CAviMuxFilter::Written()
{
    std::lock_guard<std::mutex> guard(m_writeLock);
    // The answer is the longest stream's time, in units of 100 ns.
    REFERENCE_TIME longest = 0;
    for (const Stream& s : m_streams) {
        REFERENCE_TIME t = 0;
        if (IsAudio(s.type)) {
            DWORD rate = std::max<DWORD>(1, WaveOf(s.type).nAvgBytesPerSec);
            // Whole seconds first, then the remainder, since bytes * 10000000 would overflow 64
            // bits at about 1.8 TB. 441000 bytes at 176400 a second give 20000000 + 88200 *
            // 10000000 / 176400 = 25000000, or 2.5 s.
            t = REFERENCE_TIME(s.bytes / rate * 10000000ULL + s.bytes % rate * 10000000ULL / rate);
        } else {
            REFERENCE_TIME frame = VideoOf(s.type).AvgTimePerFrame > 0 ? VideoOf(s.type).AvgTimePerFrame : 333667;
            t = REFERENCE_TIME(s.chunks) * frame;
        }
        longest = std::max(longest, t);
    }
    return longest;
}

STDMETHODIMP CAviMuxFilter::GetCapabilities(DWORD* pCapabilities)
{
    CheckPointer(pCapabilities, E_POINTER);
    *pCapabilities = AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::GetDuration(LONGLONG* pDuration)
{
    CheckPointer(pDuration, E_POINTER);
    *pDuration = Written();
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::GetStopPosition(LONGLONG* pStop)
{
    return GetDuration(pStop);
}

STDMETHODIMP CAviMuxFilter::GetCurrentPosition(LONGLONG* pCurrent)
{
    return GetDuration(pCurrent);
}

STDMETHODIMP CAviMuxFilter::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    // Read once, so that both answers agree while chunks are still coming in.
    LONGLONG written = Written();
    if (pCurrent)
        *pCurrent = written;
    if (pStop)
        *pStop = written;
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    if (pEarliest)
        *pEarliest = 0;
    if (pLatest)
        *pLatest = Written();
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::GetRate(double* pdRate)
{
    CheckPointer(pdRate, E_POINTER);
    *pdRate = 1.0;
    return S_OK;
}

STDMETHODIMP CAviMuxFilter::GetPreroll(LONGLONG* pllPreroll)
{
    CheckPointer(pllPreroll, E_POINTER);
    *pllPreroll = 0;
    return S_OK;
}
