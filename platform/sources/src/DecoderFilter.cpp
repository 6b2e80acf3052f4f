/*
 * Implements one transform filter that turns compressed audio into 16-bit PCM and compressed video
 * into RGB or YUV pictures, and registers it under many class ids. Connecting the input opens a
 * backend decoder for the media type; Receive then feeds it samples, and DeliverDecoded passes its
 * output downstream until it needs more input. EndOfStream drains what the decoder still holds,
 * while EndFlush and StopStreaming discard it. Template arguments fix the kind of media for each
 * class id, except that the DMO wrapper learns its kind from Init and accepts no input before
 * that.
 */
#include "DecoderFilter.h"

#include <string.h>

#include <algorithm>

#include "Builtin.h"
#include "Classes.h"
#include "plat/gdi.h"

namespace platsources {

namespace {

// In order of preference: GetMediaType offers these by position, and CheckTransform takes no other
// subtype. LayoutOf and ImageSize treat anything but the first three as IYUV, so a new entry needs
// a case in both.
const GUID* const kVideoOut[] = {&MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_IYUV};

struct VideoLayout {
    WORD bits;
    DWORD compression;
};

VideoLayout LayoutOf(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_RGB32)
        return {32, BI_RGB};
    if (subtype == MEDIASUBTYPE_RGB24)
        return {24, BI_RGB};
    if (subtype == MEDIASUBTYPE_YUY2)
        return {16, MAKEFOURCC('Y', 'U', 'Y', '2')};
    return {12, MAKEFOURCC('I', 'Y', 'U', 'V')};
}

// Bytes in one picture. RGB24 rows are padded to a multiple of 4, so a width of 5 takes 16 bytes,
// not 15. IYUV has one full plane and two whose sides are halved and rounded up: 5 x 3 takes 15 +
// 2 * 3 * 2 = 27 bytes.
DWORD ImageSize(const GUID& subtype, LONG w, LONG h)
{
    if (subtype == MEDIASUBTYPE_RGB24)
        return static_cast<DWORD>(((w * 3 + 3) & ~3) * h);
    if (subtype == MEDIASUBTYPE_RGB32)
        return static_cast<DWORD>(w * 4 * h);
    if (subtype == MEDIASUBTYPE_YUY2)
        return static_cast<DWORD>(w * 2 * h);
    return static_cast<DWORD>(w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2));
}

} // namespace

CDecoderFilter::CDecoderFilter(LPUNKNOWN pUnk, HRESULT* phr, REFCLSID clsid, DecoderKind kind, bool mpegAudio,
                               bool dmo)
    : CTransformFilter(NAME("Decoder"), pUnk, clsid), m_kind(kind), m_mpegAudio(mpegAudio), m_dmo(dmo)
{
}

CDecoderFilter::~CDecoderFilter() = default;

// The two optional interfaces show only on instances created with the matching flag, so Init
// cannot be reached through a plain decoder.
HRESULT CDecoderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMpegAudioDecoder && m_mpegAudio)
        return GetInterface(static_cast<IMpegAudioDecoder*>(this), ppv);
    if (riid == IID_IDMOWrapperFilter && m_dmo)
        return GetInterface(static_cast<IDMOWrapperFilter*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

bool CDecoderFilter::KindAllows(const CMediaType* mt) const
{
    // Until Init has named a decoder, m_kind does not yet say what the wrapper takes.
    if (m_dmo && !m_dmoReady)
        return false;
    if (m_kind == DecoderKind::Audio)
        return *mt->Type() == MEDIATYPE_Audio;
    if (m_kind == DecoderKind::Video)
        return *mt->Type() == MEDIATYPE_Video;
    return true;
}

HRESULT CDecoderFilter::CheckInputType(const CMediaType* mtIn)
{
    if (!KindAllows(mtIn))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // Uncompressed input is left to the converters.
    if (*mtIn->Subtype() == MEDIASUBTYPE_PCM || *mtIn->Subtype() == MEDIASUBTYPE_IEEE_FLOAT)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The test is to open a decoder and drop it at once; the one that does the work is opened in
    // SetMediaType.
    std::unique_ptr<Decoder> probe = OpenDecoder(mtIn);
    return probe != nullptr ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Output types are derived from the connected input, so there is none to offer before that
// connection. Audio has a single type, video one for each entry of kVideoOut.
HRESULT CDecoderFilter::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (m_pInput == nullptr || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    const CMediaType& in = m_pInput->CurrentMediaType();
    pMediaType->InitMediaType();
    if (*in.Type() == MEDIATYPE_Audio) {
        if (iPosition > 0)
            return VFW_S_NO_MORE_ITEMS;
        const WAVEFORMATEX* src = reinterpret_cast<const WAVEFORMATEX*>(in.Format());
        WAVEFORMATEX* wfx = reinterpret_cast<WAVEFORMATEX*>(pMediaType->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
        if (wfx == nullptr)
            return E_OUTOFMEMORY;
        memset(wfx, 0, sizeof(WAVEFORMATEX));
        wfx->wFormatTag = WAVE_FORMAT_PCM;
        wfx->nChannels = src->nChannels;
        wfx->nSamplesPerSec = src->nSamplesPerSec;
        wfx->wBitsPerSample = 16;
        // Two bytes for each channel: 44100 Hz stereo gives blocks of 4 bytes and 176400 bytes a
        // second.
        wfx->nBlockAlign = static_cast<WORD>(2 * wfx->nChannels);
        wfx->nAvgBytesPerSec = wfx->nBlockAlign * wfx->nSamplesPerSec;
        pMediaType->SetType(&MEDIATYPE_Audio);
        pMediaType->SetSubtype(&MEDIASUBTYPE_PCM);
        pMediaType->SetFormatType(&FORMAT_WaveFormatEx);
        pMediaType->SetSampleSize(wfx->nBlockAlign);
        return S_OK;
    }
    if (iPosition >= static_cast<int>(sizeof kVideoOut / sizeof kVideoOut[0]))
        return VFW_S_NO_MORE_ITEMS;
    const VIDEOINFOHEADER* src = reinterpret_cast<const VIDEOINFOHEADER*>(in.Format());
    const GUID& subtype = *kVideoOut[iPosition];
    VIDEOINFOHEADER* vih =
        reinterpret_cast<VIDEOINFOHEADER*>(pMediaType->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (vih == nullptr)
        return E_OUTOFMEMORY;
    memset(vih, 0, sizeof(VIDEOINFOHEADER));
    LONG w = src->bmiHeader.biWidth;
    // A negative height marks a top-down source. The output is offered with a positive one, which
    // matches the bottom-up RGB pictures the backend makes.
    LONG h = src->bmiHeader.biHeight < 0 ? -src->bmiHeader.biHeight : src->bmiHeader.biHeight;
    VideoLayout layout = LayoutOf(subtype);
    vih->AvgTimePerFrame = src->AvgTimePerFrame;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = w;
    vih->bmiHeader.biHeight = h;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = layout.bits;
    vih->bmiHeader.biCompression = layout.compression;
    vih->bmiHeader.biSizeImage = ImageSize(subtype, w, h);
    pMediaType->SetType(&MEDIATYPE_Video);
    pMediaType->SetSubtype(&subtype);
    pMediaType->SetFormatType(&FORMAT_VideoInfo);
    pMediaType->SetSampleSize(vih->bmiHeader.biSizeImage);
    pMediaType->SetTemporalCompression(FALSE);
    return S_OK;
}

// The filter neither resamples nor scales, so rate and channels, or width and height, have to
// match the input.
HRESULT CDecoderFilter::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut)
{
    if (*mtIn->Type() == MEDIATYPE_Audio) {
        if (*mtOut->Type() != MEDIATYPE_Audio || *mtOut->Subtype() != MEDIASUBTYPE_PCM ||
            *mtOut->FormatType() != FORMAT_WaveFormatEx)
            return VFW_E_TYPE_NOT_ACCEPTED;
        const WAVEFORMATEX* a = reinterpret_cast<const WAVEFORMATEX*>(mtIn->Format());
        const WAVEFORMATEX* b = reinterpret_cast<const WAVEFORMATEX*>(mtOut->Format());
        return b->wFormatTag == WAVE_FORMAT_PCM && b->wBitsPerSample == 16 && b->nChannels == a->nChannels &&
                       b->nSamplesPerSec == a->nSamplesPerSec
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (*mtOut->Type() != MEDIATYPE_Video || *mtOut->FormatType() != FORMAT_VideoInfo)
        return VFW_E_TYPE_NOT_ACCEPTED;
    bool known = std::any_of(std::begin(kVideoOut), std::end(kVideoOut),
                             [&](const GUID* g) { return *g == *mtOut->Subtype(); });
    if (!known)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const VIDEOINFOHEADER* a = reinterpret_cast<const VIDEOINFOHEADER*>(mtIn->Format());
    const VIDEOINFOHEADER* b = reinterpret_cast<const VIDEOINFOHEADER*>(mtOut->Format());
    LONG ha = a->bmiHeader.biHeight < 0 ? -a->bmiHeader.biHeight : a->bmiHeader.biHeight;
    // Only the input height was made positive, so a top-down output type, with its negative
    // height, is refused.
    return b->bmiHeader.biWidth == a->bmiHeader.biWidth && b->bmiHeader.biHeight == ha ? S_OK
                                                                                         : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CDecoderFilter::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES* pprop)
{
    const CMediaType& out = m_pOutput->CurrentMediaType();
    LONG size;
    if (*out.Type() == MEDIATYPE_Audio) {
        const WAVEFORMATEX* wfx = reinterpret_cast<const WAVEFORMATEX*>(out.Format());
        // A quarter of a second of PCM, but at least 65536 bytes. For 44100 Hz stereo a quarter is
        // 44100 bytes, so the minimum applies; 192000 Hz stereo gets 192000. DeliverDecoded splits
        // longer output.
        size = std::max<LONG>(1 << 16, static_cast<LONG>(wfx->nAvgBytesPerSec / 4));
    } else {
        size = static_cast<LONG>(reinterpret_cast<const VIDEOINFOHEADER*>(out.Format())->bmiHeader.biSizeImage);
    }
    // Requests already in pprop are raised where they are too small, never lowered.
    pprop->cBuffers = std::max<LONG>(pprop->cBuffers, 4);
    pprop->cbBuffer = std::max<LONG>(pprop->cbBuffer, size);
    pprop->cbAlign = std::max<LONG>(pprop->cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = pAllocator->SetProperties(pprop, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator can succeed and still grant less than it was asked for.
    return actual.cbBuffer < size ? E_FAIL : S_OK;
}

HRESULT CDecoderFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt)
{
    if (direction == PINDIR_INPUT) {
        // Replaces any decoder of an earlier type. The new one knows nothing of a mode set through
        // put_DualMode before, so the stored mode is passed on.
        m_decoder = OpenDecoder(pmt);
        if (m_decoder == nullptr)
            return VFW_E_TYPE_NOT_ACCEPTED;
        m_decoder->SetDualMode(static_cast<int>(m_dualMode));
    }
    return S_OK;
}

HRESULT CDecoderFilter::BreakConnect(PIN_DIRECTION dir)
{
    if (dir == PINDIR_INPUT) {
        m_decoder.reset();
        // The output type came from the input, so it cannot outlive it. The peer is disconnected
        // first, while GetConnected still leads to it.
        if (m_pOutput != nullptr && m_pOutput->IsConnected()) {
            m_pOutput->GetConnected()->Disconnect();
            m_pOutput->Disconnect();
        }
    }
    return S_OK;
}

// Returns S_OK once the decoder needs more input and E_FAIL when it reports an error. Any other
// result comes from downstream and ends the loop early, S_FALSE from Deliver included.
HRESULT CDecoderFilter::DeliverDecoded()
{
    const GUID subtype = *m_pOutput->CurrentMediaType().Subtype();
    bool audio = !m_decoder->IsVideo();
    const WAVEFORMATEX* wfx =
        audio ? reinterpret_cast<const WAVEFORMATEX*>(m_pOutput->CurrentMediaType().Format()) : nullptr;
    for (;;) {
        // The decoder appends to the buffer, so the previous output has to be cleared out first.
        m_out.clear();
        bool hasTime = false;
        REFERENCE_TIME start = 0;
        int r = m_decoder->Receive(&m_out, subtype, &hasTime, &start);
        if (r == 0)
            return S_OK;
        if (r < 0)
            return E_FAIL;
        REFERENCE_TIME length = 0;
        // Bytes over byte rate, in units of 100 ns: 17640 bytes at 176400 a second give 1000000, a
        // tenth of a second. A picture lasts its frame time, and at least one unit so that it ends
        // after it starts.
        if (audio)
            length = static_cast<REFERENCE_TIME>(m_out.size()) * 10000000 / std::max<DWORD>(wfx->nAvgBytesPerSec, 1);
        else
            length = std::max<REFERENCE_TIME>(m_decoder->VideoFormat().frameTime, 1);
        // Decoded only to reach the seek position.
        if (hasTime && start + length <= 0)
            continue;
        size_t offset = 0;
        while (offset < m_out.size()) {
            IMediaSample* sample = nullptr;
            HRESULT hr = m_pOutput->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
            if (FAILED(hr))
                return hr;
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            size_t n = std::min(m_out.size() - offset, static_cast<size_t>(sample->GetSize()));
            // Every part but the last is cut to whole PCM blocks, so that no block is split
            // between two samples: with blocks of 4 bytes, 65538 becomes 65536.
            if (audio && n < m_out.size() - offset)
                n -= n % wfx->nBlockAlign;
            memcpy(data, m_out.data() + offset, n);
            sample->SetActualDataLength(static_cast<LONG>(n));
            if (hasTime) {
                REFERENCE_TIME t0 = start, t1 = start + length;
                if (audio) {
                    // Both times are worked out from the byte offset and not added up part by
                    // part, so rounding does not build up. At 176400 bytes a second, a part at
                    // offset 65536 begins 3715192 units after start.
                    t0 = start + static_cast<REFERENCE_TIME>(offset) * 10000000 / wfx->nAvgBytesPerSec;
                    t1 = start + static_cast<REFERENCE_TIME>(offset + n) * 10000000 / wfx->nAvgBytesPerSec;
                }
                sample->SetTime(&t0, &t1);
            }
            sample->SetSyncPoint(TRUE);
            hr = m_pOutput->Deliver(sample);
            sample->Release();
            if (hr != S_OK)
                return hr;
            offset += n;
        }
    }
}

// Overridden whole, because one compressed sample may yield no output, one piece or several, where
// the base class expects one output for each input.
HRESULT CDecoderFilter::Receive(IMediaSample* pSample)
{
    if (m_decoder == nullptr)
        return E_UNEXPECTED;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    REFERENCE_TIME start = 0, stop = 0;
    // GetTime also succeeds when only the start is known, which is enough, as stop is not used.
    bool hasTime = SUCCEEDED(pSample->GetTime(&start, &stop));
    if (pSample->IsDiscontinuity() == S_OK && pSample->IsSyncPoint() != S_OK)
        m_decoder->Flush();
    HRESULT hr = m_decoder->Send(data, pSample->GetActualDataLength(), hasTime, start);
    if (FAILED(hr))
        return hr;
    return DeliverDecoded();
}

HRESULT CDecoderFilter::EndOfStream()
{
    if (m_decoder != nullptr) {
        // Null data asks the decoder for what it has held back. That has to be delivered before
        // the base class passes the end of the stream on, or it would arrive after the end. The
        // results are ignored, so the end goes downstream even when draining fails.
        m_decoder->Send(nullptr, 0, false, 0);
        DeliverDecoded();
        m_decoder->Flush();
    }
    return CTransformFilter::EndOfStream();
}

HRESULT CDecoderFilter::EndFlush()
{
    // Input from before the flush would otherwise come out among the samples that follow it.
    if (m_decoder != nullptr)
        m_decoder->Flush();
    return CTransformFilter::EndFlush();
}

HRESULT CDecoderFilter::StopStreaming()
{
    // The decoder is emptied but kept, because the connection outlives a stop and the next run
    // uses it again.
    if (m_decoder != nullptr)
        m_decoder->Flush();
    return S_OK;
}

// IMpegAudioDecoder

STDMETHODIMP CDecoderFilter::get_FrequencyDivider(ULONG* p)
{
    CheckPointer(p, E_POINTER);
    *p = 1;
    return S_OK;
}
STDMETHODIMP CDecoderFilter::put_FrequencyDivider(ULONG v) { return v == 1 ? S_OK : E_INVALIDARG; }
STDMETHODIMP CDecoderFilter::get_DecoderAccuracy(ULONG* p)
{
    CheckPointer(p, E_POINTER);
    *p = 0;
    return S_OK;
}
STDMETHODIMP CDecoderFilter::put_DecoderAccuracy(ULONG) { return S_OK; }
STDMETHODIMP CDecoderFilter::get_Stereo(ULONG* p)
{
    CheckPointer(p, E_POINTER);
    *p = 1;
    return S_OK;
}
STDMETHODIMP CDecoderFilter::put_Stereo(ULONG) { return S_OK; }
STDMETHODIMP CDecoderFilter::get_DecoderWordSize(ULONG* p)
{
    CheckPointer(p, E_POINTER);
    *p = 16;
    return S_OK;
}
// The output is 16-bit PCM only, as in GetMediaType and CheckTransform, so no other word size is
// accepted.
STDMETHODIMP CDecoderFilter::put_DecoderWordSize(ULONG v) { return v == 16 ? S_OK : E_INVALIDARG; }
STDMETHODIMP CDecoderFilter::get_IntegerDecode(ULONG* p)
{
    CheckPointer(p, E_POINTER);
    *p = 0;
    return S_OK;
}
STDMETHODIMP CDecoderFilter::put_IntegerDecode(ULONG) { return S_OK; }
STDMETHODIMP CDecoderFilter::get_DualMode(ULONG* p)
{
    CheckPointer(p, E_POINTER);
    *p = m_dualMode;
    return S_OK;
}
STDMETHODIMP CDecoderFilter::put_DualMode(ULONG v)
{
    if (v > AM_MPEG_AUDIO_DUAL_RIGHT)
        return E_INVALIDARG;
    // The streaming lock keeps the mode from changing in the middle of a sample. The value is
    // stored even without a decoder, for SetMediaType to apply later.
    CAutoLock hold(&m_csReceive);
    m_dualMode = v;
    if (m_decoder != nullptr)
        m_decoder->SetDualMode(static_cast<int>(v));
    return S_OK;
}
STDMETHODIMP CDecoderFilter::get_AudioFormat(MPEG1WAVEFORMAT* lpFmt)
{
    CheckPointer(lpFmt, E_POINTER);
    if (m_pInput == nullptr || !m_pInput->IsConnected())
        return E_UNEXPECTED;
    memset(lpFmt, 0, sizeof *lpFmt);
    const CMediaType& in = m_pInput->CurrentMediaType();
    // Only the leading WAVEFORMATEX is copied; the MPEG fields after it stay zero.
    memcpy(&lpFmt->wfx, in.Format(), sizeof(WAVEFORMATEX));
    return S_OK;
}

// IDMOWrapperFilter

namespace {

struct DmoRow {
    const GUID* clsid;
    const GUID* category;
};

// Init matches class and category as a pair, so a listed decoder under the other category is
// refused.
const DmoRow kDmos[] = {
    {&CLSID_Mpeg43DecoderDmo, &DMOCATEGORY_VIDEO_DECODER}, {&CLSID_Mpeg4DecoderDmo, &DMOCATEGORY_VIDEO_DECODER},
    {&CLSID_Mpeg4sDecoderDmo, &DMOCATEGORY_VIDEO_DECODER}, {&CLSID_WmScreenDecoderDmo, &DMOCATEGORY_VIDEO_DECODER},
    {&CLSID_WmVideoDecoderDmo, &DMOCATEGORY_VIDEO_DECODER}, {&CLSID_WmAudioDecoderDmo, &DMOCATEGORY_AUDIO_DECODER},
    {&CLSID_WmSpeechDecoderDmo, &DMOCATEGORY_AUDIO_DECODER},
};

} // namespace

STDMETHODIMP CDecoderFilter::Init(REFCLSID clsidDMO, REFCLSID catDMO)
{
    CAutoLock hold(&m_csFilter);
    // Succeeds once only. A call that matches no row changes nothing, so another attempt may
    // follow.
    if (m_dmoReady)
        return E_UNEXPECTED;
    for (const DmoRow& row : kDmos) {
        if (*row.clsid == clsidDMO && *row.category == catDMO) {
            m_kind = catDMO == DMOCATEGORY_AUDIO_DECODER ? DecoderKind::Audio : DecoderKind::Video;
            m_dmoReady = true;
            return S_OK;
        }
    }
    return REGDB_E_CLASSNOTREG;
}

// Registration under the decoder class ids.

namespace {

// The creation function has no parameter for class id or kind, so they are template arguments and
// each combination becomes a function of its own.
template <const GUID& clsid, DecoderKind kind, bool mpegAudio, bool dmo>
CUnknown* CreateDecoder(LPUNKNOWN pUnk, HRESULT* phr)
{
    // Without the backend, creation fails here with the error BackendReady sets, not later when
    // pins are connected.
    if (!BackendReady(phr))
        return nullptr;
    CDecoderFilter* p = new (std::nothrow) CDecoderFilter(pUnk, phr, clsid, kind, mpegAudio, dmo);
    if (p == nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

template <const GUID& clsid, DecoderKind kind, bool mpegAudio = false, bool dmo = false>
void Serve()
{
    PlatRegisterBuiltinClass(clsid, CreateBuiltin<CreateDecoder<clsid, kind, mpegAudio, dmo>>);
}

} // namespace

// The codec is chosen from the media type at connection and not from the class id, so the ids of
// one kind accept the same input. Only the kind and the two flags differ.
void RegisterDecoderClasses()
{
    using K = DecoderKind;
    // Video decoders.
    Serve<CLSID_AVIDec, K::Video>();
    Serve<CLSID_DVVideoCodec, K::Video>();
    Serve<CLSID_MjpegDecoder, K::Video>();
    Serve<CLSID_CMpegVideoCodec, K::Video>();
    Serve<CLSID_Mpeg2Decoder, K::Video>();
    Serve<CLSID_ElecardMpeg2Decoder, K::Video>();
    Serve<CLSID_LigosMpeg2Decoder, K::Video>();
    Serve<CLSID_MainConceptMpeg2Decoder, K::Video>();
    Serve<CLSID_Mpeg4Decoder, K::Video>();
    Serve<CLSID_DivxDecoder, K::Video>();
    Serve<CLSID_DivxMpeg4Decoder, K::Video>();
    Serve<CLSID_FfdMpeg4Decoder, K::Video>();
    Serve<CLSID_XvidDecoder, K::Video>();
    Serve<CLSID_3ivxVideoDecoder, K::Video>();
    Serve<CLSID_InterVideoVideoDecoder, K::Video>();
    Serve<CLSID_Indeo3Decoder, K::Video>();
    Serve<CLSID_Indeo5Decoder, K::Video>();
    Serve<CLSID_RealVideoDecoder, K::Video>();
    // Audio decoders.
    Serve<CLSID_CMpegAudioCodec, K::Audio, true>();
    // The true makes IMpegAudioDecoder available; the audio decoders after the next line go
    // without it.
    Serve<CLSID_LigosMpegAudioDecoder, K::Audio, true>();
    Serve<CLSID_MainConceptMpegAudioDecoder, K::Audio, true>();
    Serve<CLSID_Mp3Decoder, K::Audio>();
    Serve<CLSID_Ac3Decoder, K::Audio>();
    Serve<CLSID_CoreVorbisDecoder, K::Audio>();
    Serve<CLSID_OggVorbisDecoder, K::Audio>();
    Serve<CLSID_3ivxAudioDecoder, K::Audio>();
    Serve<CLSID_InterVideoAudioDecoder, K::Audio>();
    Serve<CLSID_RealAudioDecoder, K::Audio>();
    // The audio compression manager's converter and the video one.
    Serve<CLSID_ACMWrapper, K::Audio>();
    Serve<CLSID_AcmHandler, K::Audio>();
    Serve<CLSID_IcmHandler, K::Video>();
    // The DMO wrapper: audio or video as Init says.
    Serve<CLSID_DMOWrapperFilter, K::Any, false, true>();
}

} // namespace platsources
