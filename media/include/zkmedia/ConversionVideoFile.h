/*
 * Adds a picture size, a frame rate and three aspect ratios to a source file that already carries
 * its format and its target name. Each of these values has a non-virtual setter, a virtual
 * validator, a virtual side-effect hook and a change code, so a derived class restricts a value or
 * reacts to it by overriding the hooks, not the setter. The side-effect hooks are empty here, so
 * unlike those of CImageInfo they derive no ratio from the size.
 */
#pragma once

#include "zkmedia/ConversionMediaFile.h"

// A conversion source with the picture of its conversion.
class ZKMEDIA_API CConversionVideoFile : public CConversionMediaFile {
    ZKMEDIA_PERSIST_STUBS(CConversionVideoFile)
public:
    // IsInstanceOf also accepts the ancestors' codes, so an object of this class answers to
    // 'cvvf', 'cvmf' and 'mdfl'.
    static constexpr LONG kType = ZkFourCC("cvvf");
    static constexpr LONG kWidthChanged = ZkFourCC("cvvg");
    static constexpr LONG kHeightChanged = ZkFourCC("cvvh");
    static constexpr LONG kFrameRateChanged = ZkFourCC("cvvi");
    static constexpr LONG kOriginalAspectRatioChanged = ZkFourCC("cvvj");
    static constexpr LONG kInputAspectRatioChanged = ZkFourCC("cvvk");
    static constexpr LONG kOutputAspectRatioChanged = ZkFourCC("cvvl");

    CConversionVideoFile();
    CConversionVideoFile(const CConversionVideoFile& other);
    ~CConversionVideoFile() override;
    CConversionVideoFile& operator=(const CConversionVideoFile& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // The parameter is 16 bits wide, so a larger int is cut before the validator sees it: 65537
    // arrives as 1.
    virtual USHORT ValidateWidth(USHORT value) { return value; }
    virtual void SideEffectWidthChanged() {}
    virtual USHORT ValidateHeight(USHORT value) { return value; }
    virtual void SideEffectHeightChanged() {}
    // Rates of 0 or below (and a rate that is not a number) become 0.
    virtual double ValidateFrameRate(double value);
    virtual void SideEffectFrameRateChanged() {}
    // Ratios are not snapped: 1.7778 stays 1.7778 here, while CImageInfo turns it into 16/9.
    virtual double ValidateOriginalAspectRatio(double value) { return value; }
    virtual void SideEffectOriginalAspectRatioChanged() {}
    virtual double ValidateInputAspectRatio(double value) { return value; }
    virtual void SideEffectInputAspectRatioChanged() {}
    virtual double ValidateOutputAspectRatio(double value) { return value; }
    virtual void SideEffectOutputAspectRatioChanged() {}

    bool SetWidth(USHORT value);
    bool SetHeight(USHORT value);
    bool SetFrameRate(double value);
    bool SetOriginalAspectRatio(double value);
    bool SetInputAspectRatio(double value);
    bool SetOutputAspectRatio(double value);
    USHORT GetWidth() const { return mWidth; }
    USHORT GetHeight() const { return mHeight; }
    double GetFrameRate() const { return mFrameRate; }
    double GetOriginalAspectRatio() const { return mOriginalAspectRatio; }
    double GetInputAspectRatio() const { return mInputAspectRatio; }
    double GetOutputAspectRatio() const { return mOutputAspectRatio; }

protected:
    USHORT mWidth;
    USHORT mHeight;
    double mFrameRate;
    double mOriginalAspectRatio;
    double mInputAspectRatio;
    double mOutputAspectRatio;
};
