/*
 * Validates, copies, compares and frees AM_MEDIA_TYPE structures, which own a CoTaskMem format
 * block and a reference in pUnk. The free functions do the ownership work: CopyMediaType makes a
 * deep copy, FreeMediaType releases what a structure holds, and CreateMediaType and
 * DeleteMediaType do the same for structures on the heap. CMediaType wraps them so that
 * construction, assignment and destruction keep that ownership in balance. Its format methods keep
 * cbFormat and pbFormat in step: both zero, or a block of exactly that length.
 */
#include "plat/streams/MediaType.h"

#include <cstring>

namespace {

// PlatValidateMediaType rejects a major type that is not in this list, so a new one must be added
// here before it is accepted.
const GUID* const kKnownMajorTypes[] = {
    &MEDIATYPE_Video,       &MEDIATYPE_Audio,         &MEDIATYPE_Text,
    &MEDIATYPE_Midi,        &MEDIATYPE_Stream,        &MEDIATYPE_Interleaved,
    &MEDIATYPE_File,        &MEDIATYPE_ScriptCommand, &MEDIATYPE_AUXLine21Data,
    &MEDIATYPE_Timecode,    &MEDIATYPE_AnalogVideo,   &MEDIATYPE_AnalogAudio,
    &MEDIATYPE_MPEG2_PES,   &MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIATYPE_MPEG1SystemStream,
};

bool IsKnownMajorType(const GUID& type)
{
    for (const GUID* known : kKnownMajorTypes) {
        if (*known == type)
            return true;
    }
    return false;
}

// Whether a video header of cb bytes holds its bitmap header in full.
bool VideoHeaderFits(const BYTE* format, ULONG cb, size_t headerOffset, size_t minimum)
{
    // This also keeps the subtraction below from wrapping, since headerOffset is less than
    // minimum.
    if (cb < minimum)
        return false;
    BITMAPINFOHEADER bih;
    // Copied out because a raw byte block need not be aligned for the structure.
    std::memcpy(&bih, format + headerOffset, sizeof(bih));
    // biSize may exceed the basic 40 bytes, but must end within the block. For a VIDEOINFOHEADER
    // the offset is 48: with 88 bytes just 40 fit, and a biSize of 44 needs at least 92.
    return bih.biSize >= sizeof(BITMAPINFOHEADER) && bih.biSize <= cb - headerOffset;
}

} // namespace

// Checks the outer fields first, then the format block according to formattype. Format types
// without a branch here pass with no look at their contents.
HRESULT PlatValidateMediaType(const AM_MEDIA_TYPE* pmt, BOOL allowPartial)
{
    if (pmt == nullptr)
        return E_POINTER;
    // Length and pointer must be both empty or both set; the later reads of the block rely on it.
    if ((pmt->cbFormat == 0) != (pmt->pbFormat == nullptr))
        return VFW_E_INVALIDMEDIATYPE;
    if (pmt->cbFormat > PLAT_MAX_FORMAT_BYTES)
        return VFW_E_INVALIDMEDIATYPE;
    // An empty major type is acceptable in a partial type. An unknown one is refused even then.
    if (pmt->majortype == GUID_NULL) {
        if (!allowPartial)
            return VFW_E_INVALIDMEDIATYPE;
    } else if (!IsKnownMajorType(pmt->majortype)) {
        return VFW_E_INVALIDMEDIATYPE;
    }
    const BYTE* format = pmt->pbFormat;
    const ULONG cb = pmt->cbFormat;
    if (pmt->formattype == FORMAT_WaveFormatEx) {
        // PCMWAVEFORMAT (16 bytes) is a WAVEFORMATEX without cbSize.
        if (cb < 16)
            return VFW_E_INVALIDMEDIATYPE;
        if (cb >= sizeof(WAVEFORMATEX)) {
            WAVEFORMATEX wfx;
            std::memcpy(&wfx, format, sizeof(wfx));
            // The extra bytes announced by cbSize must be present: a cbSize of 22 needs 22 bytes
            // beyond the structure.
            if (sizeof(WAVEFORMATEX) + wfx.cbSize > cb)
                return VFW_E_INVALIDMEDIATYPE;
        }
    } else if (pmt->formattype == FORMAT_VideoInfo || pmt->formattype == FORMAT_MPEGVideo) {
        if (!VideoHeaderFits(format, cb, offsetof(VIDEOINFOHEADER, bmiHeader), sizeof(VIDEOINFOHEADER)))
            return VFW_E_INVALIDMEDIATYPE;
    } else if (pmt->formattype == FORMAT_VideoInfo2 || pmt->formattype == FORMAT_MPEG2Video) {
        if (!VideoHeaderFits(format, cb, offsetof(VIDEOINFOHEADER2, bmiHeader), sizeof(VIDEOINFOHEADER2)))
            return VFW_E_INVALIDMEDIATYPE;
    } else if (pmt->formattype == FORMAT_DvInfo) {
        if (cb < sizeof(DVINFO))
            return VFW_E_INVALIDMEDIATYPE;
    }
    return S_OK;
}

// Frees what the structure holds but not the structure itself. The fields are cleared, so a second
// call does nothing.
void FreeMediaType(AM_MEDIA_TYPE& mt)
{
    if (mt.cbFormat != 0 || mt.pbFormat != nullptr) {
        CoTaskMemFree(mt.pbFormat);
        mt.cbFormat = 0;
        mt.pbFormat = nullptr;
    }
    if (mt.pUnk != nullptr) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt)
{
    if (pmt == nullptr)
        return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

// Overwrites the target without freeing it, so the target must own nothing beforehand;
// CMediaType::Set frees first for that reason.
HRESULT CopyMediaType(AM_MEDIA_TYPE* pmtTarget, const AM_MEDIA_TYPE* pmtSource)
{
    if (pmtTarget == nullptr || pmtSource == nullptr)
        return E_POINTER;
    if (pmtTarget == pmtSource)
        return S_OK;
    // A length without a block (or the reverse) cannot be copied safely.
    if ((pmtSource->cbFormat == 0) != (pmtSource->pbFormat == nullptr) ||
        pmtSource->cbFormat > PLAT_MAX_FORMAT_BYTES) {
        // The target may be uninitialised memory, so it is zeroed to make a later FreeMediaType
        // harmless.
        std::memset(pmtTarget, 0, sizeof(*pmtTarget));
        return VFW_E_INVALIDMEDIATYPE;
    }
    *pmtTarget = *pmtSource;
    // The structure copy above left the target pointing at the source's block. It needs a block of
    // its own, or both would free the same memory.
    if (pmtSource->cbFormat != 0) {
        pmtTarget->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(pmtSource->cbFormat));
        if (pmtTarget->pbFormat == nullptr) {
            pmtTarget->cbFormat = 0;
            // No reference was taken yet, so the copied pUnk must go, or a later free would
            // release the source's reference.
            pmtTarget->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(pmtTarget->pbFormat, pmtSource->pbFormat, pmtSource->cbFormat);
    }
    if (pmtTarget->pUnk != nullptr)
        pmtTarget->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* pSrc)
{
    auto* pMediaType = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (pMediaType == nullptr)
        return nullptr;
    if (FAILED(CopyMediaType(pMediaType, pSrc))) {
        // Freeing the structure is enough, because a failed CopyMediaType leaves nothing owned in
        // it.
        CoTaskMemFree(pMediaType);
        return nullptr;
    }
    return pMediaType;
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const GUID* type)
{
    InitMediaType();
    majortype = *type;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& rt, HRESULT* phr)
{
    InitMediaType();
    HRESULT hr = CopyMediaType(this, &rt);
    if (FAILED(hr)) {
        // Back to the defaults, so the destructor has nothing to free after a failed copy.
        InitMediaType();
        if (phr != nullptr)
            *phr = hr;
    }
}

CMediaType::CMediaType(const CMediaType& rt, HRESULT* phr) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(rt), phr)
{
}

CMediaType::~CMediaType() { FreeMediaType(*this); }

CMediaType& CMediaType::operator=(const CMediaType& rt)
{
    // The result of Set is not passed on. After a failed copy the object holds the defaults of
    // InitMediaType, so callers who must know call Set themselves.
    Set(rt);
    return *this;
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& rt)
{
    Set(rt);
    return *this;
}

// Compares the three GUIDs and the format bytes. Sample size, the two flags and pUnk do not count.
BOOL CMediaType::operator==(const CMediaType& rt) const
{
    return majortype == rt.majortype && subtype == rt.subtype && formattype == rt.formattype &&
           cbFormat == rt.cbFormat && (cbFormat == 0 || std::memcmp(pbFormat, rt.pbFormat, cbFormat) == 0);
}

BOOL CMediaType::operator!=(const CMediaType& rt) const { return !(*this == rt); }

HRESULT CMediaType::Set(const CMediaType& rt) { return Set(static_cast<const AM_MEDIA_TYPE&>(rt)); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& rt)
{
    // Assigning to itself must stop here, since the next step would free the data to be copied.
    if (&rt == this)
        return S_OK;
    FreeMediaType(*this);
    HRESULT hr = CopyMediaType(this, &rt);
    if (FAILED(hr))
        InitMediaType();
    return hr;
}

BOOL CMediaType::IsValid() const { return majortype != GUID_NULL; }

ULONG CMediaType::GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }

void CMediaType::SetSampleSize(ULONG sz)
{
    // A size of 0 stands for variable size. lSampleSize then keeps its old value, which
    // GetSampleSize hides by returning 0.
    if (sz == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = sz;
    }
}

void CMediaType::SetVariableSize() { bFixedSizeSamples = FALSE; }

void CMediaType::SetTemporalCompression(BOOL bCompressed) { bTemporalCompression = bCompressed; }

BOOL CMediaType::SetFormat(const BYTE* pformat, ULONG length)
{
    if (length > 0 && pformat == nullptr)
        return FALSE;
    // AllocFormatBuffer returns null for length 0 as well, so null means failure just for other
    // lengths.
    if (AllocFormatBuffer(length) == nullptr && length != 0)
        return FALSE;
    if (length != 0)
        std::memcpy(pbFormat, pformat, length);
    return TRUE;
}

void CMediaType::ResetFormatBuffer()
{
    if (cbFormat != 0 || pbFormat != nullptr)
        CoTaskMemFree(pbFormat);
    cbFormat = 0;
    pbFormat = nullptr;
}

// Gives a block of the wanted length without keeping or clearing contents: an equal length returns
// the present block with its old bytes, another length a new uninitialised one.
BYTE* CMediaType::AllocFormatBuffer(ULONG length)
{
    if (length == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    if (cbFormat == length)
        return pbFormat;
    auto* pNew = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (pNew == nullptr)
        return nullptr;
    // The old block goes after the new one exists, so a failed allocation leaves the format as it
    // was.
    ResetFormatBuffer();
    pbFormat = pNew;
    cbFormat = length;
    return pbFormat;
}

// Like AllocFormatBuffer, but keeps the contents that fit. Growing from 10 to 16 bytes copies 10
// and leaves 6 zero; shrinking from 16 to 10 keeps the first 10.
BYTE* CMediaType::ReallocFormatBuffer(ULONG length)
{
    if (length == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    if (cbFormat == length)
        return pbFormat;
    auto* pNew = static_cast<BYTE*>(CoTaskMemAlloc(length));
    if (pNew == nullptr)
        return nullptr;
    std::memset(pNew, 0, length);
    if (cbFormat != 0)
        std::memcpy(pNew, pbFormat, cbFormat < length ? cbFormat : length);
    ResetFormatBuffer();
    pbFormat = pNew;
    cbFormat = length;
    return pbFormat;
}

// Sets the defaults without freeing anything, so it may run just when the object owns no block and
// no pUnk.
void CMediaType::InitMediaType()
{
    std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
    lSampleSize = 1;
    bFixedSizeSamples = TRUE;
}

BOOL CMediaType::IsPartiallySpecified() const
{
    return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}

// GUID_NULL acts as a wildcard in ppartial alone; an empty field in this object does not match a
// set one there.
BOOL CMediaType::MatchesPartial(const CMediaType* ppartial) const
{
    if (ppartial->majortype != GUID_NULL && majortype != ppartial->majortype)
        return FALSE;
    if (ppartial->subtype != GUID_NULL && subtype != ppartial->subtype)
        return FALSE;
    // The format block is compared only when the partial type names a format type; otherwise its
    // bytes are ignored.
    if (ppartial->formattype != GUID_NULL) {
        if (formattype != ppartial->formattype)
            return FALSE;
        if (cbFormat != ppartial->cbFormat)
            return FALSE;
        if (cbFormat != 0 && std::memcmp(pbFormat, ppartial->pbFormat, cbFormat) != 0)
            return FALSE;
    }
    return TRUE;
}
