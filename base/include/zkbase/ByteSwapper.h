/*
 * Reverses byte order in two ways: SwapData returns the reversed integer, leaving its argument
 * alone, while Swap rewrites the caller's variable, the only form for floating-point values.
 */
#pragma once

#include "zkbase/ZkBaseExport.h"

// Byte order reversal of 16-, 32- and 64-bit values.
class ZKBASE_API UByteSwapper {
public:
    static LONG SwapData(LONG value);
    static ULONG SwapData(ULONG value);
    static SHORT SwapData(SHORT value);
    static USHORT SwapData(USHORT value);

    static void Swap(SHORT& value);
    static void Swap(USHORT& value);
    static void Swap(LONG& value);
    static void Swap(ULONG& value);
    static void Swap(float& value);
    static void Swap(double& value);
};
