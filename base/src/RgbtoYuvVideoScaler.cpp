/*
 * Scales RGB pictures into YUV layouts. The setup methods cache sizes and channel positions and
 * build a map for each pair of channel and plane. Each drawing method then wraps the maps in an
 * SSource and passes it to a shared template for its layout. Unmasked 4:2:2 colour output has its
 * own faster path, which works through small buffers in chunks. Temp data and input offsets must
 * be set before the maps are built and used.
 */
#include "zkbase/RgbtoYuvVideoScaler.h"

#include "ScalerSupport.h"
#include "YuvOutput.h"

// Reads RGB pixels through the R maps of each plane (the G and B maps hold
// the same tables) and converts them.
struct CRgbtoYuvVideoScaler::SSource {
    // Address of the first pixel without a channel offset, because r, g and b are added later for
    // each sample.
    const BYTE* start;
    const LONG* row[3];
    const LONG* column[3];
    BYTE r, g, b;

    // Uses the row table directly. The maps' own start addresses already include a channel offset,
    // which would then be counted twice.
    const BYTE* RowY(USHORT i) const { return start + row[0][i]; }
    const BYTE* RowU(USHORT i) const { return start + row[1][i]; }
    const BYTE* RowV(USHORT i) const { return start + row[2][i]; }
    BYTE Y(const BYTE* p, USHORT j) const
    {
        p += column[0][j];
        return zkscaler::RgbToY(p[r], p[g], p[b]);
    }
    BYTE U(const BYTE* p, USHORT j) const
    {
        p += column[1][j];
        return zkscaler::RgbToU(p[r], p[g], p[b]);
    }
    BYTE V(const BYTE* p, USHORT j) const
    {
        p += column[2][j];
        return zkscaler::RgbToV(p[r], p[g], p[b]);
    }
};

CRgbtoYuvVideoScaler::CRgbtoYuvVideoScaler()
    : mInputBytePerPixel(0), mInputLineSize(0), mInputOffset{0, 0, 0}, mOutputBytePerPixel{0, 0, 0},
      mOutputLineSize{0, 0, 0}
{
}

CRgbtoYuvVideoScaler::~CRgbtoYuvVideoScaler() = default;

void CRgbtoYuvVideoScaler::InitializeInputOffset()
{
    zkscaler::RgbOffsets(mInputColor, mInputOffset[0], mInputOffset[1], mInputOffset[2]);
}

void CRgbtoYuvVideoScaler::InitializeOutputOffset()
{
    zkscaler::YuvOffsets(mOutputColor, mYOffset, mUOffset, mVOffset);
}

void CRgbtoYuvVideoScaler::InitializeTempData()
{
    mInputBytePerPixel = GetInputBytePerPixel();
    mInputLineSize = GetInputLineSize();
    mOutputBytePerPixel[0] = GetOutputYBytePerPixel();
    mOutputBytePerPixel[1] = GetOutputUBytePerPixel();
    mOutputBytePerPixel[2] = GetOutputVBytePerPixel();
    mOutputLineSize[0] = GetOutputYLineSize();
    mOutputLineSize[1] = GetOutputULineSize();
    mOutputLineSize[2] = GetOutputVLineSize();
}

void CRgbtoYuvVideoScaler::InitializeXMaps()
{
    CVideoScaler::InitializeXMaps();
    const USHORT width[3] = {GetOutputYWidth(), GetOutputUWidth(), GetOutputVWidth()};
    // Maps are stored by channel and then by plane, so entries 0 to 2 are red's Y, U and V maps.
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            SetupMap(mColumnMap[c * 3 + p], mInputBytePerPixel, mInputWidth, width[p]);
}

void CRgbtoYuvVideoScaler::InitializeYMaps()
{
    CVideoScaler::InitializeYMaps();
    const USHORT height[3] = {GetOutputYHeight(), GetOutputUHeight(), GetOutputVHeight()};
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            SetupMap(mRowMap[c * 3 + p], mInputLineSize, mInputHeight, height[p]);
}

// Points the row maps at the current input and declares the source in the calling method. It also
// declares start_, so it can be used once per scope, and the maps must have been initialised.
#define ZK_RGB_SOURCE(name)                                                                              \
    BYTE* start_ = GetInputDataStart();                                                                  \
    for (int c = 0; c < 3; ++c)                                                                          \
        for (int p = 0; p < 3; ++p)                                                                      \
            mRowMap[c * 3 + p].SetStart(start_ + mInputOffset[c]);                                       \
    SSource name{start_,                                                                                 \
                 {mRowMap[0].GetTable(), mRowMap[1].GetTable(), mRowMap[2].GetTable()},                  \
                 {mColumnMap[0].GetTable(), mColumnMap[1].GetTable(), mColumnMap[2].GetTable()},         \
                 mInputOffset[0],                                                                        \
                 mInputOffset[1],                                                                        \
                 mInputOffset[2]}

void CRgbtoYuvVideoScaler::ColorScaleSelf()
{
    zkscaler::DrawColour(*this, mOutputColor);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelf()
{
    zkscaler::DrawGrey(*this, mOutputColor);
}

void CRgbtoYuvVideoScaler::ScaleSelfY()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawY(*this, zkscaler::MakeYuvOutput(*this), src);
}

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv444()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv444(*this, zkscaler::MakeYuvOutput(*this), src, true);
}

namespace {

// Output pairs per chunk. It sizes the stack buffers: 256 luma samples and 128 of each chroma.
constexpr int kPairs = 128;

// Gathers n pixels' R, G, B through a column table.
void GatherRgb(const BYTE* row, const LONG* __restrict table, int n, BYTE r, BYTE g, BYTE b, BYTE* __restrict rs,
               BYTE* __restrict gs, BYTE* __restrict bs)
{
    // Splits the scattered pixels into three plain arrays, so the conversion loops can run over
    // contiguous bytes.
    for (int k = 0; k < n; ++k) {
        const BYTE* p = row + table[k];
        rs[k] = p[r];
        gs[k] = p[g];
        bs[k] = p[b];
    }
}

// RGBtoY, RGBtoCb and RGBtoCr of contiguous samples. Every sum stays in
// 4096..61328, so 16-bit lanes with wrap-around give the exact results and
// no clipping is needed.
void RgbToYChunk(const BYTE* __restrict r, const BYTE* __restrict g, const BYTE* __restrict b, BYTE* __restrict y,
                 int n)
{
    // The added 4096 is 16 * 256, so black gives 16. White gives 220 * 255 + 4096 = 60196, which
    // shifts down to 235.
    for (int k = 0; k < n; ++k)
        y[k] = static_cast<BYTE>(static_cast<uint16_t>(66 * r[k] + 129 * g[k] + 25 * b[k] + 4096) >> 8);
}

void RgbToUChunk(const BYTE* __restrict r, const BYTE* __restrict g, const BYTE* __restrict b, BYTE* __restrict u,
                 int n)
{
    // The weights cancel out, so any grey gives 32768 >> 8 = 128. Pure blue gives 61328 >> 8 =
    // 239.
    for (int k = 0; k < n; ++k)
        u[k] = static_cast<BYTE>(static_cast<uint16_t>(112 * b[k] - 38 * r[k] - 74 * g[k] + 32768) >> 8);
}

void RgbToVChunk(const BYTE* __restrict r, const BYTE* __restrict g, const BYTE* __restrict b, BYTE* __restrict v,
                 int n)
{
    // The weights cancel here too. Pure red gives 239, and full green with full blue gives 4208 >>
    // 8 = 16.
    for (int k = 0; k < n; ++k)
        v[k] = static_cast<BYTE>(static_cast<uint16_t>(112 * r[k] - 94 * g[k] - 18 * b[k] + 32768) >> 8);
}

}  // namespace

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv422()
{
    ZK_RGB_SOURCE(src);
    const zkscaler::SYuvOutput o = zkscaler::MakeYuvOutput(*this);
    // With a mask, single pixels of a pair may have to stay untouched, which the whole-word writes
    // below cannot do.
    if (mMask) {
        zkscaler::DrawYuv422(*this, o, src, true);
        return;
    }
    // Without a mask every pair is written whole: rows go in chunks, each
    // gathered, converted in contiguous runs and stored as 4-byte groups.
    const int pairs = o.width / 2;
    const size_t chroma = static_cast<size_t>(pairs) * sizeof(LONG);
    // When U and V read the same input pixels, one gathering serves both. Rows and columns must
    // both match.
    const bool sameChroma = std::memcmp(src.column[1], src.column[2], chroma) == 0 &&
                            std::memcmp(src.row[1], src.row[2], static_cast<size_t>(o.height) * sizeof(LONG)) == 0;
    // Turns byte positions into shifts for a little-endian word. With Y at 0, U at 1 and V at 3,
    // the shifts are 0 and 16 for the two Y samples, 8 for U and 24 for V.
    const int yShift = 8 * o.yOff, y2Shift = 8 * (o.yOff + 2), uShift = 8 * o.uOff, vShift = 8 * o.vOff;
    alignas(16) BYTE rs[2 * kPairs], gs[2 * kPairs], bs[2 * kPairs], ys[2 * kPairs], us[kPairs], vs[kPairs];
    for (USHORT i = 0; i < o.height; ++i) {
        const BYTE* ry = src.RowY(i);
        const BYTE* ru = src.RowU(i);
        const BYTE* rv = src.RowV(i);
        zkscaler::UnalignedWord* out = reinterpret_cast<zkscaler::UnalignedWord*>(o.y + static_cast<size_t>(i) * o.yLine);
        for (int j0 = 0; j0 < pairs; j0 += kPairs) {
            // The last chunk takes what is left: 360 pairs run as 128, 128 and 104.
            const int n = pairs - j0 < kPairs ? pairs - j0 : kPairs;
            // Luma has two samples per pair, so both its table position and its count are doubled.
            GatherRgb(ry, src.column[0] + 2 * j0, 2 * n, src.r, src.g, src.b, rs, gs, bs);
            RgbToYChunk(rs, gs, bs, ys, 2 * n);
            // Overwrites the gathered luma pixels, so ys must be finished by now.
            GatherRgb(ru, src.column[1] + j0, n, src.r, src.g, src.b, rs, gs, bs);
            RgbToUChunk(rs, gs, bs, us, n);
            // If skipped, the buffers still hold the pixels gathered for U, which are the right
            // ones for V.
            if (!sameChroma)
                GatherRgb(rv, src.column[2] + j0, n, src.r, src.g, src.b, rs, gs, bs);
            RgbToVChunk(rs, gs, bs, vs, n);
            for (int k = 0; k < n; ++k) {
                // Puts two Y samples and their shared U and V into one word, written in a single
                // store.
                out[j0 + k] = (static_cast<uint32_t>(ys[2 * k]) << yShift) |
                              (static_cast<uint32_t>(ys[2 * k + 1]) << y2Shift) |
                              (static_cast<uint32_t>(us[k]) << uShift) | (static_cast<uint32_t>(vs[k]) << vShift);
            }
        }
    }
}

void CRgbtoYuvVideoScaler::ColorScaleSelfYuv420Planar()
{
    // The source is rebuilt on each call, so a changed input address is picked up.
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv420(*this, zkscaler::MakeYuvOutput(*this), src, true, false);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv444()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv444(*this, zkscaler::MakeYuvOutput(*this), src, false);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv422()
{
    // Grey output takes the general template even without a mask; the chunked path serves colour
    // only.
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv422(*this, zkscaler::MakeYuvOutput(*this), src, false);
}

void CRgbtoYuvVideoScaler::GreyScaleScaleSelfYuv420Planar()
{
    ZK_RGB_SOURCE(src);
    zkscaler::DrawYuv420(*this, zkscaler::MakeYuvOutput(*this), src, false, false);
}

#undef ZK_RGB_SOURCE
