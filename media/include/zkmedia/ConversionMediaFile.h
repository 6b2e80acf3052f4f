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

    virtual std::string ValidateExtension(const char* value) { return value ? value : ""; }
    virtual void SideEffectExtensionChanged();
    virtual std::string ValidateTargetFile(const char* value) { return value ? value : ""; }
    virtual void SideEffectTargetFileChanged() {}

    bool SetExtension(const char* value);
    bool SetTargetFile(const char* value);
    std::string& GetExtension() { return mExtension; }
    std::string& GetTargetFile() { return mTargetFile; }

    void ResetTargetFileName();

protected:
    std::string mExtension;
    std::string mTargetFile;
};
