/*
 * Translates stream descriptions between libavformat and DirectShow in both directions. On the way
 * out, MediaTypeFromStream picks the video or audio builder, which writes a format header followed
 * directly by the codec's extra data. On the way back, CodecFromMediaType reads that same layout
 * and finds the codec id from the subtype, the compression code or the wave tag. The two
 * directions have to agree on layout and limits, or a type made here would not be understood when
 * it returns. Sizes outside the limits in Types.h are turned down or treated as absent.
 */
#include "Types.h"

#include <string.h>

namespace platsources {

namespace {

// Extra data over the limit counts as none at all. It is not cut short, since a truncated codec
// header would be of no use to a decoder.
int ExtraSize(const AVCodecParameters* par)
{
    return par->extradata != nullptr && par->extradata_size > 0 && par->extradata_size <= kMaxExtraData
               ? par->extradata_size
               : 0;
}

bool VideoType(const AVStream* st, bool fromAvi, CMediaType* mt)
{
    const AVCodecParameters* par = st->codecpar;
    // The bound on both sides also keeps biSizeImage within a DWORD: 16384 * 16384 * 3 is
    // 805306368.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxPictureSide || par->height > kMaxPictureSide)
        return false;
    GUID subtype = GUID_NULL;
    DWORD fourcc = 0;
    if (par->codec_id == AV_CODEC_ID_MPEG1VIDEO) {
        subtype = MEDIASUBTYPE_MPEG1Payload;
        fourcc = MKTAG('m', 'p', 'g', '1');
    } else if (par->codec_id == AV_CODEC_ID_MPEG2VIDEO) {
        subtype = MEDIASUBTYPE_MPEG2_VIDEO;
        fourcc = MKTAG('m', 'p', 'g', '2');
    } else {
        // The lookup functions take a list of tables that ends in a null pointer.
        const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
        // An AVI file's own code is kept (XVID, DX50, ...) when it names the
        // same codec; otherwise the usual code of the codec.
        if (fromAvi && par->codec_tag != 0 && av_codec_get_id(tags, par->codec_tag) == par->codec_id)
            fourcc = par->codec_tag;
        else
            fourcc = av_codec_get_tag(tags, par->codec_id);
        // The codec has no code in the RIFF table, so no subtype could name it.
        if (fourcc == 0)
            return false;
        // Puts the code into the first field of the common subtype GUID, so subtype and
        // biCompression carry the same value.
        subtype = FOURCCMap(fourcc);
    }
    int extra = ExtraSize(par);
    VIDEOINFOHEADER* vih =
        reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(static_cast<ULONG>(sizeof(VIDEOINFOHEADER) + extra)));
    if (vih == nullptr)
        return false;
    // Clears the header only. The extra bytes behind it are filled by the memcpy below.
    memset(vih, 0, sizeof(VIDEOINFOHEADER));
    // The average rate is preferred and r_frame_rate is the fallback. A rate of 25/1 gives 400000
    // units per frame, 30000/1001 gives 333667. With neither known the frame time stays 0.
    AVRational fr = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (fr.num > 0 && fr.den > 0)
        vih->AvgTimePerFrame = av_rescale(10000000, fr.den, fr.num);
    // bit_rate has 64 bits and the field 32, so a rate that does not fit is given as 0, unknown.
    vih->dwBitRate = par->bit_rate > 0 && par->bit_rate < 0xFFFFFFFF ? static_cast<DWORD>(par->bit_rate) : 0;
    // biSize covers the extra data as well, which tells a reader of the header alone how far it
    // extends.
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER) + static_cast<DWORD>(extra);
    vih->bmiHeader.biWidth = par->width;
    vih->bmiHeader.biHeight = par->height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = static_cast<WORD>(par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : 24);
    vih->bmiHeader.biCompression = fourcc;
    vih->bmiHeader.biSizeImage = static_cast<DWORD>(par->width) * static_cast<DWORD>(par->height) * 3;
    if (extra > 0)
        memcpy(reinterpret_cast<BYTE*>(vih) + sizeof(VIDEOINFOHEADER), par->extradata, static_cast<size_t>(extra));
    mt->SetType(&MEDIATYPE_Video);
    mt->SetSubtype(&subtype);
    mt->SetFormatType(&FORMAT_VideoInfo);
    // Set for every video codec, even those whose frames are all key frames.
    mt->SetTemporalCompression(TRUE);
    mt->SetVariableSize();
    return true;
}

bool AudioType(const AVStream* st, CMediaType* mt)
{
    const AVCodecParameters* par = st->codecpar;
    int channels = par->ch_layout.nb_channels;
    if (par->sample_rate <= 0 || par->sample_rate > 768000 || channels <= 0 || channels > 32)
        return false;
    const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
    unsigned tag = av_codec_get_tag(tags, par->codec_id);
    // Big-endian and other PCM layouts have no wave tag.
    if (tag == 0 || tag > 0xFFFF)
        return false;
    GUID subtype = FOURCCMap(tag);
    // AC-3 gets its own subtype in place of the one built from the tag, while wFormatTag still
    // holds the tag.
    if (par->codec_id == AV_CODEC_ID_AC3)
        subtype = MEDIASUBTYPE_DOLBY_AC3;
    int extra = ExtraSize(par);
    WAVEFORMATEX* wfx =
        reinterpret_cast<WAVEFORMATEX*>(mt->AllocFormatBuffer(static_cast<ULONG>(sizeof(WAVEFORMATEX) + extra)));
    if (wfx == nullptr)
        return false;
    memset(wfx, 0, sizeof(WAVEFORMATEX));
    wfx->wFormatTag = static_cast<WORD>(tag);
    wfx->nChannels = static_cast<WORD>(channels);
    wfx->nSamplesPerSec = static_cast<DWORD>(par->sample_rate);
    int bits = par->bits_per_coded_sample;
    // Not every container states the sample width, so the codec's fixed width is tried next.
    // Codecs without one end up with 0.
    if (bits <= 0)
        bits = av_get_bits_per_sample(par->codec_id);
    wfx->wBitsPerSample = static_cast<WORD>(bits > 0 && bits <= 64 ? bits : 0);
    // Uncompressed audio follows from its layout: two channels of 16 bits make blocks of 4 bytes,
    // and at 44100 Hz 176400 bytes a second. For compressed audio the file's block size is passed
    // on if it fits the field, otherwise 1.
    if (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT) {
        wfx->nBlockAlign = static_cast<WORD>(channels * wfx->wBitsPerSample / 8);
        wfx->nAvgBytesPerSec = wfx->nBlockAlign * wfx->nSamplesPerSec;
    } else {
        wfx->nBlockAlign = static_cast<WORD>(par->block_align > 0 && par->block_align <= 0xFFFF ? par->block_align : 1);
        wfx->nAvgBytesPerSec = par->bit_rate > 0 ? static_cast<DWORD>(par->bit_rate / 8) : 0;
    }
    wfx->cbSize = static_cast<WORD>(extra);
    if (extra > 0)
        memcpy(reinterpret_cast<BYTE*>(wfx) + sizeof(WAVEFORMATEX), par->extradata, static_cast<size_t>(extra));
    mt->SetType(&MEDIATYPE_Audio);
    mt->SetSubtype(&subtype);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    // Only uncompressed audio has samples of one fixed size.
    if (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT)
        mt->SetSampleSize(wfx->nBlockAlign);
    else
        mt->SetVariableSize();
    return true;
}

} // namespace

// The type is reset first, so a caller gets nothing left over from earlier use. Streams other than
// video and audio, such as subtitles, return false.
bool MediaTypeFromStream(const AVStream* st, bool fromAvi, CMediaType* mt)
{
    mt->InitMediaType();
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        return VideoType(st, fromAvi, mt);
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        return AudioType(st, mt);
    return false;
}

// setup->extra points into mt's format block and is not a copy, so it is valid only as long as
// that block. After a false return setup may be partly filled and should not be used.
bool CodecFromMediaType(const AM_MEDIA_TYPE* mt, CodecSetup* setup)
{
    *setup = CodecSetup();
    if (mt == nullptr || mt->pbFormat == nullptr)
        return false;
    if (mt->majortype == MEDIATYPE_Video && mt->formattype == FORMAT_VideoInfo &&
        mt->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const VIDEOINFOHEADER* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
        setup->video = true;
        setup->width = vih->bmiHeader.biWidth;
        // A negative height marks a top-down picture, and the codec needs only the size: -120
        // becomes 120.
        setup->height = vih->bmiHeader.biHeight < 0 ? -vih->bmiHeader.biHeight : vih->bmiHeader.biHeight;
        if (setup->width <= 0 || setup->width > kMaxPictureSide || setup->height <= 0 ||
            setup->height > kMaxPictureSide)
            return false;
        setup->frameTime = vih->AvgTimePerFrame;
        // The two MPEG types are known by subtype, without a look at biCompression. All other
        // video is looked up by biCompression, not by subtype.
        if (mt->subtype == MEDIASUBTYPE_MPEG1Payload) {
            setup->id = AV_CODEC_ID_MPEG1VIDEO;
        } else if (mt->subtype == MEDIASUBTYPE_MPEG2_VIDEO) {
            setup->id = AV_CODEC_ID_MPEG2VIDEO;
        } else {
            const AVCodecTag* const tags[] = {avformat_get_riff_video_tags(), nullptr};
            setup->id = av_codec_get_id(tags, vih->bmiHeader.biCompression);
        }
        setup->extra = mt->pbFormat + sizeof(VIDEOINFOHEADER);
        // Video has no length field of its own for the extra data, so everything after the header
        // counts.
        setup->extraSize = static_cast<int>(mt->cbFormat - sizeof(VIDEOINFOHEADER));
    } else if (mt->majortype == MEDIATYPE_Audio && mt->formattype == FORMAT_WaveFormatEx &&
               mt->cbFormat >= sizeof(WAVEFORMATEX)) {
        const WAVEFORMATEX* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
        setup->rate = static_cast<int>(wfx->nSamplesPerSec);
        setup->channels = wfx->nChannels;
        setup->bits = wfx->wBitsPerSample;
        setup->blockAlign = wfx->nBlockAlign;
        // The multiplication comes before the mask, which keeps the result from turning negative
        // as an int: 16000 bytes a second gives 128000.
        setup->bitRate = static_cast<int>(wfx->nAvgBytesPerSec * 8 & 0x7FFFFFFF);
        if (setup->rate <= 0 || setup->rate > 768000 || setup->channels <= 0 || setup->channels > 32)
            return false;
        const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
        setup->id = av_codec_get_id(tags, wfx->wFormatTag);
        // One wave tag covers all PCM widths, so the width picks the codec. Anything but 8, 24 or
        // 32 bits is taken as 16.
        if (wfx->wFormatTag == WAVE_FORMAT_PCM) {
            // PCM passes undecoded through the decoders as well.
            setup->id = wfx->wBitsPerSample == 8 ? AV_CODEC_ID_PCM_U8
                        : wfx->wBitsPerSample == 24 ? AV_CODEC_ID_PCM_S24LE
                        : wfx->wBitsPerSample == 32 ? AV_CODEC_ID_PCM_S32LE
                                                    : AV_CODEC_ID_PCM_S16LE;
        }
        size_t avail = mt->cbFormat - sizeof(WAVEFORMATEX);
        setup->extra = mt->pbFormat + sizeof(WAVEFORMATEX);
        // cbSize is the type's own claim, so it is held to the bytes that really follow the
        // header.
        setup->extraSize = static_cast<int>(wfx->cbSize < avail ? wfx->cbSize : avail);
    } else {
        return false;
    }
    // As in ExtraSize, too much extra data is dropped whole, and the codec is then set up without
    // it.
    if (setup->extraSize > kMaxExtraData)
        setup->extraSize = 0;
    // Knowing the id is not enough: the libavcodec in use must also have a decoder for it.
    return setup->id != AV_CODEC_ID_NONE && avcodec_find_decoder(setup->id) != nullptr;
}

} // namespace platsources
