/*
 * Writes Y, U and V samples into an output frame, with one loop per chroma layout, so that scalers
 * can differ just in how their source reads a sample. MakeYuvOutput takes a snapshot of the output
 * geometry for the drawings to use. GetMask decides which samples are written, and passing false
 * for colour fills the chroma with the grey values. DrawColour and DrawGrey choose the scaler's
 * own method for an output format.
 */
#pragma once

// The YUV output drawings shared by the scalers that write YUV frames
// (internal to zkbase). A source gives row pointers per plane and reads one
// sample of a plane at an output column:
//   const BYTE* RowY(USHORT row), RowU(row), RowV(row);
//   BYTE Y(const BYTE* row, USHORT column), U(...), V(...);

#include "zkbase/VideoScaler.h"

namespace zkscaler {

// Describes the output rectangle, not the whole frame. Line sizes and Bpp steps are in bytes,
// width and height in luma pixels, and the Off values locate a component inside its packed group.
struct SYuvOutput {
    BYTE* y;
    BYTE* u;
    BYTE* v;
    USHORT yLine, uLine, vLine;
    BYTE yBpp, uBpp, vBpp;
    BYTE yOff, uOff, vOff;
    USHORT width, height;
    BYTE greyU, greyV;
};

// The values are copied once, so the result goes stale as soon as the scaler's output settings or
// buffer change.
inline SYuvOutput MakeYuvOutput(const CVideoScaler& s)
{
    SYuvOutput o;
    o.y = s.GetOutputYDataStart();
    o.u = s.GetOutputUDataStart();
    o.v = s.GetOutputVDataStart();
    o.yLine = s.GetOutputYLineSize();
    o.uLine = s.GetOutputULineSize();
    o.vLine = s.GetOutputVLineSize();
    o.yBpp = s.GetOutputYBytePerPixel();
    o.uBpp = s.GetOutputUBytePerPixel();
    o.vBpp = s.GetOutputVBytePerPixel();
    o.yOff = s.GetOutputYOffset();
    o.uOff = s.GetOutputUOffset();
    o.vOff = s.GetOutputVOffset();
    o.width = s.GetOutputWidth();
    o.height = s.GetOutputHeight();
    o.greyU = s.GetGreyU();
    o.greyV = s.GetGreyV();
    return o;
}

template <class Source>
void DrawYuv444(CVideoScaler& s, const SYuvOutput& o, Source& src, bool colour)
{
    for (USHORT i = 0; i < o.height; ++i) {
        const BYTE* ry = src.RowY(i);
        // RowU and RowV are not called without colour, so a source needs no chroma rows for a grey
        // drawing.
        const BYTE* ru = colour ? src.RowU(i) : nullptr;
        const BYTE* rv = colour ? src.RowV(i) : nullptr;
        BYTE* py = o.y + static_cast<size_t>(i) * o.yLine + o.yOff;
        BYTE* pu = o.u + static_cast<size_t>(i) * o.uLine + o.uOff;
        BYTE* pv = o.v + static_cast<size_t>(i) * o.vLine + o.vOff;
        for (USHORT j = 0; j < o.width; ++j, py += o.yBpp, pu += o.uBpp, pv += o.vBpp) {
            const bool write = s.GetMask(j, i);
            if (write)
                *py = src.Y(ry, j);
            // Grey chroma is stored even where the mask is off; the mask limits luma and real
            // chroma.
            if (!colour) {
                *pu = o.greyU;
                *pv = o.greyV;
            } else if (write) {
                *pu = src.U(ru, j);
                *pv = src.V(rv, j);
            }
        }
    }
}

template <class Source>
void DrawYuv422(CVideoScaler& s, const SYuvOutput& o, Source& src, bool colour)
{
    // An odd last column is left untouched: width 5 gives 2 pairs, so columns 0 to 3 are drawn.
    const USHORT pairs = o.width / 2;
    for (USHORT i = 0; i < o.height; ++i) {
        const BYTE* ry = src.RowY(i);
        const BYTE* ru = colour ? src.RowU(i) : nullptr;
        const BYTE* rv = colour ? src.RowV(i) : nullptr;
        BYTE* py = o.y + static_cast<size_t>(i) * o.yLine + o.yOff;
        BYTE* pu = o.u + static_cast<size_t>(i) * o.uLine + o.uOff;
        BYTE* pv = o.v + static_cast<size_t>(i) * o.vLine + o.vOff;
        // One turn covers a pixel pair. With the packed 4:2:2 steps of 2 for luma and 4 for
        // chroma, all three pointers advance by 4 bytes and stay in the same group.
        for (USHORT j = 0; j < pairs; ++j, py += 2 * o.yBpp, pu += o.uBpp, pv += o.vBpp) {
            const USHORT x = static_cast<USHORT>(2 * j);
            const bool left = s.GetMask(x, i);
            if (left)
                py[0] = src.Y(ry, x);
            if (s.GetMask(static_cast<USHORT>(x + 1), i))
                py[o.yBpp] = src.Y(ry, static_cast<USHORT>(x + 1));
            if (!colour) {
                *pu = o.greyU;
                *pv = o.greyV;
            } else if (left) {
                *pu = src.U(ru, j);
                *pv = src.V(rv, j);
            }
        }
    }
}

// `chromaRight`: the chroma of a 2 x 2 block is written under the mask of
// its top-right pixel rather than its top-left one.
template <class Source>
void DrawYuv420(CVideoScaler& s, const SYuvOutput& o, Source& src, bool colour, bool chromaRight)
{
    const USHORT pairs = o.width / 2;
    // Only whole 2 x 2 blocks are drawn, so height 5 gives 2 rows of blocks and the fifth line
    // keeps its content.
    const USHORT rows = o.height / 2;
    for (USHORT k = 0; k < rows; ++k) {
        const USHORT r0 = static_cast<USHORT>(2 * k), r1 = static_cast<USHORT>(2 * k + 1);
        const BYTE* ry0 = src.RowY(r0);
        // Both luma rows are read throughout the loop below, so a source must not let this second
        // RowY call invalidate the first pointer.
        const BYTE* ry1 = src.RowY(r1);
        const BYTE* ru = colour ? src.RowU(k) : nullptr;
        const BYTE* rv = colour ? src.RowV(k) : nullptr;
        BYTE* py0 = o.y + static_cast<size_t>(r0) * o.yLine;
        BYTE* py1 = py0 + o.yLine;
        BYTE* pu = o.u + static_cast<size_t>(k) * o.uLine;
        BYTE* pv = o.v + static_cast<size_t>(k) * o.vLine;
        for (USHORT j = 0; j < pairs; ++j) {
            const USHORT x0 = static_cast<USHORT>(2 * j), x1 = static_cast<USHORT>(2 * j + 1);
            if (s.GetMask(x0, r0))
                py0[x0] = src.Y(ry0, x0);
            if (s.GetMask(x0, r1))
                py1[x0] = src.Y(ry1, x0);
            if (s.GetMask(x1, r0))
                py0[x1] = src.Y(ry0, x1);
            if (s.GetMask(x1, r1))
                py1[x1] = src.Y(ry1, x1);
            if (!colour) {
                pu[j] = o.greyU;
                pv[j] = o.greyV;
            } else if (s.GetMask(chromaRight ? x1 : x0, r0)) {
                pu[j] = src.U(ru, j);
                pv[j] = src.V(rv, j);
            }
        }
    }
}

// Draws luma alone and leaves o.u and o.v untouched, as they are null for kColorGrey output.
template <class Source>
void DrawY(CVideoScaler& s, const SYuvOutput& o, Source& src)
{
    for (USHORT i = 0; i < o.height; ++i) {
        const BYTE* ry = src.RowY(i);
        BYTE* py = o.y + static_cast<size_t>(i) * o.yLine + o.yOff;
        for (USHORT j = 0; j < o.width; ++j, py += o.yBpp) {
            if (s.GetMask(j, i))
                *py = src.Y(ry, j);
        }
    }
}

// Runs the colour drawing that a YUV-output scaler has for its output format.
template <class Scaler>
void DrawColour(Scaler& s, EColorFormat format)
{
    switch (format) {
    case kColorAyuv: s.ColorScaleSelfYuv444(); break;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu: s.ColorScaleSelfYuv422(); break;
    case kColorIyuv:
    case kColorYv12: s.ColorScaleSelfYuv420Planar(); break;
    case kColorYvu9: s.ColorScaleSelfYuv9Planar(); break;
    case kColorGrey: s.ScaleSelfY(); break;
    default: break;
    }
}

// Grey output has no chroma, so kColorGrey shares ScaleSelfY with DrawColour. Formats outside the
// list draw nothing in either function.
template <class Scaler>
void DrawGrey(Scaler& s, EColorFormat format)
{
    switch (format) {
    case kColorAyuv: s.GreyScaleScaleSelfYuv444(); break;
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu: s.GreyScaleScaleSelfYuv422(); break;
    case kColorIyuv:
    case kColorYv12: s.GreyScaleScaleSelfYuv420Planar(); break;
    case kColorYvu9: s.GreyScaleScaleSelfYuv9Planar(); break;
    case kColorGrey: s.ScaleSelfY(); break;
    default: break;
    }
}

inline bool IsYuv422(EColorFormat f)
{
    return f == kColorUyvy || f == kColorYuy2 || f == kColorYvyu;
}

inline bool IsYuv420(EColorFormat f)
{
    return f == kColorIyuv || f == kColorYv12;
}

}  // namespace zkscaler
