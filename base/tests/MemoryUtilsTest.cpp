/*
 * Runs the fixed-size copies and the block copy on buffers with a guard byte behind the
 * destination, so that both a missing byte and a byte too many are noticed.
 */
#include "zkbase/MemoryUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The shared signature lets one table hold the copies of all sizes.
typedef void* (*Copy)(void*, const void*);

// Source bytes 1, 2, 3...; destination 0xEE one byte past the copy.
struct Buffers {
    explicit Buffers(size_t n) : src(n), dst(n + 1, 0xEE)
    {
        for (size_t i = 0; i < n; ++i)
            src[i] = static_cast<unsigned char>(i + 1);
    }
    // True when the first n bytes match and the guard byte behind them is untouched.
    bool Copied(size_t n) const
    {
        return std::equal(src.begin(), src.begin() + static_cast<long>(n), dst.begin()) && dst[n] == 0xEE;
    }
    std::vector<unsigned char> src, dst;
};

} // namespace

TEST(MemoryUtilsTest, FixedSizeCopies)
{
    struct Case {
        Copy copy;
        size_t n;
    } cases[] = {
        {UMemoryUtils::memcpy1, 1},     {UMemoryUtils::memcpy2, 2},     {UMemoryUtils::memcpy4, 4},
        {UMemoryUtils::memcpy8, 8},     {UMemoryUtils::memcpy16, 16},   {UMemoryUtils::memcpy32, 32},
        {UMemoryUtils::memcpy64, 64},   {UMemoryUtils::memcpy128, 128}, {UMemoryUtils::memcpy256, 256},
        {UMemoryUtils::memcpy512, 512}, {UMemoryUtils::memcpy1024, 1024},
    };
    for (const Case& c : cases) {
        Buffers b(c.n);
        EXPECT_EQ(c.copy(b.dst.data(), b.src.data()), b.dst.data());
        EXPECT_TRUE(b.Copied(c.n)) << c.n;
    }
}

TEST(MemoryUtilsTest, FastCopyReturnsWhereTheRestWent)
{
    for (int n : {0, 1, 1023, 1024, 1025, 3000, 4096}) {
        Buffers b(static_cast<size_t>(n));
        void* rest = UMemoryUtils::fastmemcpy(b.dst.data(), b.src.data(), n);
        // The result points behind the whole 1024-byte blocks: for 3000 bytes it is dst + 2048,
        // where the last 952 bytes went. Below 1024 it is dst itself.
        EXPECT_EQ(rest, b.dst.data() + 1024 * (n / 1024)) << n;
        EXPECT_TRUE(b.Copied(static_cast<size_t>(n))) << n;
    }
    Buffers b(4);
    // A negative count copies nothing and returns the start.
    EXPECT_EQ(UMemoryUtils::fastmemcpy(b.dst.data(), b.src.data(), -5), b.dst.data());
    EXPECT_EQ(b.dst[0], 0xEE);
}
