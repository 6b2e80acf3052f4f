#include "zkmedia/PersistFile.h"

#include "Property.h"
#include "zksystem/FileUtils.h"

#include <algorithm>

ZKMEDIA_PERSIST_IMPLEMENT(CPersistFile)

CPersistFile::CPersistFile() = default;

CPersistFile::CPersistFile(const CPersistFile& other) : CPersistObject(other), mFilePath(other.mFilePath) {}

CPersistFile::~CPersistFile() = default;

CPersistFile& CPersistFile::operator=(const CPersistFile& other)
{
    CPersistObject::operator=(other);
    mFilePath = other.mFilePath;
    return *this;
}

bool CPersistFile::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CPersistFile::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mFilePath.c_str());
}

void CPersistFile::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    std::string path;
    UPersistUtils::Load(storage, path);
    mFilePath = ValidateFilePath(path.c_str());
}

std::string CPersistFile::ValidateFilePath(const char* value)
{
    std::string path = value ? value : "";
    if (path.size() > kMaxPath)
        return mFilePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string CPersistFile::GetFileNameOnly()
{
    return UFileUtils::GetFileNameOnly(mFilePath.c_str());
}

std::string CPersistFile::GetFileNameWithoutExtension()
{
    return UFileUtils::GetFileNameWithoutExtension(mFilePath.c_str());
}

std::string CPersistFile::GetPathOnly()
{
    return UFileUtils::GetPathOnly(mFilePath.c_str());
}

void CPersistFile::ReplaceExtension(const char* extension)
{
    std::string path = UFileUtils::ReplaceExtension(mFilePath.c_str(), extension);
    SetFilePath(path.c_str());
}

ZKMEDIA_PROPERTY_SETTER(CPersistFile, FilePath, const char*, kFilePathChanged)
