#pragma once

#include "zkbase/ZkBaseExport.h"

// Bytes to upper-case hex text and back. The trailing flag of every
// operation is passed as false by callers and changes nothing.
class ZKBASE_API UHexConverter {
public:
    // The digit alphabet "0123456789ABCDEF".
    static const char* const sText;

    // Two digits per byte, high nibble first, terminated, in a scratch piece
    // of 2 x len + 1 bytes.
    static char* MakeText(const UCHAR* data, ULONG len, bool flag = false);
    // The two digits of one byte into `out`, without a NUL.
    static void MakeText(const UCHAR* byte, char* out, bool flag = false);
    // The bytes of consecutive digit pairs in a cleared scratch piece of
    // length / 2 + 1 bytes; a missing last digit counts as 0.
    static UCHAR* MakeData(const char* text, bool flag = false);
    // First digit x 16 + second digit.
    static UCHAR MakeBinary(const char* pair, bool flag = false);
    // The value of one digit, either case; anything else counts as 0.
    static UCHAR MakeBinary(char digit, bool flag = false);
};
