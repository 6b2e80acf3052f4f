/*
 * Describes the source picture of a video conversion and turns that description into addresses,
 * steps and line sizes. The setters record frame size, input rectangle, pixel format and flip, and
 * call ResetFlags when a value changes. The getters work from the current fields on each call, so
 * a start address and a line size belong together only if no setter runs in between. The input
 * buffer is borrowed, while the mask is a private copy sized by the original dimensions, which
 * must be set first.
 */
#include "zkbase/VideoProcessor.h"

#include <cstring>
#include <new>

CVideoProcessor::CVideoProcessor()
    : mGreyU(128), mGreyV(128), mOriginalWidth(0), mOriginalHeight(0), mInputX(0), mInputY(0), mInputWidth(0),
      mInputHeight(0), mInputImageWidth(0), mInputImageHeight(0), mInputColor(kColorNone), mInputData(nullptr),
      mFlip(false), mColor(true), mMask(nullptr)
{
}

// mMask has to be null before the assignment, because operator= begins with ResetMask, which would
// otherwise delete[] an uninitialised pointer.
CVideoProcessor::CVideoProcessor(const CVideoProcessor& other) : mMask(nullptr)
{
    *this = other;
}

CVideoProcessor& CVideoProcessor::operator=(const CVideoProcessor& other)
{
    // Self-assignment must stop here, since ResetMask would free the very mask that SetMask is
    // about to copy.
    if (this == &other)
        return *this;
    ResetMask();
    mGreyU = other.mGreyU;
    mGreyV = other.mGreyV;
    mOriginalWidth = other.mOriginalWidth;
    mOriginalHeight = other.mOriginalHeight;
    mInputX = other.mInputX;
    mInputY = other.mInputY;
    mInputWidth = other.mInputWidth;
    mInputHeight = other.mInputHeight;
    mInputImageWidth = other.mInputImageWidth;
    mInputImageHeight = other.mInputImageHeight;
    mInputColor = other.mInputColor;
    mInputData = other.mInputData;
    mFlip = other.mFlip;
    mColor = other.mColor;
    // The mask is copied after the dimensions because SetMask takes its byte count from
    // mOriginalWidth and mOriginalHeight.
    SetMask(other.mMask);
    return *this;
}

CVideoProcessor::~CVideoProcessor()
{
    ResetMask();
}

// A new width makes the input rectangle span the full width again. The mask is dropped because its
// rows were laid out for the old width, so it has to be supplied again.
void CVideoProcessor::SetOriginalWidth(USHORT width)
{
    if (width == mOriginalWidth)
        return;
    mOriginalWidth = width;
    mInputX = 0;
    mInputWidth = width;
    ResetFlags();
    ResetMask();
}

void CVideoProcessor::SetOriginalHeight(USHORT height)
{
    if (height == mOriginalHeight)
        return;
    mOriginalHeight = height;
    mInputY = 0;
    mInputHeight = height;
    ResetFlags();
    ResetMask();
}

#define ZK_PROCESSOR_SETTER(name, type, field) \
    void CVideoProcessor::name(type value)     \
    {                                          \
        if (value != field) {                  \
            field = value;                     \
            ResetFlags();                      \
        }                                      \
    }

ZK_PROCESSOR_SETTER(SetInputX, USHORT, mInputX)
ZK_PROCESSOR_SETTER(SetInputY, USHORT, mInputY)
ZK_PROCESSOR_SETTER(SetInputWidth, USHORT, mInputWidth)
ZK_PROCESSOR_SETTER(SetInputHeight, USHORT, mInputHeight)
ZK_PROCESSOR_SETTER(SetInputImageWidth, SHORT, mInputImageWidth)
ZK_PROCESSOR_SETTER(SetInputImageHeight, SHORT, mInputImageHeight)
ZK_PROCESSOR_SETTER(SetInputColor, EColorFormat, mInputColor)
ZK_PROCESSOR_SETTER(SetFlip, bool, mFlip)

#undef ZK_PROCESSOR_SETTER

void CVideoProcessor::SetMask(const BYTE* mask)
{
    if (mask == mMask && mask)
        return;
    ResetMask();
    if (!mask)
        return;
    size_t size = static_cast<size_t>(mOriginalWidth) * mOriginalHeight;
    // An empty frame still gets one byte, so that mMask is non-null. If the allocation fails,
    // mMask stays null, the same state as having no mask.
    mMask = new (std::nothrow) BYTE[size ? size : 1];
    if (mMask && size)
        std::memcpy(mMask, mask, size);
}

void CVideoProcessor::ResetMask()
{
    delete[] mMask;
    mMask = nullptr;
}

BYTE CVideoProcessor::GetInputBytePerPixel() const
{
    switch (mInputColor) {
    case kColorPalette8: return 1;
    case kColorRgb555:
    case kColorRgb565: return 2;
    case kColorRgb24: return 3;
    default: return 4;
    }
}

USHORT CVideoProcessor::GetInputRowPixels() const
{
    return mInputImageWidth ? static_cast<USHORT>(mInputImageWidth) : mOriginalWidth;
}

// Counts the pixels of the stored buffer, not of the picture, because the chroma planes begin
// after it. A 720 x 480 picture held in a 736 x 480 buffer gives 353280.
size_t CVideoProcessor::GetInputLumaPlaneSize() const
{
    const USHORT rows = mInputImageHeight ? static_cast<USHORT>(mInputImageHeight) : mOriginalHeight;
    return static_cast<size_t>(GetInputRowPixels()) * rows;
}

SHORT CVideoProcessor::GetInputLineSize() const
{
    return AddSign(static_cast<USHORT>(UColorSpace::GetLineSize(mInputColor, GetInputRowPixels())));
}

SHORT CVideoProcessor::GetInputProcessingAreaLineSize() const
{
    return AddSign(static_cast<USHORT>(UColorSpace::GetLineSize(mInputColor, mInputWidth)));
}

namespace {

bool IsPacked422(EColorFormat f)
{
    return f == kColorUyvy || f == kColorYuy2 || f == kColorYvyu;
}

bool IsPlanar420(EColorFormat f)
{
    return f == kColorIyuv || f == kColorYv12;
}

// Row r of a buffer walked with the flip rule, r x |line| bytes in.
size_t RowOffset(bool flip, USHORT height, USHORT y, LONG line)
{
    // With flip, height 480 and y 10 give row 469. The subtraction is done in LONG so that a y
    // beyond the height turns negative and is clamped to 0 instead of wrapping.
    LONG row = flip ? static_cast<LONG>(height) - 1 - y : y;
    if (row < 0)
        row = 0;
    return static_cast<size_t>(row) * static_cast<size_t>(line < 0 ? -line : line);
}

}  // namespace

BYTE* CVideoProcessor::GetInputDataStart() const
{
    return mInputData + RowOffset(mFlip, mOriginalHeight, mInputY, GetInputLineSize()) +
           static_cast<size_t>(GetInputBytePerPixel()) * mInputX;
}

// Mask rows are packed at mOriginalWidth bytes, whatever the image width. Flip is not applied
// here; CVideoScaler::MaskAt mirrors the row instead.
BYTE* CVideoProcessor::GetMaskDataStart() const
{
    return mMask + static_cast<size_t>(mOriginalWidth) * mInputY + mInputX;
}

// Subsampled widths round down: a 4:2:0 width of 5 gives 2, and a width of 1 gives 0, which
// CVideoScaler::HasInputChroma catches.
USHORT CVideoProcessor::GetInputUWidth() const
{
    if (IsPacked422(mInputColor) || IsPlanar420(mInputColor))
        return mInputWidth / 2;
    if (mInputColor == kColorYvu9)
        return mInputWidth / 4;
    return mInputWidth;
}

USHORT CVideoProcessor::GetInputUHeight() const
{
    if (IsPlanar420(mInputColor))
        return mInputHeight / 2;
    if (mInputColor == kColorYvu9)
        return mInputHeight / 4;
    return mInputHeight;
}

BYTE CVideoProcessor::GetInputYBytePerPixel() const
{
    if (mInputColor == kColorAyuv)
        return 4;
    if (IsPacked422(mInputColor))
        return 2;
    if (IsPlanar420(mInputColor) || mInputColor == kColorYvu9 || mInputColor == kColorGrey)
        return 1;
    return 4;
}

BYTE CVideoProcessor::GetInputUBytePerPixel() const
{
    if (IsPlanar420(mInputColor) || mInputColor == kColorYvu9)
        return 1;
    // A step of 0, together with the line size of 0, keeps each read on the single grey byte that
    // GetInputUDataStart returns.
    if (mInputColor == kColorGrey)
        return 0;
    return 4;
}

SHORT CVideoProcessor::GetInputYLineSize() const
{
    const USHORT w = GetInputRowPixels();
    if (mInputColor == kColorAyuv)
        return AddSign(static_cast<USHORT>(4 * w));
    if (IsPlanar420(mInputColor) || mInputColor == kColorYvu9 || mInputColor == kColorGrey)
        return AddSign(w);
    return AddSign(static_cast<USHORT>(2 * w));
}

SHORT CVideoProcessor::GetInputULineSize() const
{
    const USHORT w = GetInputRowPixels();
    if (mInputColor == kColorAyuv)
        return AddSign(static_cast<USHORT>(4 * w));
    if (IsPlanar420(mInputColor))
        return AddSign(w / 2);
    if (mInputColor == kColorYvu9)
        return AddSign(w / 4);
    if (mInputColor == kColorGrey)
        return 0;
    return AddSign(static_cast<USHORT>(2 * w));
}

BYTE* CVideoProcessor::GetInputYDataStart() const
{
    return mInputData + RowOffset(mFlip, mOriginalHeight, mInputY, GetInputYLineSize()) +
           static_cast<size_t>(GetInputYBytePerPixel()) * mInputX;
}

// factor is the subsampling in both directions. Flip mirrors in luma rows and divides afterwards,
// so height 8, mInputY 2 and factor 2 give (8 - 2 - 1) / 2 = row 2.
BYTE* CVideoProcessor::GetPlanarChromaStart(BYTE* plane, USHORT factor) const
{
    const LONG line = GetInputULineSize() < 0 ? -GetInputULineSize() : GetInputULineSize();
    LONG row;
    if (mFlip) {
        row = (static_cast<LONG>(mOriginalHeight) - mInputY - 1) / factor;
        // With an odd height the mirrored row would lie one past the plane.
        const LONG last = static_cast<LONG>(mOriginalHeight / factor) - 1;
        // Height 5 with mInputY 0 gives row 2, but that plane has only rows 0 and 1, so row
        // becomes 1.
        if (row > last)
            row = last;
        if (row < 0)
            row = 0;
    } else {
        row = mInputY / factor;
    }
    return plane + static_cast<size_t>(row) * line + mInputX / factor;
}

BYTE* CVideoProcessor::GetInputUDataStart() const
{
    const size_t frame = GetInputLumaPlaneSize();
    switch (mInputColor) {
    case kColorAyuv:
        return GetInputYDataStart();
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
        // Two pixels share four bytes, so an odd mInputX falls back to the start of its pair: 5
        // gives 4 * 2 = 8.
        return mInputData + RowOffset(mFlip, mOriginalHeight, mInputY, GetInputULineSize()) +
               4 * static_cast<size_t>(mInputX / 2);
    case kColorIyuv:
        return GetPlanarChromaStart(mInputData + frame, 2);
    case kColorYv12:
        // V comes first in this format and takes a quarter of the luma size, so 307200 luma bytes
        // put U at 384000.
        return GetPlanarChromaStart(mInputData + frame * 5 / 4, 2);
    case kColorYvu9:
        return GetPlanarChromaStart(mInputData + frame * 17 / 16, 4);
    case kColorGrey:
        return const_cast<BYTE*>(&mGreyU);
    default:
        return mInputData + static_cast<size_t>(mInputY) * static_cast<size_t>(2 * GetInputRowPixels()) +
               4 * static_cast<size_t>(mInputX);
    }
}

BYTE* CVideoProcessor::GetInputVDataStart() const
{
    const size_t frame = GetInputLumaPlaneSize();
    switch (mInputColor) {
    case kColorIyuv:
        return GetPlanarChromaStart(mInputData + frame * 5 / 4, 2);
    case kColorYv12:
        return GetPlanarChromaStart(mInputData + frame, 2);
    case kColorYvu9:
        return GetPlanarChromaStart(mInputData + frame, 4);
    case kColorGrey:
        return const_cast<BYTE*>(&mGreyV);
    default:
        return GetInputUDataStart();
    }
}
