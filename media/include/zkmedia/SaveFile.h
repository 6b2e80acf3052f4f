#pragma once

#include "zkmedia/PersistFile.h"

// An output file: its path, whether it goes to the input's directory, and
// what happens when it exists already.
class ZKMEDIA_API CSaveFile : public CPersistFile {
    ZKMEDIA_PERSIST_STUBS(CSaveFile)
public:
    static constexpr LONG kType = ZkFourCC("svsf");
    static constexpr LONG kSameDirectoryChanged = ZkFourCC("svsh");
    static constexpr LONG kFileReplaceChanged = ZkFourCC("svsi");

    CSaveFile();
    CSaveFile(const CSaveFile& other);
    ~CSaveFile() override;
    CSaveFile& operator=(const CSaveFile& other);
    // Takes the path; SameDirectory becomes false and FileReplace ask.
    CSaveFile& operator=(const CPersistFile& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual bool ValidateSameDirectory(bool value) { return value; }
    // Passes FileReplace through its setter again, so that a validator that
    // depends on SameDirectory re-judges it.
    virtual void SideEffectSameDirectoryChanged();
    virtual EFileReplace ValidateFileReplace(EFileReplace value) { return value; }
    virtual void SideEffectFileReplaceChanged() {}

    bool SetSameDirectory(bool value);
    bool SetFileReplace(EFileReplace value);
    bool GetSameDirectory() const { return mSameDirectory; }
    EFileReplace GetFileReplace() const { return mFileReplace; }

protected:
    bool mSameDirectory;
    EFileReplace mFileReplace;
};
