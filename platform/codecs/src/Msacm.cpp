// The audio compression manager's PCM converter.
#include "plat/codecs/msacm.h"

#include "soxr/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

using platcodecs::Resampler;

// Highest rate ReadPcm accepts, for source and destination alike; a faster format makes
// acmStreamOpen answer ACMERR_NOTPOSSIBLE.
constexpr DWORD kMaxRate = 384000;

struct PcmFormat {
    DWORD rate = 0;
    WORD channels = 0;
    WORD bits = 0;
    // Bytes in one frame, that is one sample of each channel: 2 channels of 24 bits give 6.
    // ReadPcm admits at least 1 channel and 8 bits, so on an open stream this is at least 1 and
    // can be divided by.
    WORD Align() const { return static_cast<WORD>(channels * bits / 8); }
};

// Checks a caller's format and reduces it to the three values the converter uses. The tag must be
// plain PCM, so an extensible header is refused even when it describes PCM. The result counts only
// when true is returned, since pcm is already filled when the block size is compared.
bool ReadPcm(const WAVEFORMATEX* format, PcmFormat& pcm)
{
    if (format->wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (format->nChannels < 1 || format->nChannels > 8 || format->nSamplesPerSec < 1 ||
        format->nSamplesPerSec > kMaxRate)
        return false;
    WORD bits = format->wBitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    pcm.rate = format->nSamplesPerSec;
    pcm.channels = format->nChannels;
    pcm.bits = bits;
    // Buffers are walked by Align() from here on, so a caller whose own block size differs,
    // through padding for instance, must be refused.
    return format->nBlockAlign == pcm.Align();
}

// Equal channel counts pass straight through; otherwise only one to two and two to one are
// possible. DecodeFrames and EncodeFrames rely on this: when their channel count differs from mid,
// they assume exactly that pair.
bool Convertible(const PcmFormat& src, const PcmFormat& dst)
{
    return src.channels == dst.channels || (src.channels <= 2 && dst.channels <= 2);
}

// One open conversion. Source bytes become floats in work, pass through the resampler if there is
// one, gather in pending and leave as destination bytes. The two frame counters cover the time
// since the last Restart and let FinishLength settle the total length.
struct AcmStream {
    PcmFormat src;
    PcmFormat dst;
    WORD mid = 0; // channels through the resampler
    // Null when both rates are equal; work is then appended to pending unchanged.
    std::unique_ptr<Resampler> resampler;
    std::vector<float> work;
    std::vector<float> pending; // converted frames not yet handed out
    size_t pendingStart = 0;    // in floats
    unsigned long long inFrames = 0;
    unsigned long long outFrames = 0;

    // Needs mid to be nonzero, which acmStreamOpen ensures before the stream is listed in
    // gStreams.
    size_t PendingFrames() const { return (pending.size() - pendingStart) / mid; }
};

// Guards the set of open streams alone, not the state inside a stream.
std::mutex gLock;
std::set<AcmStream*> gStreams;

// Turns a handle into a stream by looking its address up in the set. The pointer is not
// dereferenced before it is found, so a null, closed or made-up handle gives null instead of a bad
// read.
AcmStream* Find(HACMSTREAM has)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto* stream = reinterpret_cast<AcmStream*>(has);
    return gStreams.count(stream) ? stream : nullptr;
}

// Scales one little-endian sample to the range from -1 up to just under 1. Eight-bit PCM is
// unsigned with silence at 128, so 0 becomes -1 and 255 becomes 127/128.
float Decode(const BYTE* p, WORD bits)
{
    switch (bits) {
    case 8:
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return static_cast<float>(v) / 32768.0f;
    }
    case 24: {
        // The three bytes go to the top of a 32-bit word so that the shift back down by 8 extends
        // the sign: FF FF FF becomes FFFFFF00, then -1.
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24);
        return static_cast<float>(v >> 8) / 8388608.0f;
    }
    // Only 32 bits arrive here, because ReadPcm admits no other size.
    default: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    }
}

// The reverse of Decode, with rounding to the nearest step. The positive end has one step fewer
// than the negative, so full scale needs the second clamp: 1.0 at 16 bits gives 32768, which is
// held to 32767 and would otherwise wrap to -32768.
void Encode(float s, BYTE* p, WORD bits)
{
    double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
    switch (bits) {
    case 8:
        p[0] = static_cast<BYTE>(std::clamp(std::lround(v * 128.0) + 128, 0L, 255L));
        break;
    case 16: {
        auto q = static_cast<int16_t>(std::clamp(std::lround(v * 32768.0), -32768L, 32767L));
        std::memcpy(p, &q, 2);
        break;
    }
    case 24: {
        long q = std::clamp(std::lround(v * 8388608.0), -8388608L, 8388607L);
        p[0] = static_cast<BYTE>(q);
        p[1] = static_cast<BYTE>(q >> 8);
        p[2] = static_cast<BYTE>(q >> 16);
        break;
    }
    default: {
        auto q = static_cast<int32_t>(std::clamp(std::llround(v * 2147483648.0), -2147483648LL, 2147483647LL));
        std::memcpy(p, &q, 4);
        break;
    }
    }
}

// Source frames to floats of stream.mid channels in stream.work.
void DecodeFrames(AcmStream& stream, const BYTE* src, size_t frames)
{
    const WORD ch = stream.src.channels;
    const WORD bytes = static_cast<WORD>(stream.src.bits / 8);
    stream.work.resize(frames * stream.mid);
    float* out = stream.work.data();
    // Shortcut for the common 16-bit case without a channel change; it gives the same values as
    // Decode.
    if (ch == stream.mid && stream.src.bits == 16) {
        const size_t count = frames * ch;
        for (size_t i = 0; i < count; ++i) {
            int16_t v;
            std::memcpy(&v, src + 2 * i, 2);
            out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
        }
        return;
    }
    for (size_t f = 0; f < frames; ++f) {
        const BYTE* frame = src + f * stream.src.Align();
        if (ch == stream.mid) {
            for (WORD c = 0; c < ch; ++c)
                out[f * ch + c] = Decode(frame + c * bytes, stream.src.bits);
        } else { // two channels down to one
            // Halving the sum keeps the mix in range: two channels at full scale average to full
            // scale instead of doubling.
            out[f] = 0.5f * (Decode(frame, stream.src.bits) + Decode(frame + bytes, stream.src.bits));
        }
    }
}

// Hands out at most `frames` pending frames into dst.
size_t EncodeFrames(AcmStream& stream, BYTE* dst, size_t frames)
{
    // The smaller of the caller's room and what is waiting; the rest stays in pending for a later
    // call.
    frames = std::min(frames, stream.PendingFrames());
    const float* in = stream.pending.data() + stream.pendingStart;
    const WORD ch = stream.dst.channels;
    const WORD bytes = static_cast<WORD>(stream.dst.bits / 8);
    if (ch == stream.mid && stream.dst.bits == 16) {
        const size_t count = frames * ch;
        // Round to nearest even by adding 1.5 * 2^23 and reading the low
        // mantissa bits: the same as lrint in this range, and it vectorises.
        for (size_t i = 0; i < count; ++i) {
            // The clamp keeps the sum between 2^23 and 2^24, where neighbouring floats are exactly
            // 1 apart and the low bits count whole steps. For 0.5 the sum is 12582912 + 16384, its
            // bits are 0x4B404000, and the subtraction leaves 0x4000, which is 16384.
            float v = std::clamp(in[i] * 32768.0f, -32768.0f, 32767.0f) + 12582912.0f;
            int32_t bits;
            std::memcpy(&bits, &v, 4);
            auto q = static_cast<int16_t>(bits - 0x4B400000);
            std::memcpy(dst + 2 * i, &q, 2);
        }
    } else {
        for (size_t f = 0; f < frames; ++f) {
            BYTE* frame = dst + f * stream.dst.Align();
            for (WORD c = 0; c < ch; ++c) {
                float s = ch == stream.mid ? in[f * ch + c] : in[f]; // one channel up to two
                Encode(s, frame + c * bytes, stream.dst.bits);
            }
        }
    }
    stream.pendingStart += frames * stream.mid;
    if (stream.pendingStart == stream.pending.size()) {
        stream.pending.clear();
        stream.pendingStart = 0;
    } else if (stream.pendingStart > stream.pending.size() / 2) {
        // Spent floats are dropped only once they make up more than half of the buffer, so fewer
        // floats are moved than were handed out. Erasing on each call would shift a long remainder
        // again and again.
        stream.pending.erase(stream.pending.begin(), stream.pending.begin() + static_cast<long>(stream.pendingStart));
        stream.pendingStart = 0;
    }
    stream.outFrames += frames;
    return frames;
}

// Forgets everything heard so far but keeps the formats. Both counters must go back to zero with
// the buffers, or FinishLength would measure the new sound against the length of the old one.
void Restart(AcmStream& stream)
{
    if (stream.resampler)
        stream.resampler->Clear();
    stream.pending.clear();
    stream.pendingStart = 0;
    stream.inFrames = 0;
    stream.outFrames = 0;
}

// At the end: the total output is the input's length at the output rate.
void FinishLength(AcmStream& stream)
{
    // For example, 1000 frames from 44100 to 48000 Hz come to 1088.4, so 1088 are expected. With
    // 1090 made, the last 2 are dropped; with 1080, 8 frames of silence are added. Frames already
    // handed out cannot be taken back, so the cut is limited to what is pending.
    auto expected = static_cast<unsigned long long>(
        std::llround(static_cast<double>(stream.inFrames) * stream.dst.rate / stream.src.rate));
    unsigned long long have = stream.outFrames + stream.PendingFrames();
    if (have > expected) {
        size_t extra = static_cast<size_t>(std::min<unsigned long long>(have - expected, stream.PendingFrames()));
        stream.pending.resize(stream.pending.size() - extra * stream.mid);
    } else if (have < expected) {
        stream.pending.resize(stream.pending.size() + static_cast<size_t>(expected - have) * stream.mid, 0.0f);
    }
}

} // namespace

extern "C" {

// Answers the largest format size only. The converter takes nothing but plain PCM, so a bare
// WAVEFORMATEX is enough.
MMRESULT acmMetrics(HACMOBJ, UINT uMetric, LPVOID pMetric)
{
    if (!pMetric)
        return MMSYSERR_INVALPARAM;
    if (uMetric != ACM_METRIC_MAX_SIZE_FORMAT)
        return MMSYSERR_NOTSUPPORTED;
    *static_cast<DWORD*>(pMetric) = sizeof(WAVEFORMATEX);
    return MMSYSERR_NOERROR;
}

// Opens a stream, or with the query flag only tests whether the conversion is possible. The handle
// is cleared first, so each failure leaves the caller with null. Conversion runs inside
// acmStreamConvert itself, hence callbacks and asynchronous mode are turned down, as are a chosen
// driver and filters.
MMRESULT acmStreamOpen(LPHACMSTREAM phas, HACMDRIVER had, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst,
                       LPWAVEFILTER pwfltr, DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen)
{
    const bool query = (fdwOpen & ACM_STREAMOPENF_QUERY) != 0;
    if (phas)
        *phas = nullptr;
    if (!pwfxSrc || !pwfxDst || (!phas && !query))
        return MMSYSERR_INVALPARAM;
    if (fdwOpen & ~(ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_NONREALTIME | ACM_STREAMOPENF_ASYNC))
        return MMSYSERR_INVALFLAG;
    if (had || pwfltr || dwCallback || (fdwOpen & ACM_STREAMOPENF_ASYNC))
        return MMSYSERR_NOTSUPPORTED;
    PcmFormat src;
    PcmFormat dst;
    if (!ReadPcm(pwfxSrc, src) || !ReadPcm(pwfxDst, dst) || !Convertible(src, dst))
        return ACMERR_NOTPOSSIBLE;
    std::unique_ptr<Resampler> resampler;
    // Resampling runs on the smaller channel count: two channels are mixed down before it, and one
    // is doubled after it, in EncodeFrames.
    const WORD mid = std::min(src.channels, dst.channels);
    if (src.rate != dst.rate) {
        resampler = platcodecs::CreateResampler(src.rate, dst.rate, mid);
        if (!resampler)
            return ACMERR_NOTPOSSIBLE;
    }
    // Placed after the resampler is made, so that a query also fails for a pair of rates the
    // resampler refuses.
    if (query)
        return MMSYSERR_NOERROR;
    auto* stream = new (std::nothrow) AcmStream;
    if (!stream)
        return MMSYSERR_NOMEM;
    stream->src = src;
    stream->dst = dst;
    stream->mid = mid;
    stream->resampler = std::move(resampler);
    {
        std::lock_guard<std::mutex> lock(gLock);
        gStreams.insert(stream);
    }
    *phas = reinterpret_cast<HACMSTREAM>(stream);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM has, DWORD fdwClose)
{
    if (fdwClose)
        return MMSYSERR_INVALFLAG;
    AcmStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = gStreams.find(reinterpret_cast<AcmStream*>(has));
        if (it == gStreams.end())
            return MMSYSERR_INVALHANDLE;
        stream = *it;
        gStreams.erase(it);
    }
    // Once out of the set, the stream can no longer be found by another call, so it is freed
    // without holding the lock.
    delete stream;
    return MMSYSERR_NOERROR;
}

// Converts a buffer size in one direction into the size needed in the other. Partial blocks in
// cbInput are ignored, and a result beyond 32 bits is capped instead of wrapping to a small
// number.
MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, LPDWORD pdwOutputBytes, DWORD fdwSize)
{
    AcmStream* stream = Find(has);
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (!pdwOutputBytes)
        return MMSYSERR_INVALPARAM;
    const double ratio = static_cast<double>(stream->dst.rate) / stream->src.rate;
    unsigned long long bytes = 0;
    switch (fdwSize & ACM_STREAMSIZEF_QUERYMASK) {
    case ACM_STREAMSIZEF_SOURCE: {
        unsigned long long frames = cbInput / stream->src.Align();
        // Rounded up so that the buffer is not a frame short: 481 frames from 48000 to 24000 Hz
        // make 240.5, counted as 241.
        auto out = static_cast<unsigned long long>(std::ceil(static_cast<double>(frames) * ratio));
        // What the converter and the stream still hold may come out too.
        if (stream->resampler)
            out += static_cast<unsigned long long>(std::ceil(stream->resampler->Delay())) + 1;
        out += stream->PendingFrames();
        bytes = out * stream->dst.Align();
        break;
    }
    case ACM_STREAMSIZEF_DESTINATION: {
        unsigned long long frames = cbInput / stream->dst.Align();
        // Rounded down so that the output still fits. From 8000 to 48000 Hz, room for 5 frames
        // gives 5/6, hence 0, which the check below reports as not possible.
        bytes = static_cast<unsigned long long>(std::floor(static_cast<double>(frames) / ratio)) * stream->src.Align();
        break;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
    if (bytes == 0 && cbInput != 0 && (fdwSize & ACM_STREAMSIZEF_QUERYMASK) == ACM_STREAMSIZEF_DESTINATION)
        return ACMERR_NOTPOSSIBLE; // not even one block fits
    *pdwOutputBytes = static_cast<DWORD>(std::min<unsigned long long>(bytes, 0xFFFFFFFFu));
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwPrepare)
{
    if (!Find(has))
        return MMSYSERR_INVALHANDLE;
    // acmStreamConvert does not test the buffer pointers again; it relies on this check having
    // passed for a prepared header.
    if (!pash || pash->cbStruct < sizeof(ACMSTREAMHEADER) || (pash->cbSrcLength && !pash->pbSrc) ||
        (pash->cbDstLength && !pash->pbDst))
        return MMSYSERR_INVALPARAM;
    if (fdwPrepare)
        return MMSYSERR_INVALFLAG;
    if (pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)
        return MMSYSERR_NOERROR;
    pash->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED | ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwUnprepare)
{
    if (!Find(has))
        return MMSYSERR_INVALHANDLE;
    if (!pash || pash->cbStruct < sizeof(ACMSTREAMHEADER))
        return MMSYSERR_INVALPARAM;
    if (fdwUnprepare)
        return MMSYSERR_INVALFLAG;
    if (!(pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    pash->fdwStatus &= ~static_cast<DWORD>(ACMSTREAMHEADER_STATUSF_PREPARED);
    return MMSYSERR_NOERROR;
}

// Takes in all whole source frames, then hands out as much as the destination holds. Output that
// does not fit is kept for the next call, so the source counts as used even when the destination
// is too small. Whole blocks are taken with or without the block-align flag.
MMRESULT acmStreamConvert(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwConvert)
{
    AcmStream* stream = Find(has);
    if (!stream)
        return MMSYSERR_INVALHANDLE;
    if (!pash || pash->cbStruct < sizeof(ACMSTREAMHEADER))
        return MMSYSERR_INVALPARAM;
    if (fdwConvert & ~static_cast<DWORD>(ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START |
                                         ACM_STREAMCONVERTF_END))
        return MMSYSERR_INVALFLAG;
    if (!(pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    // Cleared until the end, so a conversion that returns an error leaves the header not marked
    // done.
    pash->fdwStatus &= ~static_cast<DWORD>(ACMSTREAMHEADER_STATUSF_DONE);
    if (fdwConvert & ACM_STREAMCONVERTF_START)
        Restart(*stream);
    const size_t frames = pash->cbSrcLength / stream->src.Align();
    if (frames) {
        DecodeFrames(*stream, pash->pbSrc, frames);
        stream->inFrames += frames;
        if (stream->resampler) {
            if (!stream->resampler->Process(stream->work.data(), frames, stream->pending))
                return MMSYSERR_ERROR;
        } else {
            stream->pending.insert(stream->pending.end(), stream->work.begin(), stream->work.end());
        }
    }
    if (fdwConvert & ACM_STREAMCONVERTF_END) {
        // An empty input asks the resampler for the frames it still holds; they must be in pending
        // before FinishLength compares the totals.
        if (stream->resampler && !stream->resampler->Process(nullptr, 0, stream->pending))
            return MMSYSERR_ERROR;
        FinishLength(*stream);
    }
    const size_t room = pash->cbDstLength / stream->dst.Align();
    const size_t written = EncodeFrames(*stream, pash->pbDst, room);
    // A trailing partial frame is left to the caller: 10 bytes of 16-bit stereo give 2 frames, so
    // 8 bytes are reported used.
    pash->cbSrcLengthUsed = static_cast<DWORD>(frames * stream->src.Align());
    pash->cbDstLengthUsed = static_cast<DWORD>(written * stream->dst.Align());
    pash->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}
}
