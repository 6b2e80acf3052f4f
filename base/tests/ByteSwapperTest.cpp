/*
 * Checks byte-order reversal of 16-bit and 32-bit integers, returned or in place, and of float and
 * double in place.
 */
#include "zkbase/ByteSwapper.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteSwapperTest, SwapData)
{
    EXPECT_EQ(UByteSwapper::SwapData(static_cast<ULONG>(0x11223344u)), 0x44332211u);
    EXPECT_EQ(UByteSwapper::SwapData(static_cast<LONG>(0x000000FF)), static_cast<LONG>(0xFF000000u));
    EXPECT_EQ(UByteSwapper::SwapData(static_cast<USHORT>(0xABCD)), 0xCDAB);
    // The swap sets the sign bit, so the expected value needs the cast: a SHORT holds -32768 here,
    // while plain 0x8000 is the int 32768.
    EXPECT_EQ(UByteSwapper::SwapData(static_cast<SHORT>(0x0080)), static_cast<SHORT>(0x8000));
}

TEST(ByteSwapperTest, SwapInPlace)
{
    SHORT s = 0x0102;
    USHORT us = 0xA0B0;
    LONG l = 0x01020304;
    ULONG ul = 0xF1F2F3F4u;
    UByteSwapper::Swap(s);
    UByteSwapper::Swap(us);
    UByteSwapper::Swap(l);
    UByteSwapper::Swap(ul);
    EXPECT_EQ(s, 0x0201);
    EXPECT_EQ(us, 0xB0A0);
    EXPECT_EQ(l, 0x04030201);
    EXPECT_EQ(ul, 0xF4F3F2F1u);

    // Big-endian 1.0 of each floating type.
    const unsigned char f1[4] = {0x3F, 0x80, 0x00, 0x00};
    const unsigned char d1[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    float f;
    double d;
    // Copying raw bytes fixes the memory layout, so only a full reversal on a little-endian host
    // yields 1.0.
    std::memcpy(&f, f1, 4);
    std::memcpy(&d, d1, 8);
    UByteSwapper::Swap(f);
    UByteSwapper::Swap(d);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
}
