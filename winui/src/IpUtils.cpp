#include "zkwinui/IpUtils.h"

#include <cctype>
#include <cstdio>

namespace {

// The number atoi would read at the start of `text`, modulo 256 (without
// atoi's overflow), and where its part ends.
unsigned ReadPart(const char*& text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    unsigned value = 0;
    // Masking at each digit gives the same remainder as masking once at the end, without overflow:
    // 300 goes 3, 30, 44.
    while (std::isdigit(static_cast<unsigned char>(*text)))
        value = (value * 10 + static_cast<unsigned>(*text++ - '0')) & 0xFF;
    while (*text && *text != '.')
        ++text;
    // A negative part wraps, so -1 gives 255.
    return negative ? (0x100 - value) & 0xFF : value;
}

} // namespace

CString UIpUtils::FormatIpAddress(ULONG address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF),
                  static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                  static_cast<int>(address & 0xFF));
    return text;
}

ULONG UIpUtils::ParseIpAddress(const char* text)
{
    if (!text)
        return 0;
    ULONG address = 0;
    for (int part = 0; part < 4; ++part) {
        unsigned byte = ReadPart(text);
        address |= static_cast<ULONG>(byte) << (8 * (3 - part));
        // Parts not given stay 0, so "10.1" gives 0x0A010000.
        if (*text != '.')
            break;
        ++text;
    }
    return address;
}
