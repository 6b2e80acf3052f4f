// Window DCs: the graphics library draws into the windows' framebuffers
// through these hooks, and the windowing area reaches the graphics calls it
// needs through the others. Both sets are installed when the library loads.
#include "UserInternal.h"

#include "plat/gdi/dc.h"
#include "plat/gdi/draw.h"
#include "plat/gdi/objects.h"
#include "plat/gdi/region.h"

#include <cstring>
#include <new>
#include <vector>

namespace platuser {

namespace {

// A region made of rectangles moved by (dx, dy); null when out of memory.
HRGN RegionFromRects(const RECT* rects, int count, LONG dx, LONG dy)
{
    if (count < 0)
        count = 0;
    std::vector<BYTE> buffer;
    size_t header = sizeof(RGNDATAHEADER);
    buffer.resize(header + sizeof(RECT) * static_cast<size_t>(count));
    RGNDATAHEADER rdh{};
    rdh.dwSize = static_cast<DWORD>(header);
    rdh.iType = RDH_RECTANGLES;
    rdh.nCount = static_cast<DWORD>(count);
    rdh.nRgnSize = static_cast<DWORD>(sizeof(RECT) * static_cast<size_t>(count));
    std::memcpy(buffer.data(), &rdh, header);
    for (int i = 0; i < count; ++i) {
        RECT r = rects[i];
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        std::memcpy(buffer.data() + header + sizeof(RECT) * static_cast<size_t>(i), &r, sizeof r);
    }
    return ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), reinterpret_cast<const RGNDATA*>(buffer.data()));
}

// The visible region handed to a DC is copied by the graphics library, so
// each thread keeps one and replaces it on its next use.
struct ThreadRegion {
    HRGN region = nullptr;
    ~ThreadRegion()
    {
        if (region)
            DeleteObject(region);
    }
    HRGN Replace(HRGN next)
    {
        if (region)
            DeleteObject(region);
        region = next;
        return next;
    }
};
thread_local ThreadRegion tVisible;

BOOL Describe(HWND hwnd, DWORD flags, PlatWindowDCInfo* info)
{
    PlatWindowSurface surface{};
    if (!PlatGetWindowSurface(hwnd, &surface))
        return FALSE;
    BOOL client = (flags & DCX_WINDOW) ? FALSE : TRUE;
    info->surface = PlatSurface{surface.bits, surface.width, surface.height, surface.stride};
    info->origin = client ? surface.client : surface.window;
    std::vector<RECT> rects;
    if (!PlatIsUpdateLocked(hwnd) || (flags & DCX_LOCKWINDOWUPDATE)) {
        // GetDC, GetWindowDC and BeginPaint clip as the styles say, GetDCEx
        // as its flags say.
        bool byStyle = (flags & DCX_USESTYLE) != 0;
        int children = byStyle ? kClipByStyle : (flags & DCX_CLIPCHILDREN) ? 1 : 0;
        int siblings = byStyle ? kClipByStyle : (flags & DCX_CLIPSIBLINGS) ? 1 : 0;
        VisibleRects(hwnd, client != FALSE, children, siblings, rects);
    }
    HRGN visible = RegionFromRects(rects.data(), static_cast<int>(rects.size()), info->origin.x, info->origin.y);
    if (!visible)
        return FALSE;
    info->visible = tVisible.Replace(visible);
    return TRUE;
}

BOOL BeginPaintHook(HWND hwnd, PlatWindowDCInfo* info, RECT* paint, BOOL* erase)
{
    // An empty update still gives a DC, one that draws nothing.
    std::vector<RECT> update;
    // A frame waiting for its paint gets WM_NCPAINT first.
    TakeUpdate(hwnd, paint, erase, &update);
    if (!IsWindow(hwnd))
        return FALSE;
    // The paint DC draws only on the update region.
    if (info->visible) {
        HRGN area = RegionFromRects(update.data(), static_cast<int>(update.size()), info->origin.x, info->origin.y);
        if (area) {
            CombineRgn(info->visible, info->visible, area, RGN_AND);
            DeleteObject(area);
        }
    }
    return TRUE;
}

void EndPaintHook(HWND hwnd)
{
    PlatWindowDrawn(hwnd, nullptr);
}

void ReleasedHook(HWND hwnd)
{
    PlatWindowDrawn(hwnd, nullptr);
}

int RegionRects(HRGN region, RECT* rects, int max)
{
    DWORD size = GetRegionData(region, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        return 0;
    std::vector<BYTE> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) != size)
        return 0;
    RGNDATAHEADER rdh;
    std::memcpy(&rdh, buffer.data(), sizeof rdh);
    int count = static_cast<int>(rdh.nCount);
    for (int i = 0; rects && i < count && i < max; ++i)
        std::memcpy(&rects[i], buffer.data() + rdh.dwSize + sizeof(RECT) * static_cast<size_t>(i), sizeof(RECT));
    return count;
}

BOOL SetRegionRects(HRGN region, const RECT* rects, int count)
{
    HRGN made = RegionFromRects(rects, count, 0, 0);
    if (!made)
        return FALSE;
    int kind = CombineRgn(region, made, nullptr, RGN_COPY);
    DeleteObject(made);
    return kind != ERROR;
}

BOOL DeleteRegion(HRGN region)
{
    return DeleteObject(region);
}

const PlatWindowDCHooks kWindowDcHooks{&Describe, &BeginPaintHook, &EndPaintHook, &ReleasedHook, &PlatEraseBackground};

struct Wiring {
    Wiring()
    {
        PlatSetWindowDCHooks(&kWindowDcHooks);
        PlatSetUserGdiHooks(nullptr);
    }
} gWiring;

} // namespace

PlatUserGdiHooks DefaultGdiHooks()
{
    PlatUserGdiHooks hooks{};
    hooks.regionRects = &RegionRects;
    hooks.setRegionRects = &SetRegionRects;
    hooks.deleteRegion = &DeleteRegion;
    hooks.deleteObject = &DeleteObject;
    hooks.beginPaint = &BeginPaint;
    hooks.endPaint = &EndPaint;
    hooks.fillRect = &FillRect;
    return hooks;
}

} // namespace platuser
