/*
 * Keeps a list of slides and one duration that is handed to each of them, both on insertion and
 * when the common value changes. An automatic mode can be on only while there is an input file, so
 * the flag is settled after the file is in place, in copying as in loading.
 */
#include "zkmedia/SlideShow.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CSlideShow)

CSlideShow::CSlideShow()
    : mAutoDuration(false), mSlideDuration(kDefaultSlideDuration), mSlides(CSlideInfo::kType)
{
}

CSlideShow::~CSlideShow() = default;

CSlideShow& CSlideShow::operator=(const CSlideShow& other)
{
    CConvertVideo::operator=(other);
    mSlideDuration = other.mSlideDuration;
    mSlides = other.mSlides;
    // After the input file, which the flag depends on.
    mAutoDuration = ValidateAutoDuration(other.mAutoDuration);
    return *this;
}

bool CSlideShow::IsInstanceOf(LONG type)
{
    return type == kType || CConvertVideo::IsInstanceOf(type);
}

void CSlideShow::Clean()
{
    CConvertVideo::Clean();
    mSlides.Clean();
}

void CSlideShow::SaveSelf(CPersistStorage& storage)
{
    CConvertVideo::SaveSelf(storage);
    storage.Save(mSlideDuration);
    mSlides.Save(storage);
    storage.Save(mAutoDuration);
}

void CSlideShow::LoadSelf(CPersistStorage& storage)
{
    CConvertVideo::LoadSelf(storage);
    double slideDuration = 0;
    storage.Load(slideDuration);
    // Goes straight to the member, so the slides are not touched; they are read next with
    // durations of their own.
    mSlideDuration = ValidateSlideDuration(slideDuration);
    mSlides.Load(storage);
    // A record written without the flag ends here.
    if (!storage.IsDamaged() && storage.GetLoadRemaining() > 0) {
        bool autoDuration = false;
        storage.Load(autoDuration);
        mAutoDuration = ValidateAutoDuration(autoDuration);
    }
}

// Lets the flag be true only when the input file has a path; false always passes.
bool CSlideShow::ValidateAutoDuration(bool value)
{
    return value && !mInputFile.GetFilePath().IsEmpty();
}

// A value at or below kMinSlideDuration is dropped and the current duration kept, instead of being
// raised to the minimum.
double CSlideShow::ValidateSlideDuration(double value)
{
    return value > kMinSlideDuration ? value : mSlideDuration;
}

void CSlideShow::SideEffectSlideDurationChanged()
{
    // The count is read again: a listener of a slide may change the list.
    for (int i = 0; i < GetSlideCount(); ++i) {
        if (CSlideInfo* slide = GetSlide(i))
            slide->SetDuration(mSlideDuration);
    }
}

void CSlideShow::AddSlideAt(CSlideInfo* slide, int index)
{
    if (slide == nullptr)
        return;
    // Replaces the slide's own duration before it joins the list, so that whoever hears of the
    // addition finds it already set.
    slide->SetDuration(mSlideDuration);
    mSlides.AddAt(slide, index);
}

CSlideInfo* CSlideShow::GetSlide(int index) const
{
    if (index < 0 || index >= mSlides.GetItemCount())
        return nullptr;
    return static_cast<CSlideInfo*>(mSlides.GetAt(index));
}

ZKMEDIA_PROPERTY_SETTER(CSlideShow, AutoDuration, bool, kAutoDurationChanged)
ZKMEDIA_PROPERTY_SETTER(CSlideShow, SlideDuration, double, kSlideDurationChanged)
