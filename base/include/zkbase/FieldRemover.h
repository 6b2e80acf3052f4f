#pragma once

#include "zkbase/VideoProcessor.h"

// Removes interlacing in place: keeps one field and copies each of its rows
// over the neighbouring row of the other field. Rows pair up in processing
// order (from the last row in memory when the height is negative); an odd
// last row has no partner and stays. Planar frames (IYUV, YV12) have only
// their luma rows paired; other formats than the packed RGB and YUV ones
// are left as they are. The buffer must hold the frame SetVideoFrame
// described.
class ZKBASE_API CFieldRemover : public CVideoProcessor {
public:
    CFieldRemover();
    ~CFieldRemover() override;

    void SetVideoFrame(BYTE* data, EColorFormat format, int width, int height, bool keepSecondField);
    bool GetKeepSecondField() const { return mKeepSecondField; }

    void Process();
    void ProcessSimple();
    void ProcessPlanar();

private:
    void PairRows(BYTE* start, SHORT step, USHORT rows);

    bool mKeepSecondField;
};
