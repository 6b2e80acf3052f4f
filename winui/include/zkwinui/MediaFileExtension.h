#pragma once

#include "plat/afx/String.h"

#include "plat/kernel/types.h"
#include "zkwinui/ZkWinuiExport.h"

// File extensions (without the dot) of the output containers. The container
// is the media model's splitter type, passed as its stored LONG value; a
// container that has no file of the kind gives "err".
class ZKWINUI_API UMediaFileExtension
{
public:
    static CString GetAudioFileExtension(LONG splitterType);
    static CString GetVideoFileExtension(LONG splitterType);
};
