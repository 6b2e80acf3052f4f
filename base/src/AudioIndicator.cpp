/*
 * Estimates how loud a block of PCM audio is, as the mean absolute value of samples that
 * GetSampleValue has brought to one 16-bit scale, so the bit depth and channel count must match
 * the data given to Process.
 */
#include "zkbase/AudioIndicator.h"

CAudioIndicator::CAudioIndicator()
    : mSampleRate(22050), mChannelCount(2), mBitsPerSample(16), mBytesPerSample(2)
{
}

CAudioIndicator::~CAudioIndicator() = default;

void CAudioIndicator::SetBitsPerSample(UCHAR bits)
{
    mBitsPerSample = bits;
    // Rounds up to whole bytes: 12 bits give 1 + 1 = 2, 16 bits give 2.
    mBytesPerSample = static_cast<UCHAR>(bits / 8 + (bits % 8 != 0 ? 1 : 0));
}

USHORT CAudioIndicator::GetSampleValue(const UCHAR* sample) const
{
    const int shift = 16 - mBitsPerSample;
    if (mBytesPerSample == 1) {
        // One-byte samples are unsigned with silence at 128, so at 8 bits a 0 becomes 128 << 8 =
        // 32768.
        int v = sample[0] - 128;
        if (v < 0)
            v = -v;
        return static_cast<USHORT>(v << shift);
    }
    if (mBytesPerSample == 2) {
        // LONG has room for the negated minimum: a 12-bit -2048 is scaled by 16 to -32768, then
        // becomes 32768.
        LONG v = static_cast<SHORT>(static_cast<USHORT>(sample[0] | (sample[1] << 8)));
        v *= 1 << shift;
        if (v < 0)
            v = -v;
        return static_cast<USHORT>(v);
    }
    return 0;
}

USHORT CAudioIndicator::Process(const UCHAR* data, ULONG length) const
{
    const ULONGLONG frame = static_cast<ULONGLONG>(mBytesPerSample) * mChannelCount;
    if (frame == 0 || !data)
        return 0;
    // The sum is kept wide so that very long buffers cannot wrap it.
    ULONGLONG sum = 0;
    ULONGLONG count = 0;
    // Reads one frame in 128, enough for a mean at little cost.
    for (ULONGLONG at = 0; at + frame < length; at += 128 * frame) {
        for (UCHAR c = 0; c < mChannelCount; ++c) {
            sum += GetSampleValue(data + at + static_cast<ULONGLONG>(c) * mBytesPerSample);
            ++count;
        }
    }
    if (count == 0)
        return 0;
    return static_cast<USHORT>(sum / count);
}
