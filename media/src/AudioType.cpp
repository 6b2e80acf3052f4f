/*
 * Combines the media information, whose splitter type starts as WAV, with two codec objects that
 * are cleaned, copied and stored along with it.
 */
#include "zkmedia/AudioType.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioType)

CAudioType::CAudioType()
{
    // The field belongs to CMediaInfo, so it can only be assigned after that base has been
    // constructed.
    mSplitterType = kSplitterWav;
}

CAudioType::CAudioType(const CAudioType& other)
    : CMediaInfo(other), mAudioCodec(other.mAudioCodec), mWmCodec(other.mWmCodec)
{
}

CAudioType::~CAudioType() = default;

CAudioType& CAudioType::operator=(const CAudioType& other)
{
    CMediaInfo::operator=(other);
    mAudioCodec = other.mAudioCodec;
    mWmCodec = other.mWmCodec;
    return *this;
}

bool CAudioType::IsInstanceOf(LONG type)
{
    return type == kType || type == CMediaInfo::kType || CPersistObject::IsInstanceOf(type);
}

void CAudioType::Clean()
{
    CMediaInfo::Clean();
    mAudioCodec.Clean();
    mWmCodec.Clean();
}

void CAudioType::SaveSelf(CPersistStorage& storage)
{
    CMediaInfo::SaveSelf(storage);
    mAudioCodec.Save(storage);
    mWmCodec.Save(storage);
}

void CAudioType::LoadSelf(CPersistStorage& storage)
{
    // The base record comes first, then the codecs in the order SaveSelf wrote them.
    CMediaInfo::LoadSelf(storage);
    mAudioCodec.Load(storage);
    mWmCodec.Load(storage);
}
