#pragma once

#include "zkbase/ZkBaseExport.h"

// Time texts in scratch pieces. Every number is written with at least two
// digits ("05", "12", "123").
class ZKBASE_API UTimecodeUtils {
public:
    // "HH:MM:SS.FF" when `dot` is true, "HH:MM:SS,FF" otherwise.
    static char* FormatTimecode(USHORT h, USHORT m, USHORT s, USHORT f, bool dot);
    // "HH:MM:SS".
    static char* FormatTimecode(USHORT h, USHORT m, USHORT s);
    // HH:MM:SS.cc of the seconds, hundredths truncated.
    static char* Format(double seconds);
    // HH:MM:SS of the seconds, truncated.
    static char* FormatShort(double seconds);

    static void ParseTime(ULONG seconds, USHORT& h, USHORT& m, USHORT& s);
    // "HH:MM:SS".
    static char* FormatTime(USHORT h, USHORT m, USHORT s);
    static char* FormatTime(ULONG seconds);
    // In words: "1 hour 2 minutes 3 seconds", "2 minutes ", "0 second".
    static char* FullFormat(USHORT h, USHORT m, USHORT s);
    static char* FullFormat(ULONG seconds);

    // Seconds of a text [[H:]M:]S[.n], where n counts hundredths.
    static double Parse(const char* text);
};
