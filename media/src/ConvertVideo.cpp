/*
 * Holds the settings of a video conversion: an input file and video input options added to the
 * writer part. Cleaning, saving and loading each handle the writer part first, then the file, then
 * the video input.
 */
#include "zkmedia/ConvertVideo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CConvertVideo)

CConvertVideo::CConvertVideo()
{
    mVideoType.SetSplitterType(kSplitterAvi);
    mVideoType.GetAudioCodec().SetAudioType(kAudioTypePcm);
}

CConvertVideo::CConvertVideo(const CConvertVideo& other)
    : CAudioWriter(other), mInputFile(other.mInputFile), mVideoInput(other.mVideoInput)
{
}

CConvertVideo::~CConvertVideo() = default;

// Clone assigns to a default-made object, so a member left out here would keep its default in
// clones.
CConvertVideo& CConvertVideo::operator=(const CConvertVideo& other)
{
    CAudioWriter::operator=(other);
    mInputFile = other.mInputFile;
    mVideoInput = other.mVideoInput;
    return *this;
}

bool CConvertVideo::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

void CConvertVideo::Clean()
{
    CAudioWriter::Clean();
    mInputFile.Clean();
    mVideoInput.Clean();
}

void CConvertVideo::SaveSelf(CPersistStorage& storage)
{
    CAudioWriter::SaveSelf(storage);
    mInputFile.Save(storage);
    mVideoInput.Save(storage);
}

void CConvertVideo::LoadSelf(CPersistStorage& storage)
{
    CAudioWriter::LoadSelf(storage);
    mInputFile.Load(storage);
    mVideoInput.Load(storage);
}
