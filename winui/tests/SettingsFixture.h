/*
 * Provides a settings object with known contents for tests that store and reload settings. Fill
 * sets the values, SaveSelf writes them, LoadSelf reads them in the same order, and ExpectFilled
 * compares the loaded object with what Fill had set. The value of number is written a second time
 * at the very end and read into trailer, so a reader that loses its place in the byte block before
 * it is noticed.
 */
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "zkbase/Handle.h"
#include "zkbase/PersistObject.h"
#include "zkwinui/PersistUtils.h"

// A settings object with one field of every stored type.
class TestSettings : public CPersistObject
{
public:
    void Clean() override
    {
        CPersistObject::Clean();
        memset(name, 0, sizeof(name));
        real = 0.0f;
        precise = 0.0;
        signedNumber = 0;
        number = 0;
        small = 0;
        smallUnsigned = 0;
        flag = false;
        letter = 0;
        byte = 0;
        memset(raw, 0, sizeof(raw));
        block.Clean();
    }

    // The calls pass values without names, so position alone ties a value to its field. A field
    // added here needs a matching load at the same place in LoadSelf.
    void SaveSelf(CPersistStorage& storage) override
    {
        CPersistObject::SaveSelf(storage);
        storage.Save(name);
        storage.Save(real);
        storage.Save(precise);
        storage.Save(signedNumber);
        storage.Save(number);
        storage.Save(small);
        storage.Save(smallUnsigned);
        storage.Save(flag);
        storage.Save(letter);
        storage.Save(byte);
        storage.Save(raw, sizeof(raw));
        storage.Save(block);
        storage.Save(number);
    }

    void LoadSelf(CPersistStorage& storage) override
    {
        CPersistObject::LoadSelf(storage);
        CString text;
        UPersistUtils::Load(storage, text);
        // The text is cut to 63 characters plus the terminator, so a longer stored string cannot
        // run past name.
        snprintf(name, sizeof(name), "%s", static_cast<const char*>(text));
        storage.Load(real);
        storage.Load(precise);
        storage.Load(signedNumber);
        storage.Load(number);
        storage.Load(small);
        storage.Load(smallUnsigned);
        storage.Load(flag);
        storage.Load(letter);
        storage.Load(byte);
        storage.Load(raw, sizeof(raw));
        storage.Load(block);
        storage.Load(trailer);
    }

    // The values sit where a wrong conversion shows: 4000000000 does not fit a signed 32-bit
    // number, nor 65535 a signed 16-bit one. The raw bytes include a line feed and a zero, which
    // text handling would change or stop at.
    void Fill()
    {
        strcpy(name, "Line In");
        real = 1.5f;
        precise = 0.1;
        signedNumber = -123456;
        number = 4000000000u;
        small = -2;
        smallUnsigned = 65535;
        flag = true;
        letter = -5;
        byte = 200;
        const UCHAR bytes[4] = {0x0A, 0xFF, 0x00, 0x7E};
        memcpy(raw, bytes, sizeof(raw));
        block.Allocate(3, true);
        memcpy(block.GetBuffer(), "\x01\x02\x03", 3);
    }

    char name[64] = {};
    float real = 0.0f;
    double precise = 0.0;
    LONG signedNumber = 0;
    ULONG number = 0;
    SHORT small = 0;
    USHORT smallUnsigned = 0;
    bool flag = false;
    char letter = 0;
    UCHAR byte = 0;
    UCHAR raw[4] = {};
    CHandle block;
    // Set by LoadSelf alone; an object that was just filled still has 0 here.
    ULONG trailer = 0;
};

// Every field as Fill() set it, the last number read behind the byte block.
inline void ExpectFilled(const TestSettings& loaded)
{
    EXPECT_STREQ(loaded.name, "Line In");
    EXPECT_FLOAT_EQ(loaded.real, 1.5f);
    EXPECT_DOUBLE_EQ(loaded.precise, 0.1);
    EXPECT_EQ(loaded.signedNumber, -123456);
    EXPECT_EQ(loaded.number, 4000000000u);
    EXPECT_EQ(loaded.small, -2);
    EXPECT_EQ(loaded.smallUnsigned, 65535);
    EXPECT_TRUE(loaded.flag);
    EXPECT_EQ(loaded.letter, -5);
    EXPECT_EQ(loaded.byte, 200);
    const UCHAR raw[4] = {0x0A, 0xFF, 0x00, 0x7E};
    EXPECT_EQ(memcmp(loaded.raw, raw, sizeof(raw)), 0);
    // A block of the wrong size ends this helper before memcmp reads three bytes from it. The
    // calling test itself goes on.
    ASSERT_EQ(loaded.block.GetSize(), 3u);
    EXPECT_EQ(memcmp(loaded.block.GetBuffer(), "\x01\x02\x03", 3), 0);
    EXPECT_EQ(loaded.trailer, 4000000000u);
}
