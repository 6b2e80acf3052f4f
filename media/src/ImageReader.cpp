/*
 * Ties an input file to the image information kept with it, as one object that is copied, cleaned,
 * saved and loaded together. The work is passed on to the two members, after the base part.
 */
#include "zkmedia/ImageReader.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CImageReader)

CImageReader::CImageReader() = default;

CImageReader::CImageReader(const CImageReader& other)
    : CPersistObject(other), mInputFile(other.mInputFile), mImageInfo(other.mImageInfo)
{
}

CImageReader::~CImageReader() = default;

CImageReader& CImageReader::operator=(const CImageReader& other)
{
    CPersistObject::operator=(other);
    mInputFile = other.mInputFile;
    mImageInfo = other.mImageInfo;
    return *this;
}

bool CImageReader::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CImageReader::Clean()
{
    CPersistObject::Clean();
    mInputFile.Clean();
    mImageInfo.Clean();
}

void CImageReader::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    mInputFile.Save(storage);
    mImageInfo.Save(storage);
}

// The file comes before the image information in the record, as SaveSelf wrote them.
void CImageReader::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    mInputFile.Load(storage);
    mImageInfo.Load(storage);
}
