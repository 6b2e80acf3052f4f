// Decoders over libavcodec; pictures converted with libswscale.
#include <string.h>

#include "../Backend.h"
#include "Types.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platsources {

namespace {

// Packet times go in as REFERENCE_TIME, so the codec is told to count in the same unit, 10000000
// to the second.
const AVRational kRefTime = {1, 10000000};

// The RGB subtypes keep blue first in memory, hence the BGR formats. A subtype not listed gives
// AV_PIX_FMT_NONE, on which Picture fails.
AVPixelFormat PixelFormatOf(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_RGB24)
        return AV_PIX_FMT_BGR24;
    if (subtype == MEDIASUBTYPE_RGB32)
        return AV_PIX_FMT_BGR0;
    if (subtype == MEDIASUBTYPE_YUY2)
        return AV_PIX_FMT_YUYV422;
    if (subtype == MEDIASUBTYPE_IYUV)
        return AV_PIX_FMT_YUV420P;
    return AV_PIX_FMT_NONE;
}

bool IsMpegAudio(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

// Send puts one packet into the codec and Receive takes frames out, one a call, until it returns
// 0. The scaler and the resampler are made when the first frame arrives, because only the frame
// tells its real format.
class FFDecoder final : public Decoder {
public:
    // This also runs after a failed Open, when some of the pointers are still null; the libav free
    // functions accept that.
    ~FFDecoder() override
    {
        sws_freeContext(mScale);
        swr_free(&mResample);
        av_frame_free(&mFrame);
        av_packet_free(&mPacket);
        avcodec_free_context(&mCodec);
    }

    bool Open(const CodecSetup& setup)
    {
        mSetup = setup;
        const AVCodec* codec = avcodec_find_decoder(setup.id);
        if (codec == nullptr)
            return false;
        mCodec = avcodec_alloc_context3(codec);
        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        if (mCodec == nullptr || mFrame == nullptr || mPacket == nullptr)
            return false;
        if (setup.extraSize > 0) {
            // The codec context frees this block itself, so it has to come from libav's allocator.
            // The zeroed padding is needed because bitstream readers may read past the end of the
            // data.
            mCodec->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(setup.extraSize) +
                                                                 AV_INPUT_BUFFER_PADDING_SIZE));
            if (mCodec->extradata == nullptr)
                return false;
            memcpy(mCodec->extradata, setup.extra, static_cast<size_t>(setup.extraSize));
            mCodec->extradata_size = setup.extraSize;
        }
        mCodec->pkt_timebase = kRefTime;
        if (setup.video) {
            mCodec->width = setup.width;
            mCodec->height = setup.height;
        } else {
            mCodec->sample_rate = setup.rate;
            av_channel_layout_default(&mCodec->ch_layout, setup.channels);
            mCodec->block_align = setup.blockAlign;
            mCodec->bit_rate = setup.bitRate;
            mCodec->bits_per_coded_sample = setup.bits;
        }
        // Pictures decode on as many threads as the codec takes.
        mCodec->thread_count = setup.video ? 0 : 1;
        // The codec reads the fields set above as it opens, so they must be in place before this
        // call.
        return avcodec_open2(mCodec, codec, nullptr) >= 0;
    }

    bool IsVideo() const override { return mSetup.video; }
    DecodedAudio AudioFormat() const override { return DecodedAudio{mSetup.rate, mSetup.channels}; }
    DecodedVideo VideoFormat() const override
    {
        return DecodedVideo{mSetup.width, mSetup.height, mSetup.frameTime};
    }

    HRESULT Send(const uint8_t* data, int cb, bool hasTime, REFERENCE_TIME start) override
    {
        // Null data marks the end of the stream: the codec starts to drain, and Receive then
        // returns the frames it was still holding.
        if (data == nullptr) {
            avcodec_send_packet(mCodec, nullptr);
            return S_OK;
        }
        // Empty data is skipped here, since libavcodec would take an empty packet as the end of
        // the stream.
        if (cb <= 0)
            return S_OK;
        // The data is copied into a packet of its own because the codec needs padding after it,
        // which av_new_packet adds and the caller's buffer may lack.
        if (av_new_packet(mPacket, cb) < 0)
            return E_OUTOFMEMORY;
        memcpy(mPacket->data, data, static_cast<size_t>(cb));
        mPacket->pts = hasTime ? start : AV_NOPTS_VALUE;
        if (hasTime)
            mLastPacket = start;
        // In an MPEG audio header the top two bits of the fourth byte are the channel mode, and 2
        // means dual channel: 0x80 shifted right by 6 gives 2. A packet that does not begin with a
        // header leaves the flag as it was.
        if (IsMpegAudio(mSetup.id) && cb >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0)
            mDualChannel = ((data[3] >> 6) & 3) == 2;
        int err = avcodec_send_packet(mCodec, mPacket);
        av_packet_unref(mPacket);
        // A damaged frame is dropped; decoding goes on with the next.
        return err < 0 && err != AVERROR(EAGAIN) && err != AVERROR_INVALIDDATA ? E_FAIL : S_OK;
    }

    // Returns 1 for a frame, 0 when the codec has none to give and -1 on failure. Damaged data
    // also gives 0, so it is not reported as a failure.
    int Receive(std::vector<uint8_t>* out, const GUID& subtype, bool* hasTime, REFERENCE_TIME* start) override
    {
        int err = avcodec_receive_frame(mCodec, mFrame);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            return 0;
        if (err < 0)
            return err == AVERROR_INVALIDDATA ? 0 : -1;
        int64_t pts = mFrame->best_effort_timestamp;
        if (!mSetup.video) {
            // Frames of one packet may come without times of their own:
            // they follow on from the last.
            pts = mFrame->pts;
            if (pts == AV_NOPTS_VALUE)
                pts = mNextAudio != AV_NOPTS_VALUE ? mNextAudio : mLastPacket;
            // Works out where the next frame starts, in case it has no time of its own: 1152
            // samples at 48000 Hz put it 240000 units, or 24 ms, after this one.
            if (pts != AV_NOPTS_VALUE && mFrame->sample_rate > 0)
                mNextAudio = pts + av_rescale(mFrame->nb_samples, 10000000, mFrame->sample_rate);
        }
        *hasTime = pts != AV_NOPTS_VALUE;
        *start = *hasTime ? pts : 0;
        bool ok = mSetup.video ? Picture(out, subtype) : Sound(out);
        av_frame_unref(mFrame);
        return ok ? 1 : -1;
    }

    // Needed before packets from a new position, and also to use the codec again after draining.
    // The stored times are forgotten too, or the first untimed audio frame would continue from the
    // old position.
    void Flush() override
    {
        avcodec_flush_buffers(mCodec);
        mNextAudio = mLastPacket = AV_NOPTS_VALUE;
    }
    void SetDualMode(int mode) override { mDualMode = mode; }

private:
    // Replaces the contents of out with one picture in the size given at Open, whatever size the
    // frame has.
    bool Picture(std::vector<uint8_t>* out, const GUID& subtype)
    {
        AVPixelFormat target = PixelFormatOf(subtype);
        int w = mSetup.width, h = mSetup.height;
        if (target == AV_PIX_FMT_NONE || mFrame->width <= 0 || mFrame->height <= 0)
            return false;
        // Returns the same context while the sizes and formats stay as they were, and replaces it
        // when the frame's size or format changes in mid-stream.
        mScale = sws_getCachedContext(mScale, mFrame->width, mFrame->height,
                                      static_cast<AVPixelFormat>(mFrame->format), w, h, target, SWS_BILINEAR,
                                      nullptr, nullptr, nullptr);
        if (mScale == nullptr)
            return false;
        int size = av_image_get_buffer_size(target, w, h, 1);
        if (size <= 0)
            return false;
        out->resize(static_cast<size_t>(size));
        uint8_t* planes[4] = {};
        int strides[4] = {};
        av_image_fill_arrays(planes, strides, out->data(), target, w, h, 1);
        if (target == AV_PIX_FMT_BGR24 || target == AV_PIX_FMT_BGR0) {
            // RGB bitmaps are bottom-up.
            planes[0] += static_cast<ptrdiff_t>(strides[0]) * (h - 1);
            // Writing starts at the last row and steps backwards. For RGB32 at 320 by 240 the
            // stride is 1280, so the start is 1280 * 239 = 305920 bytes in and the stride becomes
            // -1280.
            strides[0] = -strides[0];
        }
        sws_scale(mScale, mFrame->data, mFrame->linesize, 0, mFrame->height, planes, strides);
        return true;
    }

    // Appends to out, unlike Picture, and leaves what is already there alone. A frame that yields
    // no samples is still a success.
    bool Sound(std::vector<uint8_t>* out)
    {
        if (mFrame->nb_samples <= 0)
            return true;
        // Out as 16-bit PCM in the connected rate and channels, whatever
        // the frames carry.
        if (mResample == nullptr) {
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, mSetup.channels);
            swr_alloc_set_opts2(&mResample, &outLayout, AV_SAMPLE_FMT_S16, mSetup.rate, &mFrame->ch_layout,
                                static_cast<AVSampleFormat>(mFrame->format), mFrame->sample_rate, 0, nullptr);
            if (mResample == nullptr || swr_init(mResample) < 0)
                return false;
        }
        // An upper bound that includes samples the resampler still holds from earlier calls. The
        // buffer grows to this size first and is cut back to the real count after the conversion.
        int maxOut = swr_get_out_samples(mResample, mFrame->nb_samples);
        if (maxOut <= 0)
            return true;
        size_t base = out->size();
        out->resize(base + static_cast<size_t>(maxOut) * static_cast<size_t>(mSetup.channels) * 2);
        // Taken after the resize, which may move the vector's memory. One pointer is enough
        // because the output format is interleaved.
        uint8_t* dst = out->data() + base;
        int got = swr_convert(mResample, &dst, maxOut, const_cast<const uint8_t**>(mFrame->extended_data),
                              mFrame->nb_samples);
        if (got < 0)
            return false;
        out->resize(base + static_cast<size_t>(got) * static_cast<size_t>(mSetup.channels) * 2);
        // A dual channel stream carries two separate programmes as left and right. Mode 1 copies
        // the first to both sides and mode 2 the second: the pair 100, -5 becomes 100, 100 or -5,
        // -5. Other modes leave both as decoded.
        if (mDualChannel && mSetup.channels == 2 && (mDualMode == 1 || mDualMode == 2)) {
            int16_t* s = reinterpret_cast<int16_t*>(out->data() + base);
            for (int i = 0; i < got; ++i) {
                int16_t v = s[2 * i + (mDualMode == 1 ? 0 : 1)];
                s[2 * i] = s[2 * i + 1] = v;
            }
        }
        return true;
    }

    CodecSetup mSetup;
    AVCodecContext* mCodec = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mScale = nullptr;
    SwrContext* mResample = nullptr;
    bool mDualChannel = false;
    int mDualMode = 0;
    // The expected start of the next audio frame. Until one is known, an untimed frame takes the
    // time of the last timed packet, and if that is missing too it goes out without a time.
    int64_t mNextAudio = AV_NOPTS_VALUE;
    int64_t mLastPacket = AV_NOPTS_VALUE;
};

} // namespace

std::unique_ptr<Decoder> FfOpenDecoder(const AM_MEDIA_TYPE* type)
{
    // The log level is global to libav in this process, not a setting of this decoder.
    av_log_set_level(AV_LOG_QUIET);
    CodecSetup setup;
    if (!CodecFromMediaType(type, &setup))
        return nullptr;
    // Null is returned for a lack of memory as for a codec that will not open; the unique_ptr then
    // frees whatever Open had already made.
    std::unique_ptr<FFDecoder> decoder(new (std::nothrow) FFDecoder());
    if (decoder == nullptr || !decoder->Open(setup))
        return nullptr;
    return decoder;
}

} // namespace platsources
