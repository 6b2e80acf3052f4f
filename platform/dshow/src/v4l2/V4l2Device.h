// The V4L2 side of the video capture filter: the capture devices of the
// machine and one open device streaming frames through mapped buffers.
// Nothing here knows of filters or COM. Written on the kernel's V4L2 API
// (linux/videodev2.h): the filter offers the formats the device itself
// delivers, and the system's converters and decoders take them from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platv4l2 {

// One capture device: its node ("/dev/video0") and the card's name.
struct VideoDevice {
    std::string node;
    std::string card;
};

// The nodes named video* in folder (in name order) that answer
// VIDIOC_QUERYCAP with the capture capability. Other files, and nodes that
// cannot be opened, are left out.
std::vector<VideoDevice> ListVideoDevices(const std::string& folder = "/dev");

// A frame format: the pixel format's four-character code (V4L2's), the
// size, and the frame interval as a fraction of a second.
struct VideoFormat {
    uint32_t fourcc = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned intervalNumerator = 1;
    unsigned intervalDenominator = 30;

    bool operator==(const VideoFormat&) const = default;
    // 100 ns units.
    int64_t FrameDuration() const;
};

// The formats the filter passes on, as V4L2 codes: YUYV, UYVY, MJPG,
// YUV420 (I420), NV12, BGR24 and BGR32 (bottom-up RGB24/RGB32 once flipped).
bool IsKnownFormat(uint32_t fourcc);
// Bytes of one frame of a format (a compressed one: the device says it).
size_t FrameBytes(const VideoFormat& format);

enum class VideoStatus {
    Ok,
    Timeout,    // no frame within the wait
    DeviceLost, // unplugged: nothing more comes
    Failed,
};

class CVideoStream {
public:
    CVideoStream() = default;
    ~CVideoStream();
    CVideoStream(const CVideoStream&) = delete;
    CVideoStream& operator=(const CVideoStream&) = delete;

    // Opens the node: 0, or a negative errno (-ENOTTY: not a V4L2
    // capture device).
    int Open(const std::string& node);
    void Close();
    bool IsOpen() const { return mFd >= 0; }

    // The device's known formats, each size and interval it lists
    // (discrete ones as they are; a stepwise range by the usual sizes in
    // it, 30 frames a second where the intervals are not listed).
    std::vector<VideoFormat> Formats() const;

    // Sets the format and starts streaming into buffers mapped count at a
    // time. Answers 0 or a negative errno; the device may round the size,
    // then Format() is what it took.
    int Start(const VideoFormat& format, unsigned buffers = 4);
    void Stop();
    const VideoFormat& Format() const { return mFormat; }
    size_t ImageBytes() const { return mImageBytes; }

    // Waits up to timeoutMs for a frame and copies it into data (at most
    // capacity bytes; a bottom-up RGB frame is flipped); sets bytes.
    VideoStatus Read(void* data, size_t capacity, size_t& bytes, int timeoutMs);
    // Makes a waiting Read return Failed; safe from another thread.
    void Abort();

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    void Unmap();

    int mFd = -1;
    int mWake = -1; // an eventfd that Abort signals
    VideoFormat mFormat;
    size_t mImageBytes = 0;
    size_t mStride = 0;
    std::vector<Buffer> mBuffers;
    bool mStreaming = false;
};

} // namespace platv4l2
