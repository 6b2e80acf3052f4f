/*
 * Holds a CD track and an output file by value and treats them as one persistent object. Copying,
 * cleaning, saving and loading each handle the base part first, then the track, then the file.
 */
#include "zkmedia/AudioCdReader.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioCdReader)

CAudioCdReader::CAudioCdReader() = default;

CAudioCdReader::CAudioCdReader(const CAudioCdReader& other)
    : CPersistObject(other), mTrack(other.mTrack), mOutputFile(other.mOutputFile)
{
}

CAudioCdReader::~CAudioCdReader() = default;

CAudioCdReader& CAudioCdReader::operator=(const CAudioCdReader& other)
{
    CPersistObject::operator=(other);
    mTrack = other.mTrack;
    mOutputFile = other.mOutputFile;
    return *this;
}

bool CAudioCdReader::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CAudioCdReader::Clean()
{
    CPersistObject::Clean();
    mTrack.Clean();
    mOutputFile.Clean();
}

void CAudioCdReader::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    mTrack.Save(storage);
    mOutputFile.Save(storage);
}

void CAudioCdReader::LoadSelf(CPersistStorage& storage)
{
    // Reads in the order SaveSelf wrote; swapping the two members would make the track parse the
    // file's record.
    CPersistObject::LoadSelf(storage);
    mTrack.Load(storage);
    mOutputFile.Load(storage);
}
