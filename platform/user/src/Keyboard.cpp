#include "plat/user/keyboard.h"

#include <atomic>

namespace {

std::atomic<unsigned char> gKeys[256]; // bit 0 toggled, bit 7 down

bool IsDown(int vk)
{
    return vk >= 0 && vk < 256 && (gKeys[vk].load() & 0x80) != 0;
}

} // namespace

extern "C" {

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    unsigned char state = gKeys[virtualKey].load();
    bool down = (state & 0x80) != 0;
    switch (virtualKey) {
    case VK_SHIFT:
        down = down || IsDown(VK_LSHIFT) || IsDown(VK_RSHIFT);
        break;
    case VK_CONTROL:
        down = down || IsDown(VK_LCONTROL) || IsDown(VK_RCONTROL);
        break;
    case VK_MENU:
        down = down || IsDown(VK_LMENU) || IsDown(VK_RMENU);
        break;
    default:
        break;
    }
    return static_cast<SHORT>((down ? 0x8000 : 0) | (state & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

void PlatSetKeyState(int virtualKey, BOOL down)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return;
    unsigned char state = gKeys[virtualKey].load();
    bool wasDown = (state & 0x80) != 0;
    if (down && !wasDown)
        state = static_cast<unsigned char>((state ^ 0x01) | 0x80);
    else if (!down)
        state = static_cast<unsigned char>(state & 0x01);
    gKeys[virtualKey].store(state);
}

void PlatResetKeyState()
{
    for (auto& k : gKeys)
        k.store(0);
}
}
