/*
 * Keeps the output side of an audio job: the media type to produce and the file to write. Saving
 * uses the current layout, while loading also accepts older records that describe the output as a
 * plain file.
 */
#include "zkmedia/AudioWriter.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioWriter)

namespace {
// The first version whose records carry a whole output-file record.
constexpr ULONG kFirstVersionWithSaveFile = 2300;
} // namespace

CAudioWriter::CAudioWriter() = default;

CAudioWriter::CAudioWriter(const CAudioWriter& other)
    : CPersistObject(other), mVideoType(other.mVideoType), mOutputFile(other.mOutputFile)
{
}

CAudioWriter::~CAudioWriter() = default;

CAudioWriter& CAudioWriter::operator=(const CAudioWriter& other)
{
    CPersistObject::operator=(other);
    mVideoType = other.mVideoType;
    mOutputFile = other.mOutputFile;
    return *this;
}

bool CAudioWriter::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CAudioWriter::Clean()
{
    CPersistObject::Clean();
    mVideoType.Clean();
    mOutputFile.Clean();
}

void CAudioWriter::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    mVideoType.Save(storage);
    mOutputFile.Save(storage);
}

void CAudioWriter::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    mVideoType.Load(storage);
    // Version 2299 holds a CPersistFile record and 2300 a full output-file record. The older one
    // is read through a temporary of its own type, so that exactly its data is consumed, and then
    // assigned.
    if (GetVersion() < kFirstVersionWithSaveFile) {
        CPersistFile file;
        file.Load(storage);
        mOutputFile = file;
    } else {
        mOutputFile.Load(storage);
    }
}
