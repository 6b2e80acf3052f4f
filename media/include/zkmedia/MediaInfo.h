/*
 * Holds the container type as a persisted object of its own, so that others, such as the file name
 * monitors, can listen to it and adapt file extensions when it changes.
 */
#pragma once

#include "zkmedia/MediaObject.h"

// The container of a format.
class ZKMEDIA_API CMediaInfo : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CMediaInfo)
public:
    static constexpr LONG kType = ZkFourCC("mdif");
    static constexpr LONG kSplitterTypeChanged = ZkFourCC("mdig");

    CMediaInfo();
    CMediaInfo(const CMediaInfo& other);
    ~CMediaInfo() override;
    CMediaInfo& operator=(const CMediaInfo& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // ESplitterType is an alias of LONG, so values outside the enumeration compile and pass here
    // too.
    virtual ESplitterType ValidateSplitterType(ESplitterType value) { return value; }
    virtual void SideEffectSplitterTypeChanged() {}

    bool SetSplitterType(ESplitterType value);
    ESplitterType GetSplitterType() const { return mSplitterType; }

protected:
    ESplitterType mSplitterType;
};
