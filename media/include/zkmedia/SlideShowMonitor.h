#pragma once

#include "zkbase/Broadcaster.h"
#include "zkmedia/SlideShow.h"

// Keeps a slide show's slide duration in step with its sound and slides:
// while AutoDuration is on, the slides share the length of the video
// input; with no slides, or with AutoDuration off and no duration, it is
// 3 seconds. A new audio file makes the show judge AutoDuration again.
//
// It listens to the show, its slide list, its input file (the audio) and
// its video input, and owns none of them. The length counts when it comes
// as 'aipv' (CAudioInput::SetDuration, which the engine uses); a 'vipv'
// (CVideoInput::SetDuration) is not acted on. A watched object that goes
// away (message 0) is forgotten. A copy holds the same objects but is
// registered nowhere; setting them again registers it.
class ZKMEDIA_API CSlideShowMonitor : public CListener {
public:
    CSlideShowMonitor();
    CSlideShowMonitor(const CSlideShowMonitor& other);
    ~CSlideShowMonitor() override;
    CSlideShowMonitor& operator=(const CSlideShowMonitor& other);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;

    // Watches the show and its parts, then updates at once.
    void SetSlideShow(CSlideShow* slideShow);
    void SetSlides(CPersistList* slides);
    void SetAudioFile(CPersistFile* audioFile);
    void SetVideoInput(CVideoInput* videoInput);
    CSlideShow* GetSlideShow() const { return mSlideShow; }
    CPersistList* GetSlides() const { return mSlides; }
    CPersistFile* GetAudioFile() const { return mAudioFile; }
    CVideoInput* GetVideoInput() const { return mVideoInput; }

    void Update();
    void UpdateAutoDuration();
    void UpdateSlideDuration();

protected:
    CSlideShow* mSlideShow;
    CPersistList* mSlides;
    CPersistFile* mAudioFile;
    CVideoInput* mVideoInput;

private:
    const CBroadcaster* mSlideShowBroadcaster;
    const CBroadcaster* mSlidesBroadcaster;
    const CBroadcaster* mAudioFileBroadcaster;
    const CBroadcaster* mVideoInputBroadcaster;
};
