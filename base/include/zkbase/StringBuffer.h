#pragma once

#include "zkbase/ZkBaseExport.h"

// The shared scratch area that every text-returning operation of the system
// hands its result out of. Pieces are given out in rotation: a piece stays
// unchanged only until later requests have taken up to 1024 bytes in all, so
// a returned text is used or copied at once and never kept or freed.
//
// Each thread has its own area, so threads never share a piece. A request of
// more than 1024 bytes is served from a separate block of the calling thread
// that lives until that thread's next such request; it leaves the rotation of
// the area untouched. Sizes are computed in widths that cannot wrap; a text
// too long to be sized gives null, as does a long block that cannot be had.
//
// Wide text is UTF-16 in WCHAR units (char16_t, the platform's 16-bit unit,
// where the design has unsigned short); the ANSI code page is UTF-8.
// A null text is taken as the empty text.
class ZKBASE_API UStringBuffer {
public:
    enum { kSize = 1024 };

    // Clears the calling thread's area and sets its position to the start,
    // once per thread; answers true.
    static bool Initialize();

    // A piece of `len` bytes. When the position plus `len` lies strictly
    // before the end of the area the piece starts at the position, else at
    // the start of the area.
    static char* Reserve(ULONG len);

    // A copy of `text` in a piece of its length + 2 bytes.
    static char* Text(const char* text);
    // The first `len` characters of `text` (fewer when it is shorter),
    // terminated, in a cleared piece of `len` + 2 bytes.
    static char* Text(const char* text, UINT len);
    // The value in decimal in a piece of 128 bytes.
    static char* Text(int value);

    // UTF-8 to UTF-16, terminated, in a cleared piece of 2 x length + 2
    // bytes (2-byte aligned; the piece may take one byte more for that).
    static WCHAR* ToWide(const char* text);
    // UTF-16 to UTF-8, terminated, in a cleared piece of the converted size
    // + 1 bytes (length + 2 for ASCII text).
    static char* ToMultiByte(const WCHAR* text);
    // Into the caller's buffer of at least length + 1 units.
    static void ToWide(const char* text, WCHAR* out);
    // Into the caller's buffer of at least length + 2 bytes; at most that
    // many bytes are written, a longer conversion is cut at a character
    // boundary and stays terminated.
    static void ToMultiByte(const WCHAR* text, char* out);

    // The calling thread's area and its next free position.
    alignas(16) static thread_local char sBuffer[kSize];
    static thread_local char* sCurrentPtr;
    static thread_local bool sInitialized;
};
