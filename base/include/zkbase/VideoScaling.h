#pragma once

#include "zkbase/ZkBaseExport.h"

// How a picture is placed when the input and output aspect ratios differ:
// scaled to fit, panned and scanned (cropped to fill), or letterboxed. Any
// other value behaves as letterbox.
enum TVideoScaling : LONG {
    kVideoScaleToFit = 0,
    kVideoPanAndScan = 1,
    kVideoLetterBox = 2,
};
