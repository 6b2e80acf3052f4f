/*
 * Hands out scratch text from a per-thread area, so callers get strings they neither own nor free.
 * Text, ToWide and ToMultiByte measure their input, take a piece through Reserve and copy or
 * convert into it. Reserve walks sCurrentPtr through sBuffer and starts over at the front when the
 * rest is too short, so a returned string lasts until later requests on the same thread come round
 * to it. The overloads with an out parameter write to the caller's memory instead.
 */
#include "zkbase/StringBuffer.h"

#include "plat/kernel/codepage.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

alignas(16) thread_local char UStringBuffer::sBuffer[UStringBuffer::kSize];
thread_local char* UStringBuffer::sCurrentPtr = nullptr;
thread_local bool UStringBuffer::sInitialized = false;

namespace {

// The calling thread's block for requests longer than the area.
thread_local std::unique_ptr<char[]> tLongBlock;

// Text lengths beyond this are refused: the conversions count in int.
constexpr size_t kMaxTextLength = 0x3FFFFFF0;

// A piece of `len` bytes, or null when `len` does not fit the request type.
char* Piece(uint64_t len)
{
    // Callers add their extra bytes in 64 bits, so a huge length is caught here instead of
    // wrapping to a small request.
    if (len > 0xFFFFFFFFu)
        return nullptr;
    return UStringBuffer::Reserve(static_cast<ULONG>(len));
}

char* ClearedPiece(uint64_t len)
{
    char* piece = Piece(len);
    if (piece)
        std::memset(piece, 0, static_cast<size_t>(len));
    return piece;
}

size_t WideLength(const WCHAR* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// UTF-8 bytes of the `count` units at `text`, as the code page writes them
// (an unpaired surrogate becomes U+FFFD, three bytes).
size_t Utf8Bytes(const WCHAR* text, size_t count, size_t limit, size_t& units)
{
    size_t bytes = 0;
    size_t i = 0;
    while (i < count) {
        char32_t c = text[i];
        size_t step = 1;
        size_t need;
        if (c < 0x80)
            need = 1;
        else if (c < 0x800)
            need = 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            need = 4;
            step = 2;
        } else
            need = 3;
        // Stopping before a character that does not fit whole keeps a sequence from being cut; a
        // surrogate pair counts as four bytes and two units.
        if (bytes + need > limit)
            break;
        bytes += need;
        i += step;
    }
    units = i;
    return bytes;
}

} // namespace

bool UStringBuffer::Initialize()
{
    if (!sInitialized) {
        std::memset(sBuffer, 0, sizeof(sBuffer));
        sCurrentPtr = sBuffer;
        sInitialized = true;
    }
    return true;
}

char* UStringBuffer::Reserve(ULONG len)
{
    // The thread_local pointer starts out null on each new thread, so the area is set up on the
    // first request there.
    Initialize();
    if (len > kSize) {
        tLongBlock.reset(); // the previous long block goes first
        tLongBlock.reset(new (std::nothrow) char[len]);
        return tLongBlock.get();
    }
    char* end = sBuffer + kSize;
    // The comparison is strict: with 100 bytes left, a request for 99 continues here while one for
    // 100 starts over at the front.
    if (static_cast<size_t>(end - sCurrentPtr) > len) {
        char* piece = sCurrentPtr;
        sCurrentPtr += len;
        return piece;
    }
    sCurrentPtr = sBuffer + len;
    return sBuffer;
}

char* UStringBuffer::Text(const char* text)
{
    if (!text)
        text = "";
    size_t len = std::strlen(text);
    // The source may itself be an earlier piece, so the copy below has to allow overlap.
    char* piece = Piece(static_cast<uint64_t>(len) + 2);
    if (piece)
        std::memmove(piece, text, len + 1);
    return piece;
}

char* UStringBuffer::Text(const char* text, UINT len)
{
    char* piece = ClearedPiece(static_cast<uint64_t>(len) + 2);
    if (piece && text) {
        size_t n = 0;
        while (n < len && text[n])
            ++n;
        std::memmove(piece, text, n);
    }
    return piece;
}

char* UStringBuffer::Text(int value)
{
    char* piece = Reserve(128);
    std::to_chars_result r = std::to_chars(piece, piece + 127, value);
    *r.ptr = '\0';
    return piece;
}

WCHAR* UStringBuffer::ToWide(const char* text)
{
    if (!text)
        text = "";
    size_t len = std::strlen(text);
    if (len > kMaxTextLength)
        return nullptr;
    // One byte more so that the units can start on an even address.
    char* piece = ClearedPiece(2 * static_cast<uint64_t>(len) + 3);
    if (!piece)
        return nullptr;
    // Three bytes of text ask for 9: four 2-byte units with the terminator, plus the one skipped
    // here when the address is odd.
    if (reinterpret_cast<uintptr_t>(piece) & 1)
        ++piece;
    WCHAR* out = reinterpret_cast<WCHAR*>(piece);
    MultiByteToWideChar(CP_ACP, 0, text, -1, out, static_cast<int>(len + 1));
    return out;
}

char* UStringBuffer::ToMultiByte(const WCHAR* text)
{
    static const WCHAR kEmpty[] = {0};
    if (!text)
        text = kEmpty;
    size_t len = WideLength(text);
    if (len > kMaxTextLength)
        return nullptr;
    size_t units = 0;
    size_t bytes = Utf8Bytes(text, len, SIZE_MAX, units);
    // The conversion is given the length without the terminator, so the cleared spare bytes end
    // the text.
    char* piece = ClearedPiece(static_cast<uint64_t>(bytes) + 2);
    if (piece && len)
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(len), piece, static_cast<int>(bytes), nullptr, nullptr);
    return piece;
}

void UStringBuffer::ToWide(const char* text, WCHAR* out)
{
    if (!text)
        text = "";
    size_t len = std::strlen(text);
    out[0] = 0;
    if (len > kMaxTextLength)
        return;
    MultiByteToWideChar(CP_ACP, 0, text, -1, out, static_cast<int>(len + 1));
}

void UStringBuffer::ToMultiByte(const WCHAR* text, char* out)
{
    out[0] = '\0';
    if (!text)
        return;
    size_t len = WideLength(text);
    if (len > kMaxTextLength)
        return;
    // Room for len + 2 bytes: the text takes at most len + 1 of them.
    size_t units = 0;
    // Three units of three bytes each have a limit of 4, so one is converted and the terminator
    // lands in out[3].
    size_t bytes = Utf8Bytes(text, len, len + 1, units);
    if (units)
        WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), out, static_cast<int>(bytes), nullptr, nullptr);
    out[bytes] = '\0';
}
