// Turns a video frame of any colour format into a 32-bit bitmap of the
// same size, rows in the frame's order.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/VideoConverter.h"

#include "plat/afx.h"

class ZKWINUI_API CBitmapCapture : public CVideoConverter {
public:
    CBitmapCapture();
    ~CBitmapCapture() override;

    // The whole frame, unscaled, into RGBA32.
    void Initialize() override;
    // A new bitmap the caller owns and deletes; null when the frame is
    // missing or empty or memory ran out. A format the converter cannot
    // read gives a black bitmap.
    CBitmap* MakeBitmap(unsigned char* frame, EColorFormat format, unsigned short width, unsigned short height);
};
