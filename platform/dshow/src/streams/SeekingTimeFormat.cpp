/*
 * Answers the time format questions of IMediaSeeking, either through a peer or from its own
 * defaults. The interface methods first run ASK_PEER, which returns the peer's answer or the
 * lookup failure; the code after it runs only when TimeFormatPeer succeeds without a peer. The
 * local answers centre on TIME_FORMAT_MEDIA_TIME, and IsOtherFormatSupported and
 * ConvertOtherFormat decide about other formats.
 */
#include "plat/streams/SeekingTimeFormat.h"

#include "plat/streams/Unknown.h"

// Asks the peer when there is one: returns from the caller with its answer
// (or the error in place of a peer).
#define ASK_PEER(call)                           \
    do {                                         \
        IMediaSeeking* peer = nullptr;           \
        HRESULT peerHr = TimeFormatPeer(&peer);  \
        if (peerHr == S_OK) {                    \
            peerHr = peer->call;                 \
            peer->Release();                     \
            return peerHr;                       \
        }                                        \
        if (FAILED(peerHr))                      \
            return peerHr;                       \
    } while (0)

STDMETHODIMP CSeekingTimeFormat::CheckCapabilities(DWORD* pCapabilities)
{
    ASK_PEER(CheckCapabilities(pCapabilities));
    CheckPointer(pCapabilities, E_POINTER);
    DWORD have = 0;
    GetCapabilities(&have);
    // Only the wanted bits that are present are written back. With 0x5 present, asking for 0x7
    // gives 0x5 and S_FALSE, asking for 0x2 gives 0 and E_FAIL, and asking for 0 gives S_OK.
    const DWORD wanted = *pCapabilities;
    *pCapabilities = wanted & have;
    if (*pCapabilities == wanted)
        return S_OK;
    return *pCapabilities != 0 ? S_FALSE : E_FAIL;
}

STDMETHODIMP CSeekingTimeFormat::IsFormatSupported(const GUID* pFormat)
{
    ASK_PEER(IsFormatSupported(pFormat));
    CheckPointer(pFormat, E_POINTER);
    return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : IsOtherFormatSupported(*pFormat);
}

STDMETHODIMP CSeekingTimeFormat::QueryPreferredFormat(GUID* pFormat)
{
    ASK_PEER(QueryPreferredFormat(pFormat));
    CheckPointer(pFormat, E_POINTER);
    *pFormat = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

STDMETHODIMP CSeekingTimeFormat::GetTimeFormat(GUID* pFormat)
{
    ASK_PEER(GetTimeFormat(pFormat));
    CheckPointer(pFormat, E_POINTER);
    *pFormat = CurrentTimeFormat();
    return S_OK;
}

STDMETHODIMP CSeekingTimeFormat::IsUsingTimeFormat(const GUID* pFormat)
{
    ASK_PEER(IsUsingTimeFormat(pFormat));
    CheckPointer(pFormat, E_POINTER);
    return *pFormat == CurrentTimeFormat() ? S_OK : S_FALSE;
}

STDMETHODIMP CSeekingTimeFormat::SetTimeFormat(const GUID* pFormat)
{
    ASK_PEER(SetTimeFormat(pFormat));
    CheckPointer(pFormat, E_POINTER);
    // Accepts or refuses without storing anything; the format in use comes from CurrentTimeFormat.
    return *pFormat == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CSeekingTimeFormat::ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                                   const GUID* pSourceFormat)
{
    ASK_PEER(ConvertTimeFormat(pTarget, pTargetFormat, Source, pSourceFormat));
    CheckPointer(pTarget, E_POINTER);
    // A null format pointer stands for the current format, so two nulls with the default
    // CurrentTimeFormat copy Source unchanged to the target.
    const GUID target = pTargetFormat != nullptr ? *pTargetFormat : CurrentTimeFormat();
    const GUID source = pSourceFormat != nullptr ? *pSourceFormat : CurrentTimeFormat();
    if (target == TIME_FORMAT_MEDIA_TIME && source == TIME_FORMAT_MEDIA_TIME) {
        *pTarget = Source;
        return S_OK;
    }
    return ConvertOtherFormat(pTarget, target, Source, source);
}

// A peer returned with S_OK must carry a reference, since ASK_PEER releases it after the call.
// S_FALSE means there is no peer and the calling method answers itself.
HRESULT CSeekingTimeFormat::TimeFormatPeer(IMediaSeeking** ppPeer)
{
    *ppPeer = nullptr;
    return S_FALSE;
}

GUID CSeekingTimeFormat::CurrentTimeFormat() { return TIME_FORMAT_MEDIA_TIME; }

HRESULT CSeekingTimeFormat::IsOtherFormatSupported(const GUID&) { return S_FALSE; }

HRESULT CSeekingTimeFormat::ConvertOtherFormat(LONGLONG*, const GUID&, LONGLONG, const GUID&) { return E_INVALIDARG; }
