/*
 * Keeps the settings of a recording as persistent objects: the writer part inherited from
 * CAudioWriter, a video source and an audio source, and for motion capture one more flag. Copy,
 * save and load run the base class first and then the class's own fields. Save and load must keep
 * the same field order, because values are read back by position.
 */
#include "zkmedia/VideoRecorder.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoRecorder)

CVideoRecorder::CVideoRecorder()
{
    // Replaces the kSplitterAvi that the CVideoType constructor sets, so a new recorder starts
    // with the Windows Media container.
    mVideoType.SetSplitterType(kSplitterWindowsMedia);
}

CVideoRecorder::CVideoRecorder(const CVideoRecorder& other)
    : CAudioWriter(other), mVideoSource(other.mVideoSource), mAudioSource(other.mAudioSource)
{
}

CVideoRecorder::~CVideoRecorder() = default;

CVideoRecorder& CVideoRecorder::operator=(const CVideoRecorder& other)
{
    CAudioWriter::operator=(other);
    mVideoSource = other.mVideoSource;
    mAudioSource = other.mAudioSource;
    return *this;
}

bool CVideoRecorder::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

void CVideoRecorder::Clean()
{
    CAudioWriter::Clean();
    mVideoSource.Clean();
    mAudioSource.Clean();
}

void CVideoRecorder::SaveSelf(CPersistStorage& storage)
{
    CAudioWriter::SaveSelf(storage);
    mVideoSource.Save(storage);
    mAudioSource.Save(storage);
}

void CVideoRecorder::LoadSelf(CPersistStorage& storage)
{
    CAudioWriter::LoadSelf(storage);
    mVideoSource.Load(storage);
    mAudioSource.Load(storage);
}

ZKMEDIA_PERSIST_IMPLEMENT(CVideoMotionCapture)

CVideoMotionCapture::CVideoMotionCapture() : mMotionOn(false) {}

CVideoMotionCapture::CVideoMotionCapture(const CVideoMotionCapture& other)
    : CVideoRecorder(other), mMotionOn(other.mMotionOn)
{
}

CVideoMotionCapture::~CVideoMotionCapture() = default;

CVideoMotionCapture& CVideoMotionCapture::operator=(const CVideoMotionCapture& other)
{
    CVideoRecorder::operator=(other);
    mMotionOn = other.mMotionOn;
    return *this;
}

bool CVideoMotionCapture::IsInstanceOf(LONG type)
{
    return type == kType || CVideoRecorder::IsInstanceOf(type);
}

void CVideoMotionCapture::SaveSelf(CPersistStorage& storage)
{
    CVideoRecorder::SaveSelf(storage);
    storage.Save(mMotionOn);
}

void CVideoMotionCapture::LoadSelf(CPersistStorage& storage)
{
    CVideoRecorder::LoadSelf(storage);
    // The stored flag goes through a local so that ValidateMotionOn sees it before the member
    // changes. The member is assigned directly, not through SetMotionOn.
    bool motionOn = false;
    storage.Load(motionOn);
    mMotionOn = ValidateMotionOn(motionOn);
}

ZKMEDIA_PROPERTY_SETTER(CVideoMotionCapture, MotionOn, bool, kMotionOnChanged)
