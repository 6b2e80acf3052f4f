#pragma once

#include <vector>

#include "plat/codecs/msacm.h"

// PCM to PCM through an ACM stream, opened lazily and closed whenever a
// format changes. The bytes of a partial block, and those the output had no
// room for, wait for the next call.
class CAcmResampler {
public:
    CAcmResampler() = default;
    CAcmResampler(const CAcmResampler&) = delete;
    CAcmResampler& operator=(const CAcmResampler&) = delete;
    ~CAcmResampler() { Close(); }

    void SetInputFormat(ULONG rate, WORD channels, WORD bits);
    void SetOutputFormat(ULONG rate, WORD channels, WORD bits);
    ULONG GetInputRate() const { return mInRate; }
    WORD GetInputChannels() const { return mInChannels; }
    WORD GetInputBits() const { return mInBits; }
    ULONG GetOutputRate() const { return mOutRate; }
    WORD GetOutputChannels() const { return mOutChannels; }
    WORD GetOutputBits() const { return mOutBits; }

    bool Open();
    void Close();
    bool IsOpen() const { return mStream != nullptr; }
    size_t LeftoverBytes() const { return mLeftover.size(); }

    // Converts leftover + data into out (capacity in: its size; out: the
    // bytes made). start moves back by the leftover's duration; duration is
    // that of the source bytes used. `end` hands out what the stream holds.
    bool Convert(const BYTE* data, ULONG length, BYTE* out, ULONG& capacity, double& start, double& duration,
                 bool end = false);

private:
    double SecondsOf(size_t inputBytes) const;

    HACMSTREAM mStream = nullptr;
    ULONG mInRate = 0;
    WORD mInChannels = 0;
    WORD mInBits = 0;
    ULONG mOutRate = 0;
    WORD mOutChannels = 0;
    WORD mOutBits = 0;
    std::vector<BYTE> mLeftover;
    std::vector<BYTE> mJoined; // leftover + data, reused
};
