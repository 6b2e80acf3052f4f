// CMediaType: an AM_MEDIA_TYPE that owns its format block, and the helpers
// over media types. Format blocks and the types handed out by enumerators
// live in task memory.
#pragma once

#include "plat/streams/Unknown.h"

class PLATDSHOW_API CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID* majortype);
    CMediaType(const AM_MEDIA_TYPE& rt, HRESULT* phr = nullptr);
    CMediaType(const CMediaType& rt, HRESULT* phr = nullptr);
    ~CMediaType();

    CMediaType& operator=(const CMediaType& rt);
    CMediaType& operator=(const AM_MEDIA_TYPE& rt);
    BOOL operator==(const CMediaType& rt) const;
    BOOL operator!=(const CMediaType& rt) const;

    HRESULT Set(const CMediaType& rt);
    HRESULT Set(const AM_MEDIA_TYPE& rt);
    // A major type has been set.
    BOOL IsValid() const;

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* ptype) { majortype = *ptype; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* ptype) { subtype = *ptype; }
    BOOL IsFixedSize() const { return bFixedSizeSamples; }
    BOOL IsTemporalCompressed() const { return bTemporalCompression; }
    ULONG GetSampleSize() const;
    void SetSampleSize(ULONG sz);
    void SetVariableSize();
    void SetTemporalCompression(BOOL bCompressed);

    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* pformattype) { formattype = *pformattype; }
    // Copies length bytes as the format block; FALSE when memory runs out.
    BOOL SetFormat(const BYTE* pformat, ULONG length);
    void ResetFormatBuffer();
    // A format block of length bytes (contents kept up to the old length
    // by ReallocFormatBuffer); null when memory runs out.
    BYTE* AllocFormatBuffer(ULONG length);
    BYTE* ReallocFormatBuffer(ULONG length);

    void InitMediaType();
    // Major type, subtype or format type left as GUID_NULL.
    BOOL IsPartiallySpecified() const;
    // The GUIDs set in ppartial equal ours; format blocks compared when the
    // partial type has a format type.
    BOOL MatchesPartial(const CMediaType* ppartial) const;
};

extern "C" {
PLATDSHOW_API AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSrc);
PLATDSHOW_API HRESULT CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource);
PLATDSHOW_API void FreeMediaType(AM_MEDIA_TYPE& mt);
PLATDSHOW_API void DeleteMediaType(AM_MEDIA_TYPE* pmt);
// S_OK when the type is sound: a format block present exactly when its
// length is not 0, no larger than PLAT_MAX_FORMAT_BYTES, large enough for
// the structure its format type names (a WAVEFORMATEX with its cbSize, a
// video header with its bitmap header), and a known major type unless
// allowPartial lets GUID_NULL stand; VFW_E_INVALIDMEDIATYPE otherwise.
PLATDSHOW_API HRESULT PlatValidateMediaType(const AM_MEDIA_TYPE* pmt, BOOL allowPartial);
}

#define PLAT_MAX_FORMAT_BYTES (1u << 20)

// The subtype GUID of a four-character code: {XXXXXXXX-0000-0010-8000-
// 00AA00389B71} with the code as its first field.
class FOURCCMap : public GUID {
public:
    FOURCCMap() { SetFOURCC(DWORD(0)); }
    explicit FOURCCMap(DWORD fourcc) { SetFOURCC(fourcc); }
    explicit FOURCCMap(const GUID* pGuid) { SetFOURCC(pGuid); }
    DWORD GetFOURCC() const { return Data1; }
    void SetFOURCC(DWORD fourcc)
    {
        Data1 = fourcc;
        Data2 = 0x0000;
        Data3 = 0x0010;
        const BYTE tail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        for (int i = 0; i < 8; ++i)
            Data4[i] = tail[i];
    }
    void SetFOURCC(const GUID* pGuid) { SetFOURCC(pGuid->Data1); }
};

DEFINE_GUID(GUID_FOURCC_BASE, 0x00000000, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71);

// Reference time: 100-ns units with millisecond helpers.
class CRefTime {
public:
    REFERENCE_TIME m_time;

    CRefTime() : m_time(0) {}
    CRefTime(LONG msecs) : m_time(REFERENCE_TIME(msecs) * MILLISECONDS) {}
    CRefTime(REFERENCE_TIME rt) : m_time(rt) {}
    operator REFERENCE_TIME() const { return m_time; }
    CRefTime& operator=(const REFERENCE_TIME& rt)
    {
        m_time = rt;
        return *this;
    }
    CRefTime& operator+=(const CRefTime& rt)
    {
        m_time += rt.m_time;
        return *this;
    }
    CRefTime& operator-=(const CRefTime& rt)
    {
        m_time -= rt.m_time;
        return *this;
    }
    LONG Millisecs() const { return LONG(m_time / MILLISECONDS); }
    REFERENCE_TIME GetUnits() const { return m_time; }
};

inline LONGLONG MILLISECONDS_TO_100NS_UNITS(LONGLONG lMs) { return lMs * MILLISECONDS; }
