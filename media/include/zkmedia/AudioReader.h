#pragma once

#include "zkmedia/PersistFile.h"
#include "zkmedia/VideoInput.h"

// One item of a conversion batch: the input file, what is known of it, and
// the output file.
class ZKMEDIA_API CAudioReader : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CAudioReader)
public:
    static constexpr LONG kType = ZkFourCC("aurd");

    CAudioReader();
    CAudioReader(const CAudioReader& other);
    ~CAudioReader() override;
    CAudioReader& operator=(const CAudioReader& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CPersistFile& GetInputFile() { return mInputFile; }
    CVideoInput& GetVideoInput() { return mVideoInput; }
    CPersistFile& GetOutputFile() { return mOutputFile; }

protected:
    CPersistFile mInputFile;
    CVideoInput mVideoInput;
    CPersistFile mOutputFile;
};
