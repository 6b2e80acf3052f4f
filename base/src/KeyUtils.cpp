/*
 * Tells whether Control, Shift or Alt is held, using the high bit of GetKeyState's result for that
 * key.
 */
#include "zkbase/KeyUtils.h"

#include "plat/user/keyboard.h"

namespace {

bool IsDown(int key)
{
    return (static_cast<USHORT>(GetKeyState(key)) & 0x8000) != 0;
}

} // namespace

bool UKeyUtils::IsControlDown()
{
    return IsDown(VK_CONTROL);
}

bool UKeyUtils::IsShiftDown()
{
    return IsDown(VK_SHIFT);
}

bool UKeyUtils::IsAltDown()
{
    return IsDown(VK_MENU);
}
