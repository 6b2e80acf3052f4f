/*
 * Describes a CD track as an audio input whose duration follows from its block count and whose
 * checked flag can hold only on an audio track. LoadSelf writes the fields directly and so applies
 * both rules itself; the SideEffect methods apply them through setters. The record leaves out the
 * duration and the audio format.
 */
#include "zkmedia/AudioCdTrack.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioCdTrack)

CAudioCdTrack::CAudioCdTrack()
    : mTrackNumber(0), mIsAudioTrack(false), mStartAddress(0), mBlockCount(0), mChecked(false)
{
    // The base leaves the format unset, so CD audio is filled in here: 44100 samples x 2 channels
    // x 16 bits gives 1,411,200 bits per second.
    mAudioInfo.SetAudioType(kAudioTypePcm);
    mAudioInfo.SetBitsPerSample(16);
    mAudioInfo.SetChannelCount(2);
    mAudioInfo.SetSampleRate(44100);
}

CAudioCdTrack::CAudioCdTrack(const CAudioCdTrack& other)
    : CAudioInput(other),
      mTrackNumber(other.mTrackNumber),
      mIsAudioTrack(other.mIsAudioTrack),
      mStartAddress(other.mStartAddress),
      mBlockCount(other.mBlockCount),
      mChecked(other.mChecked)
{
}

CAudioCdTrack::~CAudioCdTrack() = default;

CAudioCdTrack& CAudioCdTrack::operator=(const CAudioCdTrack& other)
{
    CAudioInput::operator=(other);
    mTrackNumber = other.mTrackNumber;
    mIsAudioTrack = other.mIsAudioTrack;
    mStartAddress = other.mStartAddress;
    mBlockCount = other.mBlockCount;
    mChecked = other.mChecked;
    return *this;
}

bool CAudioCdTrack::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioInput::kType || type == CMediaInfo::kType ||
           CPersistObject::IsInstanceOf(type);
}

void CAudioCdTrack::Clean()
{
    CAudioInput::Clean();
    mTrackNumber = 0;
    mIsAudioTrack = false;
    mStartAddress = 0;
    mBlockCount = 0;
    mChecked = false;
}

void CAudioCdTrack::SaveSelf(CPersistStorage& storage)
{
    // None of the audio input's fields.
    CPersistObject::SaveSelf(storage);
    storage.Save(mTrackNumber);
    storage.Save(mIsAudioTrack);
    storage.Save(mStartAddress);
    storage.Save(mBlockCount);
    storage.Save(mChecked);
}

void CAudioCdTrack::LoadSelf(CPersistStorage& storage)
{
    // Calls CPersistObject directly, as SaveSelf does; going through CAudioInput would read a
    // duration and a format the record does not hold.
    CPersistObject::LoadSelf(storage);
    UCHAR trackNumber = 0;
    bool isAudioTrack = false;
    ULONG startAddress = 0;
    ULONG blockCount = 0;
    bool checked = false;
    storage.Load(trackNumber);
    storage.Load(isAudioTrack);
    storage.Load(startAddress);
    storage.Load(blockCount);
    storage.Load(checked);
    mTrackNumber = ValidateTrackNumber(trackNumber);
    // Must be set before mChecked, because ValidateChecked reads this field: a record with checked
    // true and audio false loads as unchecked.
    mIsAudioTrack = ValidateIsAudioTrack(isAudioTrack);
    mStartAddress = ValidateStartAddress(startAddress);
    mBlockCount = ValidateBlockCount(blockCount);
    mChecked = ValidateChecked(checked);
    // Rebuilt from the block count just stored, since the record has no duration. If
    // kSecondsPerBlock is 1/75, 4500 blocks give 60 seconds.
    mDuration = ValidateDuration(static_cast<double>(mBlockCount) * kSecondsPerBlock);
}

void CAudioCdTrack::SideEffectIsAudioTrackChanged()
{
    // A track that becomes audio is checked, and one that stops being audio is unchecked,
    // replacing any earlier choice.
    SetChecked(mIsAudioTrack);
}

void CAudioCdTrack::SideEffectBlockCountChanged()
{
    CAudioInput::SetDuration(static_cast<double>(mBlockCount) * kSecondsPerBlock);
}

bool CAudioCdTrack::ValidateChecked(bool value)
{
    return value && mIsAudioTrack;
}

ZKMEDIA_PROPERTY_SETTER(CAudioCdTrack, TrackNumber, UCHAR, kTrackNumberChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCdTrack, IsAudioTrack, bool, kIsAudioTrackChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCdTrack, StartAddress, ULONG, kStartAddressChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCdTrack, BlockCount, ULONG, kBlockCountChanged)
ZKMEDIA_PROPERTY_SETTER(CAudioCdTrack, Checked, bool, kCheckedChanged)
