#pragma once

#include "zkbase/ZkBaseExport.h"

// Copies of fixed sizes; each copies exactly that many bytes and returns
// the destination.
class ZKBASE_API UMemoryUtils {
public:
    static void* memcpy1(void* dest, const void* src);
    static void* memcpy2(void* dest, const void* src);
    static void* memcpy4(void* dest, const void* src);
    static void* memcpy8(void* dest, const void* src);
    static void* memcpy16(void* dest, const void* src);
    static void* memcpy32(void* dest, const void* src);
    static void* memcpy64(void* dest, const void* src);
    static void* memcpy128(void* dest, const void* src);
    static void* memcpy256(void* dest, const void* src);
    static void* memcpy512(void* dest, const void* src);
    static void* memcpy1024(void* dest, const void* src);

    // Copies n bytes as n / 1024 blocks of 1024 bytes and then the rest;
    // returns where the rest was copied, dest + 1024 x (n / 1024). A
    // negative n copies nothing and returns dest.
    static void* fastmemcpy(void* dest, const void* src, int n);
};
