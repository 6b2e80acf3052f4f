#pragma once

#include "zkmedia/ImageInfo.h"

// Picture geometry plus the stream's coding, timing and original shape.
class ZKMEDIA_API CVideoInfo : public CImageInfo {
    ZKMEDIA_PERSIST_STUBS(CVideoInfo)
public:
    static constexpr LONG kType = ZkFourCC("vinf");
    static constexpr LONG kVideoTypeChanged = ZkFourCC("vinf");
    static constexpr LONG kFrameRateChanged = ZkFourCC("vini");
    static constexpr LONG kOriginalAspectRatioChanged = ZkFourCC("vinj");

    CVideoInfo();
    CVideoInfo(const CVideoInfo& other);
    ~CVideoInfo() override;
    CVideoInfo& operator=(const CVideoInfo& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual EVideoType ValidateVideoType(EVideoType value) { return value; }
    virtual void SideEffectVideoTypeChanged() {}
    // Rates of 0 or below (and a rate that is not a number) become 0.
    virtual double ValidateFrameRate(double value);
    virtual void SideEffectFrameRateChanged() {}
    virtual double ValidateOriginalAspectRatio(double value);
    // Sets AspectRatio to the new original ratio.
    virtual void SideEffectOriginalAspectRatioChanged();

    bool SetVideoType(EVideoType value);
    bool SetFrameRate(double value);
    bool SetOriginalAspectRatio(double value);
    EVideoType GetVideoType() const { return mVideoType; }
    double GetFrameRate() const { return mFrameRate; }
    double GetOriginalAspectRatio() const { return mOriginalAspectRatio; }

protected:
    EVideoType mVideoType;
    double mFrameRate;
    double mOriginalAspectRatio;
};
