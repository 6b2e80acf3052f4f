/*
 * Holds a list of input files under one set of output settings, in a general form and in an audio
 * and a video form. The latter two differ from the base in their starting settings and type
 * answers, and use its record: the writer part, then the files.
 */
#include "zkmedia/MediaBatch.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CMediaBatch)

CMediaBatch::CMediaBatch() : mFiles(CAudioReader::kType) {}

CMediaBatch::~CMediaBatch() = default;

CMediaBatch& CMediaBatch::operator=(const CMediaBatch& other)
{
    CAudioWriter::operator=(other);
    mFiles = other.mFiles;
    return *this;
}

bool CMediaBatch::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

void CMediaBatch::SaveSelf(CPersistStorage& storage)
{
    CAudioWriter::SaveSelf(storage);
    mFiles.Save(storage);
}

void CMediaBatch::LoadSelf(CPersistStorage& storage)
{
    CAudioWriter::LoadSelf(storage);
    mFiles.Load(storage);
}

CAudioReader* CMediaBatch::GetFile(int index) const
{
    if (index < 0 || index >= mFiles.GetItemCount())
        return nullptr;
    // The cast checks nothing at run time; it relies on the list being built for CAudioReader
    // items.
    return static_cast<CAudioReader*>(mFiles.GetAt(index));
}

ZKMEDIA_PERSIST_IMPLEMENT(CAudioBatch)

CAudioBatch::CAudioBatch()
{
    mVideoType.SetSplitterType(kSplitterWav);
    mVideoType.GetAudioCodec().SetAudioType(kAudioTypePcm);
}

CAudioBatch::~CAudioBatch() = default;

bool CAudioBatch::IsInstanceOf(LONG type)
{
    // Also answers for CMediaBatch and CAudioWriter, through the base.
    return type == kType || CMediaBatch::IsInstanceOf(type);
}

ZKMEDIA_PERSIST_IMPLEMENT(CVideoBatch)

CVideoBatch::CVideoBatch()
{
    mVideoType.SetSplitterType(kSplitterAvi);
    mVideoType.GetVideoOutput().SetScaling(kVideoScaleToFit);
    mVideoType.GetAudioCodec().SetAudioType(kAudioTypePcm);
}

CVideoBatch::~CVideoBatch() = default;

bool CVideoBatch::IsInstanceOf(LONG type)
{
    return type == kType || CMediaBatch::IsInstanceOf(type);
}
