/*
 * Scales a YUV picture into a YUV output by table lookup: column maps turn an output column into a
 * byte offset within a source row, and row maps turn an output row into a source row pointer. The
 * offsets, line sizes and maps have to be set up before drawing. A drawing method for a given
 * layout then points the row maps at the current input, wraps them in an SSource and hands that to
 * a drawing helper, unless whole rows can be copied.
 */
#include "zkbase/YuvVideoScaler.h"

#include "ScalerSupport.h"
#include "YuvOutput.h"

struct CYuvVideoScaler::SSource {
    const CMemoryMap* row;
    const LONG* column[3];

    const BYTE* RowY(USHORT i) const { return row[0].GetDataPtr(i); }
    const BYTE* RowU(USHORT i) const { return row[1].GetDataPtr(i); }
    const BYTE* RowV(USHORT i) const { return row[2].GetDataPtr(i); }
    // The table entry is already a byte offset, so j is not multiplied by a pixel size. The offset
    // of the component inside the pixel is part of the row pointer.
    BYTE Y(const BYTE* p, USHORT j) const { return p[column[0][j]]; }
    BYTE U(const BYTE* p, USHORT j) const { return p[column[1][j]]; }
    BYTE V(const BYTE* p, USHORT j) const { return p[column[2][j]]; }
};

CYuvVideoScaler::CYuvVideoScaler()
    : mInputBytePerPixel{0, 0, 0}, mInputLineSize{0, 0, 0}, mInputOffset{0, 0, 0}, mOutputBytePerPixel{0, 0, 0},
      mOutputLineSize{0, 0, 0}
{
}

CYuvVideoScaler::~CYuvVideoScaler() = default;

void CYuvVideoScaler::InitializeInputOffset()
{
    zkscaler::YuvOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CYuvVideoScaler::InitializeOutputOffset()
{
    zkscaler::YuvOffsets(mOutputColor, mYOffset, mUOffset, mVOffset);
}

void CYuvVideoScaler::InitializeTempData()
{
    USHORT width[3], height[3];
    GetYuvInputPlanes(mInputBytePerPixel, mInputLineSize, width, height);
    mOutputBytePerPixel[0] = GetOutputYBytePerPixel();
    mOutputBytePerPixel[1] = GetOutputUBytePerPixel();
    mOutputBytePerPixel[2] = GetOutputVBytePerPixel();
    mOutputLineSize[0] = GetOutputYLineSize();
    mOutputLineSize[1] = GetOutputULineSize();
    mOutputLineSize[2] = GetOutputVLineSize();
}

void CYuvVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    const USHORT output[3] = {GetOutputYWidth(), GetOutputUWidth(), GetOutputVWidth()};
    // Needs the bytes per pixel from InitializeTempData. The U and V tables are as wide as their
    // own output planes, so their index counts chroma samples, not pixels.
    SetupYuvColumnMaps(mColumnMap, mInputBytePerPixel, output);
}

void CYuvVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT output[3] = {GetOutputYHeight(), GetOutputUHeight(), GetOutputVHeight()};
    SetupYuvRowMaps(mRowMap, mInputLineSize, output);
}

// The return leaves the calling method, so an unreadable input format draws nothing. The row
// starts are set on each draw, which keeps the maps on the current input data.
#define ZK_YUV_SOURCE(name)                                                                     \
    if (!zkscaler::IsReadableYuv(mInputColor))                                                  \
        return;                                                                                 \
    for (int p = 0; p < 3; ++p)                                                                 \
        mRowMap[p].SetStart(GetYuvInputStart(p) + mInputOffset[p]);                             \
    SSource name{mRowMap, {mColumnMap[0].GetTable(), mColumnMap[1].GetTable(), mColumnMap[2].GetTable()}}

void CYuvVideoScaler::ColorScaleSelf()
{
    zkscaler::DrawColour(*this, mOutputColor);
}

void CYuvVideoScaler::GreyScaleScaleSelf()
{
    zkscaler::DrawGrey(*this, mOutputColor);
}

// Whole rows of the same format and width, without a mask.
bool CYuvVideoScaler::CopyRows()
{
    // Widths must match because a byte copy cannot pick columns. Heights may differ, since the row
    // map still chooses a source row for each output row.
    if (mOutputColor != mInputColor || mOutputWidth != mInputWidth || mMask)
        return false;
    const SHORT area = GetInputProcessingAreaLineSize();
    const size_t bytes = static_cast<size_t>(area < 0 ? -area : area);
    BYTE* out = GetOutputYDataStart();
    // The row pointers include the Y offset, so it is taken off to reach the first byte of the
    // row: with an offset of 1, the byte before the first luma is copied too.
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize[0])
        std::memcpy(out, mRowMap[0].GetDataPtr(i) - mInputOffset[0], bytes);
    return true;
}

void CYuvVideoScaler::ScaleSelfY()
{
    ZK_YUV_SOURCE(src);
    zkscaler::DrawY(*this, zkscaler::MakeYuvOutput(*this), src);
}

void CYuvVideoScaler::ColorScaleSelfYuv444()
{
    ZK_YUV_SOURCE(src);
    if (!CopyRows())
        zkscaler::DrawYuv444(*this, zkscaler::MakeYuvOutput(*this), src, true);
}

void CYuvVideoScaler::ColorScaleSelfYuv422()
{
    ZK_YUV_SOURCE(src);
    if (!CopyRows())
        zkscaler::DrawYuv422(*this, zkscaler::MakeYuvOutput(*this), src, true);
}

void CYuvVideoScaler::ColorScaleSelfYuv420Planar()
{
    // CopyRows is not tried here, because it fills one run of rows from the Y start and would
    // leave separate U and V planes unwritten.
    ZK_YUV_SOURCE(src);
    zkscaler::DrawYuv420(*this, zkscaler::MakeYuvOutput(*this), src, true, true);
}

void CYuvVideoScaler::GreyScaleScaleSelfYuv444()
{
    ZK_YUV_SOURCE(src);
    zkscaler::DrawYuv444(*this, zkscaler::MakeYuvOutput(*this), src, false);
}

void CYuvVideoScaler::GreyScaleScaleSelfYuv422()
{
    ZK_YUV_SOURCE(src);
    zkscaler::DrawYuv422(*this, zkscaler::MakeYuvOutput(*this), src, false);
}

void CYuvVideoScaler::GreyScaleScaleSelfYuv420Planar()
{
    ZK_YUV_SOURCE(src);
    zkscaler::DrawYuv420(*this, zkscaler::MakeYuvOutput(*this), src, false, true);
}

#undef ZK_YUV_SOURCE
