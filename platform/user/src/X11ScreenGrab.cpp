// The X display's screen read through a connection of its own: XGetImage of
// the root window, XFixesGetCursorImage for the cursor.
#include "plat/user/screengrab.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#ifdef PLATUSER_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef PLATUSER_HAVE_XFIXES
#include <X11/extensions/Xfixes.h>
#endif
#endif

namespace {

#ifdef PLATUSER_HAVE_X11

// Reads the pixels of the X root window and the cursor image into buffers the caller provides. A
// single connection with its XFixes flag lives in one shared Grab, and each entry point holds its
// mutex while touching it, so opening, closing and grabbing can come from different threads. The
// connection has to be opened before a grab can succeed. A screen grab is clipped to the root
// window, fetched with XGetImage and turned into 0x00RRGGBB words by CopyImage; a cursor grab
// returns straight-alpha ARGB.
struct Grab {
    std::mutex lock;
    Display* display = nullptr;
    bool fixes = false;
};
Grab& TheGrab()
{
    static Grab g;
    return g;
}

// Counts the zero bits below a channel mask, so 0xFF0000 gives 16. The test on mask ends the loop
// for a zero mask, which gives 0.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel whose largest value is `max` to 0..255.
unsigned Widen(unsigned long v, unsigned long max)
{
    // For a 5-bit channel max is 31, so 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. A
    // channel with an empty mask reads as 0 instead of dividing by zero.
    return max ? unsigned(v * 255 / max) : 0;
}

void CopyImage(XImage* image, BYTE* bits, LONG stride, LONG dx, LONG dy)
{
    // With this layout a pixel read as a little-endian 32-bit word is already 0x00RRGGBB, so rows
    // can be copied without XGetPixel and the channel scaling.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask), bs = ShiftOf(image->blue_mask);
    for (int y = 0; y < image->height; ++y) {
        // dy counts rows and is scaled by the stride in bytes, while dx counts pixels and is added
        // after the cast to 32-bit words.
        auto* out = reinterpret_cast<uint32_t*>(bits + size_t(dy + y) * size_t(stride)) + dx;
        if (direct) {
            const auto* in = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x = 0; x < image->width; ++x)
                out[x] = in[x] & 0xFFFFFF;
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            // XGetPixel deals with the image's depth and byte order. For a 565 layout the red mask
            // 0xF800 has shift 11, so the largest value handed to Widen is 31.
            unsigned long p = XGetPixel(image, x, y);
            unsigned r = Widen((p & image->red_mask) >> rs, image->red_mask >> rs);
            unsigned g = Widen((p & image->green_mask) >> gs, image->green_mask >> gs);
            unsigned b = Widen((p & image->blue_mask) >> bs, image->blue_mask >> bs);
            out[x] = (r << 16) | (g << 8) | b;
        }
    }
}

#endif

} // namespace

extern "C" {

#ifdef PLATUSER_HAVE_X11

BOOL PlatOpenX11ScreenGrab(LPCSTR displayName)
{
    // This has to come before the lock below: PlatCloseX11ScreenGrab takes the same mutex, which
    // is not recursive. It also means a failed open leaves no connection behind.
    PlatCloseX11ScreenGrab();
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return FALSE;
    Grab& g = TheGrab();
    std::lock_guard<std::mutex> lock(g.lock);
    g.display = display;
    g.fixes = false;
#ifdef PLATUSER_HAVE_XFIXES
    int event = 0, error = 0;
    g.fixes = XFixesQueryExtension(display, &event, &error) != 0;
#endif
    return TRUE;
}

void PlatCloseX11ScreenGrab()
{
    Grab& g = TheGrab();
    std::lock_guard<std::mutex> lock(g.lock);
    if (g.display)
        XCloseDisplay(g.display);
    g.display = nullptr;
    g.fixes = false;
}

BOOL PlatX11GrabScreen(const RECT* area, BYTE* bits, LONG stride)
{
    // The stride check rules out negative strides too, because the width is known to be positive
    // by then.
    if (!area || !bits || area->right <= area->left || area->bottom <= area->top ||
        stride < (area->right - area->left) * 4)
        return FALSE;
    Grab& g = TheGrab();
    std::lock_guard<std::mutex> lock(g.lock);
    if (!g.display)
        return FALSE;
    const LONG w = area->right - area->left, h = area->bottom - area->top;
    // Clearing the whole target first leaves black wherever the area reaches past the screen.
    for (LONG y = 0; y < h; ++y)
        std::memset(bits + size_t(y) * size_t(stride), 0, size_t(w) * 4);
    // Only the part on the screen is asked for: XGetImage fails (and the
    // default error handler ends the program) outside the root window.
    int screen = DefaultScreen(g.display);
    LONG left = area->left < 0 ? 0 : area->left, top = area->top < 0 ? 0 : area->top;
    LONG right = area->right, bottom = area->bottom;
    if (right > DisplayWidth(g.display, screen))
        right = DisplayWidth(g.display, screen);
    if (bottom > DisplayHeight(g.display, screen))
        bottom = DisplayHeight(g.display, screen);
    // An area wholly off the screen still counts as a success, with a black result.
    if (right <= left || bottom <= top)
        return TRUE;
    XImage* image = XGetImage(g.display, RootWindow(g.display, screen), left, top, unsigned(right - left),
                              unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return FALSE;
    // The offsets put the clipped part back in its place: an area starting at x = -10 is read from
    // 0 and written from column 10.
    CopyImage(image, bits, stride, left - area->left, top - area->top);
    XDestroyImage(image);
    return TRUE;
}

// Each output pointer may be null. Pixels are written only when the whole image fits in capacity,
// yet the result is TRUE either way, so the caller compares width times height with its capacity.
BOOL PlatX11GrabCursor(POINT* position, POINT* hotSpot, LONG* width, LONG* height, DWORD* pixels, LONG capacity)
{
    Grab& g = TheGrab();
    std::lock_guard<std::mutex> lock(g.lock);
    if (!g.display || !g.fixes)
        return FALSE;
#ifdef PLATUSER_HAVE_XFIXES
    XFixesCursorImage* image = XFixesGetCursorImage(g.display);
    if (!image)
        return FALSE;
    if (position)
        *position = POINT{image->x, image->y};
    if (hotSpot)
        *hotSpot = POINT{image->xhot, image->yhot};
    if (width)
        *width = image->width;
    if (height)
        *height = image->height;
    const long count = long(image->width) * long(image->height);
    if (pixels && count <= capacity) {
        // XFixes gives premultiplied ARGB in the low 32 bits of each long.
        for (long i = 0; i < count; ++i) {
            uint32_t p = uint32_t(image->pixels[i]);
            unsigned a = p >> 24;
            uint32_t out = p & 0xFF000000u;
            // A fully transparent pixel stays 0, which also keeps the division below from dividing
            // by zero.
            if (a) {
                for (int shift = 0; shift < 24; shift += 8) {
                    unsigned c = (p >> shift) & 0xFF;
                    // Undoes the premultiplication, with a / 2 added for rounding: c = 64 and a =
                    // 128 give (16320 + 64) / 128 = 128. A colour above its alpha would pass 255
                    // and is capped on the next line.
                    unsigned straight = (c * 255 + a / 2) / a;
                    out |= uint32_t(straight > 255 ? 255 : straight) << shift;
                }
            }
            pixels[i] = out;
        }
    }
    XFree(image);
    return TRUE;
#else
    (void)position;
    (void)hotSpot;
    (void)width;
    (void)height;
    (void)pixels;
    (void)capacity;
    return FALSE;
#endif
}

#else

// Without X11 the same entry points exist and report failure.
BOOL PlatOpenX11ScreenGrab(LPCSTR) { return FALSE; }
void PlatCloseX11ScreenGrab() {}
BOOL PlatX11GrabScreen(const RECT*, BYTE*, LONG) { return FALSE; }
BOOL PlatX11GrabCursor(POINT*, POINT*, LONG*, LONG*, DWORD*, LONG) { return FALSE; }

#endif
}
