/*
 * Copies memory in fixed sizes through functions generated by a macro, and in variable sizes by
 * 1024-byte blocks plus a remainder.
 */
#include "zkbase/MemoryUtils.h"

#include <cstring>

// As with memcpy itself, source and destination must not overlap.
#define ZK_MEMCPY_N(n)                                       \
    void* UMemoryUtils::memcpy##n(void* dest, const void* src) \
    {                                                        \
        std::memcpy(dest, src, n);                           \
        return dest;                                         \
    }

ZK_MEMCPY_N(1)
ZK_MEMCPY_N(2)
ZK_MEMCPY_N(4)
ZK_MEMCPY_N(8)
ZK_MEMCPY_N(16)
ZK_MEMCPY_N(32)
ZK_MEMCPY_N(64)
ZK_MEMCPY_N(128)
ZK_MEMCPY_N(256)
ZK_MEMCPY_N(512)
ZK_MEMCPY_N(1024)

#undef ZK_MEMCPY_N

void* UMemoryUtils::fastmemcpy(void* dest, const void* src, int n)
{
    if (n <= 0)
        return dest;
    auto* d = static_cast<unsigned char*>(dest);
    auto* s = static_cast<const unsigned char*>(src);
    // With n = 2500, two blocks are copied here and the last memcpy moves the remaining 452 bytes.
    for (int blocks = n / 1024; blocks > 0; --blocks) {
        memcpy1024(d, s);
        d += 1024;
        s += 1024;
    }
    std::memcpy(d, s, static_cast<size_t>(n % 1024));
    return d;
}
