#pragma once

#include "zkmedia/MediaFile.h"

// A source file with the name of the file its conversion produces. The
// target keeps its own base name once it has one and follows the source's
// name while it is empty; its extension follows Extension.
class ZKMEDIA_API CConversionMediaFile : public CMediaFile {
    ZKMEDIA_PERSIST_STUBS(CConversionMediaFile)
public:
    static constexpr LONG kType = ZkFourCC("cvmf");
    static constexpr LONG kExtensionChanged = ZkFourCC("cvmg");
    static constexpr LONG kTargetFileChanged = ZkFourCC("cvmh");

    CConversionMediaFile();
    CConversionMediaFile(const CConversionMediaFile& other);
    ~CConversionMediaFile() override;
    CConversionMediaFile& operator=(const CConversionMediaFile& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    void SideEffectFilePathChanged() override;

    virtual CString ValidateExtension(const char* value) { return value ? value : ""; }
    virtual void SideEffectExtensionChanged();
    virtual CString ValidateTargetFile(const char* value) { return value ? value : ""; }
    virtual void SideEffectTargetFileChanged() {}

    bool SetExtension(const char* value);
    bool SetTargetFile(const char* value);
    CString& GetExtension() { return mExtension; }
    CString& GetTargetFile() { return mTargetFile; }

    void ResetTargetFileName();

protected:
    CString mExtension;
    CString mTargetFile;
};
