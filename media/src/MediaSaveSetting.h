#pragma once

#include "zkmedia/MediaInfo.h"
#include "zkmedia/SaveFile.h"

// A container type with an output file. Not exported: it is made by its
// type code.
class CMediaSaveSetting : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CMediaSaveSetting)
public:
    static constexpr LONG kType = ZkFourCC("hbzn");

    CMediaSaveSetting();
    CMediaSaveSetting(const CMediaSaveSetting& other);
    ~CMediaSaveSetting() override;
    CMediaSaveSetting& operator=(const CMediaSaveSetting& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

protected:
    CMediaInfo mMediaInfo;
    CSaveFile mOutputFile;
};
