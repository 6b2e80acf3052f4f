#pragma once

#include "zkmedia/MediaObject.h"

// The geometry of a picture. AspectRatio is width / height of the picture;
// values within 0.0001 of 4/3 or 16/9 snap to them. While the ratio is 0, a
// size with both sides non-zero sets it.
class ZKMEDIA_API CImageInfo : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CImageInfo)
public:
    static constexpr LONG kType = ZkFourCC("iinf");
    static constexpr LONG kWidthChanged = ZkFourCC("iing");
    static constexpr LONG kHeightChanged = ZkFourCC("iinh");
    static constexpr LONG kAspectRatioChanged = ZkFourCC("iink");

    CImageInfo();
    CImageInfo(const CImageInfo& other);
    ~CImageInfo() override;
    CImageInfo& operator=(const CImageInfo& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual USHORT ValidateWidth(USHORT value) { return value; }
    virtual void SideEffectWidthChanged();
    virtual USHORT ValidateHeight(USHORT value) { return value; }
    virtual void SideEffectHeightChanged();
    virtual double ValidateAspectRatio(double value);
    virtual void SideEffectAspectRatioChanged() {}

    bool SetWidth(USHORT value);
    bool SetHeight(USHORT value);
    bool SetAspectRatio(double value);
    USHORT GetWidth() const { return mWidth; }
    USHORT GetHeight() const { return mHeight; }
    double GetAspectRatio() const { return mAspectRatio; }

protected:
    void AspectFromSize();

    USHORT mWidth;
    USHORT mHeight;
    double mAspectRatio;
};
