// BSTR and VARIANT.
#include "ComInternal.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace platcom;

namespace {

// A BSTR's block: a 32-bit byte count, the text, a NUL character.
BSTR AllocBytes(const void* data, UINT bytes)
{
    // Leaves room for the 4-byte count and the 2-byte terminator, so the size below cannot wrap
    // even where size_t has 32 bits.
    if (bytes > UINT_MAX - 8)
        return nullptr;
    // For the two characters "ab", bytes is 4 and the block is 4 + 4 + 2 = 10 bytes long.
    char* raw = static_cast<char*>(malloc(sizeof(UINT) + bytes + sizeof(OLECHAR)));
    if (!raw)
        return nullptr;
    memcpy(raw, &bytes, sizeof(UINT));
    // Without source data the text is zeroed, so a null pointer with a length still gives a
    // readable string.
    if (data && bytes)
        memcpy(raw + sizeof(UINT), data, bytes);
    else if (bytes)
        memset(raw + sizeof(UINT), 0, bytes);
    // The terminator is not part of the stored count. It is written by byte offset because the
    // count may be odd.
    memset(raw + sizeof(UINT) + bytes, 0, sizeof(OLECHAR));
    // Callers hold a pointer to the text, not to the block; SysFreeString and SysStringByteLen
    // step back over the count again.
    return reinterpret_cast<BSTR>(raw + sizeof(UINT));
}

// Integral value of a variant of a numeric or boolean type.
bool AsInteger(const VARIANT& v, LONGLONG& value, bool& isUnsigned, ULONGLONG& uvalue)
{
    // Only VT_UI8 sets this flag, and then only uvalue is filled and value is left alone, because
    // its upper half does not fit a LONGLONG. For the other types only value is written.
    isUnsigned = false;
    switch (v.vt) {
    case VT_EMPTY: value = 0; return true;
    case VT_I1: value = v.cVal; return true;
    case VT_UI1: value = v.bVal; return true;
    case VT_I2: value = v.iVal; return true;
    case VT_UI2: value = v.uiVal; return true;
    case VT_I4: value = v.lVal; return true;
    case VT_INT: value = v.intVal; return true;
    case VT_UI4: value = v.ulVal; return true;
    case VT_UINT: value = v.uintVal; return true;
    case VT_I8: value = v.llVal; return true;
    case VT_UI8:
        isUnsigned = true;
        uvalue = v.ullVal;
        return true;
    case VT_BOOL: value = v.boolVal ? -1 : 0; return true;
    default: return false;
    }
}

// Tells whether the number from AsInteger lies within the range of T. The upper bound is compared
// as unsigned so that T may be ULONGLONG, whose maximum no LONGLONG can hold.
template <class T>
bool Fits(LONGLONG value, bool isUnsigned, ULONGLONG uvalue)
{
    if (isUnsigned)
        return uvalue <= static_cast<ULONGLONG>(std::numeric_limits<T>::max());
    // The value < 0 test keeps a negative number from turning into a huge unsigned one. For SHORT,
    // -5 passes because it is at least -32768; for BYTE, 300 fails against 255 and -1 fails
    // against the minimum 0.
    return value >= static_cast<LONGLONG>(std::numeric_limits<T>::min()) &&
           (value < 0 || static_cast<ULONGLONG>(value) <= static_cast<ULONGLONG>(std::numeric_limits<T>::max()));
}

// Overwrites out without clearing it, so out must not own anything on entry; VariantChangeType
// passes a fresh variant.
HRESULT ToText(const VARIANT& src, VARIANT& out)
{
    // The shortest form of a double takes at most 24 characters and a 64-bit integer 20, so
    // to_chars cannot run out of room. It writes no terminator, hence the byte held back in each
    // call.
    char text[64];
    if (src.vt == VT_R8 || src.vt == VT_R4) {
        double d = src.vt == VT_R8 ? src.dblVal : src.fltVal;
        auto r = std::to_chars(text, text + sizeof text - 1, d);
        *r.ptr = 0;
    } else if (src.vt == VT_BOOL) {
        strcpy(text, src.boolVal ? "-1" : "0");
    } else {
        LONGLONG value = 0;
        ULONGLONG uvalue = 0;
        bool isUnsigned = false;
        if (!AsInteger(src, value, isUnsigned, uvalue))
            return DISP_E_BADVARTYPE;
        auto r = isUnsigned ? std::to_chars(text, text + sizeof text - 1, uvalue)
                            : std::to_chars(text, text + sizeof text - 1, value);
        *r.ptr = 0;
    }
    std::u16string wide = ToU16(text);
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return out.bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT FromText(BSTR text, VARTYPE vt, VARIANT& out)
{
    std::string s = ToUtf8(text);
    // Trims blanks and tabs: for " 12 " a is 1 and b is 2, which leaves "12". Text of blanks alone
    // becomes empty and is refused as a type mismatch further down.
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    if (vt == VT_R8 || vt == VT_R4) {
        double d = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        // The whole text must be consumed, so "1.5x" is a mismatch and not 1.5.
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
            return DISP_E_TYPEMISMATCH;
        out.vt = vt;
        if (vt == VT_R8)
            out.dblVal = d;
        else
            out.fltVal = static_cast<FLOAT>(d);
        return S_OK;
    }
    // Integers and booleans are parsed into the widest type first; the range check for the wanted
    // type is left to VariantChangeType at the end.
    VARIANT number;
    VariantInit(&number);
    if (vt == VT_BOOL && (s == "True" || s == "true" || s == "False" || s == "false")) {
        number.vt = VT_BOOL;
        number.boolVal = (s[0] == 'T' || s[0] == 't') ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (!s.empty() && s[0] != '-' && (vt == VT_UI8 || vt == VT_UI4 || vt == VT_UINT)) {
        ULONGLONG u = 0;
        // from_chars does not accept a leading plus sign, so it is stepped over.
        const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
        auto r = std::from_chars(begin, s.data() + s.size(), u);
        // Tested before the general error check, which would otherwise report a number with too
        // many digits as a type mismatch.
        if (r.ec == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            return DISP_E_TYPEMISMATCH;
        number.vt = VT_UI8;
        number.ullVal = u;
    } else {
        LONGLONG l = 0;
        const char* begin = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
        auto r = std::from_chars(begin, s.data() + s.size(), l);
        if (r.ec == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
            return DISP_E_TYPEMISMATCH;
        number.vt = VT_I8;
        number.llVal = l;
    }
    // Recurses only once, as number is never a VT_BSTR. "70000" for VT_I2 arrives as a VT_I8 and
    // fails Fits<SHORT> with DISP_E_OVERFLOW. The call also clears out, so out must already be
    // initialised.
    return VariantChangeType(&out, &number, 0, vt);
}

} // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    size_t n = Length(psz);
    // Bounds the characters so that doubling them stays within a UINT: the largest count,
    // 2147483643, gives 4294967286 bytes, just within the limit of AllocBytes.
    if (n > (UINT_MAX - 8) / sizeof(OLECHAR))
        return nullptr;
    return AllocBytes(psz, static_cast<UINT>(n * sizeof(OLECHAR)));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    if (ui > (UINT_MAX - 8) / sizeof(OLECHAR))
        return nullptr;
    return AllocBytes(strIn, static_cast<UINT>(ui * sizeof(OLECHAR)));
}

// The length is in bytes and may be odd; SysStringLen then rounds down.
BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) { return AllocBytes(psz, len); }

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    // Copied before the old string is freed, since psz may point into it and a failed allocation
    // must leave *pbstr intact. A null psz is no failure: it stores a null BSTR.
    BSTR copy = SysAllocString(psz);
    if (psz && !copy)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = copy;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    BSTR copy = SysAllocStringLen(psz, len);
    // Unlike in SysReAllocString, a null psz still yields a zeroed string of len characters, so
    // null here always means failure.
    if (!copy)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = copy;
    return TRUE;
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString)
        free(reinterpret_cast<char*>(bstrString) - sizeof(UINT));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr)
        return 0;
    UINT bytes;
    // The count is read from the block and not found by scanning, so NUL characters inside the
    // text do not shorten the result.
    memcpy(&bytes, reinterpret_cast<char*>(bstr) - sizeof(UINT), sizeof(UINT));
    return bytes;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    // Releases nothing. On a variant that already holds a string or an interface this would leak
    // it; VariantClear is the call for those.
    memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    // Checked before VT_ARRAY, so a by-reference array is simply forgotten, while an owned array
    // is refused and left as it was.
    if (pvarg->vt & VT_BYREF) {
        VariantInit(pvarg);
        return S_OK;
    }
    if (pvarg->vt & VT_ARRAY)
        return DISP_E_BADVARTYPE;
    switch (pvarg->vt) {
    case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // The union shares its storage and IDispatch derives singly from IUnknown, so punkVal
        // serves both types.
        if (pvarg->punkVal)
            pvarg->punkVal->Release();
        break;
    default: break;
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    if ((pvargSrc->vt & VT_ARRAY) && !(pvargSrc->vt & VT_BYREF))
        return DISP_E_BADVARTYPE;
    // The bitwise copy still shares the string or interface with the source; the branches below
    // give it a string or reference of its own.
    VARIANT copy = *pvargSrc;
    if (pvargSrc->vt == VT_BSTR && pvargSrc->bstrVal) {
        // Copying by byte length keeps embedded NULs and odd lengths, which SysAllocString would
        // cut off.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                             SysStringByteLen(pvargSrc->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if ((pvargSrc->vt == VT_UNKNOWN || pvargSrc->vt == VT_DISPATCH) && pvargSrc->punkVal) {
        pvargSrc->punkVal->AddRef();
    }
    // The destination is cleared only once the copy stands on its own, because clearing may
    // release the object that keeps the source alive.
    HRESULT hr = VariantClear(pvargDest);
    // Happens when the destination holds an owned array; the new string or reference is dropped
    // again and the destination stays unchanged.
    if (FAILED(hr)) {
        VARIANT undo = copy;
        VariantClear(&undo);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (pvarSrc->vt == vt)
        return VariantCopy(pvargDest, pvarSrc);
    // The result is built here and stored only at the end, so source and destination may be the
    // same variant and a failed conversion leaves the destination alone.
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = S_OK;
    if (vt == VT_BSTR) {
        hr = ToText(*pvarSrc, out);
    } else if (pvarSrc->vt == VT_BSTR) {
        hr = FromText(pvarSrc->bstrVal, vt, out);
    } else if (vt == VT_EMPTY) {
        out.vt = VT_EMPTY;
    } else if (vt == VT_R8 || vt == VT_R4) {
        LONGLONG value = 0;
        ULONGLONG uvalue = 0;
        bool isUnsigned = false;
        if (pvarSrc->vt == VT_R4) {
            out.dblVal = pvarSrc->fltVal;
        } else if (pvarSrc->vt == VT_R8) {
            out.dblVal = pvarSrc->dblVal;
        } else if (AsInteger(*pvarSrc, value, isUnsigned, uvalue)) {
            out.dblVal = isUnsigned ? static_cast<double>(uvalue) : static_cast<double>(value);
        } else {
            return DISP_E_BADVARTYPE;
        }
        out.vt = vt;
        if (vt == VT_R4)
            out.fltVal = static_cast<FLOAT>(out.dblVal);
    } else {
        LONGLONG value = 0;
        ULONGLONG uvalue = 0;
        bool isUnsigned = false;
        if (pvarSrc->vt == VT_R8 || pvarSrc->vt == VT_R4) {
            double d = pvarSrc->vt == VT_R8 ? pvarSrc->dblVal : pvarSrc->fltVal;
            // Written as a negation so that NaN, which fails both comparisons, is refused too. The
            // bounds lie just inside the LONGLONG range, which keeps the cast below defined.
            if (!(d > -9.2e18 && d < 9.2e18))
                return DISP_E_OVERFLOW;
            // Rounds to nearest with halves away from zero: 2.5 becomes 3.0 and then 3, and -2.5
            // becomes -3.
            value = static_cast<LONGLONG>(d < 0 ? d - 0.5 : d + 0.5);
        } else if (!AsInteger(*pvarSrc, value, isUnsigned, uvalue)) {
            return DISP_E_BADVARTYPE;
        }
        bool fits = true;
        out.vt = vt;
        switch (vt) {
        case VT_I1: fits = Fits<CHAR>(value, isUnsigned, uvalue); out.cVal = static_cast<CHAR>(value); break;
        case VT_UI1: fits = Fits<BYTE>(value, isUnsigned, uvalue); out.bVal = static_cast<BYTE>(value); break;
        case VT_I2: fits = Fits<SHORT>(value, isUnsigned, uvalue); out.iVal = static_cast<SHORT>(value); break;
        case VT_UI2: fits = Fits<USHORT>(value, isUnsigned, uvalue); out.uiVal = static_cast<USHORT>(value); break;
        case VT_I4:
        case VT_INT: fits = Fits<LONG>(value, isUnsigned, uvalue); out.lVal = static_cast<LONG>(value); break;
        case VT_UI4:
        case VT_UINT: fits = Fits<ULONG>(value, isUnsigned, uvalue); out.ulVal = static_cast<ULONG>(isUnsigned ? uvalue : static_cast<ULONGLONG>(value)); break;
        case VT_I8: fits = Fits<LONGLONG>(value, isUnsigned, uvalue); out.llVal = isUnsigned ? static_cast<LONGLONG>(uvalue) : value; break;
        case VT_UI8: fits = Fits<ULONGLONG>(value, isUnsigned, uvalue); out.ullVal = isUnsigned ? uvalue : static_cast<ULONGLONG>(value); break;
        case VT_BOOL: out.boolVal = (isUnsigned ? uvalue != 0 : value != 0) ? VARIANT_TRUE : VARIANT_FALSE; break;
        default: return DISP_E_BADVARTYPE;
        }
        if (!fits)
            return DISP_E_OVERFLOW;
    }
    if (FAILED(hr))
        return hr;
    HRESULT cleared = VariantClear(pvargDest);
    if (FAILED(cleared)) {
        // Frees the string that ToText may have allocated, since the destination did not take it
        // over.
        VariantClear(&out);
        return cleared;
    }
    *pvargDest = out;
    return S_OK;
}
}
