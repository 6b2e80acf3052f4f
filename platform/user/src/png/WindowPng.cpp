// Saving a window's pixels as a PNG file.
#include "plat/user.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct File {
    FILE* f = nullptr;
    ~File()
    {
        if (f)
            std::fclose(f);
    }
};

// libpng reports errors by longjmp; nothing here owns anything across it
// but the file and the rows, which outlive the jump.
bool Write(FILE* f, const std::vector<png_bytep>& rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

extern "C" {

BOOL PlatSaveWindowPng(HWND hwnd, LPCSTR path)
{
    if (!path || !*path)
        return FALSE;
    PlatWindowSurface s{};
    RECT r;
    if (!PlatGetWindowSurface(hwnd, &s) || !GetWindowRect(hwnd, &r))
        return FALSE;
    LONG left = s.window.x, top = s.window.y;
    LONG right = left + (r.right - r.left), bottom = top + (r.bottom - r.top);
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > s.width)
        right = s.width;
    if (bottom > s.height)
        bottom = s.height;
    if (right <= left || bottom <= top)
        return FALSE;
    // Fully opaque copy: the framebuffer's fourth byte is not alpha.
    int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);
    std::vector<BYTE> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const BYTE* src = s.bits + (top + y) * s.stride + left * 4;
        BYTE* dst = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            dst[x * 4 + 0] = src[x * 4 + 0];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 2];
            dst[x * 4 + 3] = 0xFF;
        }
        rows[static_cast<size_t>(y)] = dst;
    }
    // Written beside the target and renamed, so no half file is left.
    std::string temp = std::string(path) + ".tmp";
    bool ok;
    {
        File file;
        file.f = std::fopen(temp.c_str(), "wb");
        if (!file.f)
            return FALSE;
        ok = Write(file.f, rows, width, height);
        ok = (std::fflush(file.f) == 0) && ok;
        ok = ok && fsync(fileno(file.f)) == 0; // on the disk before the rename
    }
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
}
