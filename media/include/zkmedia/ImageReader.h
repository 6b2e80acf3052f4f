/*
 * Joins a picture's path and its geometry into one persisted object; both parts are embedded value
 * objects with change codes of their own, and the reader adds none.
 */
#pragma once

#include "zkmedia/ImageInfo.h"
#include "zkmedia/PersistFile.h"

// A picture file with its geometry.
class ZKMEDIA_API CImageReader : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CImageReader)
public:
    static constexpr LONG kType = ZkFourCC("imrd");

    CImageReader();
    CImageReader(const CImageReader& other);
    ~CImageReader() override;
    CImageReader& operator=(const CImageReader& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CPersistFile& GetInputFile() { return mInputFile; }
    // A reference to the embedded member, valid no longer than the reader itself.
    CImageInfo& GetImageInfo() { return mImageInfo; }

protected:
    CPersistFile mInputFile;
    CImageInfo mImageInfo;
};
