/*
 * Holds plain data for other classes to pass on: an audio file with its two type numbers, and a
 * list of slides with their frame size. Copying the audio facts leaves the source as it was, while
 * copying a slide show hands the slides over and leaves the source list empty. The encoding pass
 * functions do nothing here.
 */
#include "zkengine/AudioFileHandler.h"

#include <new>

CAudioFileHandler::CAudioFileHandler() : mAudioFileSplitterType(0), mAudioFileAudioType(1) {}

CAudioFileHandler::~CAudioFileHandler() = default;

void CAudioFileHandler::CopyAudioInfoTo(CAudioFileHandler* other) const
{
    if (other == nullptr)
        return;
    other->mAudioFile = mAudioFile;
    other->mAudioFileSplitterType = mAudioFileSplitterType;
    other->mAudioFileAudioType = mAudioFileAudioType;
}

CSlideShowHandler::CSlideShowHandler() : mSlideWidth(320), mSlideHeight(240) {}

CSlideShowHandler::~CSlideShowHandler()
{
    ResetSlides();
}

void CSlideShowHandler::AddSlide(const char* path, double aspectRatio, double duration)
{
    SSlideRecord* slide = new (std::nothrow) SSlideRecord{path ? path : "", aspectRatio, duration};
    if (slide != nullptr)
        mSlides.Add(slide);
}

void CSlideShowHandler::ResetSlides()
{
    // The list holds bare pointers, so each record must be deleted before RemoveAll forgets it.
    for (int i = 0; i < mSlides.GetItemCount(); ++i)
        delete static_cast<SSlideRecord*>(mSlides.GetAt(i));
    mSlides.RemoveAll();
}

// Slides are added after those the target already holds. With a null target nothing is copied, yet
// the source list is still emptied.
void CSlideShowHandler::CopySlideShowInfoTo(CSlideShowHandler* other)
{
    if (other != nullptr) {
        other->mSlideWidth = mSlideWidth;
        other->mSlideHeight = mSlideHeight;
        for (int i = 0; i < mSlides.GetItemCount(); ++i) {
            const SSlideRecord* slide = GetSlide(i);
            other->AddSlide(slide->imagePath, slide->aspectRatio, slide->duration);
        }
    }
    // The records copied are deleted with the list, so none is lost or kept twice.
    ResetSlides();
}

CEncodingPass::CEncodingPass() = default;

CEncodingPass::~CEncodingPass() = default;

void CEncodingPass::AddPass(CWindowsProgressAction*) {}

void CEncodingPass::Reset() {}
