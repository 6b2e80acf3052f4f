/*
 * Describes an output format by adding video output and video codec settings to the container and
 * audio settings of CAudioType. Assigning, cleaning, saving and loading treat the base part first,
 * then the output, then the codec.
 */
#include "zkmedia/VideoType.h"

#include "Property.h"
#include "zkmedia/VideoInput.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoType)

CVideoType::CVideoType()
{
    mSplitterType = kSplitterAvi;
}

CVideoType::CVideoType(const CVideoType& other)
    : CAudioType(other), mVideoOutput(other.mVideoOutput), mVideoCodec(other.mVideoCodec)
{
}

CVideoType::~CVideoType() = default;

CVideoType& CVideoType::operator=(const CVideoType& other)
{
    CAudioType::operator=(other);
    mVideoOutput = other.mVideoOutput;
    mVideoCodec = other.mVideoCodec;
    return *this;
}

bool CVideoType::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioType::kType || type == CMediaInfo::kType ||
           CPersistObject::IsInstanceOf(type);
}

void CVideoType::Clean()
{
    CAudioType::Clean();
    mVideoOutput.Clean();
    mVideoCodec.Clean();
}

void CVideoType::SaveSelf(CPersistStorage& storage)
{
    CAudioType::SaveSelf(storage);
    mVideoOutput.Save(storage);
    mVideoCodec.Save(storage);
}

void CVideoType::LoadSelf(CPersistStorage& storage)
{
    CAudioType::LoadSelf(storage);
    mVideoOutput.Load(storage);
    mVideoCodec.Load(storage);
}

// A container change replaces the codec settings with an empty handle, so settings made for the
// previous container do not carry over. mVideoOutput is left alone here.
void CVideoType::SideEffectSplitterTypeChanged()
{
    CAudioType::SideEffectSplitterTypeChanged();
    CHandle empty;
    mVideoCodec.SetSettings(empty);
}

// Both ends must be AVI, and a null input gives false.
bool CVideoType::CanRemuxOnly(CVideoInput* input)
{
    return input != nullptr && mSplitterType == kSplitterAvi && input->GetSplitterType() == kSplitterAvi;
}
