// Helpers shared by the tests of the common controls.
#pragma once

#include "plat/user.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

// Handles messages, timers included, until `done` holds or `ms` have passed;
// answers whether it held.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Handles everything that comes within `ms`, timers included.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// 0x00RRGGBB as the framebuffer holds it, from a COLORREF.
inline uint32_t FbColor(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// A client pixel of a window, from its top-level window's framebuffer.
inline uint32_t ClientPixel(HWND hwnd, int x, int y)
{
    PlatWindowSurface s{};
    if (!PlatGetWindowSurface(hwnd, &s))
        return 0xDEAD;
    const BYTE* row = s.bits + (s.client.y + y) * s.stride;
    return reinterpret_cast<const uint32_t*>(row)[s.client.x + x] & 0xFFFFFF;
}
