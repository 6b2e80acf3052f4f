#pragma once

#include "zkbase/VideoScaler.h"

// Turns one frame into another: a rectangle of the input, in one colour
// format, resized into a rectangle of the output in another, turned over
// when the two row orders differ. It runs one scaler for the pair of
// formats, or two joined by an intermediate frame when an enlarging
// conversion crosses between RGB and YUV (colour is converted at the
// smaller size) or the output is the palette format (through AYUV).
// The converter owns its scalers and the intermediate frame; the frames and
// the mask belong to the caller. It is not copyable.
class ZKBASE_API CVideoConverter {
public:
    CVideoConverter();
    CVideoConverter(const CVideoConverter&) = delete;
    CVideoConverter& operator=(const CVideoConverter&) = delete;
    virtual ~CVideoConverter();

    virtual void Reset();
    virtual void Convert(const BYTE* input, BYTE* output, double time);
    virtual void Initialize();
    virtual bool NeedBridge(EColorFormat& format, USHORT& width, USHORT& height);
    virtual void InitializeScalers();
    virtual void InitializeWithBridge(EColorFormat format, USHORT width, USHORT height);
    virtual void InitializeWithoutBridge();
    virtual void CopyInputInfo(CVideoScaler* scaler);
    virtual void CopyOutputInfo(CVideoScaler* scaler);
    virtual void ScaleWithBridge(const BYTE* input, BYTE* output);
    virtual void ScaleWithoutBridge(const BYTE* input, BYTE* output);

    void SetOriginalWidth(USHORT width);
    void SetOriginalHeight(USHORT height);
    void SetInputX(USHORT x);
    void SetInputY(USHORT y);
    void SetInputWidth(USHORT width);
    void SetInputHeight(USHORT height);
    void SetInputImageWidth(USHORT width);
    void SetInputImageHeight(USHORT height);
    void SetTargetWidth(USHORT width);
    void SetTargetHeight(USHORT height);
    void SetOutputX(USHORT x);
    void SetOutputY(USHORT y);
    void SetOutputWidth(USHORT width);
    void SetOutputHeight(USHORT height);
    void SetOutputImageWidth(USHORT width);
    void SetOutputImageHeight(USHORT height);
    void SetInputColor(EColorFormat format);
    void SetOutputColor(EColorFormat format);
    void SetInputTopDown(bool topDown) { mInputTopDown = topDown; }
    void SetOutputTopDown(bool topDown) { mOutputTopDown = topDown; }
    void SetFlip(bool flip);
    void SetInputFormat(EColorFormat format, USHORT width, USHORT height);
    void SetOutputFormat(EColorFormat format, USHORT width, USHORT height);
    void SetMask(BYTE* mask) { mMask = mask; }

    USHORT GetOriginalWidth() const { return mOriginalWidth; }
    USHORT GetOriginalHeight() const { return mOriginalHeight; }
    USHORT GetInputX() const { return mInputX; }
    USHORT GetInputY() const { return mInputY; }
    USHORT GetInputWidth() const { return mInputWidth; }
    USHORT GetInputHeight() const { return mInputHeight; }
    USHORT GetTargetWidth() const { return mTargetWidth; }
    USHORT GetTargetHeight() const { return mTargetHeight; }
    USHORT GetOutputX() const { return mOutputX; }
    USHORT GetOutputY() const { return mOutputY; }
    USHORT GetOutputWidth() const { return mOutputWidth; }
    USHORT GetOutputHeight() const { return mOutputHeight; }
    EColorFormat GetInputColor() const { return mInputColor; }
    EColorFormat GetOutputColor() const { return mOutputColor; }
    bool GetInputTopDown() const { return mInputTopDown; }
    bool GetOutputTopDown() const { return mOutputTopDown; }
    bool GetFlip() const { return mFlip; }
    // The scalers built for the current settings (null while unbuilt).
    CVideoScaler* GetFirstScaler() const { return mFirstScaler; }
    CVideoScaler* GetSecondScaler() const { return mSecondScaler; }

    static ULONG GetBufferSize(EColorFormat format, USHORT width, USHORT height);
    ULONG GetOutputBufferSize() const;
    void BuildScalers(bool bridge, EColorFormat bridgeFormat);
    // A new scaler for the pair, owned by the caller; null when memory ran out.
    static CVideoScaler* BuildScaler(EColorFormat input, EColorFormat output);

protected:
    USHORT mOriginalWidth;
    USHORT mOriginalHeight;
    USHORT mInputX;
    USHORT mInputY;
    USHORT mInputWidth;
    USHORT mInputHeight;
    USHORT mInputImageWidth;
    USHORT mInputImageHeight;
    USHORT mTargetWidth;
    USHORT mTargetHeight;
    USHORT mOutputX;
    USHORT mOutputY;
    USHORT mOutputWidth;
    USHORT mOutputHeight;
    USHORT mOutputImageWidth;
    USHORT mOutputImageHeight;
    EColorFormat mInputColor;
    EColorFormat mOutputColor;
    bool mInputTopDown;
    bool mOutputTopDown;
    bool mFlip;
    CVideoScaler* mFirstScaler;
    CVideoScaler* mSecondScaler;
    BYTE* mBridgeBuffer;
    BYTE* mMask;

private:
    void DeleteScalers();
};
