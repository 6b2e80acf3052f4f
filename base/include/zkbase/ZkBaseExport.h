#pragma once

#include "plat/kernel/types.h"

// Classes of zkbase that other modules use are exported whole. A module that
// compiles zkbase sources into itself defines ZKBASE_COMPILED_IN: its copies
// then stay hidden, so they neither show in its exports nor bind to the
// shared library's copies inside the program.
#if defined(ZKBASE_COMPILED_IN)
#define ZKBASE_API
#else
#define ZKBASE_API __attribute__((visibility("default")))
#endif

// Four-character codes: ZkFourCC("list") is the 32-bit value whose bytes,
// most significant first, are the four characters (0x6C697374).
constexpr LONG ZkFourCC(const char (&code)[5])
{
    return static_cast<LONG>((static_cast<ULONG>(static_cast<unsigned char>(code[0])) << 24) |
                             (static_cast<ULONG>(static_cast<unsigned char>(code[1])) << 16) |
                             (static_cast<ULONG>(static_cast<unsigned char>(code[2])) << 8) |
                             static_cast<ULONG>(static_cast<unsigned char>(code[3])));
}
static_assert(ZkFourCC("list") == 0x6C697374);
