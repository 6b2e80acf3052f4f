/*
 * Implements the Microsoft multibyte string functions for UTF-8 text. Length decides where a
 * character ends, and the functions that step, count, search or compare by character are built on
 * it; a byte that forms no valid sequence counts as one character, so malformed text still moves
 * forward. Case changes touch ASCII letters only. Strings must end in a zero byte, and only
 * _mbsdec checks its pointers for null.
 */
#include "plat/kernel/codepage.h"

#include <cstring>

namespace {

typedef unsigned char uchar;

// Bytes of the UTF-8 sequence at p: 1 for a byte that starts none.
size_t Length(const uchar* p)
{
    uchar c = p[0];
    // E2 82 AC gives 3, but C3 followed by the terminator gives 1. The check stops at the first
    // byte that continues nothing, so it never reads past the end of the string.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    }
    return n;
}

// For C3 A9 the lead byte leaves C3 & 1F = 3, and 3 << 6 | 29 gives E9 (all hex). A byte that
// forms no sequence decodes to its own value.
unsigned int Decode(const uchar* p)
{
    size_t n = Length(p);
    if (n == 1)
        return p[0];
    unsigned int value = p[0] & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    return value;
}

uchar Lower(uchar c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<uchar>(c + 32) : c;
}

uchar Upper(uchar c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uchar>(c - 32) : c;
}

// `count` is in characters. Within a character, bytes are compared as unsigned values, which for
// valid UTF-8 is code point order.
int Compare(const uchar* a, const uchar* b, size_t count, bool noCase)
{
    for (size_t chars = 0; chars < count; ++chars) {
        size_t n = Length(a);
        // Runs to the longer of the two lengths, so a cut-off sequence and a whole one with the
        // same lead byte still differ at a later byte.
        for (size_t i = 0; i < n || i < Length(b); ++i) {
            uchar x = noCase ? Lower(a[i]) : a[i];
            uchar y = noCase ? Lower(b[i]) : b[i];
            if (x != y)
                return x < y ? -1 : 1;
            if (x == 0)
                return 0;
        }
        size_t m = Length(b);
        a += n;
        b += m;
    }
    return 0;
}

} // namespace

extern "C" {

// At the terminator this steps past the string's end, so callers have to test for it first.
unsigned char* _mbsinc(const unsigned char* current)
{
    return const_cast<uchar*>(current + Length(current));
}

// Goes back over at most three continuation bytes to a possible lead byte. If the sequence there
// does not end exactly at `current`, as with 'a' followed by a stray 80, the answer is the single
// byte before.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current)
{
    if (!start || !current || current <= start)
        return nullptr;
    const uchar* p = current - 1;
    while (p > start && (*p & 0xC0) == 0x80 && current - p < 4)
        --p;
    if (Length(p) != static_cast<size_t>(current - p))
        p = current - 1;
    return const_cast<uchar*>(p);
}

unsigned int _mbsnextc(const unsigned char* str)
{
    return Decode(str);
}

size_t _mbclen(const unsigned char* c)
{
    return Length(c);
}

size_t _mbslen(const unsigned char* str)
{
    size_t count = 0;
    for (const uchar* p = str; *p; p += Length(p))
        ++count;
    return count;
}

// `c` is a code point, not a byte. Searching for 0 finds the terminator.
unsigned char* _mbschr(const unsigned char* str, unsigned int c)
{
    const uchar* p = str;
    for (; *p; p += Length(p)) {
        if (Decode(p) == c)
            return const_cast<uchar*>(p);
    }
    return c == 0 ? const_cast<uchar*>(p) : nullptr;
}

unsigned char* _mbsrchr(const unsigned char* str, unsigned int c)
{
    const uchar* found = nullptr;
    const uchar* p = str;
    for (; *p; p += Length(p)) {
        if (Decode(p) == c)
            found = p;
    }
    return const_cast<uchar*>(c == 0 ? p : found);
}

unsigned char* _mbsstr(const unsigned char* str, const unsigned char* strSearch)
{
    size_t n = strlen(reinterpret_cast<const char*>(strSearch));
    if (n == 0)
        return const_cast<uchar*>(str);
    // Tries character starts only, so a match cannot begin inside a character.
    for (const uchar* p = str; *p; p += Length(p)) {
        if (strncmp(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(strSearch), n) == 0)
            return const_cast<uchar*>(p);
    }
    return nullptr;
}

unsigned char* _mbscpy(unsigned char* dest, const unsigned char* src)
{
    return reinterpret_cast<uchar*>(strcpy(reinterpret_cast<char*>(dest), reinterpret_cast<const char*>(src)));
}

// `count` is in characters, so `dest` may need four bytes for each. Missing characters become one
// zero byte each: "éa" with count 4 writes C3 A9 61 00 00. With `count` or more characters in
// `src` there is no terminator.
unsigned char* _mbsncpy(unsigned char* dest, const unsigned char* src, size_t count)
{
    uchar* d = dest;
    size_t chars = 0;
    for (; chars < count && *src; ++chars) {
        size_t n = Length(src);
        memcpy(d, src, n);
        d += n;
        src += n;
    }
    for (; chars < count; ++chars)
        *d++ = 0;
    return dest;
}

// `count` is in bytes, and a character that does not fit is left out whole: "aé" with count 2
// writes 61 00. With count 3 it fills the buffer and leaves no terminator.
unsigned char* _mbsnbcpy(unsigned char* dest, const unsigned char* src, size_t count)
{
    size_t used = 0;
    while (*src && used + Length(src) <= count) {
        size_t n = Length(src);
        memcpy(dest + used, src, n);
        used += n;
        src += n;
    }
    while (used < count)
        dest[used++] = 0;
    return dest;
}

unsigned char* _mbscat(unsigned char* dest, const unsigned char* src)
{
    return reinterpret_cast<uchar*>(strcat(reinterpret_cast<char*>(dest), reinterpret_cast<const char*>(src)));
}

int _mbscmp(const unsigned char* a, const unsigned char* b)
{
    // The largest size_t serves as no limit; the terminator ends the comparison.
    return Compare(a, b, static_cast<size_t>(-1), false);
}

int _mbsicmp(const unsigned char* a, const unsigned char* b)
{
    return Compare(a, b, static_cast<size_t>(-1), true);
}

int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t count)
{
    return Compare(a, b, count, false);
}

int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count)
{
    return Compare(a, b, count, true);
}

// Going byte by byte is enough, because bytes of longer UTF-8 sequences are 0x80 or above and
// Lower leaves them alone.
unsigned char* _mbslwr(unsigned char* str)
{
    for (uchar* p = str; *p; ++p)
        *p = Lower(*p);
    return str;
}

unsigned char* _mbsupr(unsigned char* str)
{
    for (uchar* p = str; *p; ++p)
        *p = Upper(*p);
    return str;
}

} // extern "C"
