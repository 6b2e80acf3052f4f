#pragma once

#include "zkbase/ColorSpace.h"
#include "zkbase/PointerList.h"
#include "zkbase/ZkBaseExport.h"

#include <atomic>
#include <mutex>

// Reduces a buffer of interleaved PCM samples to its mean absolute amplitude
// on a 16-bit scale, measuring every 128th sample frame (all its channels).
class ZKBASE_API CAudioIndicator {
public:
    CAudioIndicator();
    CAudioIndicator(const CAudioIndicator& other) = default;
    CAudioIndicator& operator=(const CAudioIndicator& other) = default;
    virtual ~CAudioIndicator();

    void SetSampleRate(ULONG rate) { mSampleRate = rate; }
    void SetChannelCount(UCHAR count) { mChannelCount = count; }
    // Bytes per sample become bits / 8, rounded up.
    void SetBitsPerSample(UCHAR bits);

    // 0 for a buffer of one sample frame or less, or a format without frames.
    USHORT Process(const UCHAR* data, ULONG length) const;
    // 8-bit samples are unsigned around 128, 16-bit ones signed little-endian;
    // both are scaled to 16 bits (full scale 32768). Other sizes give 0.
    USHORT GetSampleValue(const UCHAR* sample) const;

protected:
    ULONG mSampleRate;
    UCHAR mChannelCount;
    UCHAR mBitsPerSample;
    UCHAR mBytesPerSample;
};

// The live level picture: a bar 256 rows high, red at the displayed top and
// green at the bottom, of which a frame lights the bottom level + 1 rows and
// paints the rows above black. Audio buffers queue their levels (AddSamples,
// on the audio thread) and frames are drawn from them oldest first
// (GetFrame, on the video thread).
//
// The queue and the picture are guarded by a mutex of the indicator's own,
// so AddSamples, GetFrame, Clear and the format setters may run on different
// threads. The queue keeps at most kMaxLevels records; when video is not
// taken, the oldest are dropped.
//
// A mean of 32768 (every measured sample at the negative full scale) shows
// as the full level, 255. Pixels are B, G, R for RGB24, B, G, R, 0 for RGBA32
// and RGB32 and little-endian 16-bit words for RGB555 and RGB565; any other
// colour of four-byte pixels is drawn as RGB32, any other colour stays black.
//
// Not exported: a module that shows the picture compiles its own copy of
// src/AudioLevelIndicator.cpp.
class CAudioLevelIndicator : public CAudioIndicator {
public:
    static constexpr int kMaxLevels = 64;

    CAudioLevelIndicator();
    CAudioLevelIndicator(const CAudioLevelIndicator&) = delete;
    CAudioLevelIndicator& operator=(const CAudioLevelIndicator&) = delete;
    ~CAudioLevelIndicator() override;

    // Deletes the queued levels and frees the picture.
    void Clear();

    void SetColor(EColorFormat color);
    EColorFormat GetColor() const;
    void SetWidth(USHORT width);
    USHORT GetWidth() const;
    USHORT GetHeight() const { return 256; }
    void SetTopDown(bool topDown);
    void SetStopped(bool stopped) { mStopped = stopped; }
    bool IsStopped() const { return mStopped; }
    ULONG GetImageSize() const;

    void AddSamples(const UCHAR* data, ULONG length, double start, double stop);
    // False when no level waits (frame untouched); otherwise draws the oldest
    // level into frame, which holds GetImageSize() bytes, and gives its times.
    bool GetFrame(UCHAR* frame, double& start, double& stop);

    void BuildImage();
    // Writes one pixel of the current colour. Reads the colour without the
    // lock: not to be called while the format changes.
    void MakePixel(UCHAR* pixel, UCHAR r, UCHAR g, UCHAR b) const;

private:
    struct SLevelRecord {
        double start;
        double stop;
        UCHAR level;
    };

    void ClearQueue();
    void BuildImageLocked();

    CPointerList mQueue;
    EColorFormat mColor;
    USHORT mWidth;
    bool mTopDown;
    UCHAR* mPicture;
    ULONG mPictureSize;
    std::atomic<bool> mStopped;
    mutable std::mutex mLock;
};
