#pragma once

#include "zkmedia/ConvertVideo.h"
#include "zkmedia/PersistItemList.h"
#include "zkmedia/SlideInfo.h"

// The settings of a slide show: a video conversion whose pictures come
// from a list of slides (CSlideInfo items, which the show owns), with the
// input file as its sound. SlideDuration is the time every slide follows
// (changing it sets every slide's duration; it must be above 1/30 s).
// AutoDuration asks the slide-show monitor to spread the sound's length
// over the slides; it can be on only while an input file is named.
//
// Stored: the conversion's fields, the slide duration, the slide list and
// then AutoDuration, which a record without it leaves as it was. Loading
// refuses a slide of another class. Copied only by Clone or assignment,
// which copy AutoDuration too.
class ZKMEDIA_API CSlideShow : public CConvertVideo {
    ZKMEDIA_PERSIST_STUBS(CSlideShow)
public:
    static constexpr LONG kType = ZkFourCC("slsh");
    static constexpr LONG kAutoDurationChanged = ZkFourCC("slsh");
    static constexpr LONG kSlideDurationChanged = ZkFourCC("slsi");
    static constexpr double kDefaultSlideDuration = 3.0;
    // Slide durations must be above this.
    static constexpr double kMinSlideDuration = 1.0 / 30.0;

    CSlideShow();
    CSlideShow(const CSlideShow&) = delete;
    ~CSlideShow() override;
    CSlideShow& operator=(const CSlideShow& other);

    // The conversion's clean, then every slide is deleted.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual bool ValidateAutoDuration(bool value);
    virtual void SideEffectAutoDurationChanged() {}
    virtual double ValidateSlideDuration(double value);
    virtual void SideEffectSlideDurationChanged();

    bool SetAutoDuration(bool value);
    bool SetSlideDuration(double seconds);
    bool GetAutoDuration() const { return mAutoDuration; }
    double GetSlideDuration() const { return mSlideDuration; }

    // The slide takes the show's slide duration and goes in at the index
    // (below 0 or beyond the end: appended). Null does nothing.
    void AddSlideAt(CSlideInfo* slide, int index);
    // Appended with its own duration.
    void AddSlide(CSlideInfo* slide) { mSlides.Add(slide); }
    // Not deleted: the slide belongs to the caller again.
    void RemoveSlide(CSlideInfo* slide) { mSlides.Remove(slide); }
    int GetSlideCount() const { return mSlides.GetItemCount(); }
    // Null outside the list.
    CSlideInfo* GetSlide(int index) const;
    int GetSlideIndex(CSlideInfo* slide) const { return mSlides.GetIndex(slide); }
    CPersistList& GetSlides() { return mSlides; }

protected:
    bool mAutoDuration;
    double mSlideDuration;
    CPersistItemList mSlides;
};
