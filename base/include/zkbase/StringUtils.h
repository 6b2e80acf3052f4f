#pragma once

#include "zkbase/ZkBaseExport.h"

#include <cstddef>

// C string functions of the system. The multibyte code page is UTF-8, where
// no byte of a multibyte character is ever an ASCII byte, so the byte-wise C
// functions already never take part of a character for a backslash or a
// dot; these behave exactly as the C functions of the same names.
class ZKBASE_API UStringUtils {
public:
    static char* strcpy(char* dest, const char* src);
    static char* strncpy(char* dest, const char* src, size_t n);
    static char* strcat(char* dest, const char* src);
    static char* strncat(char* dest, const char* src, size_t n);
    // Answers -1 when either text is null.
    static int strcmp(const char* a, const char* b);
    static int strncmp(const char* a, const char* b, size_t n);
    // The length in bytes.
    static size_t strlen(const char* text);
    static char* strstr(const char* text, const char* part);
    static char* strchr(const char* text, int ch);
    static char* strrchr(const char* text, int ch);

    // The text with its NUL from out[1] on, its length (low 8 bits) in out[0].
    static void CtoPascal(UCHAR* out, const char* text);
    // Inserts `ch` at `pos`, moving the rest up by one; a position at or past
    // the end appends it. A negative position changes nothing. The buffer
    // must hold one more character.
    static void InsertAt(char* text, SHORT pos, char ch);
    // Removes every occurrence of `ch`; the text closes up.
    static void RemoveChar(char* text, char ch);
};
