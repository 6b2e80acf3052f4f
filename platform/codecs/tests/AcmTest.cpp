/*
 * Tests PCM conversion through the ACM stream functions: rate, channel and bit depth changes,
 * refused format pairs, and the checks on handles and headers. The conversion tests build their
 * formats with Pcm, open a stream and pass the samples to ConvertAll, which follows the required
 * order of size, prepare, convert and unprepare for each chunk. Results are checked by length, by
 * exact samples, or against an ideal sine where resampling rules out an exact match.
 */
#include "plat/codecs.h"

#include "TempFolder.h"
#include "ToneSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Derives the dependent fields: 44100 Hz, 2 channels and 16 bits give a block of 4 bytes and
// 176400 bytes a second. The block size must be set before the byte rate, which uses it.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

// Converts the whole input in chunks of `chunk` bytes, START on the first
// and END on the last, as a streaming caller does.
std::vector<BYTE> ConvertAll(HACMSTREAM has, const BYTE* src, size_t bytes, size_t chunk)
{
    std::vector<BYTE> out;
    std::vector<BYTE> leftover;
    size_t pos = 0;
    bool first = true;
    // The body runs at least once, so empty input still gets one call with both START and END.
    // chunk must be above 0, or pos would not advance.
    while (true) {
        size_t n = std::min(chunk, bytes - pos);
        std::vector<BYTE> in(leftover);
        in.insert(in.end(), src + pos, src + pos + n);
        pos += n;
        const bool last = pos == bytes;
        DWORD size = 0;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a vector.
        EXPECT_EQ(acmStreamSize(has, static_cast<DWORD>(in.size()), &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
        // The spare 64 bytes keep the buffer from being empty even when the estimated size is 0.
        std::vector<BYTE> dst(size + 64);
        ACMSTREAMHEADER h{};
        h.cbStruct = sizeof h;
        h.pbSrc = in.data();
        h.cbSrcLength = static_cast<DWORD>(in.size());
        h.pbDst = dst.data();
        h.cbDstLength = static_cast<DWORD>(dst.size());
        EXPECT_EQ(acmStreamPrepareHeader(has, &h, 0), MMSYSERR_NOERROR);
        DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (first ? ACM_STREAMCONVERTF_START : 0) |
                      (last ? ACM_STREAMCONVERTF_END : 0);
        EXPECT_EQ(acmStreamConvert(has, &h, flags), MMSYSERR_NOERROR);
        EXPECT_TRUE(h.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
        // The header is unprepared while in and dst still exist, since it points into both.
        EXPECT_EQ(acmStreamUnprepareHeader(has, &h, 0), MMSYSERR_NOERROR);
        out.insert(out.end(), dst.begin(), dst.begin() + h.cbDstLengthUsed);
        // Bytes the converter did not take go in front of the next chunk. With 4-byte blocks and a
        // chunk of 17641, taking 17640 leaves 1 byte over.
        leftover.assign(in.begin() + h.cbSrcLengthUsed, in.end());
        first = false;
        if (last)
            break;
    }
    return out;
}

TEST(AcmRate, From44100To48000KeepsToneAndLength)
{
    // Two seconds of sound: 88200 frames in, and 88200 * 48000 / 44100 = 96000 frames out.
    const size_t frames = 44100 * 2;
    auto pcm = tone::Sine(1000.0, 44100, 2, frames);
    WAVEFORMATEX src = Pcm(44100, 2, 16);
    WAVEFORMATEX dst = Pcm(48000, 2, 16);
    HACMSTREAM has = nullptr;
    ASSERT_EQ(acmStreamOpen(&has, nullptr, &src, &dst, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // Chunks that split blocks: the caller carries the partial block on.
    auto out = ConvertAll(has, reinterpret_cast<const BYTE*>(pcm.data()), pcm.size() * 2, 17641);
    EXPECT_EQ(acmStreamClose(has, 0), MMSYSERR_NOERROR);

    ASSERT_EQ(out.size(), 96000u * 4);
    const auto* samples = reinterpret_cast<const int16_t*>(out.data());
    EXPECT_NEAR(tone::Frequency(samples, 96000, 2, 48000), 1000.0, 1.0);
    // The tone is in place from start to end: compare the middle with the
    // ideal sine at the new rate.
    auto ideal = tone::Sine(1000.0, 48000, 2, 96000);
    double error = 0;
    // The first and last 2000 frames are left out, as a resampler has no full set of neighbouring
    // samples at the ends. Index f * 2 picks the first channel of each stereo frame.
    for (size_t f = 2000; f < 94000; ++f)
        error = std::max(error, std::abs(static_cast<double>(samples[f * 2]) - ideal[f * 2]));
    EXPECT_LT(error, 200.0);

    TempFolder temp;
    std::string wav = temp / "out.wav";
    ASSERT_TRUE(tone::WriteWav(wav, out.data(), out.size(), 48000, 2, 16));
    // An outside tool reads the file back as a second opinion: soxi -s prints the samples per
    // channel, -r the rate.
    EXPECT_EQ(tone::Run("soxi -s '" + wav + "'"), "96000\n");
    EXPECT_EQ(tone::Run("soxi -r '" + wav + "'"), "48000\n");
}

TEST(AcmRate, StereoSixteenToMonoEightAtEightKilohertz)
{
    auto pcm = tone::Sine(440.0, 44100, 2, 4410); // 0.1 s, 17,640 bytes
    WAVEFORMATEX src = Pcm(44100, 2, 16);
    WAVEFORMATEX dst = Pcm(8000, 1, 8);
    HACMSTREAM has = nullptr;
    ASSERT_EQ(acmStreamOpen(&has, nullptr, &src, &dst, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // The chunk is the whole input, so START and END fall on the same call. 0.1 s at 8000 Hz, one
    // byte a frame, makes 800 bytes.
    auto out = ConvertAll(has, reinterpret_cast<const BYTE*>(pcm.data()), pcm.size() * 2, pcm.size() * 2);
    acmStreamClose(has, 0);
    EXPECT_EQ(out.size(), 800u);
}

TEST(AcmChannelsAndBits, WithoutRateChangeAreExact)
{
    // Mono 16-bit -> stereo 24-bit -> back: samples survive.
    std::vector<int16_t> pcm = {0, 1000, -1000, 32767, -32768, 12345};
    // A frame grows from 2 bytes to 2 * 3 = 6, so the 12 input bytes become 36 and then 12 again.
    // The samples include both ends of the 16-bit range, where clipping or rounding would show.
    WAVEFORMATEX a = Pcm(22050, 1, 16);
    WAVEFORMATEX b = Pcm(22050, 2, 24);
    HACMSTREAM up = nullptr, down = nullptr;
    ASSERT_EQ(acmStreamOpen(&up, nullptr, &a, &b, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(acmStreamOpen(&down, nullptr, &b, &a, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    auto wide = ConvertAll(up, reinterpret_cast<const BYTE*>(pcm.data()), pcm.size() * 2, 1000);
    ASSERT_EQ(wide.size(), pcm.size() * 6);
    auto back = ConvertAll(down, wide.data(), wide.size(), 1000);
    ASSERT_EQ(back.size(), pcm.size() * 2);
    EXPECT_EQ(0, std::memcmp(back.data(), pcm.data(), back.size()));
    acmStreamClose(up, 0);
    acmStreamClose(down, 0);
}

TEST(AcmChannelsAndBits, EightBitIsUnsigned)
{
    std::vector<int16_t> pcm = {0, 16384, -16384};
    WAVEFORMATEX a = Pcm(8000, 1, 16);
    WAVEFORMATEX b = Pcm(8000, 1, 8);
    HACMSTREAM has = nullptr;
    ASSERT_EQ(acmStreamOpen(&has, nullptr, &a, &b, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    auto out = ConvertAll(has, reinterpret_cast<const BYTE*>(pcm.data()), pcm.size() * 2, 100);
    acmStreamClose(has, 0);
    // Silence sits at 128 in 8-bit PCM, and 256 steps of 16 bits make one step: 16384 / 256 + 128
    // = 192, and -16384 gives 64.
    EXPECT_EQ(out, (std::vector<BYTE>{128, 192, 64}));
}

TEST(AcmOpen, ImpossiblePairsAreRefused)
{
    struct Case {
        const char* what;
        WAVEFORMATEX src;
        WAVEFORMATEX dst;
    };
    WAVEFORMATEX mp3 = Pcm(44100, 2, 16);
    mp3.wFormatTag = 0x55;
    WAVEFORMATEX badAlign = Pcm(44100, 2, 16);
    // Two channels of 16 bits need 4 bytes, so 3 contradicts the other fields.
    badAlign.nBlockAlign = 3;
    WAVEFORMATEX twelveBits = Pcm(44100, 1, 12);
    // Pcm computes 12 / 8 = 1 by integer division. Two bytes are what a 12-bit sample occupies, so
    // the block size is not the odd part of this case.
    twelveBits.nBlockAlign = 2;
    WAVEFORMATEX zeroRate = Pcm(0, 2, 16);
    const Case cases[] = {
        {"compressed source", mp3, Pcm(44100, 2, 16)},
        {"compressed destination", Pcm(44100, 2, 16), mp3},
        {"block align disagrees", badAlign, Pcm(48000, 2, 16)},
        {"12-bit samples", twelveBits, Pcm(48000, 1, 16)},
        {"no rate", zeroRate, Pcm(48000, 2, 16)},
        {"six channels to two", Pcm(48000, 6, 16), Pcm(48000, 2, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A non-null start value makes the later check meaningful: the failed open itself must
        // have set the handle to null.
        HACMSTREAM has = reinterpret_cast<HACMSTREAM>(1);
        WAVEFORMATEX s = c.src, d = c.dst;
        EXPECT_EQ(acmStreamOpen(&has, nullptr, &s, &d, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
        EXPECT_EQ(has, nullptr);
        // A query opens nothing, so it needs no handle pointer, and it must give the same answer
        // as the real open.
        EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &s, &d, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), ACMERR_NOTPOSSIBLE);
    }
    // The counterpart to the table: rate, channels and bits all change at once, and the pair is
    // still accepted.
    WAVEFORMATEX s = Pcm(44100, 2, 16), d = Pcm(48000, 1, 8);
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &s, &d, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), MMSYSERR_NOERROR);
}

TEST(AcmOpen, HandlesAndHeadersAreChecked)
{
    WAVEFORMATEX s = Pcm(44100, 2, 16), d = Pcm(48000, 2, 16);
    HACMSTREAM has = nullptr;
    ASSERT_EQ(acmStreamOpen(&has, nullptr, &s, &d, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    BYTE src[8] = {}, dst[64] = {};
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = src;
    h.cbSrcLength = sizeof src;
    h.pbDst = dst;
    h.cbDstLength = sizeof dst;
    // The header is filled in but was not prepared, which convert must notice.
    EXPECT_EQ(acmStreamConvert(has, &h, 0), ACMERR_UNPREPARED);
    h.cbStruct = 10;
    EXPECT_EQ(acmStreamPrepareHeader(has, &h, 0), MMSYSERR_INVALPARAM);
    DWORD size = 0;
    // One destination frame is 4 bytes, so 3 bytes cannot hold even one.
    EXPECT_EQ(acmStreamSize(has, 3, &size, ACM_STREAMSIZEF_DESTINATION), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmStreamClose(has, 0), MMSYSERR_NOERROR);
    // A closed handle must be recognised as such, by a second close as well as by the size call
    // after it.
    EXPECT_EQ(acmStreamClose(has, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(acmStreamSize(has, 4, &size, 0), MMSYSERR_INVALHANDLE);
    DWORD largest = 0;
    EXPECT_EQ(acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &largest), MMSYSERR_NOERROR);
    EXPECT_GE(largest, sizeof(WAVEFORMATEX));
}

} // namespace
