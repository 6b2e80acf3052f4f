#pragma once

#include "zkmedia/AudioCdReader.h"
#include "zkmedia/AudioWriter.h"
#include "zkmedia/PersistItemList.h"

// The CD tracks to save (CAudioCdReader items, which the batch owns) and
// their output format: PCM in WAV when new. Only the writer part is
// stored: a load leaves the tracks in place. Copied only by Clone or
// assignment.
class ZKMEDIA_API CAudioCdBatch : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CAudioCdBatch)
public:
    static constexpr LONG kType = ZkFourCC("acdb");

    CAudioCdBatch();
    CAudioCdBatch(const CAudioCdBatch&) = delete;
    ~CAudioCdBatch() override;
    CAudioCdBatch& operator=(const CAudioCdBatch& other);

    CPersistList* GetTracks() { return &mTracks; }
    int GetTrackCount() const { return mTracks.GetItemCount(); }
    // Null outside the list.
    CAudioCdReader* GetTrack(int index) const;
    int GetTrackIndex(CAudioCdReader* track) const { return mTracks.GetIndex(track); }
    void AddTrack(CAudioCdReader* track) { mTracks.Add(track); }
    void RemoveTrack(CAudioCdReader* track) { mTracks.Remove(track); }

protected:
    CPersistItemList mTracks;
};
