// The display's pixels and cursor behind the screen DC.
#include "ScreenGrab.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "plat/gdi/screengrab.h"

namespace {

// Bounds the cursor buffer to 256 * 256 pixels; larger images are not turned into cursors.
constexpr LONG kMaxCursorSide = 256;

std::mutex& GrabLock() {
    static std::mutex m;
    return m;
}
// Callers must hold GrabLock while they use the reference.
PlatScreenGrabber& Grabber() {
    static PlatScreenGrabber g{};
    return g;
}
// Returns a copy, so the display's callbacks run without the lock held. A call already under way
// goes on using the old callbacks after a new set is installed.
PlatScreenGrabber CurrentGrabber() {
    std::lock_guard<std::mutex> lock(GrabLock());
    return Grabber();
}

// The cursor made from the last image the display gave; kept while the
// image stays the same.
struct CursorCache {
    // Guards all the fields below, which together describe one image and must change together.
    std::mutex lock;
    HCURSOR cursor = nullptr;
    LONG width = 0, height = 0;
    POINT hot{0, 0};
    std::vector<DWORD> pixels;
};
CursorCache& Cursors() {
    static CursorCache c;
    return c;
}

HCURSOR MakeCursor(LONG w, LONG h, POINT hot, const DWORD* pixels) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, and 32-bit rows have no padding, so one
    // straight copy fills it.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The mask is all black: the colour's alpha decides what shows.
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HCURSOR cursor = nullptr;
    if (color && mask && bits) {
        std::copy(pixels, pixels + size_t(w) * size_t(h), static_cast<DWORD*>(bits));
        // FALSE asks for a cursor rather than an icon, which makes the hot spot count.
        ICONINFO info{FALSE, DWORD(hot.x), DWORD(hot.y), mask, color};
        cursor = CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so they are deleted on success as well as on
    // failure.
    if (color) DeleteObject(color);
    if (mask) DeleteObject(mask);
    return cursor;
}

}  // namespace

namespace platgdi {

void ScreenGrab::Take(BlitSource& source) {
    PlatScreenGrabber g = CurrentGrabber();
    if (!g.grab || !source.s) return;
    // A mirrored blit has a negative width or height, so both ends are ordered here; 64 bits keep
    // the sums from overflowing.
    int64_t x0 = std::min<int64_t>(source.x, int64_t(source.x) + source.w);
    int64_t x1 = std::max<int64_t>(source.x, int64_t(source.x) + source.w);
    int64_t y0 = std::min<int64_t>(source.y, int64_t(source.y) + source.h);
    int64_t y1 = std::max<int64_t>(source.y, int64_t(source.y) + source.h);
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, source.s->width);
    y1 = std::min<int64_t>(y1, source.s->height);
    if (x1 <= x0 || y1 <= y0) return;
    LONG w = LONG(x1 - x0), h = LONG(y1 - y0);
    pixels_.assign(size_t(w) * size_t(h), 0);
    RECT area{LONG(x0), LONG(y0), LONG(x1), LONG(y1)};
    // A failed read returns before source is touched, so the blit goes on with its original
    // surface.
    if (!g.grab(&area, reinterpret_cast<BYTE*>(pixels_.data()), w * 4)) return;
    copy_.bits = reinterpret_cast<BYTE*>(pixels_.data());
    copy_.width = w;
    copy_.height = h;
    copy_.stride = w * 4;
    copy_.bpp = 32;
    copy_.topDown = true;
    // The source now points into this object, which must outlive the blit and not be reused during
    // it.
    source.s = &copy_;
    // Moves the start to match the copy and keeps the signed size. For x 100 and width -20 the
    // copy covers 80 to 100, and x becomes 20, still running backwards.
    source.x -= LONG(x0);
    source.y -= LONG(y0);
}

}  // namespace platgdi

extern "C" {

void PlatSetScreenGrabber(const PlatScreenGrabber* grabber) {
    std::lock_guard<std::mutex> lock(GrabLock());
    // The struct is copied, so the caller's need not live on; null installs one without callbacks,
    // which turns grabbing off.
    Grabber() = grabber ? *grabber : PlatScreenGrabber{};
}

// TRUE means the position was read. The cursor can still come back null, when its size is out of
// range or it could not be made.
BOOL PlatGetScreenPointer(POINT* position, HCURSOR* cursor) {
    PlatScreenGrabber g = CurrentGrabber();
    if (!g.cursor) return FALSE;
    std::vector<DWORD> pixels;
    if (cursor) pixels.resize(size_t(kMaxCursorSide) * kMaxCursorSide);
    POINT pos{0, 0}, hot{0, 0};
    LONG w = 0, h = 0;
    // When only the position is wanted, the callback gets a null buffer with a capacity of 0.
    if (!g.cursor(&pos, &hot, &w, &h, pixels.empty() ? nullptr : pixels.data(), LONG(pixels.size())))
        return FALSE;
    if (position) *position = pos;
    if (!cursor) return TRUE;
    *cursor = nullptr;
    if (w <= 0 || h <= 0 || w > kMaxCursorSide || h > kMaxCursorSide) return TRUE;
    // Cuts the buffer to the packed image, so the comparison with the cached pixels sees no unused
    // tail.
    pixels.resize(size_t(w) * size_t(h));
    CursorCache& c = Cursors();
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.cursor || c.width != w || c.height != h || c.hot.x != hot.x || c.hot.y != hot.y || c.pixels != pixels) {
        HCURSOR made = MakeCursor(w, h, hot, pixels.data());
        if (!made) return TRUE;
        // The old cursor goes only once its replacement exists. The cache owns the handle it
        // returns, and an earlier one stops being valid when the image changes.
        if (c.cursor) DestroyCursor(c.cursor);
        c.cursor = made;
        c.width = w;
        c.height = h;
        c.hot = hot;
        c.pixels.swap(pixels);
    }
    *cursor = c.cursor;
    return TRUE;
}
}
