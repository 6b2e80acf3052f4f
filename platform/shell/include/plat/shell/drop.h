// Files dropped on a window. The display backend (or a test) makes a drop
// with PlatCreateDrop and hands it to the window in WM_DROPFILES; the
// receiver reads it with DragQueryFile and frees it with DragFinish.
#pragma once

#include "plat/kernel/types.h"
#include "plat/shell/export.h"

struct HDROP__;
typedef HDROP__* HDROP;

#ifndef WM_DROPFILES
#define WM_DROPFILES 0x0233
#endif

extern "C" {

// With iFile 0xFFFFFFFF: the number of dropped paths. Otherwise the path at
// iFile: with a null buffer, its length in bytes (without the terminator);
// else at most cch - 1 bytes of it and a terminator, answering the bytes
// copied. An index past the last path, or a null drop, answers 0.
PLATSHELL_API UINT DragQueryFileA(HDROP drop, UINT iFile, LPSTR file, UINT cch);
PLATSHELL_API void DragFinish(HDROP drop);

// A drop of `count` paths, in order; null entries are skipped. Null when
// memory runs out.
PLATSHELL_API HDROP PlatCreateDrop(const char* const* paths, int count);
}

#define DragQueryFile DragQueryFileA
