/*
 * Watches a slide show, its slide list, its input file and its video input, and keeps the
 * automatic slide duration in step with them. A new file path leads to a fresh check of the
 * automatic flag; a change of input duration, slide count or flag leads to a new duration per
 * slide. SetSlideShow is the entry point and binds the other three watches from the show it is
 * given.
 */
#include "zkmedia/SlideShowMonitor.h"

#include "Property.h"

CSlideShowMonitor::CSlideShowMonitor()
    : mSlideShow(nullptr),
      mSlides(nullptr),
      mAudioFile(nullptr),
      mVideoInput(nullptr),
      mSlideShowBroadcaster(nullptr),
      mSlidesBroadcaster(nullptr),
      mAudioFileBroadcaster(nullptr),
      mVideoInputBroadcaster(nullptr)
{
}

CSlideShowMonitor::CSlideShowMonitor(const CSlideShowMonitor& other)
    : CListener(other),
      mSlideShow(other.mSlideShow),
      mSlides(other.mSlides),
      mAudioFile(other.mAudioFile),
      mVideoInput(other.mVideoInput),
      mSlideShowBroadcaster(other.mSlideShowBroadcaster),
      mSlidesBroadcaster(other.mSlidesBroadcaster),
      mAudioFileBroadcaster(other.mAudioFileBroadcaster),
      mVideoInputBroadcaster(other.mVideoInputBroadcaster)
{
}

CSlideShowMonitor::~CSlideShowMonitor() = default;

CSlideShowMonitor& CSlideShowMonitor::operator=(const CSlideShowMonitor& other)
{
    CListener::operator=(other);
    mSlideShow = other.mSlideShow;
    mSlides = other.mSlides;
    mAudioFile = other.mAudioFile;
    mVideoInput = other.mVideoInput;
    mSlideShowBroadcaster = other.mSlideShowBroadcaster;
    mSlidesBroadcaster = other.mSlidesBroadcaster;
    mAudioFileBroadcaster = other.mAudioFileBroadcaster;
    mVideoInputBroadcaster = other.mVideoInputBroadcaster;
    return *this;
}

bool CSlideShowMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // Message 0 runs ForgetWatch over all four pairs of target and broadcaster before the base
    // class sees it, so a further watch would need its own line here.
    if (message == 0) {
        zkmedia::ForgetWatch(p1, mSlideShow, mSlideShowBroadcaster);
        zkmedia::ForgetWatch(p1, mSlides, mSlidesBroadcaster);
        zkmedia::ForgetWatch(p1, mAudioFile, mAudioFileBroadcaster);
        zkmedia::ForgetWatch(p1, mVideoInput, mVideoInputBroadcaster);
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CSlideShowMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    // Has to come first: a watch that is not bound has a null broadcaster, and a null sender would
    // compare equal to it.
    if (sender == nullptr)
        return CListener::Respond(what, sender, a, b);
    // Ends here with true, whereas the changes below are also passed on to the base class.
    if (what == CPersistFile::kFilePathChanged && sender == mAudioFileBroadcaster) {
        UpdateAutoDuration();
        return true;
    }
    // Codes are tested together with the sender, so the same code from another broadcaster has no
    // effect.
    if ((what == CAudioInput::kDurationChanged && sender == mVideoInputBroadcaster) ||
        ((what == CPersistList::kItemAdded || what == CPersistList::kItemRemoved) && sender == mSlidesBroadcaster) ||
        (what == CSlideShow::kAutoDurationChanged && sender == mSlideShowBroadcaster))
        UpdateSlideDuration();
    return CListener::Respond(what, sender, a, b);
}

void CSlideShowMonitor::SetSlideShow(CSlideShow* slideShow)
{
    if (!zkmedia::RebindWatch(*this, mSlideShow, mSlideShowBroadcaster, slideShow))
        return;
    // A null show passes null on to the three dependent watches, so none of them stays on parts of
    // the old show.
    SetSlides(slideShow != nullptr ? &slideShow->GetSlides() : nullptr);
    SetAudioFile(slideShow != nullptr ? &slideShow->GetInputFile() : nullptr);
    SetVideoInput(slideShow != nullptr ? &slideShow->GetVideoInput() : nullptr);
    // Comes after the watches are bound, so that a change it causes in the show can be heard here.
    Update();
}

void CSlideShowMonitor::SetSlides(CPersistList* slides)
{
    zkmedia::RebindWatch(*this, mSlides, mSlidesBroadcaster, slides);
}

void CSlideShowMonitor::SetAudioFile(CPersistFile* audioFile)
{
    zkmedia::RebindWatch(*this, mAudioFile, mAudioFileBroadcaster, audioFile);
}

void CSlideShowMonitor::SetVideoInput(CVideoInput* videoInput)
{
    zkmedia::RebindWatch(*this, mVideoInput, mVideoInputBroadcaster, videoInput);
}

void CSlideShowMonitor::Update()
{
    UpdateAutoDuration();
}

void CSlideShowMonitor::UpdateAutoDuration()
{
    // Sets the flag to its present value on purpose: this gives the show a chance to judge it
    // again against the input file, whose path may have become empty.
    if (mSlideShow != nullptr)
        mSlideShow->SetAutoDuration(mSlideShow->GetAutoDuration());
}

void CSlideShowMonitor::UpdateSlideDuration()
{
    if (mSlideShow == nullptr)
        return;
    constexpr double kFallback = CSlideShow::kDefaultSlideDuration;
    const int count = mSlideShow->GetSlideCount();
    // In automatic mode the input duration is shared out evenly: 60 over 12 slides gives 5 each.
    // With no slides there is nothing to divide by, and the default is used.
    if (mSlideShow->GetAutoDuration()) {
        if (count > 0) {
            if (mVideoInput != nullptr)
                mSlideShow->SetSlideDuration(mVideoInput->GetDuration() / count);
        } else {
            mSlideShow->SetSlideDuration(kFallback);
        }
    } else if (mSlideShow->GetSlideDuration() == 0) {
        mSlideShow->SetSlideDuration(kFallback);
    }
}
