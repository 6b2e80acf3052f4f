#pragma once

#include "zkmedia/SaveFile.h"
#include "zkmedia/VideoType.h"

// The output half of every document that writes a file: the output format
// and the output file.
class ZKMEDIA_API CAudioWriter : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CAudioWriter)
public:
    static constexpr LONG kType = ZkFourCC("auwr");

    CAudioWriter();
    CAudioWriter(const CAudioWriter& other);
    ~CAudioWriter() override;
    CAudioWriter& operator=(const CAudioWriter& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    // Records before version 2300 hold a plain file record for the output:
    // its path is taken, SameDirectory becomes false and FileReplace ask.
    void LoadSelf(CPersistStorage& storage) override;

    CVideoType& GetVideoType() { return mVideoType; }
    CAudioType& GetAudioType() { return mVideoType; }
    CSaveFile& GetOutputFile() { return mOutputFile; }

protected:
    CVideoType mVideoType;
    CSaveFile mOutputFile;
};
