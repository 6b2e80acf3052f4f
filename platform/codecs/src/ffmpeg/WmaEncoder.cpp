// "Windows Media Audio V2": FFmpeg's wmav2 encoder at constant bit rates.
#include "Backend.h"
#include "encoders/AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>
#include <new>

namespace platcodecs {
namespace {

// Highest first, so position 0 in OutputType is the best rate this input allows.
const DWORD kKbps[] = {192, 160, 128, 96, 64, 48, 32, 24};

// Gives an opened encoder that the caller must free, or null. After a failed open,
// avcodec_free_context also sets ctx to null, so the last line returns null in that case.
AVCodecContext* OpenCodec(DWORD rate, WORD channels, DWORD bitrate)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec)
        return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return nullptr;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->bit_rate = bitrate;
    // A time base of one sample makes packet times sample counts, which Send relies on for
    // endSample.
    ctx->time_base = AVRational{1, static_cast<int>(rate)};
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        avcodec_free_context(&ctx);
    return ctx;
}

class WmaEncoder final : public AudioEncoder {
public:
    ~WmaEncoder() override { Stop(); }

    bool AcceptsInput(const WAVEFORMATEX& in) const override
    {
        // Encode reads two bytes per sample, so no other sample size can be taken.
        return in.wBitsPerSample == 16 && (in.nChannels == 1 || in.nChannels == 2) && in.nSamplesPerSec >= 8000 &&
               in.nSamplesPerSec <= 48000;
    }
    bool OutputType(const WAVEFORMATEX& in, int position, CMediaType* mt) const override
    {
        if (position < 0)
            return false;
        // The bit rates the encoder opens with for this input.
        int index = 0;
        for (DWORD kbps : kKbps) {
            // The ceiling is three bits per sample. At 8000 Hz mono it is 24000, which leaves just
            // the 24 kb/s entry; at 44100 Hz stereo it is 264600 and the whole table passes.
            if (kbps * 1000 > in.nSamplesPerSec * in.nChannels * 3)
                continue; // beyond what the format carries
            // The encoder is really opened, for two reasons: a rate it refuses takes up no
            // position, and its block size and extra data are needed for the format below.
            AVCodecContext* ctx = OpenCodec(in.nSamplesPerSec, in.nChannels, kbps * 1000);
            if (!ctx)
                continue;
            if (index++ != position) {
                avcodec_free_context(&ctx);
                continue;
            }
            // One block of memory with the extra data directly behind the WAVEFORMATEX, as cbSize
            // describes it.
            std::vector<BYTE> block(sizeof(WAVEFORMATEX) + static_cast<size_t>(ctx->extradata_size));
            WAVEFORMATEX w{};
            w.wFormatTag = 0x0161;
            w.nChannels = in.nChannels;
            w.nSamplesPerSec = in.nSamplesPerSec;
            // 128 kb/s is stored as 16000 bytes per second. Start multiplies by 8 to get the bit
            // rate back, which is exact for each entry in the table.
            w.nAvgBytesPerSec = kbps * 1000 / 8;
            w.nBlockAlign = static_cast<WORD>(ctx->block_align);
            w.wBitsPerSample = 16;
            w.cbSize = static_cast<WORD>(ctx->extradata_size);
            std::memcpy(block.data(), &w, sizeof w);
            if (ctx->extradata_size > 0)
                std::memcpy(block.data() + sizeof w, ctx->extradata, static_cast<size_t>(ctx->extradata_size));
            // Not before this point: the extra data copied above belongs to the context.
            avcodec_free_context(&ctx);
            SetWaveType(mt, reinterpret_cast<const WAVEFORMATEX*>(block.data()), static_cast<ULONG>(block.size()));
            return true;
        }
        return false;
    }
    LONG BufferSize(const WAVEFORMATEX&) const override { return 65536; }

    bool Start(const WAVEFORMATEX& in, const CMediaType& out) override
    {
        Stop();
        if (!out.Format() || out.FormatLength() < sizeof(WAVEFORMATEX))
            return false;
        const auto* w = reinterpret_cast<const WAVEFORMATEX*>(out.Format());
        // Rate and channels come from the input type; the output type supplies the bit rate alone.
        mCodec = OpenCodec(in.nSamplesPerSec, in.nChannels, w->nAvgBytesPerSec * 8);
        mFrame = av_frame_alloc();
        mPacket = av_packet_alloc();
        // The three results are tested together, because Stop can release any mix of them:
        // FFmpeg's free functions accept null.
        if (!mCodec || !mFrame || !mPacket) {
            Stop();
            return false;
        }
        mChannels = in.nChannels;
        mFrameSize = static_cast<size_t>(mCodec->frame_size);
        // Fresh planes drop samples left over from an earlier run, and the timestamps start again
        // at zero.
        mPlanes.assign(mChannels, std::vector<float>());
        mPts = 0;
        return true;
    }
    bool Encode(const BYTE* pcm, size_t bytes, std::vector<EncodedPacket>& out) override
    {
        // There is no separate flag: a non-null mCodec means the encoder is started.
        if (!mCodec)
            return false;
        const size_t frames = bytes / (2u * mChannels);
        for (size_t f = 0; f < frames; ++f) {
            for (WORD c = 0; c < mChannels; ++c) {
                int16_t v;
                std::memcpy(&v, pcm + (f * mChannels + c) * 2, 2);
                mPlanes[c].push_back(static_cast<float>(v) / 32768.0f);
            }
            // Tested after every frame, so the planes never exceed mFrameSize. A remainder waits
            // in them for the next call: with a frame size of 2048, 3000 frames give one encoded
            // frame and 952 held.
            if (mPlanes[0].size() == mFrameSize && !EncodeHeld(out))
                return false;
        }
        return true;
    }
    bool Finish(std::vector<EncodedPacket>& out) override
    {
        if (!mCodec)
            return false;
        // The encoder is given full frames only, so a remainder is filled up with silence. With
        // 500 of 2048 samples held, 1548 zeros are added. Empty planes mean there is nothing to
        // pad.
        if (!mPlanes[0].empty()) {
            for (auto& plane : mPlanes)
                plane.resize(mFrameSize, 0.0f);
            if (!EncodeHeld(out))
                return false;
        }
        // The null frame starts draining. An FFmpeg encoder takes no further input after that, so
        // more audio needs a new Start.
        return Send(nullptr, out);
    }
    void Stop() override
    {
        // Each call also sets its pointer to null, so Stop can be repeated and Encode refuses
        // input afterwards.
        av_packet_free(&mPacket);
        av_frame_free(&mFrame);
        avcodec_free_context(&mCodec);
    }

private:
    // Turns the full planes into one AVFrame, empties them and sends the frame. The callers make
    // sure that each plane holds exactly mFrameSize samples.
    bool EncodeHeld(std::vector<EncodedPacket>& out)
    {
        // Drops the previous buffer, which the encoder may still hold by a reference of its own,
        // and resets the fields. They must therefore be set again before av_frame_get_buffer,
        // which works out the size from them.
        av_frame_unref(mFrame);
        mFrame->nb_samples = static_cast<int>(mFrameSize);
        mFrame->format = AV_SAMPLE_FMT_FLTP;
        mFrame->sample_rate = mCodec->sample_rate;
        if (av_channel_layout_copy(&mFrame->ch_layout, &mCodec->ch_layout) < 0 || av_frame_get_buffer(mFrame, 0) < 0)
            return false;
        for (WORD c = 0; c < mChannels; ++c)
            std::copy(mPlanes[c].begin(), mPlanes[c].end(), reinterpret_cast<float*>(mFrame->data[c]));
        mFrame->pts = mPts;
        mPts += static_cast<long long>(mFrameSize);
        for (auto& plane : mPlanes)
            plane.clear();
        return Send(mFrame, out);
    }
    bool Send(AVFrame* frame, std::vector<EncodedPacket>& out)
    {
        if (avcodec_send_frame(mCodec, frame) < 0)
            return false;
        // One frame may give no packet or several, so packets are taken until the encoder asks for
        // input (EAGAIN) or has been drained (EOF).
        for (;;) {
            int r = avcodec_receive_packet(mCodec, mPacket);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            EncodedPacket packet;
            packet.data.assign(mPacket->data, mPacket->data + mPacket->size);
            // Both values are in samples: a packet at 2048 that lasts 2048 ends at sample 4096.
            packet.endSample = mPacket->pts + mPacket->duration;
            out.push_back(std::move(packet));
            // The bytes were copied into the EncodedPacket, so the encoder's own buffer can go.
            av_packet_unref(mPacket);
        }
    }

    AVCodecContext* mCodec = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    WORD mChannels = 0;
    size_t mFrameSize = 0;
    std::vector<std::vector<float>> mPlanes;
    long long mPts = 0;
};

} // namespace

std::unique_ptr<AudioEncoder> FfCreateWmaEncoder() { return std::unique_ptr<AudioEncoder>(new (std::nothrow) WmaEncoder); }

} // namespace platcodecs
