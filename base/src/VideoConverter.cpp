/*
 * Scales a video frame and changes its colour format, using one scaler or two joined by an
 * intermediate frame called the bridge. Setters store the geometry and formats, and a real change
 * deletes the scalers. Convert works out the flip, has Initialize rebuild whatever is missing and
 * then runs the scalers, so frames with unchanged settings reuse them. A null mFirstScaler is the
 * sign that nothing is built; the second scaler and the buffer go with a bridge.
 */
#include "zkbase/VideoConverter.h"

#include "Rgb16toYuvVideoScaler.h"
#include "RgbtoRgb16VideoScaler.h"
#include "ScalerSupport.h"
#include "YuvtoPaletteVideoScaler.h"
#include "YuvtoRgb16VideoScaler.h"
#include "zkbase/Rgb16VideoScaler.h"
#include "zkbase/Rgb16toRgbVideoScaler.h"
#include "zkbase/RgbVideoScaler.h"
#include "zkbase/RgbtoYuvVideoScaler.h"
#include "zkbase/YuvVideoScaler.h"
#include "zkbase/YuvtoRgbVideoScaler.h"

#include <new>

namespace {

bool IsRgb16(EColorFormat f)
{
    return f == kColorRgb555 || f == kColorRgb565;
}

bool IsRgb(EColorFormat f)
{
    // Both range tests rely on the order of EColorFormat: a format placed between these bounds
    // counts as RGB.
    return f >= kColorRgb24 && f <= kColorRgb32;
}

bool IsRgbFamily(EColorFormat f)
{
    return f >= kColorRgb555 && f <= kColorRgb32;
}

}  // namespace

CVideoConverter::CVideoConverter()
    : mOriginalWidth(0), mOriginalHeight(0), mInputX(0), mInputY(0), mInputWidth(0), mInputHeight(0),
      mInputImageWidth(0), mInputImageHeight(0), mTargetWidth(320), mTargetHeight(240), mOutputX(0), mOutputY(0),
      mOutputWidth(320), mOutputHeight(240), mOutputImageWidth(0), mOutputImageHeight(0), mInputColor(kColorNone),
      mOutputColor(kColorNone), mInputTopDown(true), mOutputTopDown(true), mFlip(false), mFirstScaler(nullptr),
      mSecondScaler(nullptr), mBridgeBuffer(nullptr), mMask(nullptr)
{
    // The colour tables are shared by all converters and are filled here just if that has not yet
    // happened.
    zkscaler::InitializeColorSpace();
}

CVideoConverter::~CVideoConverter()
{
    DeleteScalers();
}

void CVideoConverter::DeleteScalers()
{
    delete mFirstScaler;
    delete mSecondScaler;
    delete[] mBridgeBuffer;
    // Initialize takes a null first scaler as the order to build, and cleared pointers let this
    // run again without a double delete. mMask is not deleted here.
    mFirstScaler = nullptr;
    mSecondScaler = nullptr;
    mBridgeBuffer = nullptr;
}

void CVideoConverter::Reset()
{
    DeleteScalers();
}

void CVideoConverter::SetOriginalWidth(USHORT width)
{
    if (width == mOriginalWidth)
        return;
    mOriginalWidth = width;
    // A new width puts the input rectangle back to the full width, so a crop has to be set after
    // the frame size; setting the same width again keeps the crop.
    mInputX = 0;
    mInputWidth = width;
    Reset();
}

void CVideoConverter::SetOriginalHeight(USHORT height)
{
    if (height == mOriginalHeight)
        return;
    mOriginalHeight = height;
    mInputY = 0;
    mInputHeight = height;
    Reset();
}

void CVideoConverter::SetTargetWidth(USHORT width)
{
    if (width == mTargetWidth)
        return;
    mTargetWidth = width;
    // As on the input side, a new target width discards the horizontal output rectangle, so
    // SetOutputX and SetOutputWidth belong after it.
    mOutputX = 0;
    mOutputWidth = width;
    Reset();
}

void CVideoConverter::SetTargetHeight(USHORT height)
{
    if (height == mTargetHeight)
        return;
    mTargetHeight = height;
    mOutputY = 0;
    mOutputHeight = height;
    Reset();
}

// Each generated setter rebuilds only on a real change, which makes it cheap to repeat the same
// settings before every frame. The rectangles are stored without being compared with the frame
// size.
#define ZK_CONVERTER_SETTER(name, type, field) \
    void CVideoConverter::name(type value)     \
    {                                          \
        if (value != field) {                  \
            field = value;                     \
            Reset();                           \
        }                                      \
    }

ZK_CONVERTER_SETTER(SetInputX, USHORT, mInputX)
ZK_CONVERTER_SETTER(SetInputY, USHORT, mInputY)
ZK_CONVERTER_SETTER(SetInputWidth, USHORT, mInputWidth)
ZK_CONVERTER_SETTER(SetInputHeight, USHORT, mInputHeight)
ZK_CONVERTER_SETTER(SetInputImageWidth, USHORT, mInputImageWidth)
ZK_CONVERTER_SETTER(SetInputImageHeight, USHORT, mInputImageHeight)
ZK_CONVERTER_SETTER(SetOutputX, USHORT, mOutputX)
ZK_CONVERTER_SETTER(SetOutputY, USHORT, mOutputY)
ZK_CONVERTER_SETTER(SetOutputWidth, USHORT, mOutputWidth)
ZK_CONVERTER_SETTER(SetOutputHeight, USHORT, mOutputHeight)
ZK_CONVERTER_SETTER(SetOutputImageWidth, USHORT, mOutputImageWidth)
ZK_CONVERTER_SETTER(SetOutputImageHeight, USHORT, mOutputImageHeight)
ZK_CONVERTER_SETTER(SetInputColor, EColorFormat, mInputColor)
ZK_CONVERTER_SETTER(SetOutputColor, EColorFormat, mOutputColor)

#undef ZK_CONVERTER_SETTER

void CVideoConverter::SetFlip(bool flip)
{
    if (flip == mFlip)
        return;
    mFlip = flip;
    DeleteScalers();
}

void CVideoConverter::SetInputFormat(EColorFormat format, USHORT width, USHORT height)
{
    // The size setters return early on equal values, so repeating the same format leaves both the
    // scalers and any crop in place.
    SetInputColor(format);
    SetOriginalWidth(width);
    SetOriginalHeight(height);
}

void CVideoConverter::SetOutputFormat(EColorFormat format, USHORT width, USHORT height)
{
    SetOutputColor(format);
    SetTargetWidth(width);
    SetTargetHeight(height);
}

ULONG CVideoConverter::GetBufferSize(EColorFormat format, USHORT width, USHORT height)
{
    const ULONG w = width, h = height;
    switch (format) {
    case kColorRgb555:
    case kColorRgb565:
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu: return w * h * 2;
    // Rows are padded to a multiple of four bytes: 5 pixels are 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    case kColorRgb24: return h * ((3 * w + 3) & ~3u);
    case kColorRgbx32:
    case kColorXbgr32:
    case kColorRgba32:
    case kColorRgb32:
    case kColorAyuv: return w * h * 4;
    case kColorIyuv:
    // A full plane of Y and two planes of a quarter each: 4 x 4 pixels take 24 bytes.
    case kColorYv12: return w * h * 3 / 2;
    // Here the two colour planes hold a sixteenth each, so 16 x 16 pixels take 256 + 32 = 288
    // bytes.
    case kColorYvu9: return w * h * 9 / 8;
    default: return w * h;
    }
}

ULONG CVideoConverter::GetOutputBufferSize() const
{
    // The image size replaces the target size just when both of its sides are set; one side alone
    // is ignored.
    if (mOutputImageWidth && mOutputImageHeight)
        return GetBufferSize(mOutputColor, mOutputImageWidth, mOutputImageHeight);
    return GetBufferSize(mOutputColor, mTargetWidth, mTargetHeight);
}

CVideoScaler* CVideoConverter::BuildScaler(EColorFormat input, EColorFormat output)
{
    // The input is not looked at for palette output, because NeedBridge puts an AYUV frame in
    // front of it.
    if (output == kColorPalette8)
        return new (std::nothrow) CYuvtoPaletteVideoScaler;
    if (IsRgb16(output)) {
        if (IsRgb16(input))
            return new (std::nothrow) CRgb16VideoScaler;
        if (IsRgb(input))
            return new (std::nothrow) CRgbtoRgb16VideoScaler;
        return new (std::nothrow) CYuvtoRgb16VideoScaler;
    }
    if (IsRgb(output)) {
        if (IsRgb16(input))
            return new (std::nothrow) CRgb16toRgbVideoScaler;
        if (IsRgb(input))
            return new (std::nothrow) CRgbVideoScaler;
        return new (std::nothrow) CYuvtoRgbVideoScaler;
    }
    if (IsRgb16(input))
        return new (std::nothrow) CRgb16toYuvVideoScaler;
    if (IsRgb(input))
        return new (std::nothrow) CRgbtoYuvVideoScaler;
    // A format outside both RGB groups is treated as YUV throughout, so this last case takes
    // whatever the tests above let through. Like the others it returns null when memory runs out.
    return new (std::nothrow) CYuvVideoScaler;
}

void CVideoConverter::BuildScalers(bool bridge, EColorFormat bridgeFormat)
{
    // The old scalers must go first, since the assignments below overwrite their pointers.
    Reset();
    if (bridge) {
        mFirstScaler = BuildScaler(mInputColor, bridgeFormat);
        mSecondScaler = BuildScaler(bridgeFormat, mOutputColor);
    } else {
        mFirstScaler = BuildScaler(mInputColor, mOutputColor);
    }
}

bool CVideoConverter::NeedBridge(EColorFormat& format, USHORT& width, USHORT& height)
{
    // Palette output goes through an AYUV frame of the target size whatever the input is, so the
    // first scaler brings the picture to that size.
    if (mOutputColor == kColorPalette8) {
        format = kColorAyuv;
        width = mTargetWidth;
        height = mTargetHeight;
        return true;
    }
    format = mOutputColor;
    // Within one colour family a single scaler does the whole job; width and height are then left
    // as they were.
    if (IsRgbFamily(mInputColor) == IsRgbFamily(mOutputColor))
        return false;
    // When the picture grows across families, colours are converted at the smaller size and the
    // second scaler enlarges within the output format. From 320 x 240 YUV to 640 x 480 RGB the
    // bridge is 320 x 240 RGB, so 76800 pixels are converted instead of 307200.
    if (mTargetWidth > mOriginalWidth) {
        width = mOriginalWidth;
        // A height that shrinks is already reduced in the first step: 320 x 480 to 640 x 240 gets
        // a bridge of 320 x 240.
        height = mOriginalHeight < mTargetHeight ? mOriginalHeight : mTargetHeight;
        return true;
    }
    // Here the width does not grow, so the first scaler brings it to the target and the second one
    // stretches the height.
    if (mTargetHeight > mOriginalHeight) {
        width = mTargetWidth;
        height = mOriginalHeight;
        return true;
    }
    return false;
}

void CVideoConverter::Initialize()
{
    if (mFirstScaler)
        return;
    EColorFormat format = kColorNone;
    USHORT width = 0, height = 0;
    const bool bridge = NeedBridge(format, width, height);
    BuildScalers(bridge, format);
    InitializeScalers();
    if (bridge)
        InitializeWithBridge(format, width, height);
    else
        InitializeWithoutBridge();
}

void CVideoConverter::InitializeScalers()
{
    // Only the first scaler of a pair is flipped; flipping the second as well would turn the
    // picture back.
    if (mFirstScaler)
        mFirstScaler->SetFlip(mFlip);
}

void CVideoConverter::CopyInputInfo(CVideoScaler* scaler)
{
    if (!scaler)
        return;
    scaler->SetOriginalWidth(mOriginalWidth);
    scaler->SetOriginalHeight(mOriginalHeight);
    scaler->SetInputX(mInputX);
    scaler->SetInputY(mInputY);
    scaler->SetInputWidth(mInputWidth);
    scaler->SetInputHeight(mInputHeight);
    scaler->SetInputColor(mInputColor);
    scaler->SetInputImageWidth(static_cast<SHORT>(mInputImageWidth));
    scaler->SetInputImageHeight(static_cast<SHORT>(mInputImageHeight));
}

void CVideoConverter::CopyOutputInfo(CVideoScaler* scaler)
{
    if (!scaler)
        return;
    scaler->SetTargetWidth(mTargetWidth);
    scaler->SetTargetHeight(mTargetHeight);
    scaler->SetOutputX(mOutputX);
    scaler->SetOutputY(mOutputY);
    scaler->SetOutputWidth(mOutputWidth);
    scaler->SetOutputHeight(mOutputHeight);
    scaler->SetOutputColor(mOutputColor);
    scaler->SetOutputImageWidth(static_cast<SHORT>(mOutputImageWidth));
    scaler->SetOutputImageHeight(static_cast<SHORT>(mOutputImageHeight));
}

void CVideoConverter::InitializeWithBridge(EColorFormat format, USHORT width, USHORT height)
{
    if (!mFirstScaler || !mSecondScaler) {
        // Half a bridge converts nothing: drop it so Convert leaves the output.
        DeleteScalers();
        return;
    }
    // The outer ends come from the converter's settings; the calls after these two describe the
    // bridge frame, as output of the first scaler and input of the second.
    CopyInputInfo(mFirstScaler);
    CopyOutputInfo(mSecondScaler);
    mFirstScaler->SetTargetWidth(width);
    mFirstScaler->SetTargetHeight(height);
    mFirstScaler->SetOutputX(0);
    mFirstScaler->SetOutputY(0);
    mFirstScaler->SetOutputWidth(width);
    mFirstScaler->SetOutputHeight(height);
    mFirstScaler->SetOutputColor(format);
    mSecondScaler->SetOriginalWidth(width);
    mSecondScaler->SetOriginalHeight(height);
    mSecondScaler->SetInputX(0);
    mSecondScaler->SetInputY(0);
    mSecondScaler->SetInputWidth(width);
    mSecondScaler->SetInputHeight(height);
    mSecondScaler->SetInputColor(format);
    const ULONG size = GetBufferSize(format, width, height);
    mBridgeBuffer = new (std::nothrow) BYTE[size ? size : 1];
    if (!mBridgeBuffer) {
        // Without the intermediate frame nothing can be converted.
        DeleteScalers();
        return;
    }
    // The bridge lives exactly as long as the scalers, so its address is set once here and
    // ScaleWithBridge supplies just the outer pointers.
    mFirstScaler->SetOutputData(mBridgeBuffer);
    mSecondScaler->SetInputData(mBridgeBuffer);
}

void CVideoConverter::InitializeWithoutBridge()
{
    if (!mFirstScaler)
        return;
    CopyInputInfo(mFirstScaler);
    CopyOutputInfo(mFirstScaler);
}

void CVideoConverter::Convert(const BYTE* input, BYTE* output, double /*time*/)
{
    // This has to come before Initialize, because a changed flip deletes the scalers. It also
    // replaces any value given to SetFlip earlier.
    SetFlip(mInputTopDown != mOutputTopDown);
    Initialize();
    // Still null after a failed allocation: the output stays untouched and the next call tries to
    // build again.
    if (!mFirstScaler)
        return;
    if (mSecondScaler)
        ScaleWithBridge(input, output);
    else
        ScaleWithoutBridge(input, output);
}

// A scaler only reads its input; the processors' input pointer is writable
// because filters that work in place share it.
void CVideoConverter::ScaleWithBridge(const BYTE* input, BYTE* output)
{
    mFirstScaler->SetInputData(const_cast<BYTE*>(input));
    mSecondScaler->SetOutputData(output);
    // The order matters: the second scaler reads the frame that the first has just written to
    // mBridgeBuffer.
    mFirstScaler->Scale();
    mSecondScaler->Scale();
}

void CVideoConverter::ScaleWithoutBridge(const BYTE* input, BYTE* output)
{
    mFirstScaler->SetInputData(const_cast<BYTE*>(input));
    mFirstScaler->SetOutputData(output);
    // The mask is handed over with every frame rather than during building, so a scaler that
    // already exists gets its present value.
    mFirstScaler->SetMask(mMask);
    mFirstScaler->Scale();
}
