/*
 * Converts PCM audio between rates, channel counts and sample sizes through the Audio Compression
 * Manager. Setting either format closes the stream, and the next Convert opens it again with the
 * formats then in force. Input that a call cannot use stays in mLeftover and goes in front of the
 * next call's data, so callers may cut the stream at any byte.
 */
#include "AcmResampler.h"

#include <cstring>

namespace {

void FillPcm(WAVEFORMATEX* f, ULONG rate, WORD channels, WORD bits)
{
    f->wFormatTag = WAVE_FORMAT_PCM;
    f->nChannels = channels;
    f->nSamplesPerSec = rate;
    f->wBitsPerSample = bits;
    // 16 bits and 2 channels give 4 bytes.
    f->nBlockAlign = WORD(bits * channels / 8);
    f->nAvgBytesPerSec = f->nBlockAlign * rate;
    f->cbSize = 0;
}

} // namespace

void CAcmResampler::SetInputFormat(ULONG rate, WORD channels, WORD bits)
{
    Close();
    mInRate = rate;
    mInChannels = channels;
    mInBits = bits;
}

void CAcmResampler::SetOutputFormat(ULONG rate, WORD channels, WORD bits)
{
    Close();
    mOutRate = rate;
    mOutChannels = channels;
    mOutBits = bits;
}

bool CAcmResampler::Open()
{
    Close();
    DWORD largest = 0;
    if (acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &largest) != MMSYSERR_NOERROR ||
        largest < sizeof(WAVEFORMATEX))
        largest = sizeof(WAVEFORMATEX);
    // Sized for the largest format any installed driver reports, and never below WAVEFORMATEX.
    std::vector<BYTE> source(largest, 0), destination(largest, 0);
    WAVEFORMATEX* from = reinterpret_cast<WAVEFORMATEX*>(source.data());
    WAVEFORMATEX* to = reinterpret_cast<WAVEFORMATEX*>(destination.data());
    FillPcm(from, mInRate, mInChannels, mInBits);
    FillPcm(to, mOutRate, mOutChannels, mOutBits);
    if (acmStreamOpen(&mStream, nullptr, from, to, nullptr, 0, 0, 0) != MMSYSERR_NOERROR)
        mStream = nullptr;
    return mStream != nullptr;
}

void CAcmResampler::Close()
{
    if (mStream != nullptr) {
        acmStreamClose(mStream, 0);
        mStream = nullptr;
    }
    // These bytes are in the old format and would be noise in a new one.
    mLeftover.clear();
}

double CAcmResampler::SecondsOf(size_t inputBytes) const
{
    const double bitsPerSecond = double(mInChannels) * double(mInBits) * double(mInRate);
    // 16000 bytes of 8000 Hz mono 16-bit give 128000 / 128000 = 1 second. An unset format gives 0
    // instead of a division by zero.
    return bitsPerSecond > 0 ? double(inputBytes) * 8.0 / bitsPerSecond : 0.0;
}

// capacity is the room in out on entry and the bytes written on return, 0 on failure.
bool CAcmResampler::Convert(const BYTE* data, ULONG length, BYTE* out, ULONG& capacity, double& start,
                            double& duration, bool end)
{
    duration = 0;
    if (mStream == nullptr && !Open()) {
        capacity = 0;
        return false;
    }
    ULONG total = ULONG(mLeftover.size()) + length;
    DWORD needed = 0;
    if (acmStreamSize(mStream, total, &needed, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) {
        capacity = 0;
        return false;
    }
    ULONG convert = total;
    if (needed > capacity) {
        DWORD fits = 0;
        if (acmStreamSize(mStream, capacity, &fits, ACM_STREAMSIZEF_DESTINATION) != MMSYSERR_NOERROR) {
            capacity = 0;
            return false;
        }
        // Takes only as much input as the output can hold; the rest waits.
        convert = fits < total ? fits : total;
    }
    // The leftover goes in front of the new data, in a buffer kept between
    // calls.
    const BYTE* source = data;
    if (!mLeftover.empty()) {
        // The leftover was heard before this data, so the start moves back by its length.
        start -= SecondsOf(mLeftover.size());
        mJoined.assign(mLeftover.begin(), mLeftover.end());
        if (length > 0)
            mJoined.insert(mJoined.end(), data, data + length);
        // A separate buffer is needed because mLeftover is reassigned from source below.
        source = mJoined.data();
    }
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = const_cast<BYTE*>(source);
    header.cbSrcLength = convert;
    header.pbDst = out;
    header.cbDstLength = capacity < needed ? capacity : needed;
    // The final flush may give more than the estimate, so all the room is offered.
    if (end)
        header.cbDstLength = capacity;
    bool done = acmStreamPrepareHeader(mStream, &header, 0) == MMSYSERR_NOERROR;
    if (done) {
        DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN | (end ? ACM_STREAMCONVERTF_END : 0);
        done = acmStreamConvert(mStream, &header, flags) == MMSYSERR_NOERROR;
        acmStreamUnprepareHeader(mStream, &header, 0);
    }
    if (!done) {
        mLeftover.clear();
        capacity = 0;
        return false;
    }
    capacity = header.cbDstLengthUsed;
    // What the output had no room for waits with the partial block.
    if (header.cbSrcLengthUsed < total)
        mLeftover.assign(source + header.cbSrcLengthUsed, source + total);
    else
        mLeftover.clear();
    // Measured on the input used, not on the bytes written.
    duration = SecondsOf(header.cbSrcLengthUsed);
    return true;
}
