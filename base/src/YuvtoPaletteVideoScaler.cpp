/*
 * Turns YUV pixels into 8-bit palette indexes in two passes over the scaled picture. The first
 * pass groups pixels into colour clusters, held as heap records in mColorList; these are sorted by
 * count and copied into mPalette, which the second pass searches for each pixel. Both passes read
 * through the same row and column maps, so offsets and line sizes must be set before drawing. The
 * grey path skips the clusters and writes the luma itself.
 */
#include "YuvtoPaletteVideoScaler.h"

#include "ScalerSupport.h"

#include <cstdlib>
#include <new>

CYuvtoPaletteVideoScaler::CYuvtoPaletteVideoScaler()
    : mPalette{}, mPaletteSize(0), mInputBytePerPixel{0, 0, 0}, mInputLineSize{0, 0, 0}, mInputOffset{0, 0, 0},
      mOutputLineSize(0)
{
}

CYuvtoPaletteVideoScaler::~CYuvtoPaletteVideoScaler()
{
    FreeColors();
}

void CYuvtoPaletteVideoScaler::FreeColors()
{
    // The list holds untyped pointers, so each record is deleted through its real type before the
    // list is emptied.
    for (int i = 0; i < mColorList.GetItemCount(); ++i)
        delete static_cast<SColorRecord*>(mColorList.GetAt(i));
    mColorList.RemoveAll();
}

void CYuvtoPaletteVideoScaler::InitializeInputOffset()
{
    // AYUV puts alpha in byte 0 of a pixel, which moves Y, U and V to bytes 1, 2 and 3.
    if (mInputColor == kColorAyuv) {
        mInputOffset[0] = 1;
        mInputOffset[1] = 2;
        mInputOffset[2] = 3;
    } else {
        mInputOffset[0] = mInputOffset[1] = mInputOffset[2] = 0;
    }
}

void CYuvtoPaletteVideoScaler::InitializeTempData()
{
    USHORT width[3], height[3];
    GetYuvInputPlanes(mInputBytePerPixel, mInputLineSize, width, height);
    mOutputLineSize = GetOutputLineSize();
}

void CYuvtoPaletteVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    // An output pixel needs all three components, so the chroma tables also span the full output
    // width and one column index serves them all.
    const USHORT output[3] = {mOutputWidth, mOutputWidth, mOutputWidth};
    SetupYuvColumnMaps(mColumnMap, mInputBytePerPixel, output);
}

void CYuvtoPaletteVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT output[3] = {mOutputHeight, mOutputHeight, mOutputHeight};
    SetupYuvRowMaps(mRowMap, mInputLineSize, output);
}

void CYuvtoPaletteVideoScaler::StartRows()
{
    for (int c = 0; c < 3; ++c)
        mRowMap[c].SetStart(GetYuvInputStart(c) + mInputOffset[c]);
}

// Larger counts first; among equal counts the later record goes first.
int CYuvtoPaletteVideoScaler::CompareCount(const void* existing, const void* item)
{
    const LONG a = static_cast<const SColorRecord*>(existing)->mCount;
    const LONG b = static_cast<const SColorRecord*>(item)->mCount;
    // Never returns 0: an existing count of 5 gives 1 against a new 9 or a new 5, and -1 against a
    // new 3.
    return a <= b ? 1 : -1;
}

void CYuvtoPaletteVideoScaler::ColorScaleSelf()
{
    if (mOutputColor != kColorPalette8 || !zkscaler::IsReadableYuv(mInputColor))
        return;
    StartRows();
    const LONG* xy = mColumnMap[0].GetTable();
    const LONG* xu = mColumnMap[1].GetTable();
    const LONG* xv = mColumnMap[2].GetTable();

    // Count the colour clusters.
    for (USHORT i = 0; i < mOutputHeight; ++i) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        const BYTE* us = mRowMap[1].GetDataPtr(i);
        const BYTE* vs = mRowMap[2].GetDataPtr(i);
        for (USHORT j = 0; j < mOutputWidth; ++j) {
            if (!GetMask(j, i))
                continue;
            const int y = ys[xy[j]], u = us[xu[j]], v = vs[xv[j]];
            bool found = false;
            const int count = mColorList.GetItemCount();
            for (int k = 0; k < count; ++k) {
                SColorRecord* r = static_cast<SColorRecord*>(mColorList.GetAt(k));
                // The first cluster within tolerance wins, even if a later one is closer, and it
                // keeps the colour of the pixel that created it. With a record at (100, 128, 128),
                // a pixel (104, 120, 136) is counted there, while (105, 128, 128) is too far in Y.
                if (std::abs(r->mY - y) <= 4 && std::abs(r->mU - u) <= 8 && std::abs(r->mV - v) <= 8) {
                    ++r->mCount;
                    found = true;
                    break;
                }
            }
            if (found)
                continue;
            SColorRecord* r = new (std::nothrow) SColorRecord{static_cast<BYTE>(y), static_cast<BYTE>(u),
                                                              static_cast<BYTE>(v), 1};
            // A record the list did not accept has no other owner. If the allocation itself
            // failed, the pixel is just not counted, and the second pass still gives it an index.
            if (r && mColorList.Add(r) < 0)
                delete r;
        }
    }

    // The most frequent clusters become the palette.
    CPointerList sorted;
    sorted.SetCompareFunction(CompareCount);
    for (int k = 0; k < mColorList.GetItemCount(); ++k)
        sorted.Add(mColorList.GetAt(k));
    mPaletteSize = sorted.GetItemCount() < 256 ? sorted.GetItemCount() : 256;
    for (LONG k = 0; k < mPaletteSize; ++k) {
        const SColorRecord* r = static_cast<const SColorRecord*>(sorted.GetAt(k));
        mPalette[k][0] = r->mY;
        mPalette[k][1] = r->mU;
        mPalette[k][2] = r->mV;
    }
    // The records must live until here, because sorted points at the same ones. Emptying the list
    // also lets the next frame start without old clusters.
    FreeColors();

    // Index every pixel by its nearest palette entry.
    BYTE* out = GetOutputDataStart();
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        const BYTE* us = mRowMap[1].GetDataPtr(i);
        const BYTE* vs = mRowMap[2].GetDataPtr(i);
        for (USHORT j = 0; j < mOutputWidth; ++j) {
            if (!GetMask(j, i))
                continue;
            const int y = ys[xy[j]], u = us[xu[j]], v = vs[xv[j]];
            int best = 0;
            int bestSum = std::abs(mPalette[0][0] - y) + std::abs(mPalette[0][1] - u) + std::abs(mPalette[0][2] - v);
            // A sum of 10 or less ends the search, so a frequent entry near the front can win over
            // a closer one behind it. For a pixel (100, 128, 128), entry 0 at (104, 132, 130) sums
            // to 4 + 4 + 2 = 10 and is taken at once.
            for (LONG k = 1; k < mPaletteSize && bestSum > 10; ++k) {
                const int sum =
                    std::abs(mPalette[k][0] - y) + std::abs(mPalette[k][1] - u) + std::abs(mPalette[k][2] - v);
                if (sum < bestSum) {
                    bestSum = sum;
                    best = static_cast<int>(k);
                }
            }
            out[j] = static_cast<BYTE>(best);
        }
    }
}

void CYuvtoPaletteVideoScaler::GreyScaleScaleSelf()
{
    if (mOutputColor != kColorPalette8 || !zkscaler::IsReadableYuv(mInputColor))
        return;
    // Chroma 128 is neutral, so entry k is the grey of luma k and no search is needed below.
    for (int k = 0; k < 256; ++k) {
        mPalette[k][0] = static_cast<BYTE>(k);
        mPalette[k][1] = 128;
        mPalette[k][2] = 128;
    }
    mPaletteSize = 256;
    StartRows();
    const LONG* xy = mColumnMap[0].GetTable();
    BYTE* out = GetOutputDataStart();
    for (USHORT i = 0; i < mOutputHeight; ++i, out += mOutputLineSize) {
        const BYTE* ys = mRowMap[0].GetDataPtr(i);
        for (USHORT j = 0; j < mOutputWidth; ++j) {
            if (GetMask(j, i))
                out[j] = ys[xy[j]];
        }
    }
}
