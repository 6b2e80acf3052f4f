/*
 * Converts bytes to uppercase hexadecimal text and back, two digits per byte with the high half
 * first. Results are written to memory obtained from UStringBuffer::Reserve, and null is returned
 * when the size does not fit 32 bits or the reservation fails. The flag is passed down to the
 * digit level, where it has no effect.
 */
#include "zkbase/HexConverter.h"

#include "zkbase/StringBuffer.h"

#include <cstdint>
#include <cstring>

const char* const UHexConverter::sText = "0123456789ABCDEF";

char* UHexConverter::MakeText(const UCHAR* data, ULONG len, bool flag)
{
    // Computed in 64 bits, since doubling a large len would wrap in 32.
    uint64_t size = 2 * static_cast<uint64_t>(len) + 1;
    if (size > 0xFFFFFFFFu)
        return nullptr;
    char* text = UStringBuffer::Reserve(static_cast<ULONG>(size));
    if (!text)
        return nullptr;
    for (ULONG i = 0; i < len; ++i)
        MakeText(data + i, text + 2 * static_cast<size_t>(i), flag);
    text[2 * static_cast<size_t>(len)] = '\0';
    return text;
}

void UHexConverter::MakeText(const UCHAR* byte, char* out, bool)
{
    out[0] = sText[*byte >> 4];
    out[1] = sText[*byte & 0x0F];
}

UCHAR* UHexConverter::MakeData(const char* text, bool flag)
{
    // Replaced because strlen cannot take a null pointer.
    if (!text)
        text = "";
    size_t len = std::strlen(text);
    uint64_t size = static_cast<uint64_t>(len) / 2 + 1;
    if (size > 0xFFFFFFFFu)
        return nullptr;
    auto* data = reinterpret_cast<UCHAR*>(UStringBuffer::Reserve(static_cast<ULONG>(size)));
    if (!data)
        return nullptr;
    // For even-length text one zero byte follows the data. "ABC" needs two bytes, AB and C0, and
    // has no such extra byte.
    std::memset(data, 0, static_cast<size_t>(size));
    // A pair cut short by the NUL reads the NUL as the digit 0.
    for (size_t i = 0; i < len; i += 2)
        data[i / 2] = MakeBinary(text + i, flag);
    return data;
}

UCHAR UHexConverter::MakeBinary(const char* pair, bool flag)
{
    UCHAR high = MakeBinary(pair[0], flag);
    // The second character is read only if the first is not the NUL, which keeps the read inside
    // the string.
    UCHAR low = pair[0] ? MakeBinary(pair[1], flag) : 0;
    return static_cast<UCHAR>(high * 16 + low);
}

UCHAR UHexConverter::MakeBinary(char digit, bool)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<UCHAR>(digit - '0');
    if (digit >= 'a' && digit <= 'f')
        digit = static_cast<char>(digit - 'a' + 'A');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<UCHAR>(digit - 'A' + 10);
    // Any other character counts as 0, so bad input cannot be told from real zeros.
    return 0;
}
