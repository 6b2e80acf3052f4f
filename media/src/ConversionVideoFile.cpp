/*
 * Adds picture size, frame rate and three aspect ratios to a conversion file, all starting at
 * zero. They are stored after the base record in a fixed order. The frame rate is the one value
 * checked on loading, so that it is either positive or zero.
 */
#include "zkmedia/ConversionVideoFile.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CConversionVideoFile)

CConversionVideoFile::CConversionVideoFile()
    : mWidth(0), mHeight(0), mFrameRate(0), mOriginalAspectRatio(0), mInputAspectRatio(0), mOutputAspectRatio(0)
{
}

CConversionVideoFile::CConversionVideoFile(const CConversionVideoFile& other)
    : CConversionMediaFile(other),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mFrameRate(other.mFrameRate),
      mOriginalAspectRatio(other.mOriginalAspectRatio),
      mInputAspectRatio(other.mInputAspectRatio),
      mOutputAspectRatio(other.mOutputAspectRatio)
{
}

CConversionVideoFile::~CConversionVideoFile() = default;

CConversionVideoFile& CConversionVideoFile::operator=(const CConversionVideoFile& other)
{
    CConversionMediaFile::operator=(other);
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mFrameRate = other.mFrameRate;
    mOriginalAspectRatio = other.mOriginalAspectRatio;
    mInputAspectRatio = other.mInputAspectRatio;
    mOutputAspectRatio = other.mOutputAspectRatio;
    return *this;
}

bool CConversionVideoFile::IsInstanceOf(LONG type)
{
    // Both base types are listed here by hand and the call goes directly to CPersistObject; the
    // intermediate classes are not asked.
    return type == kType || type == CConversionMediaFile::kType || type == CMediaFile::kType ||
           CPersistObject::IsInstanceOf(type);
}

void CConversionVideoFile::SaveSelf(CPersistStorage& storage)
{
    CConversionMediaFile::SaveSelf(storage);
    // The base record with the extension and target name precedes these values, so a change to its
    // layout moves them too.
    storage.Save(mWidth);
    storage.Save(mHeight);
    storage.Save(mFrameRate);
    storage.Save(mOriginalAspectRatio);
    storage.Save(mInputAspectRatio);
    storage.Save(mOutputAspectRatio);
}

void CConversionVideoFile::LoadSelf(CPersistStorage& storage)
{
    CConversionMediaFile::LoadSelf(storage);
    // The local holds the raw number until it has been checked. The other values are read into
    // their fields unchanged.
    double frameRate = 0;
    storage.Load(mWidth);
    storage.Load(mHeight);
    storage.Load(frameRate);
    storage.Load(mOriginalAspectRatio);
    storage.Load(mInputAspectRatio);
    storage.Load(mOutputAspectRatio);
    mFrameRate = ValidateFrameRate(frameRate);
}

double CConversionVideoFile::ValidateFrameRate(double value)
{
    // A rate of -25 becomes 0 and 29.97 stays as it is. NaN also becomes 0, because comparing it
    // with 0 is false; testing for value < 0 instead would let it through.
    return value > 0 ? value : 0;
}

ZKMEDIA_PROPERTY_SETTER(CConversionVideoFile, Width, USHORT, kWidthChanged)
ZKMEDIA_PROPERTY_SETTER(CConversionVideoFile, Height, USHORT, kHeightChanged)
ZKMEDIA_PROPERTY_SETTER(CConversionVideoFile, FrameRate, double, kFrameRateChanged)
ZKMEDIA_PROPERTY_SETTER(CConversionVideoFile, OriginalAspectRatio, double, kOriginalAspectRatioChanged)
ZKMEDIA_PROPERTY_SETTER(CConversionVideoFile, InputAspectRatio, double, kInputAspectRatioChanged)
ZKMEDIA_PROPERTY_SETTER(CConversionVideoFile, OutputAspectRatio, double, kOutputAspectRatioChanged)
