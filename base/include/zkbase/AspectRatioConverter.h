#pragma once

#include "zkbase/ZkBaseExport.h"

// A rectangle of a frame, in pixels.
class ZKBASE_API CArea {
public:
    CArea() : mLeft(0), mTop(0), mWidth(0), mHeight(0) {}
    CArea(const CArea& other) = default;
    virtual ~CArea() = default;
    CArea& operator=(const CArea& other) = default;

    void SetLeft(USHORT v) { mLeft = v; }
    void SetTop(USHORT v) { mTop = v; }
    void SetWidth(USHORT v) { mWidth = v; }
    void SetHeight(USHORT v) { mHeight = v; }
    USHORT GetLeft() const { return mLeft; }
    USHORT GetTop() const { return mTop; }
    USHORT GetWidth() const { return mWidth; }
    USHORT GetHeight() const { return mHeight; }
    USHORT GetXCenter() const { return static_cast<USHORT>(mLeft + mWidth / 2); }
    USHORT GetYCenter() const { return static_cast<USHORT>(mTop + mHeight / 2); }

private:
    USHORT mLeft;
    USHORT mTop;
    USHORT mWidth;
    USHORT mHeight;
};

// Places a picture when the input and output display aspect ratios
// (width / height) differ. Every placement answers false, leaving its
// rectangles untouched, when the original or the target width is 0.
class ZKBASE_API CAspectRatioConverter {
public:
    CAspectRatioConverter();
    CAspectRatioConverter(const CAspectRatioConverter& other) = default;
    virtual ~CAspectRatioConverter() = default;
    CAspectRatioConverter& operator=(const CAspectRatioConverter& other) = default;

    void SetOriginalRect(double aspectRatio, USHORT width, USHORT height);
    void SetTargetRect(double aspectRatio, USHORT width, USHORT height);

    // The part of the input to show so that it fills the whole output.
    bool GetPanScanInputRect(CArea& input) const;
    // The part of the output that shows the whole input.
    bool GetLetterBoxOutputRect(CArea& output) const;
    // Input and output rectangles that show at least the wanted region of
    // the input at the output's aspect ratio.
    bool GetInclusiveIoRect(const CArea& wanted, CArea& input, CArea& output) const;

private:
    double mInputAspectRatio;
    double mOutputAspectRatio;
    USHORT mOriginalWidth;
    USHORT mOriginalHeight;
    USHORT mTargetWidth;
    USHORT mTargetHeight;
};
