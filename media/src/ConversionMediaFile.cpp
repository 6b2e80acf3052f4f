/*
 * Adds a target file name to a media file and keeps its extension in step with the chosen one. A
 * change of source path or of extension leads to ResetTargetFileName, which keeps the target's
 * base name if there is one and borrows the source's otherwise.
 */
#include "zkmedia/ConversionMediaFile.h"

#include "Property.h"
#include "zksystem/FileUtils.h"

ZKMEDIA_PERSIST_IMPLEMENT(CConversionMediaFile)

CConversionMediaFile::CConversionMediaFile() = default;

CConversionMediaFile::CConversionMediaFile(const CConversionMediaFile& other)
    : CMediaFile(other), mExtension(other.mExtension), mTargetFile(other.mTargetFile)
{
}

CConversionMediaFile::~CConversionMediaFile() = default;

CConversionMediaFile& CConversionMediaFile::operator=(const CConversionMediaFile& other)
{
    CMediaFile::operator=(other);
    mExtension = other.mExtension;
    mTargetFile = other.mTargetFile;
    return *this;
}

bool CConversionMediaFile::IsInstanceOf(LONG type)
{
    return type == kType || type == CMediaFile::kType || CPersistObject::IsInstanceOf(type);
}

void CConversionMediaFile::SaveSelf(CPersistStorage& storage)
{
    CMediaFile::SaveSelf(storage);
    storage.Save(static_cast<LPCTSTR>(mExtension));
    storage.Save(static_cast<LPCTSTR>(mTargetFile));
}

void CConversionMediaFile::LoadSelf(CPersistStorage& storage)
{
    CMediaFile::LoadSelf(storage);
    // Both strings are read straight into the fields, so the stored target name is taken as it was
    // saved.
    UPersistUtils::Load(storage, mExtension);
    UPersistUtils::Load(storage, mTargetFile);
}

void CConversionMediaFile::SideEffectFilePathChanged()
{
    // The base class reacts to the new path first, and the target name is worked out after it.
    CMediaFile::SideEffectFilePathChanged();
    ResetTargetFileName();
}

void CConversionMediaFile::SideEffectExtensionChanged()
{
    ResetTargetFileName();
}

namespace {

// The file-name part of a path, cut at its first '.'.
CString BaseName(const CString& path)
{
    CString name = UFileUtils::GetFileNameOnly(path);
    // The first dot decides, so "my.song.wav" becomes "my" and ".mp3" becomes empty.
    const int dot = name.Find('.');
    if (dot >= 0)
        name = name.Left(dot);
    return name;
}

} // namespace

// A target whose base name is empty (".mp3") has no name of its own yet, so
// it follows the source; without either name the target stays empty.
void CConversionMediaFile::ResetTargetFileName()
{
    CString name = BaseName(mTargetFile);
    if (name.IsEmpty())
        name = BaseName(mFilePath);
    // With target "old.avi" and extension "mp3" the result is "old.mp3", whatever the source is
    // called. The extension is held without its dot, and an empty one adds no dot either.
    if (!name.IsEmpty() && !mExtension.IsEmpty())
        name += "." + mExtension;
    SetTargetFile(name);
}

ZKMEDIA_PROPERTY_SETTER(CConversionMediaFile, Extension, const char*, kExtensionChanged)
ZKMEDIA_PROPERTY_SETTER(CConversionMediaFile, TargetFile, const char*, kTargetFileChanged)
