// The backend's table: what libplatsources.so calls once it has loaded
// libplatsources_ff.so.
#include "../Backend.h"

namespace {

platsources::Demuxer* OpenDemuxerEntry(platsources::ByteSource* src, HRESULT* phr)
{
    return platsources::FfOpenDemuxer(src, phr).release();
}

platsources::Decoder* OpenDecoderEntry(const AM_MEDIA_TYPE* type)
{
    return platsources::FfOpenDecoder(type).release();
}

const PlatSourcesBackendTable kTable = {sizeof(PlatSourcesBackendTable), OpenDemuxerEntry, OpenDecoderEntry};

} // namespace

const PlatSourcesBackendTable* PlatSourcesBackend(void) { return &kTable; }
