/*
 * Passes most calls straight to the C library, so its preconditions hold here too: non-null,
 * terminated text and enough room in dest. CtoPascal, InsertAt and RemoveChar do their own byte
 * work in the caller's memory. The first two make the text longer, so the caller provides the
 * spare room.
 */
#include "zkbase/StringUtils.h"

#include <cstring>

char* UStringUtils::strcpy(char* dest, const char* src)
{
    return std::strcpy(dest, src);
}

char* UStringUtils::strncpy(char* dest, const char* src, size_t n)
{
    return std::strncpy(dest, src, n);
}

char* UStringUtils::strcat(char* dest, const char* src)
{
    return std::strcat(dest, src);
}

char* UStringUtils::strncat(char* dest, const char* src, size_t n)
{
    return std::strncat(dest, src, n);
}

int UStringUtils::strcmp(const char* a, const char* b)
{
    // Null on either side gives -1, even when both are null.
    if (!a || !b)
        return -1;
    return std::strcmp(a, b);
}

int UStringUtils::strncmp(const char* a, const char* b, size_t n)
{
    return std::strncmp(a, b, n);
}

size_t UStringUtils::strlen(const char* text)
{
    return std::strlen(text);
}

char* UStringUtils::strstr(const char* text, const char* part)
{
    return const_cast<char*>(std::strstr(text, part));
}

char* UStringUtils::strchr(const char* text, int ch)
{
    return const_cast<char*>(std::strchr(text, ch));
}

char* UStringUtils::strrchr(const char* text, int ch)
{
    return const_cast<char*>(std::strrchr(text, ch));
}

void UStringUtils::CtoPascal(UCHAR* out, const char* text)
{
    size_t len = std::strlen(text);
    std::memmove(out + 1, text, len + 1);
    // Written last, so that out may equal text; a length of 300 is stored as 44.
    out[0] = static_cast<UCHAR>(len & 0xFF);
}

void UStringUtils::InsertAt(char* text, SHORT pos, char ch)
{
    if (pos < 0)
        return;
    size_t len = std::strlen(text);
    size_t at = static_cast<size_t>(pos);
    if (at >= len) {
        text[len] = ch;
        text[len + 1] = '\0';
        return;
    }
    // The count takes in the terminator: inserting at 1 in "abc" moves three bytes.
    std::memmove(text + at + 1, text + at, len - at + 1);
    text[at] = ch;
}

void UStringUtils::RemoveChar(char* text, char ch)
{
    if (ch == '\0')
        return;
    // The write position never runs ahead of the read position, so the text is packed in place.
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in != ch)
            *out++ = *in;
    }
    *out = '\0';
}
