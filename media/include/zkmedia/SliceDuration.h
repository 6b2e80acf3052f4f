#pragma once

#include "zkmedia/Duration.h"

// One slice of a video slicing document. LinkNext ties the slice's end to
// the start of the slice after it; the document keeps the two equal.
class ZKMEDIA_API CSliceDuration : public CDuration {
    ZKMEDIA_PERSIST_STUBS(CSliceDuration)
public:
    static constexpr LONG kType = ZkFourCC("sldu");
    static constexpr LONG kLinkNextChanged = ZkFourCC("sldv");

    CSliceDuration();
    CSliceDuration(const CSliceDuration& other);
    ~CSliceDuration() override;
    CSliceDuration& operator=(const CSliceDuration& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual bool ValidateLinkNext(bool value) { return value; }
    virtual void SideEffectLinkNextChanged() {}

    bool SetLinkNext(bool value);
    bool GetLinkNext() const { return mLinkNext; }

protected:
    bool mLinkNext;
};
