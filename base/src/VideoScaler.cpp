/*
 * Drives the conversion of a frame and supplies the output geometry that the drawings work with.
 * Changing a setting clears the flags it makes stale; the next Scale then rebuilds offsets and
 * maps, repaints the borders if needed, and passes the frame to ScaleSelf, which picks the colour
 * or the grey drawing. The mask is resampled through mXMap and mYMap, while the YUV helpers
 * prepare separate maps for the Y, U and V planes. Sizes, formats and buffers have to be set
 * before Scale, which skips the drawing when a buffer or a size is missing.
 */
#include "zkbase/VideoScaler.h"

#include <cstring>

namespace {

bool IsPacked422(EColorFormat f)
{
    return f == kColorUyvy || f == kColorYuy2 || f == kColorYvyu;
}

bool IsPlanar420(EColorFormat f)
{
    return f == kColorIyuv || f == kColorYv12;
}

}  // namespace

CVideoScaler::CVideoScaler()
    : mTargetWidth(0), mTargetHeight(0), mOutputX(0), mOutputY(0), mOutputWidth(0), mOutputHeight(0),
      mOutputImageWidth(0), mOutputImageHeight(0), mYOffset(0), mUOffset(0), mVOffset(0),
      mOutputColor(kColorNone), mOutputData(nullptr), mInitialized(false), mBlacked(false), mMapFailed(false)
{
}

// The input and output buffers are shared with the source object, while the base class gives the
// copy its own mask.
CVideoScaler::CVideoScaler(const CVideoScaler& other)
    : CVideoProcessor(other), mTargetWidth(other.mTargetWidth), mTargetHeight(other.mTargetHeight),
      mOutputX(other.mOutputX), mOutputY(other.mOutputY), mOutputWidth(other.mOutputWidth),
      mOutputHeight(other.mOutputHeight), mOutputImageWidth(other.mOutputImageWidth),
      mOutputImageHeight(other.mOutputImageHeight), mYOffset(other.mYOffset), mUOffset(other.mUOffset),
      mVOffset(other.mVOffset), mOutputColor(other.mOutputColor), mOutputData(other.mOutputData),
      mInitialized(false), mBlacked(false), mMapFailed(false), mXMap(other.mXMap), mYMap(other.mYMap)
{
}

CVideoScaler& CVideoScaler::operator=(const CVideoScaler& other)
{
    if (this == &other)
        return *this;
    CVideoProcessor::operator=(other);
    mTargetWidth = other.mTargetWidth;
    mTargetHeight = other.mTargetHeight;
    mOutputX = other.mOutputX;
    mOutputY = other.mOutputY;
    mOutputWidth = other.mOutputWidth;
    mOutputHeight = other.mOutputHeight;
    mOutputImageWidth = other.mOutputImageWidth;
    mOutputImageHeight = other.mOutputImageHeight;
    mYOffset = other.mYOffset;
    mUOffset = other.mUOffset;
    mVOffset = other.mVOffset;
    mOutputColor = other.mOutputColor;
    mOutputData = other.mOutputData;
    mXMap = other.mXMap;
    mYMap = other.mYMap;
    // The copy prepares its own derived state at its first frame.
    mInitialized = false;
    mBlacked = false;
    mMapFailed = false;
    return *this;
}

CVideoScaler::~CVideoScaler() = default;

// A changed address only forces the borders to be painted again. The maps stay valid, because
// SetupMap builds them from steps and lengths and not from the buffer.
void CVideoScaler::SetInputData(BYTE* data)
{
    if (data != mInputData)
        mBlacked = false;
    mInputData = data;
}

void CVideoScaler::ResetFlags()
{
    mInitialized = false;
    mBlacked = false;
}

void CVideoScaler::Scale()
{
    // SetupMap never clears mMapFailed, so that happens here before a new attempt. mInitialized
    // becomes true even when a map failed, so there is no retry on each frame: drawing stays off
    // until a changed setting calls ResetFlags.
    if (!mInitialized) {
        mMapFailed = false;
        Initialize();
        mInitialized = true;
    }
    if (!mOutputData)
        return;
    // The borders come before the input checks, so a call without input data still paints them.
    if (!mBlacked) {
        Black();
        mBlacked = true;
    }
    if (!mInputData || mMapFailed || !mInputWidth || !mInputHeight || !mOutputWidth || !mOutputHeight)
        return;
    ScaleSelf();
}

void CVideoScaler::Initialize()
{
    InitializeInputOffset();
    InitializeOutputOffset();
    InitializeTempData();
    InitializeXMaps();
    InitializeYMaps();
}

// gap is the byte distance between neighbouring input samples. A failure is only recorded, so the
// other maps are still set up, and Scale tests the flag before it draws.
void CVideoScaler::SetupMap(CResizeMap& map, LONG gap, USHORT inputLength, USHORT outputLength)
{
    map.SetGap(static_cast<SHORT>(gap));
    map.SetInputLength(inputLength);
    map.SetOutputLength(outputLength);
    if (!map.Initialize())
        mMapFailed = true;
}

// mXMap and mYMap address the mask, as MaskAt shows: one byte per column here, and mOriginalWidth
// bytes per row in InitializeYMaps.
void CVideoScaler::InitializeXMaps()
{
    SetupMap(mXMap, 1, mInputWidth, mOutputWidth);
}

void CVideoScaler::InitializeYMaps()
{
    SetupMap(mYMap, mOriginalWidth, mInputHeight, mOutputHeight);
}

void CVideoScaler::ScaleSelf()
{
    if (mColor)
        ColorScaleSelf();
    else
        GreyScaleScaleSelf();
}

#define ZK_SCALER_SETTER(name, type, field) \
    void CVideoScaler::name(type value)     \
    {                                       \
        if (value != field) {               \
            field = value;                  \
            ResetFlags();                   \
        }                                   \
    }

ZK_SCALER_SETTER(SetOutputY, USHORT, mOutputY)
ZK_SCALER_SETTER(SetOutputWidth, USHORT, mOutputWidth)
ZK_SCALER_SETTER(SetOutputHeight, USHORT, mOutputHeight)
ZK_SCALER_SETTER(SetOutputImageWidth, SHORT, mOutputImageWidth)
ZK_SCALER_SETTER(SetOutputImageHeight, SHORT, mOutputImageHeight)

#undef ZK_SCALER_SETTER

void CVideoScaler::SetTargetWidth(USHORT width)
{
    if (width == mTargetWidth)
        return;
    // A new target width discards the earlier placement and lets the output fill the width, so
    // SetOutputX and SetOutputWidth have to be called after it.
    mTargetWidth = width;
    mOutputX = 0;
    mOutputWidth = width;
    ResetFlags();
}

void CVideoScaler::SetTargetHeight(USHORT height)
{
    if (height == mTargetHeight)
        return;
    mTargetHeight = height;
    mOutputY = 0;
    mOutputHeight = height;
    ResetFlags();
}

void CVideoScaler::SetOutputX(USHORT x)
{
    // The position is adjusted before the comparison, so a request that ends up at the current
    // position does not cause a rebuild.
    x = AdjustOutputX(x);
    if (x != mOutputX) {
        mOutputX = x;
        ResetFlags();
    }
}

void CVideoScaler::SetOutputColor(EColorFormat format)
{
    if (format == mOutputColor)
        return;
    mOutputColor = format;
    ResetFlags();
    // The stored position was adjusted under the old format, so it is adjusted again now that
    // mOutputColor is new. ResetFlags is called separately above because SetOutputX skips it when
    // the position stays the same.
    SetOutputX(AdjustOutputX(mOutputX));
}

void CVideoScaler::SetOutputData(BYTE* data)
{
    if (data != mOutputData)
        mBlacked = false;
    mOutputData = data;
}

BYTE CVideoScaler::GetOutputBytePerPixel() const
{
    switch (mOutputColor) {
    case kColorPalette8: return 1;
    case kColorRgb555:
    case kColorRgb565: return 2;
    case kColorRgb24: return 3;
    default: return 4;
    }
}

USHORT CVideoScaler::GetOutputLineSize() const
{
    return static_cast<USHORT>(UColorSpace::GetLineSize(mOutputColor, GetOutputRowPixels()));
}

// Flip mirrors the output rectangle as a block: target height 480, mOutputY 100 and mOutputHeight
// 200 give row 480 - 100 - 200 = 180. Black uses the same formula for RGB output, so the two must
// change together. A rectangle that reaches past the target is clamped to row 0.
BYTE* CVideoScaler::GetOutputDataStart() const
{
    LONG row = mOutputY;
    if (mFlip) {
        row = static_cast<LONG>(mTargetHeight) - mOutputY - mOutputHeight;
        if (row < 0)
            row = 0;
    }
    return mOutputData + static_cast<size_t>(row) * GetOutputLineSize() +
           static_cast<size_t>(GetOutputBytePerPixel()) * mOutputX;
}

USHORT CVideoScaler::GetOutputUWidth() const
{
    if (mOutputColor == kColorAyuv)
        return mOutputWidth;
    if (mOutputColor == kColorYvu9)
        return mOutputWidth / 4;
    if (mOutputColor == kColorGrey)
        return 0;
    return mOutputWidth / 2;
}

USHORT CVideoScaler::GetOutputUHeight() const
{
    if (IsPlanar420(mOutputColor))
        return mOutputHeight / 2;
    if (mOutputColor == kColorYvu9)
        return mOutputHeight / 4;
    if (mOutputColor == kColorGrey)
        return 0;
    return mOutputHeight;
}

BYTE CVideoScaler::GetOutputYBytePerPixel() const
{
    if (IsPacked422(mOutputColor))
        return 2;
    if (IsPlanar420(mOutputColor) || mOutputColor == kColorYvu9 || mOutputColor == kColorGrey)
        return 1;
    return 4;
}

// In packed 4:2:2 a chroma component returns once per pixel pair, every four bytes, so this step
// is twice the luma step.
BYTE CVideoScaler::GetOutputUBytePerPixel() const
{
    if (IsPlanar420(mOutputColor) || mOutputColor == kColorYvu9)
        return 1;
    if (mOutputColor == kColorGrey)
        return 0;
    return 4;
}

USHORT CVideoScaler::GetOutputYLineSize() const
{
    const USHORT w = GetOutputRowPixels();
    if (mOutputColor == kColorAyuv)
        return static_cast<USHORT>(4 * w);
    if (IsPlanar420(mOutputColor) || mOutputColor == kColorYvu9 || mOutputColor == kColorGrey)
        return w;
    return static_cast<USHORT>(2 * w);
}

USHORT CVideoScaler::GetOutputULineSize() const
{
    const USHORT w = GetOutputRowPixels();
    if (mOutputColor == kColorAyuv)
        return static_cast<USHORT>(4 * w);
    if (IsPlanar420(mOutputColor))
        return w / 2;
    if (mOutputColor == kColorYvu9)
        return w / 4;
    if (mOutputColor == kColorGrey)
        return 0;
    return static_cast<USHORT>(2 * w);
}

// U comes first in kColorIyuv and second in the other two planar formats. With 640-pixel rows and
// a target height of 480, luma takes 307200 bytes: kColorIyuv has U at 307200 and V at 384000,
// while kColorYvu9 has V at 307200 and U at 326400.
BYTE* CVideoScaler::GetOutputUPlane() const
{
    const size_t plane = static_cast<size_t>(GetOutputYLineSize()) * mTargetHeight;
    switch (mOutputColor) {
    case kColorIyuv: return mOutputData + plane;
    case kColorYv12: return mOutputData + plane * 5 / 4;
    case kColorYvu9: return mOutputData + plane * 17 / 16;
    default: return mOutputData;
    }
}

BYTE* CVideoScaler::GetOutputVPlane() const
{
    const size_t plane = static_cast<size_t>(GetOutputYLineSize()) * mTargetHeight;
    switch (mOutputColor) {
    case kColorIyuv: return mOutputData + plane * 5 / 4;
    case kColorYv12:
    case kColorYvu9: return mOutputData + plane;
    default: return mOutputData;
    }
}

// mFlip plays no part here, unlike in GetOutputDataStart: for YUV output the flip is taken up by
// the input start addresses. That is why Black mirrors its bands for RGB only.
BYTE* CVideoScaler::GetOutputYDataStart() const
{
    return mOutputData + static_cast<size_t>(GetOutputYLineSize()) * mOutputY +
           static_cast<size_t>(GetOutputYBytePerPixel()) * mOutputX;
}

// mOutputX rounds down to its sample group: 5 gives chroma column 2 in 4:2:0 and byte 8 in packed
// 4:2:2. Grey output has no chroma and gets null, so its drawing must leave this pointer alone.
BYTE* CVideoScaler::GetOutputUDataStart() const
{
    const size_t line = GetOutputULineSize();
    switch (mOutputColor) {
    case kColorAyuv: return mOutputData + line * mOutputY + 4 * static_cast<size_t>(mOutputX);
    case kColorIyuv:
    case kColorYv12: return GetOutputUPlane() + line * (mOutputY / 2) + mOutputX / 2;
    case kColorYvu9: return GetOutputUPlane() + line * (mOutputY / 4) + mOutputX / 4;
    case kColorGrey: return nullptr;
    default: return mOutputData + line * mOutputY + 4 * static_cast<size_t>(mOutputX / 2);
    }
}

BYTE* CVideoScaler::GetOutputVDataStart() const
{
    const size_t line = GetOutputVLineSize();
    switch (mOutputColor) {
    case kColorIyuv:
    case kColorYv12: return GetOutputVPlane() + line * (mOutputY / 2) + mOutputX / 2;
    case kColorYvu9: return GetOutputVPlane() + line * (mOutputY / 4) + mOutputX / 4;
    default: return GetOutputUDataStart();
    }
}

// Rows are chroma rows counted from the top of the plane, not from mOutputY, because the border
// painting reaches outside the output rectangle.
BYTE* CVideoScaler::GetOutputULine(USHORT row) const
{
    return GetOutputUPlane() + static_cast<size_t>(row) * GetOutputULineSize();
}

BYTE* CVideoScaler::GetOutputVLine(USHORT row) const
{
    return GetOutputVPlane() + static_cast<size_t>(row) * GetOutputVLineSize();
}

// Tells whether subsampling leaves at least one chroma sample to read. A 4:2:2 input 1 pixel wide
// has a GetInputUWidth of 0, so the grey values must stand in. kColorGrey answers true, since the
// base getters already lead to the grey bytes.
bool CVideoScaler::HasInputChroma() const
{
    switch (mInputColor) {
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
    case kColorIyuv:
    case kColorYv12:
    case kColorYvu9:
        if (GetInputUWidth() == 0 || GetInputUHeight() == 0)
            return false;
        if (mInputColor == kColorIyuv || mInputColor == kColorYv12)
            return mOriginalHeight / 2 > 0 && GetInputRowPixels() / 2 > 0;
        if (mInputColor == kColorYvu9)
            return mOriginalHeight / 4 > 0 && GetInputRowPixels() / 4 > 0;
        return true;
    default:
        return true;
    }
}

// mYMap finds the mask row for an output pixel and mXMap the column within it; x and y count from
// the output rectangle, and mMask must not be null. Flip mirrors y, so with height 360 row 0 reads
// row 359. Each call moves the start of both maps, so concurrent calls on one object would disturb
// each other.
bool CVideoScaler::MaskAt(USHORT x, USHORT y)
{
    mYMap.SetStart(GetMaskDataStart());
    if (mFlip)
        y = static_cast<USHORT>(mOutputHeight - 1 - y);
    mXMap.SetStart(mYMap.GetDataPtr(y));
    return mXMap.GetData(x) != 0;
}

void CVideoScaler::Black()
{
    // With a mask set, everything around the output rectangle keeps its old content.
    if (mMask)
        return;
    const LONG tw = mTargetWidth, th = mTargetHeight;
    const LONG ox = mOutputX, ow = mOutputWidth, oh = mOutputHeight;
    LONG oy = mOutputY;
    // An RGB picture drawn with flip lies mirrored; its borders follow it.
    if (mFlip && IsRgbOutput())
        oy = th - oy - oh;
    auto band = [this](LONG x, LONG y, LONG w, LONG h) {
        if (x < 0 || y < 0 || w <= 0 || h <= 0)
            return;
        BlackRect(static_cast<USHORT>(x), static_cast<USHORT>(y), static_cast<USHORT>(w), static_cast<USHORT>(h));
    };
    // Top and bottom bands span the full width and the side bands only the rows between them, so
    // they do not overlap. A 640 x 360 output at y 60 in a 640 x 480 target blackens rows 0 to 59
    // and 420 to 479; its side bands have width 0 and are skipped.
    band(0, 0, tw, oy);
    band(0, oy + oh, tw, th - oy - oh);
    band(0, oy, ox, oh);
    band(ox + ow, oy, tw - ox - ow, oh);
}

void CVideoScaler::BlackRect(USHORT x, USHORT y, USHORT width, USHORT height)
{
    switch (mOutputColor) {
    case kColorRgb555:
    case kColorRgb565: BlackRectRgb16(x, y, width, height); break;
    case kColorRgb24: BlackRectRgb24(x, y, width, height); break;
    case kColorRgbx32:
    case kColorXbgr32:
    case kColorRgba32:
    case kColorRgb32: BlackRectRgb32(x, y, width, height); break;
    case kColorAyuv: BlackRectYuv444(x, y, width, height); break;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu: BlackRectYuv422(x, y, width, height); break;
    case kColorIyuv:
    case kColorYv12: BlackRectYuv420Planar(x, y, width, height); break;
    case kColorYvu9: BlackRectYuv9Planar(x, y, width, height); break;
    case kColorGrey: BlackRectY(x, y, width, height); break;
    default: break;
    }
}

void CVideoScaler::BlackRectRgb16(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r)
        std::memset(GetOutputLine(static_cast<USHORT>(r)) + 2 * static_cast<size_t>(x), 0, 2 * size_t(width));
}

void CVideoScaler::BlackRectRgb24(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r)
        std::memset(GetOutputLine(static_cast<USHORT>(r)) + 3 * static_cast<size_t>(x), 0, 3 * size_t(width));
}

void CVideoScaler::BlackRectRgb32(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r)
        std::memset(GetOutputLine(static_cast<USHORT>(r)) + 4 * static_cast<size_t>(x), 0, 4 * size_t(width));
}

void CVideoScaler::BlackRectY(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r)
        std::memset(GetOutputYLine(static_cast<USHORT>(r)) + x, 16, width);
}

// p[0] is cleared first because one of the offsets may be 0, and the sample written through that
// offset has to win.
void CVideoScaler::BlackRectYuv444(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r) {
        BYTE* p = GetOutputYLine(static_cast<USHORT>(r)) + 4 * static_cast<size_t>(x);
        for (USHORT i = 0; i < width; ++i, p += 4) {
            p[0] = 0;
            p[mYOffset] = 16;
            p[mUOffset] = 128;
            p[mVOffset] = 128;
        }
    }
}

// Luma sits on either the even or the odd bytes, so the lowest bit of mYOffset is enough to find
// it. An offset of 1 puts 128 in byte 0 and 16 in byte 1 of each pixel.
void CVideoScaler::BlackRectYuv422(USHORT x, USHORT y, USHORT width, USHORT height)
{
    // Every pixel owns two bytes, its Y and one chroma byte; writing exactly
    // the band's pixels keeps an odd band inside itself and the frame.
    const size_t yAt = mYOffset & 1;
    for (LONG r = y; r < y + height; ++r) {
        BYTE* p = GetOutputYLine(static_cast<USHORT>(r)) + 2 * static_cast<size_t>(x);
        for (USHORT i = 0; i < width; ++i, p += 2) {
            p[yAt] = 16;
            p[yAt ^ 1] = 128;
        }
    }
}

void CVideoScaler::BlackRectYuv420Planar(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r)
        std::memset(GetOutputYLine(static_cast<USHORT>(r)) + x, 22, width);
    // Halving both ends, instead of adding height / 2 to the start, makes stacked bands meet: luma
    // rows 0 to 2 cover chroma row 0, and a band at y 3 with height 4 covers chroma rows 1 and 2.
    for (LONG r = y / 2; r < (y + height) / 2; ++r) {
        std::memset(GetOutputULine(static_cast<USHORT>(r)) + x / 2, 128, width / 2);
        std::memset(GetOutputVLine(static_cast<USHORT>(r)) + x / 2, 128, width / 2);
    }
}

void CVideoScaler::BlackRectYuv9Planar(USHORT x, USHORT y, USHORT width, USHORT height)
{
    for (LONG r = y; r < y + height; ++r)
        std::memset(GetOutputYLine(static_cast<USHORT>(r)) + x, 22, width);
    for (LONG r = y / 4; r < (y + height) / 4; ++r) {
        std::memset(GetOutputULine(static_cast<USHORT>(r)) + x / 4, 128, width / 4);
        std::memset(GetOutputVLine(static_cast<USHORT>(r)) + x / 4, 128, width / 4);
    }
}

void CVideoScaler::GetYuvInputPlanes(BYTE bpp[3], SHORT line[3], USHORT width[3], USHORT height[3]) const
{
    bpp[0] = GetInputYBytePerPixel();
    bpp[1] = GetInputUBytePerPixel();
    bpp[2] = GetInputVBytePerPixel();
    line[0] = GetInputYLineSize();
    line[1] = GetInputULineSize();
    line[2] = GetInputVLineSize();
    width[0] = GetInputYWidth();
    width[1] = GetInputUWidth();
    width[2] = GetInputVWidth();
    height[0] = GetInputYHeight();
    height[1] = GetInputUHeight();
    height[2] = GetInputVHeight();
    // Zero steps keep each chroma lookup on one byte, which matches GetYuvInputStart handing out
    // the address of mGreyU or mGreyV in the same case.
    if (!HasInputChroma()) {
        for (int c = 1; c < 3; ++c) {
            bpp[c] = 0;
            line[c] = 0;
        }
    }
}

BYTE* CVideoScaler::GetYuvInputStart(int plane) const
{
    if (plane == 0)
        return GetInputYDataStart();
    if (!HasInputChroma())
        return const_cast<BYTE*>(plane == 1 ? &mGreyU : &mGreyV);
    return plane == 1 ? GetInputUDataStart() : GetInputVDataStart();
}

// bpp should come from GetYuvInputPlanes, so that missing chroma arrives as a step of 0.
void CVideoScaler::SetupYuvColumnMaps(CMemoryMap maps[3], const BYTE bpp[3], const USHORT output[3])
{
    const USHORT input[3] = {GetInputYWidth(), GetInputUWidth(), GetInputVWidth()};
    for (int c = 0; c < 3; ++c)
        SetupMap(maps[c], bpp[c], input[c], output[c]);
}

void CVideoScaler::SetupYuvRowMaps(CMemoryMap maps[3], const SHORT line[3], const USHORT output[3])
{
    const USHORT input[3] = {GetInputYHeight(), GetInputUHeight(), GetInputVHeight()};
    for (int c = 0; c < 3; ++c)
        SetupMap(maps[c], line[c], input[c], output[c]);
}
