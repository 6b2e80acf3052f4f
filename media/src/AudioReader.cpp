/*
 * Groups an input file, the media input that goes with it and an output file into one persistent
 * object. The three are held by value, so a copy has its own set. Each whole-object operation
 * starts with the base class and then visits them in the same order.
 */
#include "zkmedia/AudioReader.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CAudioReader)

CAudioReader::CAudioReader() = default;

CAudioReader::CAudioReader(const CAudioReader& other)
    : CPersistObject(other),
      mInputFile(other.mInputFile),
      mVideoInput(other.mVideoInput),
      mOutputFile(other.mOutputFile)
{
}

CAudioReader::~CAudioReader() = default;

CAudioReader& CAudioReader::operator=(const CAudioReader& other)
{
    CPersistObject::operator=(other);
    mInputFile = other.mInputFile;
    mVideoInput = other.mVideoInput;
    mOutputFile = other.mOutputFile;
    return *this;
}

bool CAudioReader::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CAudioReader::Clean()
{
    CPersistObject::Clean();
    mInputFile.Clean();
    mVideoInput.Clean();
    mOutputFile.Clean();
}

void CAudioReader::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    mInputFile.Save(storage);
    mVideoInput.Save(storage);
    mOutputFile.Save(storage);
}

void CAudioReader::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // Each member reads its own nested record, so this sequence has to match SaveSelf exactly.
    mInputFile.Load(storage);
    mVideoInput.Load(storage);
    mOutputFile.Load(storage);
}
