// The DIB sections that the bitmap feeders and copies keep beside a memory DC.
#pragma once

#include "plat/gdi.h"

namespace zkdib {

// An information header with room for three colour masks.
struct Header {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

// A memory DC compatible with `desktop` and a DIB section described by
// `info`, neither selected into the other; false (and all null) on failure.
inline bool Create(HDC desktop, const BITMAPINFO* info, HDC& memoryDc, HBITMAP& dib, BYTE*& bits)
{
    memoryDc = CreateCompatibleDC(desktop);
    dib = nullptr;
    bits = nullptr;
    if (!memoryDc)
        return false;
    void* raw = nullptr;
    dib = CreateDIBSection(desktop, info, DIB_RGB_COLORS, &raw, nullptr, 0);
    if (dib && raw) {
        bits = static_cast<BYTE*>(raw);
        return true;
    }
    if (dib)
        DeleteObject(dib);
    dib = nullptr;
    DeleteDC(memoryDc);
    memoryDc = nullptr;
    return false;
}

}  // namespace zkdib
