#pragma once

#include "zkmedia/AudioSource.h"
#include "zkmedia/AudioWriter.h"

// The settings document of the audio recorder: the output format and file
// and the audio source. A new document writes PCM into a WAV file.
//
// Saved through the numbered settings storage, a document takes the keys
// "0" to "70" (one more after "54" when the video codec has settings):
// the document's header, the video type record (the audio codec, the
// Windows Media codec, the video output and the video codec records with
// the codec settings record inside it), the output file record, then the
// audio source record; no type code is written inside it.
class ZKMEDIA_API CAudioCaptureSetting2 : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CAudioCaptureSetting2)
public:
    static constexpr LONG kType = ZkFourCC("aucp");

    CAudioCaptureSetting2();
    CAudioCaptureSetting2(const CAudioCaptureSetting2& other);
    ~CAudioCaptureSetting2() override;
    CAudioCaptureSetting2& operator=(const CAudioCaptureSetting2& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CAudioSource& GetAudioSource() { return mAudioSource; }

protected:
    CAudioSource mAudioSource;
};
