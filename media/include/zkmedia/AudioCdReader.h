/*
 * Pairs one CD track with its destination file. Both are members held by value, and the getters
 * return references, so callers change the item itself.
 */
#pragma once

#include "zkmedia/AudioCdTrack.h"
#include "zkmedia/PersistFile.h"

// One CD track to be saved, and the file it goes to.
class ZKMEDIA_API CAudioCdReader : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CAudioCdReader)
public:
    static constexpr LONG kType = ZkFourCC("acdd");

    CAudioCdReader();
    CAudioCdReader(const CAudioCdReader& other);
    ~CAudioCdReader() override;
    CAudioCdReader& operator=(const CAudioCdReader& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CAudioCdTrack& GetAudioCdTrack() { return mTrack; }
    CPersistFile& GetOutputFile() { return mOutputFile; }

protected:
    // Filled in place: created from its type code, it would come out as a CAudioCaptureDetection.
    CAudioCdTrack mTrack;
    CPersistFile mOutputFile;
};
