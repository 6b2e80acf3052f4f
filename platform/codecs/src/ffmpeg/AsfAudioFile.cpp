/*
 * Turns interleaved 16-bit PCM into a Windows Media Audio stream inside an ASF file. Open builds
 * the muxer, the stream and the encoder and writes the header. Write gathers samples in one float
 * plane per channel; when the planes reach the encoder's frame size, EncodeHeld copies them into
 * an AVFrame and Send passes the finished packets to the muxer. Finish pads and encodes the rest,
 * drains the encoder and writes the trailer. mOpen is true only between a written header and
 * Finish, and both Write and Finish depend on it.
 */
#include "Backend.h"
#include "ffmpeg/AsfAudioFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <new>
#include <vector>

namespace platcodecs {
namespace {

class FfmpegAsfFile final : public AsfAudioFile {
public:
    ~FfmpegAsfFile() override
    {
        // A file the caller did not finish still gets its trailer. This has to come before Free,
        // because Finish uses the encoder and the muxer.
        if (mOpen)
            Finish();
        Free();
    }

    // A failure leaves whatever was built in the members. The destructor releases it and skips
    // Finish, since mOpen is set last.
    bool Open(const std::string& path, unsigned rate, unsigned channels, unsigned bitrate, std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
        if (!codec)
            return error = "no Windows Media Audio encoder", false;
        if (avformat_alloc_output_context2(&mFormat, nullptr, "asf", path.c_str()) < 0 || !mFormat)
            return error = "no ASF muxer", false;
        mStream = avformat_new_stream(mFormat, nullptr);
        mCodec = avcodec_alloc_context3(codec);
        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        if (!mStream || !mCodec || !mFrame || !mPacket)
            return error = "out of memory", false;
        mCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        mCodec->sample_rate = static_cast<int>(rate);
        av_channel_layout_default(&mCodec->ch_layout, static_cast<int>(channels));
        mCodec->bit_rate = bitrate;
        mCodec->time_base = AVRational{1, static_cast<int>(rate)};
        // Must be set before avcodec_open2. Such a muxer wants the codec's setup data in the
        // stream parameters and not in the packets.
        if (mFormat->oformat->flags & AVFMT_GLOBALHEADER)
            mCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(mCodec, codec, nullptr) < 0)
            return error = "the encoder refused the format", false;
        // Copied after opening, because the encoder fills in its block size and extra data only
        // then.
        if (avcodec_parameters_from_context(mStream->codecpar, mCodec) < 0)
            return error = "stream parameters", false;
        // This is just a wish: avformat_write_header may put another time base in its place, so
        // Send rescales with whatever the stream holds by then.
        mStream->time_base = mCodec->time_base;
        if (avio_open(&mFormat->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return error = "the file cannot be written", false;
        if (avformat_write_header(mFormat, nullptr) < 0)
            return error = "the header cannot be written", false;
        mChannels = channels;
        // An encoder that reports no fixed frame size is fed 2048 samples at a time.
        mFrameSize = static_cast<size_t>(mCodec->frame_size > 0 ? mCodec->frame_size : 2048);
        mPlanes.assign(channels, std::vector<float>());
        mOpen = true;
        return true;
    }

    bool Write(const int16_t* pcm, size_t frames) override
    {
        if (!mOpen)
            return false;
        for (size_t f = 0; f < frames; ++f) {
            for (unsigned c = 0; c < mChannels; ++c)
                mPlanes[c].push_back(static_cast<float>(pcm[f * mChannels + c]) / 32768.0f);
            // Tested after every frame, so a plane never grows past mFrameSize. With 2048 and
            // empty planes, a write of 5000 frames encodes twice and leaves 904 held.
            if (mPlanes[0].size() == mFrameSize && !EncodeHeld())
                return false;
        }
        // Reached only if the whole call succeeded. The silence added by Finish is not counted.
        mFrames += static_cast<long long>(frames);
        return true;
    }

    bool Finish() override
    {
        if (!mOpen)
            return false;
        // Cleared before the work, so a second call, or the one in the destructor, cannot write a
        // second trailer.
        mOpen = false;
        bool ok = true;
        if (!mPlanes[0].empty()) {
            // The last frame filled with silence.
            for (auto& plane : mPlanes)
                plane.resize(mFrameSize, 0.0f);
            ok = EncodeHeld();
        }
        // The call stands left of && ok, so each step runs even if an earlier one failed and the
        // file is closed in any case. The null frame tells the encoder to give out what it still
        // holds.
        ok = Send(nullptr) && ok;
        ok = av_write_trailer(mFormat) == 0 && ok;
        ok = avio_closep(&mFormat->pb) == 0 && ok;
        return ok;
    }

    long long Frames() const override { return mFrames; }

private:
    bool EncodeHeld()
    {
        // A frame without a buffer may fail here, so a failure counts only once data[0] is set.
        // Later on the encoder may still refer to the old samples, and this call then gives the
        // frame a buffer of its own.
        if (av_frame_make_writable(mFrame) < 0 && mFrame->data[0])
            return false;
        mFrame->nb_samples = static_cast<int>(mFrameSize);
        mFrame->format = AV_SAMPLE_FMT_FLTP;
        mFrame->sample_rate = mCodec->sample_rate;
        // The buffer is allocated for the first frame only. The sample count, format and channel
        // layout must be in place by then, as they decide its size.
        if (!mFrame->data[0]) {
            if (av_channel_layout_copy(&mFrame->ch_layout, &mCodec->ch_layout) < 0 ||
                av_frame_get_buffer(mFrame, 0) < 0)
                return false;
        }
        for (unsigned c = 0; c < mChannels; ++c)
            std::copy(mPlanes[c].begin(), mPlanes[c].end(), reinterpret_cast<float*>(mFrame->data[c]));
        // The codec's time base is one sample, so timestamps are sample counts: 0, 2048, 4096 for
        // frames of 2048.
        mFrame->pts = mPts;
        mPts += static_cast<long long>(mFrameSize);
        for (auto& plane : mPlanes)
            plane.clear();
        return Send(mFrame);
    }

    bool Send(AVFrame* frame)
    {
        if (avcodec_send_frame(mCodec, frame) < 0)
            return false;
        for (;;) {
            int r = avcodec_receive_packet(mCodec, mPacket);
            // Neither code is a failure: EAGAIN means the encoder wants more input, and EOF that
            // it is empty after the null frame.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // From samples to the stream's unit. With a stream time base of 1/1000 at 44100 Hz,
            // 2048 becomes 46.
            av_packet_rescale_ts(mPacket, mCodec->time_base, mStream->time_base);
            mPacket->stream_index = mStream->index;
            // The muxer takes over the packet's reference, so mPacket comes back blank and needs
            // no unref.
            if (av_interleaved_write_frame(mFormat, mPacket) < 0)
                return false;
        }
    }

    void Free()
    {
        av_packet_free(&mPacket);
        av_frame_free(&mFrame);
        avcodec_free_context(&mCodec);
        if (mFormat) {
            // pb is still set only if Finish never closed it, as when the header could not be
            // written. The stream belongs to mFormat and goes with it.
            if (mFormat->pb)
                avio_closep(&mFormat->pb);
            avformat_free_context(mFormat);
            mFormat = nullptr;
        }
    }

    AVFormatContext* mFormat = nullptr;
    AVStream* mStream = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    unsigned mChannels = 0;
    size_t mFrameSize = 0;
    std::vector<std::vector<float>> mPlanes;
    long long mPts = 0;
    long long mFrames = 0;
    bool mOpen = false;
};

} // namespace

std::unique_ptr<AsfAudioFile> FfCreateAsfAudioFile(const std::string& path, unsigned rate, unsigned channels,
                                                   unsigned bitrate, std::string& error)
{
    std::unique_ptr<FfmpegAsfFile> file(new (std::nothrow) FfmpegAsfFile);
    if (!file || !file->Open(path, rate, channels, bitrate, error))
        return nullptr;
    return file;
}

} // namespace platcodecs
