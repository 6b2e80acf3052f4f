#pragma once

#include "zkbase/VideoScaling.h"
#include "zkmedia/VideoInfo.h"

// The picture that an output writes and how the input is fitted into it.
// Widths and heights below 32 become 32, frame rates of 2.5 or below 2.5.
class ZKMEDIA_API CVideoOutput : public CVideoInfo {
    ZKMEDIA_PERSIST_STUBS(CVideoOutput)
public:
    static constexpr LONG kType = ZkFourCC("vout");
    static constexpr LONG kKeepSizeChanged = ZkFourCC("voux");
    static constexpr LONG kKeepFrameRateChanged = ZkFourCC("vouy");
    static constexpr LONG kRegulateTimecodeChanged = ZkFourCC("vouz");
    static constexpr LONG kSizingChanged = ZkFourCC("vouu");
    static constexpr LONG kScalingChanged = ZkFourCC("vou{");

    static constexpr USHORT kMinSide = 32;
    static constexpr double kMinFrameRate = 2.5;

    CVideoOutput();
    CVideoOutput(const CVideoOutput& other);
    ~CVideoOutput() override;
    CVideoOutput& operator=(const CVideoOutput& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    USHORT ValidateWidth(USHORT value) override;
    USHORT ValidateHeight(USHORT value) override;
    double ValidateFrameRate(double value) override;

    virtual bool ValidateKeepSize(bool value) { return value; }
    virtual void SideEffectKeepSizeChanged() {}
    virtual bool ValidateKeepFrameRate(bool value) { return value; }
    virtual void SideEffectKeepFrameRateChanged() {}
    virtual bool ValidateRegulateTimecode(bool value) { return value; }
    virtual void SideEffectRegulateTimecodeChanged() {}
    virtual ESizeType ValidateSizing(ESizeType value) { return value; }
    // A fixed-size sizing turns KeepSize off.
    virtual void SideEffectSizingChanged();
    virtual TVideoScaling ValidateScaling(TVideoScaling value) { return value; }
    virtual void SideEffectScalingChanged() {}

    bool SetKeepSize(bool value);
    bool SetKeepFrameRate(bool value);
    bool SetRegulateTimecode(bool value);
    bool SetSizing(ESizeType value);
    bool SetScaling(TVideoScaling value);
    bool GetKeepSize() const { return mKeepSize; }
    bool GetKeepFrameRate() const { return mKeepFrameRate; }
    bool GetRegulateTimecode() const { return mRegulateTimecode; }
    ESizeType GetSizing() const { return mSizing; }
    TVideoScaling GetScaling() const { return mScaling; }

    // Presets the output for a disc standard and television system; `kind`
    // picks one of the DVD sizes (0 to 3).
    void ShortCut(EDiscType disc, ETvType tv, int kind);

protected:
    bool mKeepSize;
    bool mKeepFrameRate;
    bool mRegulateTimecode;
    ESizeType mSizing;
    TVideoScaling mScaling;
};
