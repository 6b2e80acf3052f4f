/*
 * Converts text between UTF-8 and UTF-16 one code point at a time; the code page argument is
 * ignored in both directions. Each exported function decodes a character, encodes it into a small
 * local array and copies that to the caller's buffer only if a buffer size was given. With a size
 * of 0 the same loop merely counts, so a caller can ask for the length first and convert in a
 * second call. No state is kept between calls.
 */
#include "plat/kernel/codepage.h"

#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s[i..n); sets `bad` for an invalid one,
// which then counts as one byte.
char32_t DecodeUtf8(const unsigned char* s, int n, int& i, bool& bad)
{
    bad = false;
    unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; it exposes overlong forms such as C0 80,
    // which would decode to 0.
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++i;
        bad = true;
        return kReplacement;
    }
    // i + extra is the sequence's last index. For E2 82 at the end of the input, 0 + 2 >= 2
    // rejects the lead byte; 82 is then tried alone and rejected too, giving two replacements.
    if (i + extra >= n) { // truncated sequence
        ++i;
        bad = true;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives U+FFFD and then 'A'.
            ++i;
            bad = true;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        bad = true;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

int EncodeUtf16(char32_t cp, WCHAR* out)
{
    if (cp < 0x10000) {
        out[0] = static_cast<WCHAR>(cp);
        return 1;
    }
    // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
    cp -= 0x10000;
    out[0] = static_cast<WCHAR>(0xD800 + (cp >> 10));
    out[1] = static_cast<WCHAR>(0xDC00 + (cp & 0x3FF));
    return 2;
}

// Writes up to four bytes and no NUL, so out must have room for four.
int EncodeUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

extern "C" {

int MultiByteToWideChar(UINT, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar, int cchWideChar)
{
    // A null output buffer is accepted only with size 0. Valid input yields at least one unit, so
    // an answer of 0 always means failure.
    if (!multiByte || cbMultiByte == 0 || cchWideChar < 0 || (cchWideChar > 0 && !wideChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(multiByte);
    int n = cbMultiByte;
    // Any negative length, not just -1, means the text ends at its NUL.
    if (n < 0) {
        n = 0;
        while (s[n])
            ++n;
        ++n; // the NUL is converted too
    }
    int units = 0;
    int i = 0;
    while (i < n) {
        bool bad = false;
        char32_t cp = DecodeUtf8(s, n, i, bad);
        if (bad && (flags & MB_ERR_INVALID_CHARS)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        WCHAR tmp[2];
        int len = EncodeUtf16(cp, tmp);
        if (cchWideChar > 0) {
            // Checked for the whole character, so a surrogate pair is never split. Characters
            // copied before a failure stay in the buffer.
            if (units + len > cchWideChar) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            for (int k = 0; k < len; ++k)
                wideChar[units + k] = tmp[k];
        }
        units += len;
    }
    return units;
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte, int cbMultiByte,
                        LPCSTR, LPBOOL usedDefaultChar)
{
    // Cleared before the arguments are checked, so the flag is defined even when the call fails.
    if (usedDefaultChar)
        *usedDefaultChar = FALSE;
    if (!wideChar || cchWideChar == 0 || cbMultiByte < 0 || (cbMultiByte > 0 && !multiByte)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int n = cchWideChar;
    if (n < 0) {
        n = 0;
        while (wideChar[n])
            ++n;
        ++n;
    }
    int bytes = 0;
    for (int i = 0; i < n;) {
        char32_t cp = wideChar[i];
        // The test of i + 1 against n comes before the read of the next unit, so a high surrogate
        // at the end counts as unpaired.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && wideChar[i + 1] >= 0xDC00 && wideChar[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wideChar[i + 1] - 0xDC00);
            i += 2;
        } else {
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                // An unpaired surrogate has no valid UTF-8 form; it becomes EF BF BD, and the
                // caller's flag reports the loss.
                cp = kReplacement;
                if (usedDefaultChar)
                    *usedDefaultChar = TRUE;
            }
            ++i;
        }
        char tmp[4];
        int len = EncodeUtf8(cp, tmp);
        if (cbMultiByte > 0) {
            if (bytes + len > cbMultiByte) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            for (int k = 0; k < len; ++k)
                multiByte[bytes + k] = tmp[k];
        }
        bytes += len;
    }
    return bytes;
}

} // extern "C"
