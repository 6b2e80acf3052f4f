/*
 * Converts between GUIDs and their braced text form, for both narrow and UTF-16 strings. Parsing
 * ends in ParseGuid, which fetches characters through a callable and so serves either width.
 * Formatting ends in Format, whose narrow text StringFromGUID2 widens one character at a time. The
 * CLSID and IID entry points share the same helpers, and their parsers differ only in the error
 * code for bad text.
 */
#include "ComInternal.h"

#include <cstdio>

using namespace platcom;

namespace {

int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" from 38 characters that
// `at` answers; false for anything else.
template <class At>
bool ParseGuid(size_t length, At at, GUID* guid)
{
    if (length != 38 || at(0) != '{' || at(37) != '}')
        return false;
    BYTE bytes[16];
    size_t pos = 1;
    for (int i = 0; i < 16; ++i) {
        // Bytes 4, 6, 8 and 10 each follow a hyphen. After four bytes pos is 1 + 8 = 9, the first
        // hyphen; the loop ends with pos at 37, the closing brace.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            if (at(pos) != '-')
                return false;
            ++pos;
        }
        int high = HexValue(at(pos));
        int low = HexValue(at(pos + 1));
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<BYTE>(high << 4 | low);
        pos += 2;
    }
    // Text order is most significant byte first, so 43 15 D4 37 gives Data1 0x4315D437 on any byte
    // order. The output is written only once all 16 bytes have parsed.
    guid->Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
                  static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
    guid->Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    guid->Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid->Data4[i] = bytes[8 + i];
    return true;
}

void Format(REFGUID g, char out[PLAT_GUID_STRING_CHARS])
{
    std::snprintf(out, PLAT_GUID_STRING_CHARS, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

// The result is set to GUID_NULL before the text is looked at, so bad or null text leaves
// GUID_NULL behind, not an old value.
HRESULT FromString(LPCOLESTR text, GUID* guid, HRESULT bad)
{
    if (!guid)
        return E_INVALIDARG;
    *guid = GUID_NULL;
    if (!text)
        return bad;
    size_t length = Length(text);
    GUID parsed;
    if (!ParseGuid(length, [text](size_t i) { return static_cast<int>(text[i]); }, &parsed))
        return bad;
    *guid = parsed;
    return S_OK;
}

// The caller owns the string and frees it with CoTaskMemFree.
HRESULT ToTaskString(REFGUID guid, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(PLAT_GUID_STRING_CHARS * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    StringFromGUID2(guid, *out, PLAT_GUID_STRING_CHARS);
    return S_OK;
}

} // namespace

extern "C" {

int PlatGuidToStringA(REFGUID rguid, char* buffer, int cchMax)
{
    if (!buffer || cchMax < PLAT_GUID_STRING_CHARS)
        return 0;
    Format(rguid, buffer);
    return PLAT_GUID_STRING_CHARS;
}

BOOL PlatGuidFromStringA(const char* text, GUID* guid)
{
    if (!text || !guid)
        return FALSE;
    // Stops counting at 39: longer text can't match the 38 characters needed, so its tail is never
    // scanned.
    size_t length = strnlen(text, 39);
    return ParseGuid(length, [text](size_t i) { return static_cast<int>(static_cast<unsigned char>(text[i])); },
                     guid);
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < PLAT_GUID_STRING_CHARS)
        return 0;
    char text[PLAT_GUID_STRING_CHARS];
    Format(rguid, text);
    for (int i = 0; i < PLAT_GUID_STRING_CHARS; ++i)
        lpsz[i] = static_cast<OLECHAR>(text[i]);
    return PLAT_GUID_STRING_CHARS;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return ToTaskString(rclsid, lplpsz); }
HRESULT StringFromIID(REFIID riid, LPOLESTR* lplpsz) { return ToTaskString(riid, lplpsz); }

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) { return FromString(lpsz, pclsid, CO_E_CLASSSTRING); }
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid) { return FromString(lpsz, lpiid, CO_E_IIDSTRING); }
}
