/*
 * Scales YUV input to RGB formats with one byte per component, at byte offsets taken from the
 * output format. Grey input and grey drawing use only the luma map and write the same value three
 * times. Colour drawing uses all three maps: rows without a mask go through small buffers in
 * chunks, first gathered, then converted, then stored, while a mask forces a pixel by pixel path.
 * The offsets, line sizes and maps must be set up before either path runs.
 */
#include "zkbase/YuvtoRgbVideoScaler.h"

#include "ScalerSupport.h"

CYuvtoRgbVideoScaler::CYuvtoRgbVideoScaler()
    : mInputBytePerPixel{0, 0, 0}, mInputLineSize{0, 0, 0}, mInputOffset{0, 0, 0}, mOutputBytePerPixel(0),
      mOutputLineSize(0), mOutputOffset{0, 0, 0}
{
}

CYuvtoRgbVideoScaler::~CYuvtoRgbVideoScaler() = default;

void CYuvtoRgbVideoScaler::InitializeInputOffset()
{
    zkscaler::YuvOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CYuvtoRgbVideoScaler::InitializeOutputOffset()
{
    zkscaler::RgbOffsets(mOutputColor, mOutputOffset[0], mOutputOffset[1], mOutputOffset[2]);
}

void CYuvtoRgbVideoScaler::InitializeTempData()
{
    USHORT width[3], height[3];
    GetYuvInputPlanes(mInputBytePerPixel, mInputLineSize, width, height);
    mOutputBytePerPixel = GetOutputBytePerPixel();
    mOutputLineSize = GetOutputLineSize();
}

void CYuvtoRgbVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    const USHORT output[3] = {mOutputWidth, mOutputWidth, mOutputWidth};
    // Reads the bytes per pixel that InitializeTempData stored, so that has to come first.
    SetupYuvColumnMaps(mColumnMap, mInputBytePerPixel, output);
}

void CYuvtoRgbVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT output[3] = {mOutputHeight, mOutputHeight, mOutputHeight};
    SetupYuvRowMaps(mRowMap, mInputLineSize, output);
}

void CYuvtoRgbVideoScaler::ColorScaleSelf()
{
    // Grey input carries luma only, so the path that reads U and V must not be taken for it.
    if (mInputColor == kColorGrey)
        ScaleSelfYtoRgb();
    else
        ColorScaleSelfYuvtoRgb();
}

void CYuvtoRgbVideoScaler::GreyScaleScaleSelf()
{
    ScaleSelfYtoRgb();
}

void CYuvtoRgbVideoScaler::ScaleSelfYtoRgb()
{
    if (!zkscaler::IsReadableYuv(mInputColor))
        return;
    // Only the luma row map gets a start here; the chroma maps are not read in this method.
    mRowMap[0].SetStart(GetYuvInputStart(0) + mInputOffset[0]);
    BYTE* out = GetOutputDataStart();
    const LONG* xt = mColumnMap[0].GetTable();
    const BYTE orr = mOutputOffset[0], og = mOutputOffset[1], ob = mOutputOffset[2];
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        BYTE* dst = out;
        for (USHORT j = 0; j < mOutputWidth; ++j, dst += mOutputBytePerPixel) {
            if (mMask && !GetMask(j, i))
                continue;
            const BYTE g = UColorSpace::GreytoColor(ys[xt[j]]);
            dst[orr] = g;
            dst[og] = g;
            dst[ob] = g;
        }
    }
}

namespace {

// Upper limit of pixels per pass and the size of each stack buffer below; six buffers of 256 bytes
// take 1536 bytes whatever the picture width.
constexpr int kChunk = 256;

}  // namespace

void CYuvtoRgbVideoScaler::ColorScaleSelfYuvtoRgb()
{
    if (!zkscaler::IsReadableYuv(mInputColor))
        return;
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(GetYuvInputStart(c) + mInputOffset[c]);
    BYTE* out = GetOutputDataStart();
    const LONG* xy = mColumnMap[0].GetTable();
    const LONG* xu = mColumnMap[1].GetTable();
    const LONG* xv = mColumnMap[2].GetTable();
    const BYTE orr = mOutputOffset[0], og = mOutputOffset[1], ob = mOutputOffset[2];
    const BYTE bpp = mOutputBytePerPixel;
    const int width = mOutputWidth, height = mOutputHeight;
    const bool bgr = orr == 2 && og == 1 && ob == 0;
    // The column maps are the same for every row, so their patterns are worked out once, before
    // the row loop.
    const zkscaler::SMapPattern yPattern = zkscaler::FindPattern(xy, width);
    const zkscaler::SMapPattern uPattern = zkscaler::FindPattern(xu, width);
    const zkscaler::SMapPattern vPattern = zkscaler::FindPattern(xv, width);
    alignas(16) BYTE yb[kChunk], ub[kChunk], vb[kChunk], rb[kChunk], gb[kChunk], bb[kChunk];
    for (int i = 0; i < height; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(static_cast<USHORT>(i));
        const BYTE* us = mRowMap[1].GetDataPtr(static_cast<USHORT>(i));
        const BYTE* vs = mRowMap[2].GetDataPtr(static_cast<USHORT>(i));
        // The chunk path stores whole runs and cannot leave out single pixels, so with a mask each
        // pixel is tested and converted alone.
        if (mMask) {
            BYTE* dst = out;
            for (int j = 0; j < width; ++j, dst += bpp) {
                if (GetMask(static_cast<USHORT>(j), static_cast<USHORT>(i)))
                    zkscaler::YuvToRgb(ys[xy[j]], us[xu[j]], vs[xv[j]], dst + orr, dst + og, dst + ob);
            }
            continue;
        }
        for (int j0 = 0; j0 < width; j0 += kChunk) {
            // The last chunk may be short: a width of 600 gives chunks at 0, 256 and 512 with 256,
            // 256 and 88 pixels. This keeps n within the buffers and the row.
            const int n = width - j0 < kChunk ? width - j0 : kChunk;
            zkscaler::ConvertYuvChunk(zkscaler::Gather(yPattern, ys, xy, j0, n, yb), zkscaler::Gather(uPattern, us, xu, j0, n, ub),
                         zkscaler::Gather(vPattern, vs, xv, j0, n, vb), rb, gb, bb, n);
            BYTE* dst = out + static_cast<size_t>(j0) * bpp;
            // The two blue-first layouts have their own store routines. Other orders or pixel
            // sizes take the loop below, which places each component by its offset and leaves any
            // further byte of the pixel as it was.
            if (bgr && bpp == 4) {
                zkscaler::StoreBgrx(dst, rb, gb, bb, n);
            } else if (bgr && bpp == 3) {
                zkscaler::StoreBgr(dst, rb, gb, bb, n);
            } else {
                for (int k = 0; k < n; ++k, dst += bpp) {
                    dst[orr] = rb[k];
                    dst[og] = gb[k];
                    dst[ob] = bb[k];
                }
            }
        }
    }
}
