// The demultiplexer over libavformat, reading only through the ByteSource.
#include <string.h>

#include "../Backend.h"
#include "Types.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace platsources {

namespace {

// The buffer libavformat reads ahead into, 32768 bytes, so one ReadCallback call fetches up to
// that much in ordinary buffered reading.
constexpr int kIoBuffer = 1 << 15;
// 64 MiB, used twice: as the ceiling of the buffer size a stream announces and as the size above
// which ReadPacket drops a packet.
constexpr long kMaxSample = 64L << 20;

// The containers the demultiplexer opens; nothing else is probed, so no
// playlist or image reader can reach another file.
const char kFormats[] = "avi,wav,w64,mpeg,mpegts,mpegvideo,dv,ogg,matroska,webm,mov,mp4,m4a,3gp,asf,flv,ac3,eac3,"
                        "mp3,aac,flac,aiff,au,rm";

// Open has to succeed before anything else is called, because the other methods use mFormat
// without a null check. libavformat pulls its bytes through the two callbacks, which get this
// object as their opaque pointer and share mPos, so the object must stay at one address. Nothing
// here locks, so ReadPacket and Seek must not overlap.
class FFDemuxer final : public Demuxer {
public:
    // Also cleans up after an Open that stopped halfway. The format context goes first because it
    // still refers to mIo. The buffer is freed through mIo->buffer, not the pointer Open
    // allocated, since libavformat may have replaced it, and avio_context_free leaves it alone.
    ~FFDemuxer() override
    {
        avformat_close_input(&mFormat);
        if (mIo != nullptr) {
            av_freep(&mIo->buffer);
            avio_context_free(&mIo);
        }
    }

    // Meant for one call per object. A failure may leave mIo or mFormat set, and the destructor
    // releases them.
    HRESULT Open(ByteSource* src)
    {
        mSource = src;
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
        if (buffer == nullptr)
            return E_OUTOFMEMORY;
        mIo = avio_alloc_context(buffer, kIoBuffer, 0, this, &FFDemuxer::ReadCallback, nullptr,
                                 &FFDemuxer::SeekCallback);
        // Without a context nothing owns the buffer yet, so it is freed here.
        if (mIo == nullptr) {
            av_free(buffer);
            return E_OUTOFMEMORY;
        }
        mFormat = avformat_alloc_context();
        if (mFormat == nullptr)
            return E_OUTOFMEMORY;
        mFormat->pb = mIo;
        // Marks mIo as the caller's, so avformat_close_input does not close it and the destructor
        // can free it afterwards.
        mFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Formats that refer to other files would open them through this hook. With RefuseOpen in
        // place the ByteSource stays the only input.
        mFormat->io_open = &FFDemuxer::RefuseOpen;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "format_whitelist", kFormats, 0);
        av_dict_set(&options, "protocol_whitelist", "none", 0);
        int err = avformat_open_input(&mFormat, nullptr, nullptr, &options);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // on success and failure alike.
        av_dict_free(&options);
        if (err < 0) {
            mFormat = nullptr; // freed by avformat_open_input
            return VFW_E_UNSUPPORTED_STREAM;
        }
        if (avformat_find_stream_info(mFormat, nullptr) < 0)
            return VFW_E_UNSUPPORTED_STREAM;
        bool fromAvi = strcmp(mFormat->iformat->name, "avi") == 0;
        // Container streams and output streams are numbered apart. With video, subtitles and audio
        // in the file, mMap becomes {0, -1, 1}, and ReadPacket skips whatever maps to -1. Streams
        // beyond the kMaxStreams limit keep their -1 too.
        mMap.assign(mFormat->nb_streams, -1);
        for (unsigned i = 0; i < mFormat->nb_streams && mStreams.size() < kMaxStreams; ++i) {
            AVStream* st = mFormat->streams[i];
            StreamDesc desc;
            if (!MediaTypeFromStream(st, fromAvi, &desc.type)) {
                st->discard = AVDISCARD_ALL;
                continue;
            }
            desc.video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
            // Four bytes per pixel plus some room, but at least 1 MiB: 160x120 gets 1 MiB, 720x576
            // gets 1662976 bytes. The largest picture accepted, 16384x16384, would ask for over 1
            // GiB and is cut to kMaxSample below.
            if (desc.video)
                desc.bufferSize = std::max<long>(1L << 20, 4L * st->codecpar->width * st->codecpar->height + 4096);
            else
                desc.bufferSize = 1L << 18;
            desc.bufferSize = std::min(desc.bufferSize, kMaxSample);
            // The index is taken before the push, so it is the position desc is about to get.
            mMap[i] = static_cast<int>(mStreams.size());
            mStreams.push_back(std::move(desc));
        }
        if (mStreams.empty())
            return VFW_E_UNSUPPORTED_STREAM;
        return S_OK;
    }

    int StreamCount() const override { return static_cast<int>(mStreams.size()); }
    const StreamDesc& Stream(int i) const override { return mStreams[static_cast<size_t>(i)]; }

    REFERENCE_TIME Duration() const override
    {
        // AV_TIME_BASE counts microseconds and the result 100 ns units: 1000000 becomes 10000000.
        // Without a container duration the longest stream decides, and 0 means that no length is
        // known.
        if (mFormat->duration > 0)
            return av_rescale(mFormat->duration, 10000000, AV_TIME_BASE);
        REFERENCE_TIME longest = 0;
        for (unsigned i = 0; i < mFormat->nb_streams; ++i) {
            const AVStream* st = mFormat->streams[i];
            if (st->duration > 0)
                longest = std::max(longest, av_rescale_q(st->duration, st->time_base, AVRational{1, 10000000}));
        }
        return longest;
    }

    // Returns 1 with a packet, 0 at the end and -1 on failure. When hasTime is false, start and
    // stop keep whatever the caller had in them.
    int ReadPacket(Packet* packet) override
    {
        AVPacket* pkt = av_packet_alloc();
        if (pkt == nullptr)
            return -1;
        int result = 0;
        for (;;) {
            int err = av_read_frame(mFormat, pkt);
            if (err == AVERROR_EOF) {
                result = 0;
                break;
            }
            if (err < 0) {
                // Some demultiplexers report a file cut short as an error. If the input simply ran
                // out and no read failed, that counts as the normal end.
                result = mIo->eof_reached && !mIo->error ? 0 : -1;
                break;
            }
            // A container may add streams while it is being read. Those lie past the end of mMap,
            // which is sized once in Open, and are dropped.
            int index = pkt->stream_index >= 0 && static_cast<size_t>(pkt->stream_index) < mMap.size()
                            ? mMap[static_cast<size_t>(pkt->stream_index)]
                            : -1;
            if (index < 0 || pkt->size <= 0 || pkt->size > kMaxSample) {
                // The same AVPacket is filled again on the next turn, so its data must be let go
                // first.
                av_packet_unref(pkt);
                continue;
            }
            const AVStream* st = mFormat->streams[pkt->stream_index];
            packet->stream = index;
            packet->data.assign(pkt->data, pkt->data + pkt->size);
            int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            packet->hasTime = ts != AV_NOPTS_VALUE;
            if (packet->hasTime) {
                int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
                // The container's start takes the place of the stream's own, so all streams are
                // measured from one zero and keep their offsets to each other. In a 1/90000 time
                // base, a start of 90000 and a timestamp of 135000 give 45000 ticks, or 5000000
                // units.
                if (mFormat->start_time != AV_NOPTS_VALUE)
                    start = av_rescale_q(mFormat->start_time, AVRational{1, AV_TIME_BASE}, st->time_base);
                packet->start = av_rescale_q(ts - start, st->time_base, AVRational{1, 10000000});
                packet->stop = packet->start + av_rescale_q(pkt->duration, st->time_base, AVRational{1, 10000000});
            }
            packet->key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            result = 1;
            break;
        }
        av_packet_free(&pkt);
        return result;
    }

    // Seek counts from the same zero as ReadPacket: t is converted to stream ticks and the start
    // is added back. At 25 frames a second with a 1/25 time base, t = 5000000 is 12.5 ticks and
    // becomes 12, the frame that begins at 0.48 s.
    bool Seek(REFERENCE_TIME t) override
    {
        int index = av_find_default_stream_index(mFormat);
        if (index < 0)
            return false;
        const AVStream* st = mFormat->streams[index];
        // In the stream's own units, rounded down: never past t, so the
        // frame that holds t comes first.
        int64_t ts = av_rescale_rnd(t, st->time_base.den, 10000000LL * st->time_base.num, AV_ROUND_DOWN);
        int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        if (mFormat->start_time != AV_NOPTS_VALUE)
            start = av_rescale_q(mFormat->start_time, AVRational{1, AV_TIME_BASE}, st->time_base);
        ts += start;
        // The backward flag asks for a key frame at or before ts, so decoding can begin there. If
        // that fails, the second call accepts any position up to ts.
        if (av_seek_frame(mFormat, index, ts, AVSEEK_FLAG_BACKWARD) >= 0)
            return true;
        return avformat_seek_file(mFormat, index, INT64_MIN, ts, ts, 0) >= 0;
    }

private:
    static int ReadCallback(void* opaque, uint8_t* buf, int size)
    {
        FFDemuxer* self = static_cast<FFDemuxer*>(opaque);
        int n = self->mSource->Read(self->mPos, buf, size);
        if (n < 0)
            return AVERROR(EIO);
        if (n == 0)
            return AVERROR_EOF;
        // ByteSource::Read takes an explicit position, so the running offset is kept here and
        // moves only by the bytes really read.
        self->mPos += n;
        return n;
    }

    static int64_t SeekCallback(void* opaque, int64_t offset, int whence)
    {
        FFDemuxer* self = static_cast<FFDemuxer*>(opaque);
        int64_t size = self->mSource->Size();
        switch (whence & ~AVSEEK_FORCE) {
        // A question about the length, not a move: mPos stays as it is.
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->mPos;
            break;
        case SEEK_END:
            offset += size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // A refused seek leaves mPos unchanged.
        if (offset < 0)
            return AVERROR(EINVAL);
        self->mPos = offset;
        return offset;
    }

    static int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
    {
        return AVERROR(EPERM);
    }

    // Borrowed: it is not deleted here, so the source has to outlive the demultiplexer.
    ByteSource* mSource = nullptr;
    int64_t mPos = 0;
    AVIOContext* mIo = nullptr;
    AVFormatContext* mFormat = nullptr;
    std::vector<StreamDesc> mStreams;
    std::vector<int> mMap;
};

} // namespace

std::unique_ptr<Demuxer> FfOpenDemuxer(ByteSource* src, HRESULT* phr)
{
    // This setting is libavutil's own and holds for the whole process, not just for this
    // demultiplexer.
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<FFDemuxer> demuxer(new (std::nothrow) FFDemuxer());
    if (demuxer == nullptr) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
    *phr = demuxer->Open(src);
    // Returning here destroys the half-opened demultiplexer, while src stays with the caller.
    if (FAILED(*phr))
        return nullptr;
    return demuxer;
}

} // namespace platsources
