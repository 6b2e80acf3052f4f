#pragma once

#include "zkmedia/AudioCodec.h"
#include "zkmedia/MediaInfo.h"
#include "zkmedia/WmCodec.h"

// The audio side of an output: the container, the audio codec and the
// Windows Media profile. The members notify their own changes.
class ZKMEDIA_API CAudioType : public CMediaInfo {
    ZKMEDIA_PERSIST_STUBS(CAudioType)
public:
    static constexpr LONG kType = ZkFourCC("atyp");

    CAudioType();
    CAudioType(const CAudioType& other);
    ~CAudioType() override;
    CAudioType& operator=(const CAudioType& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CAudioCodec& GetAudioCodec() { return mAudioCodec; }
    CWmCodec& GetWmCodec() { return mWmCodec; }

protected:
    CAudioCodec mAudioCodec;
    CWmCodec mWmCodec;
};
