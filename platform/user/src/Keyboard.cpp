/*
 * Keeps the down and toggle state of 256 virtual keys and answers queries about it.
 * PlatSetKeyState writes the shared table, and GetKeyState reads the calling thread's snapshot if
 * one is in force, else the table. UseKeySnapshot keeps only the pointer, so the buffer must live
 * until another is set.
 */
#include "UserInternal.h"

#include <atomic>

namespace {

std::atomic<unsigned char> gKeys[256]; // bit 0 toggled, bit 7 down

// While a thread handles an input message, its key state is the one the
// message was queued with.
thread_local const BYTE* tSnapshot = nullptr;

unsigned char StateOf(int vk)
{
    return tSnapshot ? tSnapshot[vk] : gKeys[vk].load();
}

bool IsDown(int vk)
{
    return vk >= 0 && vk < 256 && (StateOf(vk) & 0x80) != 0;
}

} // namespace

namespace platuser {

void SnapshotKeys(BYTE* keys)
{
    for (int i = 0; i < 256; ++i)
        keys[i] = gKeys[i].load();
}

// Answers the previous snapshot so that the caller can put it back, which lets uses nest.
const BYTE* UseKeySnapshot(const BYTE* keys)
{
    const BYTE* old = tSnapshot;
    tSnapshot = keys;
    return old;
}

} // namespace platuser

extern "C" {

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    unsigned char state = StateOf(virtualKey);
    bool down = (state & 0x80) != 0;
    switch (virtualKey) {
    case VK_SHIFT:
        // The general key is down when its left or right key is.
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
    // Lifts the snapshot for one call, so the answer comes from the live table.
    const BYTE* snapshot = platuser::UseKeySnapshot(nullptr);
    SHORT state = static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
    platuser::UseKeySnapshot(snapshot);
    return state;
}

void PlatSetKeyState(int virtualKey, BOOL down)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return;
    unsigned char state = gKeys[virtualKey].load();
    bool wasDown = (state & 0x80) != 0;
    // Only a change from up to down flips the toggle, not a repeat. Two full presses go 0x81,
    // 0x01, 0x80, 0x00.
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
