/*
 * Extends a file path with a same-directory flag and a choice about replacing files, which starts
 * as asking. The record is the path part, then the flag, then the choice.
 */
#include "zkmedia/SaveFile.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CSaveFile)

CSaveFile::CSaveFile() : mSameDirectory(false), mFileReplace(kFileReplaceAsk) {}

CSaveFile::CSaveFile(const CSaveFile& other)
    : CPersistFile(other), mSameDirectory(other.mSameDirectory), mFileReplace(other.mFileReplace)
{
}

CSaveFile::~CSaveFile() = default;

CSaveFile& CSaveFile::operator=(const CSaveFile& other)
{
    CPersistFile::operator=(other);
    mSameDirectory = other.mSameDirectory;
    mFileReplace = other.mFileReplace;
    return *this;
}

// A plain path brings no choices, so both return to their starting values. The overload follows
// the static type: a CSaveFile seen as a CPersistFile& also lands here.
CSaveFile& CSaveFile::operator=(const CPersistFile& other)
{
    CPersistFile::operator=(other);
    mSameDirectory = false;
    mFileReplace = kFileReplaceAsk;
    return *this;
}

bool CSaveFile::IsInstanceOf(LONG type)
{
    return type == kType || type == CPersistFile::kType || CPersistObject::IsInstanceOf(type);
}

void CSaveFile::SaveSelf(CPersistStorage& storage)
{
    CPersistFile::SaveSelf(storage);
    storage.Save(mSameDirectory);
    storage.Save(mFileReplace);
}

void CSaveFile::LoadSelf(CPersistStorage& storage)
{
    CPersistFile::LoadSelf(storage);
    storage.Load(mSameDirectory);
    storage.Load(mFileReplace);
}

void CSaveFile::SideEffectSameDirectoryChanged()
{
    // Runs the current choice through its validation again now that the flag has changed; an
    // unchanged result notifies nobody.
    SetFileReplace(mFileReplace);
}

ZKMEDIA_PROPERTY_SETTER(CSaveFile, SameDirectory, bool, kSameDirectoryChanged)
ZKMEDIA_PROPERTY_SETTER(CSaveFile, FileReplace, EFileReplace, kFileReplaceChanged)
