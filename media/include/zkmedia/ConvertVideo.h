#pragma once

#include "zkmedia/AudioWriter.h"
#include "zkmedia/PersistFile.h"
#include "zkmedia/VideoInput.h"

// The settings of a video conversion: the output format and file, the
// input file, and what is known of the input. A new one writes PCM sound
// into an AVI file.
class ZKMEDIA_API CConvertVideo : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CConvertVideo)
public:
    static constexpr LONG kType = ZkFourCC("cvtv");

    CConvertVideo();
    CConvertVideo(const CConvertVideo& other);
    ~CConvertVideo() override;
    CConvertVideo& operator=(const CConvertVideo& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CPersistFile& GetInputFile() { return mInputFile; }
    CVideoInput& GetVideoInput() { return mVideoInput; }
    // Whether the output can take the input's streams as they are.
    bool CanRemuxOnly() { return mVideoType.CanRemuxOnly(&mVideoInput); }

protected:
    CPersistFile mInputFile;
    CVideoInput mVideoInput;
};
