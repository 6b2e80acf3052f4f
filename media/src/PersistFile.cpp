/*
 * Holds a file path with forward slashes and at most kMaxPath characters, and answers for its
 * parts through UFileUtils. The setter and LoadSelf both run ValidateFilePath, so a new path from
 * either obeys the same rules.
 */
#include "zkmedia/PersistFile.h"

#include "Property.h"
#include "zksystem/FileUtils.h"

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
    storage.Save(static_cast<LPCTSTR>(mFilePath));
}

void CPersistFile::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    CString path;
    UPersistUtils::Load(storage, path);
    mFilePath = ValidateFilePath(path);
}

// Null gives an empty path, and C:\clips\a.avi becomes C:/clips/a.avi. A path over kMaxPath is
// refused by returning the present one, which the setter sees as no change.
CString CPersistFile::ValidateFilePath(const char* value)
{
    CString path = value ? value : "";
    if (static_cast<size_t>(path.GetLength()) > kMaxPath)
        return mFilePath;
    path.Replace('\\', '/');
    return path;
}

CString CPersistFile::GetFileNameOnly()
{
    return UFileUtils::GetFileNameOnly(mFilePath);
}

CString CPersistFile::GetFileNameWithoutExtension()
{
    return UFileUtils::GetFileNameWithoutExtension(mFilePath);
}

CString CPersistFile::GetPathOnly()
{
    return UFileUtils::GetPathOnly(mFilePath);
}

void CPersistFile::ReplaceExtension(const char* extension)
{
    const CString path = UFileUtils::ReplaceExtension(mFilePath, extension);
    // Going through the setter applies the length limit to the new path and notifies listeners if
    // it differs.
    SetFilePath(path);
}

ZKMEDIA_PROPERTY_SETTER(CPersistFile, FilePath, const char*, kFilePathChanged)
