#pragma once

#include "zkmedia/MediaObject.h"

// A persisted file path. Paths are POSIX paths: the validator turns every
// '\' into '/'. A path holds at most kMaxPath bytes; a longer one is
// refused and the stored path stays.
class ZKMEDIA_API CPersistFile : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CPersistFile)
public:
    static constexpr LONG kType = ZkFourCC("pssf");
    static constexpr LONG kFilePathChanged = ZkFourCC("pssg");
    static constexpr size_t kMaxPath = 259;

    CPersistFile();
    CPersistFile(const CPersistFile& other);
    ~CPersistFile() override;
    CPersistFile& operator=(const CPersistFile& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual CString ValidateFilePath(const char* value);
    virtual void SideEffectFilePathChanged() {}

    bool SetFilePath(const char* value);
    CString& GetFilePath() { return mFilePath; }

    // The file name with its extension, without the directory.
    CString GetFileNameOnly();
    CString GetFileNameWithoutExtension();
    // The directory part, without the last separator.
    CString GetPathOnly();
    // Sets the path with its extension replaced (see UFileUtils).
    void ReplaceExtension(const char* extension);

protected:
    CString mFilePath;
};
