#pragma once

#include "zkbase/Broadcaster.h"
#include "zkmedia/VideoType.h"

// Sets the audio coding that belongs to an output's container whenever the
// container changes: MP3 for MPEG-1 (and for AVI in place of Vorbis),
// Windows Media Audio V2 for Windows Media, PCM for WAV, Vorbis for OGG.
// It listens to the video type and its audio codec and owns neither; a
// watched object that goes away (message 0) is forgotten. A copy is
// registered nowhere; setting the same objects again registers it.
class ZKMEDIA_API CAudioWriterMonitor2 : public CListener {
public:
    CAudioWriterMonitor2();
    CAudioWriterMonitor2(const CAudioWriterMonitor2& other);
    ~CAudioWriterMonitor2() override;
    CAudioWriterMonitor2& operator=(const CAudioWriterMonitor2& other);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    // Watches the video type and its audio codec, then updates at once.
    virtual void SetVideoType(CVideoType* videoType);

    void SetAudioCodec(CAudioCodec* audioCodec);
    CVideoType* GetVideoType() const { return mVideoType; }
    CAudioCodec* GetAudioCodec() const { return mAudioCodec; }

    void Update();
    void UpdateAudioType();

protected:
    CVideoType* mVideoType;
    CAudioCodec* mAudioCodec;

private:
    const CBroadcaster* mVideoTypeBroadcaster;
    const CBroadcaster* mAudioCodecBroadcaster;
};
