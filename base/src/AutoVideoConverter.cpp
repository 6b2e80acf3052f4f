/*
 * Decides which part of the source picture is read and which part of the target is written, before
 * the base converter sets itself up. A changed scaling mode or aspect ratio calls Reset, and
 * Initialize works out both rectangles from the current settings. The input ratio goes with the
 * original size, the output ratio with the target size.
 */
#include "zkbase/AutoVideoConverter.h"

CAutoVideoConverter::CAutoVideoConverter()
    : mVideoScaling(kVideoLetterBox), mInputAspectRatio(4.0 / 3.0), mOutputAspectRatio(4.0 / 3.0)
{
}

CAutoVideoConverter::~CAutoVideoConverter() = default;

void CAutoVideoConverter::SetVideoScaling(TVideoScaling scaling)
{
    // Setting the same mode again does not cause another Reset.
    if (scaling != mVideoScaling) {
        mVideoScaling = scaling;
        Reset();
    }
}

void CAutoVideoConverter::SetInputAspectRatio(double ratio)
{
    if (ratio != mInputAspectRatio) {
        mInputAspectRatio = ratio;
        Reset();
    }
}

void CAutoVideoConverter::SetOutputAspectRatio(double ratio)
{
    if (ratio != mOutputAspectRatio) {
        mOutputAspectRatio = ratio;
        Reset();
    }
}

void CAutoVideoConverter::Initialize()
{
    // The rectangles are in place before the base Initialize runs.
    ScaleToOutput();
    CVideoConverter::Initialize();
}

void CAutoVideoConverter::ScaleToOutput()
{
    // With equal ratios there is nothing to crop or pad, so the plain stretch serves every mode.
    // The comparison is exact: 4.0 / 3.0 and 1.333 count as different.
    if (mVideoScaling == kVideoScaleToFit || mInputAspectRatio == mOutputAspectRatio)
        ScaleToOutputScaleToFit();
    else if (mVideoScaling == kVideoPanAndScan)
        ScaleToOutputPanScan();
    else
        ScaleToOutputLetterBox();
}

// Like the two other modes, this assigns all eight rectangle fields, so nothing from an earlier
// mode remains.
void CAutoVideoConverter::ScaleToOutputScaleToFit()
{
    mInputX = 0;
    mInputY = 0;
    mInputWidth = mOriginalWidth;
    mInputHeight = mOriginalHeight;
    mOutputX = 0;
    mOutputY = 0;
    mOutputWidth = mTargetWidth;
    mOutputHeight = mTargetHeight;
}

// Covers the whole target and narrows the input rectangle instead, so source edges may be lost.
void CAutoVideoConverter::ScaleToOutputPanScan()
{
    mOutputX = 0;
    mOutputY = 0;
    mOutputWidth = mTargetWidth;
    mOutputHeight = mTargetHeight;
    CAspectRatioConverter ratio;
    ratio.SetOriginalRect(mInputAspectRatio, mOriginalWidth, mOriginalHeight);
    ratio.SetTargetRect(mOutputAspectRatio, mTargetWidth, mTargetHeight);
    CArea input;
    ratio.GetPanScanInputRect(input);
    mInputX = input.GetLeft();
    mInputY = input.GetTop();
    mInputWidth = input.GetWidth();
    mInputHeight = input.GetHeight();
}

// The reverse of pan and scan: the whole source is read, and the output rectangle gives way.
void CAutoVideoConverter::ScaleToOutputLetterBox()
{
    mInputX = 0;
    mInputY = 0;
    mInputWidth = mOriginalWidth;
    mInputHeight = mOriginalHeight;
    CAspectRatioConverter ratio;
    ratio.SetOriginalRect(mInputAspectRatio, mOriginalWidth, mOriginalHeight);
    ratio.SetTargetRect(mOutputAspectRatio, mTargetWidth, mTargetHeight);
    CArea output;
    ratio.GetLetterBoxOutputRect(output);
    mOutputX = output.GetLeft();
    mOutputY = output.GetTop();
    mOutputWidth = output.GetWidth();
    mOutputHeight = output.GetHeight();
}
