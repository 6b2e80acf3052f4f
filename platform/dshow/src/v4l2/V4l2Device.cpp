/*
 * Finds V4L2 capture nodes, lists their formats and streams frames from one of them through
 * memory-mapped buffers. Open must succeed before Formats or Start is of use, and Start before
 * Read. Start negotiates the format, then maps and queues the buffers; Read takes one filled
 * buffer, copies it out and queues it again, so the same few buffers circulate. Stop undoes Start,
 * and Close undoes both. An eventfd polled beside the device lets Abort end a waiting Read.
 */
#include "V4l2Device.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platv4l2 {

namespace {

// ioctl, again after a signal.
int Control(int fd, unsigned long request, void* arg)
{
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

bool IsRgb(uint32_t fourcc)
{
    return fourcc == V4L2_PIX_FMT_BGR24 || fourcc == V4L2_PIX_FMT_BGR32;
}

// The capture capability of an open node.
bool CanCapture(int fd, std::string* card)
{
    v4l2_capability caps = {};
    if (Control(fd, VIDIOC_QUERYCAP, &caps) < 0)
        return false;
    // One piece of hardware can have several nodes: device_caps speaks for this node, capabilities
    // for the whole device. Using the latter alone would let in a camera's metadata node.
    unsigned have = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(have & V4L2_CAP_VIDEO_CAPTURE) || !(have & V4L2_CAP_STREAMING))
        return false;
    // The name may fill its array without a closing zero, so the length is bounded by the array.
    if (card != nullptr)
        *card = std::string(reinterpret_cast<const char*>(caps.card),
                            strnlen(reinterpret_cast<const char*>(caps.card), sizeof(caps.card)));
    return true;
}

// The intervals the device lists for a size; 1/30 s when it lists none.
std::vector<std::pair<unsigned, unsigned>> Intervals(int fd, uint32_t fourcc, unsigned width, unsigned height)
{
    std::vector<std::pair<unsigned, unsigned>> intervals;
    v4l2_frmivalenum ival = {};
    ival.pixel_format = fourcc;
    ival.width = width;
    ival.height = height;
    // The driver ends the list by failing the call; the limit of 64 stops the loop if it does not.
    for (ival.index = 0; Control(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0 && ival.index < 64; ++ival.index) {
        if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (ival.discrete.numerator > 0 && ival.discrete.denominator > 0)
                intervals.emplace_back(ival.discrete.numerator, ival.discrete.denominator);
        } else {
            // A range: its shortest interval.
            if (ival.stepwise.min.numerator > 0 && ival.stepwise.min.denominator > 0)
                intervals.emplace_back(ival.stepwise.min.numerator, ival.stepwise.min.denominator);
            break;
        }
    }
    if (intervals.empty())
        intervals.emplace_back(1u, 30u);
    return intervals;
}

} // namespace

int64_t VideoFormat::FrameDuration() const
{
    if (intervalDenominator == 0)
        return 0;
    // Multiplied before dividing, in 64 bits, to keep the fraction: 1/30 gives 333333 and
    // 1001/30000 gives 333666, both rounded down.
    return int64_t(10000000) * intervalNumerator / intervalDenominator;
}

bool IsKnownFormat(uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_BGR24:
    case V4L2_PIX_FMT_BGR32: return true;
    default: return false;
    }
}

size_t FrameBytes(const VideoFormat& format)
{
    size_t pixels = size_t(format.width) * format.height;
    switch (format.fourcc) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY: return pixels * 2;
    case V4L2_PIX_FMT_YUV420:
    // A full luma plane plus half as much chroma: 640 x 480 gives 460800 bytes.
    case V4L2_PIX_FMT_NV12: return pixels * 3 / 2;
    // Rows are padded to a multiple of 4 bytes: a width of 2 needs 6 bytes and takes (6 + 3) / 4 *
    // 4 = 8.
    case V4L2_PIX_FMT_BGR24: return (size_t(format.width) * 3 + 3) / 4 * 4 * format.height;
    case V4L2_PIX_FMT_BGR32: return pixels * 4;
    // Compressed frames such as MJPEG have no fixed size and end up here too, so 0 does not mean
    // the format is unknown.
    default: return 0;
    }
}

std::vector<VideoDevice> ListVideoDevices(const std::string& folder)
{
    std::vector<VideoDevice> devices;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return devices;
    std::vector<std::string> nodes;
    while (dirent* entry = readdir(dir))
        if (strncmp(entry->d_name, "video", 5) == 0)
            nodes.push_back(folder + "/" + entry->d_name);
    closedir(dir);
    // readdir promises no order. This is text order, so video10 comes before video2.
    std::sort(nodes.begin(), nodes.end());
    for (const std::string& node : nodes) {
        int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string card;
        if (CanCapture(fd, &card))
            devices.push_back({node, card.empty() ? node : card});
        close(fd);
    }
    return devices;
}

CVideoStream::~CVideoStream()
{
    Close();
}

int CVideoStream::Open(const std::string& node)
{
    Close();
    int fd = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    if (!CanCapture(fd, nullptr)) {
        close(fd);
        return -ENOTTY;
    }
    // Non-blocking, so that Stop can read it without hanging when no Abort is pending.
    mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mWake < 0) {
        // Saved first, because close may overwrite errno.
        int err = -errno;
        close(fd);
        return err;
    }
    // Set last, so IsOpen turns true only once both descriptors exist.
    mFd = fd;
    return 0;
}

void CVideoStream::Close()
{
    // Must come before the descriptors close: stopping and freeing the buffers still needs mFd.
    Stop();
    if (mFd >= 0)
        close(mFd);
    if (mWake >= 0)
        close(mWake);
    mFd = mWake = -1;
}

std::vector<VideoFormat> CVideoStream::Formats() const
{
    std::vector<VideoFormat> formats;
    if (mFd < 0)
        return formats;
    v4l2_fmtdesc desc = {};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; Control(mFd, VIDIOC_ENUM_FMT, &desc) == 0 && desc.index < 64; ++desc.index) {
        if (!IsKnownFormat(desc.pixelformat))
            continue;
        std::vector<std::pair<unsigned, unsigned>> sizes;
        v4l2_frmsizeenum size = {};
        size.pixel_format = desc.pixelformat;
        for (size.index = 0; Control(mFd, VIDIOC_ENUM_FRAMESIZES, &size) == 0 && size.index < 64; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes.emplace_back(size.discrete.width, size.discrete.height);
                continue;
            }
            // A range: the usual sizes that fall in it, then its largest.
            static const unsigned kUsual[][2] = {{160, 120}, {320, 240}, {640, 480}, {800, 600},
                                                 {1280, 720}, {1920, 1080}};
            const v4l2_frmsize_stepwise& s = size.stepwise;
            for (const auto& u : kUsual)
                if (u[0] >= s.min_width && u[0] <= s.max_width && u[1] >= s.min_height && u[1] <= s.max_height)
                    sizes.emplace_back(u[0], u[1]);
            // Avoids a double entry when the range ends on a usual size: 160x120 to 1280x720
            // already has 1280x720 as its last.
            if (sizes.empty() || sizes.back() != std::make_pair(s.max_width, s.max_height))
                sizes.emplace_back(s.max_width, s.max_height);
            break;
        }
        for (const auto& [width, height] : sizes) {
            if (width == 0 || height == 0 || width > 16384 || height > 16384)
                continue;
            for (const auto& [numerator, denominator] : Intervals(mFd, desc.pixelformat, width, height))
                formats.push_back({desc.pixelformat, width, height, numerator, denominator});
        }
    }
    return formats;
}

int CVideoStream::Start(const VideoFormat& format, unsigned buffers)
{
    if (mFd < 0)
        return -EBADF;
    // A driver may refuse a new format while buffers are allocated, so an earlier stream is taken
    // down first.
    Stop();
    v4l2_format fmt = {};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = format.width;
    fmt.fmt.pix.height = format.height;
    fmt.fmt.pix.pixelformat = format.fourcc;
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (Control(mFd, VIDIOC_S_FMT, &fmt) < 0)
        return -errno;
    // The driver writes back what it chose. Another size is accepted and recorded below, but
    // another pixel format would make callers misread the bytes.
    if (fmt.fmt.pix.pixelformat != format.fourcc)
        return -EINVAL;
    mFormat = format;
    mFormat.width = fmt.fmt.pix.width;
    mFormat.height = fmt.fmt.pix.height;
    mStride = fmt.fmt.pix.bytesperline;
    mImageBytes = fmt.fmt.pix.sizeimage;
    if (format.intervalDenominator > 0) {
        v4l2_streamparm parm = {};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe.numerator = format.intervalNumerator;
        parm.parm.capture.timeperframe.denominator = format.intervalDenominator;
        // A device that will not set the interval still streams; mFormat then keeps the requested
        // one.
        if (Control(mFd, VIDIOC_S_PARM, &parm) == 0 && parm.parm.capture.timeperframe.denominator > 0) {
            mFormat.intervalNumerator = parm.parm.capture.timeperframe.numerator;
            mFormat.intervalDenominator = parm.parm.capture.timeperframe.denominator;
        }
    }
    v4l2_requestbuffers request = {};
    request.count = buffers;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Control(mFd, VIDIOC_REQBUFS, &request) < 0)
        return -errno;
    // request.count is now what the driver granted, which can differ from what was asked.
    for (unsigned i = 0; i < request.count; ++i) {
        v4l2_buffer buffer = {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Control(mFd, VIDIOC_QUERYBUF, &buffer) < 0) {
            int err = -errno;
            Unmap();
            return err;
        }
        void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, mFd, buffer.m.offset);
        if (start == MAP_FAILED) {
            int err = -errno;
            Unmap();
            return err;
        }
        // Recorded before queueing, so that Unmap also covers this mapping if the next call fails.
        mBuffers.push_back({start, buffer.length});
        if (Control(mFd, VIDIOC_QBUF, &buffer) < 0) {
            int err = -errno;
            Unmap();
            return err;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Control(mFd, VIDIOC_STREAMON, &type) < 0) {
        int err = -errno;
        Unmap();
        return err;
    }
    mStreaming = true;
    return 0;
}

void CVideoStream::Unmap()
{
    for (const Buffer& b : mBuffers)
        munmap(b.start, b.length);
    mBuffers.clear();
    if (mFd >= 0) {
        v4l2_requestbuffers request = {};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // A count of 0 frees the driver's buffers. It comes after munmap because a driver may
        // refuse while they are still mapped.
        Control(mFd, VIDIOC_REQBUFS, &request);
    }
}

void CVideoStream::Stop()
{
    if (mStreaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Control(mFd, VIDIOC_STREAMOFF, &type);
        mStreaming = false;
    }
    if (!mBuffers.empty())
        Unmap();
    // Without this, the first Read after a restart would see the old signal and return Failed.
    if (mWake >= 0) {
        uint64_t count = 0;
        ssize_t got = read(mWake, &count, sizeof count); // clears an old Abort
        (void)got;
    }
}

void CVideoStream::Abort()
{
    // The signal stays set until Stop reads it, so later Read calls fail as well, not just the
    // waiting one.
    if (mWake >= 0) {
        uint64_t one = 1;
        ssize_t put = write(mWake, &one, sizeof one);
        (void)put;
    }
}

VideoStatus CVideoStream::Read(void* data, size_t capacity, size_t& bytes, int timeoutMs)
{
    bytes = 0;
    if (!mStreaming)
        return VideoStatus::Failed;
    pollfd fds[2] = {{mFd, POLLIN, 0}, {mWake, POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0)
        return errno == EINTR ? VideoStatus::Timeout : VideoStatus::Failed;
    if (n == 0)
        return VideoStatus::Timeout;
    // Looked at before the device, so an abort wins over a frame that is ready.
    if (fds[1].revents & POLLIN)
        return VideoStatus::Failed;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        return VideoStatus::DeviceLost;
    v4l2_buffer buffer = {};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (Control(mFd, VIDIOC_DQBUF, &buffer) < 0) {
        if (errno == EAGAIN)
            return VideoStatus::Timeout;
        return errno == ENODEV ? VideoStatus::DeviceLost : VideoStatus::Failed;
    }
    // A frame flagged as bad, or one that does not fit, is dropped but still answers Ok, with
    // bytes left at 0; callers must check bytes as well.
    if (buffer.index < mBuffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const auto* from = static_cast<const unsigned char*>(mBuffers[buffer.index].start);
        size_t used = std::min<size_t>(buffer.bytesused, mBuffers[buffer.index].length);
        if (IsRgb(mFormat.fourcc)) {
            // Top-down rows from the device, bottom-up in the sample.
            size_t row = FrameBytes({mFormat.fourcc, mFormat.width, 1, 1, 1});
            size_t rows = mFormat.height;
            if (mStride >= row && used >= mStride * rows && capacity >= row * rows) {
                auto* to = static_cast<unsigned char*>(data);
                // The device's rows may be longer than the sample's, so each side has its own
                // step: with 480 rows, device row 0 lands at offset 479 * row.
                for (size_t y = 0; y < rows; ++y)
                    memcpy(to + (rows - 1 - y) * row, from + y * mStride, row);
                bytes = row * rows;
            }
        } else if (used <= capacity) {
            memcpy(data, from, used);
            bytes = used;
        }
    }
    // Dropped frames are queued again too, or the device would run out of buffers to fill.
    if (Control(mFd, VIDIOC_QBUF, &buffer) < 0 && errno == ENODEV)
        return VideoStatus::DeviceLost;
    return VideoStatus::Ok;
}

} // namespace platv4l2
