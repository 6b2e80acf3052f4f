/*
 * Presses and releases keys in the platform layer's key state and checks that each modifier query
 * answers for its own keys alone.
 */
#include "zkbase/KeyUtils.h"

#include "plat/user/keyboard.h"

#include <gtest/gtest.h>

// The key state lives outside the fixture, so it is reset before and after each test; otherwise a
// key left down would leak into the next one.
class KeyUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { PlatResetKeyState(); }
    void TearDown() override { PlatResetKeyState(); }
};

TEST_F(KeyUtilsTest, ModifiersFollowTheKeyState)
{
    EXPECT_FALSE(UKeyUtils::IsControlDown());
    EXPECT_FALSE(UKeyUtils::IsShiftDown());
    EXPECT_FALSE(UKeyUtils::IsAltDown());

    PlatSetKeyState(VK_CONTROL, TRUE);
    EXPECT_TRUE(UKeyUtils::IsControlDown());
    EXPECT_FALSE(UKeyUtils::IsShiftDown());
    EXPECT_FALSE(UKeyUtils::IsAltDown());

    PlatSetKeyState(VK_RSHIFT, TRUE); // either key of the pair counts
    PlatSetKeyState(VK_LMENU, TRUE);
    EXPECT_TRUE(UKeyUtils::IsShiftDown());
    EXPECT_TRUE(UKeyUtils::IsAltDown());

    PlatSetKeyState(VK_CONTROL, FALSE);
    EXPECT_FALSE(UKeyUtils::IsControlDown()); // a toggled but released key is up
    EXPECT_TRUE(UKeyUtils::IsShiftDown());
}
