/*
 * Removes interlacing from a video frame by overwriting one field with the other, so that each
 * pair of rows ends up identical. SetVideoFrame describes the frame and must run before Process,
 * which picks the packed or the planar path by colour format. Both paths hand a start address, a
 * line step and a row count to PairRows, which edits the rows in place. Formats outside the switch
 * leave the frame untouched.
 */
#include "zkbase/FieldRemover.h"

#include <cstring>

#include "zkbase/ResizeMap.h"

CFieldRemover::CFieldRemover() : mKeepSecondField(false) {}

CFieldRemover::~CFieldRemover() = default;

void CFieldRemover::SetVideoFrame(BYTE* data, EColorFormat format, int width, int height, bool keepSecondField)
{
    const USHORT w = static_cast<USHORT>(width);
    const USHORT h = static_cast<USHORT>(height < 0 ? -height : height);
    SetInputImageWidth(static_cast<SHORT>(w));
    SetOriginalWidth(w);
    SetInputWidth(w);
    SetInputX(0);
    SetInputImageHeight(static_cast<SHORT>(h));
    SetOriginalHeight(h);
    SetInputHeight(h);
    SetInputY(0);
    // A negative height marks a flipped image: -480 is stored as 480 rows with the flip flag set.
    SetFlip(height < 0);
    SetInputColor(format);
    SetInputData(data);
    mKeepSecondField = keepSecondField;
}

void CFieldRemover::Process()
{
    switch (GetInputColor()) {
    case kColorRgb555:
    case kColorRgb565:
    case kColorRgb24:
    case kColorRgbx32:
    case kColorXbgr32:
    case kColorRgba32:
    case kColorRgb32:
    case kColorAyuv:
    case kColorUyvy:
    case kColorYuy2:
    case kColorYvyu:
        ProcessSimple();
        break;
    case kColorIyuv:
    case kColorYv12:
        ProcessPlanar();
        break;
    default:
        break;
    }
}

void CFieldRemover::PairRows(BYTE* start, SHORT step, USHORT rows)
{
    if (start == nullptr || rows < 2)
        return;
    CMemoryMap map;
    map.SetGap(step);
    map.SetInputLength(rows);
    map.SetOutputLength(rows);
    map.SetStart(start);
    if (!map.Initialize())
        return;
    // The step may be negative, but memcpy needs the positive row length.
    const size_t bytes = static_cast<size_t>(step < 0 ? -step : step);
    // An odd last row has no partner and stays as it is: with 5 rows, the pairs are 0-1 and 2-3.
    for (USHORT r = 0; r + 1 < rows; r = static_cast<USHORT>(r + 2)) {
        BYTE* first = map.GetDataPtr(r);
        BYTE* second = map.GetDataPtr(static_cast<USHORT>(r + 1));
        if (mKeepSecondField)
            std::memcpy(first, second, bytes);
        else
            std::memcpy(second, first, bytes);
    }
}

void CFieldRemover::ProcessSimple()
{
    PairRows(GetInputDataStart(), GetInputLineSize(), GetInputHeight());
}

void CFieldRemover::ProcessPlanar()
{
    // Pairing covers the Y plane alone.
    PairRows(GetInputYDataStart(), GetInputYLineSize(), GetInputYHeight());
}
