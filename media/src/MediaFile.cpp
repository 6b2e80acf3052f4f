/*
 * Describes one media file: its path, container, video and audio types, duration and sound format.
 * The values come in through the setters or a stored record; nothing here opens the file to check
 * them. The setters notify listeners of a real change, while LoadSelf writes the fields directly.
 */
#include "zkmedia/MediaFile.h"

#include "Property.h"
#include "zksystem/FileUtils.h"

ZKMEDIA_PERSIST_IMPLEMENT(CMediaFile)

CMediaFile::CMediaFile()
    : mSplitterType(0),
      mVideoType(kVideoTypeNotSet),
      mAudioType(kAudioTypeNotSet),
      mDuration(0),
      mSampleRate(0),
      mBitsPerSample(0),
      mChannelCount(0)
{
}

CMediaFile::CMediaFile(const CMediaFile& other)
    : CPersistObject(other),
      mFilePath(other.mFilePath),
      mSplitterType(other.mSplitterType),
      mVideoType(other.mVideoType),
      mAudioType(other.mAudioType),
      mDuration(other.mDuration),
      mSampleRate(other.mSampleRate),
      mBitsPerSample(other.mBitsPerSample),
      mChannelCount(other.mChannelCount)
{
}

CMediaFile::~CMediaFile() = default;

// Clone relies on this operator: it makes a default object and assigns to it, so a new field has
// to be added here as well as to the copy constructor.
CMediaFile& CMediaFile::operator=(const CMediaFile& other)
{
    CPersistObject::operator=(other);
    mFilePath = other.mFilePath;
    mSplitterType = other.mSplitterType;
    mVideoType = other.mVideoType;
    mAudioType = other.mAudioType;
    mDuration = other.mDuration;
    mSampleRate = other.mSampleRate;
    mBitsPerSample = other.mBitsPerSample;
    mChannelCount = other.mChannelCount;
    return *this;
}

bool CMediaFile::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

// The channel count is stored before the bits per sample.
void CMediaFile::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    // The cast hands Save a plain character pointer instead of the string object.
    storage.Save(static_cast<LPCTSTR>(mFilePath));
    storage.Save(mSplitterType);
    storage.Save(mVideoType);
    storage.Save(mAudioType);
    storage.Save(mDuration);
    storage.Save(mSampleRate);
    storage.Save(mChannelCount);
    storage.Save(mBitsPerSample);
}

void CMediaFile::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    UPersistUtils::Load(storage, mFilePath);
    storage.Load(mSplitterType);
    storage.Load(mVideoType);
    storage.Load(mAudioType);
    storage.Load(mDuration);
    storage.Load(mSampleRate);
    // The channel count comes first here too; swapping these two lines would put each value in the
    // other's field.
    storage.Load(mChannelCount);
    storage.Load(mBitsPerSample);
}

CString CMediaFile::GetFileNameOnly()
{
    return UFileUtils::GetFileNameOnly(mFilePath);
}

// AssignProperty deduces one type from both the field and the validated value, so ValidateFilePath
// is given a const char* but has to return the field's own string type.
ZKMEDIA_PROPERTY_SETTER(CMediaFile, FilePath, const char*, kFilePathChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, SplitterType, ESplitterType, kSplitterTypeChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, VideoType, EVideoType, kVideoTypeChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, AudioType, EAudioType, kAudioTypeChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, Duration, double, kDurationChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, SampleRate, ULONG, kSampleRateChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, BitsPerSample, USHORT, kBitsPerSampleChanged)
ZKMEDIA_PROPERTY_SETTER(CMediaFile, ChannelCount, USHORT, kChannelCountChanged)
