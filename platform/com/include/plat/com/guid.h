// GUIDs: class, interface and category ids.
//
// DEFINE_GUID defines an inline constexpr GUID, so each id is defined in
// every library that includes its header (no INITGUID, no one translation
// unit that owns it). With hidden visibility every library has its own
// copy: compare ids by value (IsEqualGUID, ==), never by address.
#pragma once

#include <cstring>

#include "plat/com/export.h"
#include "plat/com/hresult.h"
#include "plat/kernel/types.h"

typedef GUID IID;
typedef GUID CLSID;
typedef GUID FMTID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const FMTID& REFFMTID;

// COM text is UTF-16.
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#define OLESTR(str) u##str

#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
// GUIDs in the OLE range {xxxxxxxx-0000-0000-C000-000000000046}.
#define DEFINE_OLEGUID(name, l, w1, w2) DEFINE_GUID(name, l, w1, w2, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)

inline constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}
inline constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
#define InlineIsEqualGUID(a, b) IsEqualGUID(a, b)

DEFINE_GUID(GUID_NULL, 0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00);
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// Length of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with its NUL.
#define PLAT_GUID_STRING_CHARS 39

extern "C" {
// Writes the braced upper-case form; answers the characters written with
// the NUL (39), or 0 when cchMax is too small.
PLATCOM_API int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The braced form in memory from CoTaskMemAlloc (free with CoTaskMemFree).
PLATCOM_API HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
PLATCOM_API HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// Reads the braced form (hex digits of either case). Anything else answers
// CO_E_CLASSSTRING (CO_E_IIDSTRING) and sets the id to GUID_NULL.
PLATCOM_API HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
PLATCOM_API HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

// The same in UTF-8, for registry key names: "{...}" into a buffer of at
// least PLAT_GUID_STRING_CHARS; answers the characters with the NUL or 0.
PLATCOM_API int PlatGuidToStringA(REFGUID rguid, char* buffer, int cchMax);
// Reads "{...}" (the braces are required); FALSE for anything else.
PLATCOM_API BOOL PlatGuidFromStringA(const char* text, GUID* guid);
}
