/*
 * Holds one slide's picture file and showing time on top of the image geometry it inherits, so
 * that a slide is saved and loaded as one object.
 */
#pragma once

#include "zkmedia/ImageInfo.h"
#include "zkmedia/PersistFile.h"

// One picture of a slide show: its file, its geometry and how long it is
// shown, in seconds.
class ZKMEDIA_API CSlideInfo : public CImageInfo {
    ZKMEDIA_PERSIST_STUBS(CSlideInfo)
public:
    static constexpr LONG kType = ZkFourCC("slid");
    static constexpr LONG kDurationChanged = ZkFourCC("slie");
    static constexpr double kDefaultDuration = 3.0;

    CSlideInfo();
    CSlideInfo(const CSlideInfo& other);
    ~CSlideInfo() override;
    CSlideInfo& operator=(const CSlideInfo& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // Takes every value as it is, 0 and negatives included; the limit of 1/30 s belongs to
    // CSlideShow's own slide duration, not to this one.
    virtual double ValidateDuration(double value) { return value; }
    virtual void SideEffectDurationChanged() {}

    bool SetDuration(double seconds);
    double GetDuration() const { return mDuration; }
    CPersistFile& GetImageFile() { return mImageFile; }

protected:
    CPersistFile mImageFile;
    double mDuration;
};
