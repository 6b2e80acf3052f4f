#pragma once

#include "zkbase/AspectRatioConverter.h"
#include "zkbase/VideoConverter.h"
#include "zkbase/VideoScaling.h"

// A converter that places the picture by its scaling mode and the two
// display aspect ratios before each frame: scale to fit stretches the whole
// input over the whole output, pan and scan crops the input to fill the
// output, letterbox shrinks the output rectangle (the scaler blacks the
// rest).
class ZKBASE_API CAutoVideoConverter : public CVideoConverter {
public:
    CAutoVideoConverter();
    ~CAutoVideoConverter() override;

    void SetVideoScaling(TVideoScaling scaling);
    void SetInputAspectRatio(double ratio);
    void SetOutputAspectRatio(double ratio);
    TVideoScaling GetVideoScaling() const { return mVideoScaling; }
    double GetInputAspectRatio() const { return mInputAspectRatio; }
    double GetOutputAspectRatio() const { return mOutputAspectRatio; }

    void Initialize() override;
    virtual void ScaleToOutput();
    void ScaleToOutputScaleToFit();
    void ScaleToOutputPanScan();
    void ScaleToOutputLetterBox();

protected:
    TVideoScaling mVideoScaling;
    double mInputAspectRatio;
    double mOutputAspectRatio;
};
