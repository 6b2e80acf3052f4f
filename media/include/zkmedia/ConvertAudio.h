#pragma once

#include "zkmedia/AudioWriter.h"
#include "zkmedia/PersistFile.h"
#include "zkmedia/VideoInput.h"

// The settings of an audio conversion of one file: the output format and
// file, the input file, and what is known of the input. A new one keeps
// the writer's defaults.
class ZKMEDIA_API CConvertAudio : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CConvertAudio)
public:
    static constexpr LONG kType = ZkFourCC("cvta");

    CConvertAudio();
    CConvertAudio(const CConvertAudio& other);
    ~CConvertAudio() override;
    CConvertAudio& operator=(const CConvertAudio& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CPersistFile& GetInputFile() { return mInputFile; }
    CVideoInput& GetVideoInput() { return mVideoInput; }

protected:
    CPersistFile mInputFile;
    CVideoInput mVideoInput;
};
