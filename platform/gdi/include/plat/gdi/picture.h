// Picture files decoded into bitmaps: what the system's picture loader
// reads. BMP (1, 4, 8, 16, 24 and 32 bits, plain or bit-field masks, either
// row order; no RLE) is decoded here, JPEG through libjpeg-turbo and GIF
// (its first image) through giflib. Icons and metafiles are not read.
//
// The result is a new 32-bit device-dependent bitmap (pixels B, G, R, 0),
// owned by the caller (DeleteObject). Damaged data is refused: a header
// that lies about sizes, data shorter than its header says, a decoder
// error or warning (a truncated JPEG) all answer null with
// ERROR_INVALID_DATA. Nothing is read outside [data, data + size).
#pragma once

#include "plat/gdi/export.h"
#include "plat/gdi/types.h"

extern "C" {
// A whole picture file held in memory; the format is taken from its first
// bytes.
PLATGDI_API HBITMAP PlatLoadPicture(const void* data, DWORD size);
// A packed DIB: an information header, its masks and colour table, then the
// bits (a bitmap file without its file header, as bitmap resources keep it).
PLATGDI_API HBITMAP PlatLoadPackedDib(const void* data, DWORD size);
}
