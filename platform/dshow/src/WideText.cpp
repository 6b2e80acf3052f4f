/*
 * Converts NUL-terminated text between UTF-16 and UTF-8, one code point at a time. Characters
 * above U+FFFF are joined from or split into surrogate pairs. Null input gives an empty string.
 */
#include "WideText.h"

namespace platdshow {

std::string WideToUtf8(const WCHAR* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t c = text[i];
        // Looking one unit ahead stays inside the text: this unit is not NUL, so the next is at
        // worst the terminator.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // For example D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hex.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf8ToWide(const char* text)
{
    std::u16string out;
    if (text == nullptr)
        return out;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        char32_t c = *s++;
        int extra = 0;
        if (c >= 0xF0) {
            c &= 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            extra = 1;
        }
        // Stops at the first byte that is no continuation byte. The ending NUL is such a byte, so
        // a cut-off sequence never reads past the text.
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
            c = (c << 6) | (*s++ & 0x3F);
        if (c >= 0x10000) {
            // The way back for 1F600: less 10000 it is F600, whose upper bits 3D give D83D and
            // whose lower ten bits 200 give DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

} // namespace platdshow
