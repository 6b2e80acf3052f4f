/*
 * Holds CAudioCdReader tracks in a list beside the writer's settings, which start as PCM in a WAV
 * file.
 */
#include "zkmedia/AudioCdBatch.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioCdBatch)

CAudioCdBatch::CAudioCdBatch() : mTracks(CAudioCdReader::kType)
{
    mVideoType.SetSplitterType(kSplitterWav);
    mVideoType.GetAudioCodec().SetAudioType(kAudioTypePcm);
}

CAudioCdBatch::~CAudioCdBatch() = default;

CAudioCdBatch& CAudioCdBatch::operator=(const CAudioCdBatch& other)
{
    CAudioWriter::operator=(other);
    mTracks = other.mTracks;
    return *this;
}

bool CAudioCdBatch::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

CAudioCdReader* CAudioCdBatch::GetTrack(int index) const
{
    if (index < 0 || index >= mTracks.GetItemCount())
        return nullptr;
    // The cast is unchecked and relies on the list, built with CAudioCdReader::kType, holding only
    // that class. With three tracks, index 2 gets here, while -1 and 3 have already answered null.
    return static_cast<CAudioCdReader*>(mTracks.GetAt(index));
}
