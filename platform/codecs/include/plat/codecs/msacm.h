// The audio compression manager: streams that convert PCM of one rate,
// channel count and sample size into PCM of another.
//
// Conversions are PCM to PCM only (8-bit unsigned, 16, 24 and 32-bit
// signed; 1 or 2 channels, or equal channel counts; any rate from 1 Hz to
// 384 kHz). A rate change goes through libsoxr at its high quality. Every
// other pair answers ACMERR_NOTPOSSIBLE at acmStreamOpen.
//
// The resampler delays its output by a few milliseconds: a conversion
// flagged ACM_STREAMCONVERTF_END hands out what it still holds, and the
// samples of a stream converted from _START (or the open) to _END number
// round(input samples x output rate / input rate). Whole blocks are
// converted; a partial block at the end of the source is left unused
// (cbSrcLengthUsed tells). Output that does not fit into the destination
// is kept for the next conversion.
#pragma once

#include "plat/codecs/export.h"
#include "plat/kernel.h"

struct HACMSTREAM__;
typedef HACMSTREAM__* HACMSTREAM;
typedef HACMSTREAM* LPHACMSTREAM;
struct HACMDRIVER__;
typedef HACMDRIVER__* HACMDRIVER;
struct HACMOBJ__;
typedef HACMOBJ__* HACMOBJ;

struct WAVEFILTER;
typedef WAVEFILTER* LPWAVEFILTER;

#define ACMERR_BASE 512
#define ACMERR_NOTPOSSIBLE (ACMERR_BASE + 0)
#define ACMERR_BUSY (ACMERR_BASE + 1)
#define ACMERR_UNPREPARED (ACMERR_BASE + 2)
#define ACMERR_CANCELED (ACMERR_BASE + 3)

// acmStreamOpen flags.
#define ACM_STREAMOPENF_QUERY 0x00000001
#define ACM_STREAMOPENF_ASYNC 0x00000002
#define ACM_STREAMOPENF_NONREALTIME 0x00000004

// acmStreamSize flags.
#define ACM_STREAMSIZEF_SOURCE 0x00000000
#define ACM_STREAMSIZEF_DESTINATION 0x00000001
#define ACM_STREAMSIZEF_QUERYMASK 0x0000000F

// acmStreamConvert flags.
#define ACM_STREAMCONVERTF_BLOCKALIGN 0x00000004
#define ACM_STREAMCONVERTF_START 0x00000010
#define ACM_STREAMCONVERTF_END 0x00000020

// ACMSTREAMHEADER status.
#define ACMSTREAMHEADER_STATUSF_DONE 0x00010000
#define ACMSTREAMHEADER_STATUSF_PREPARED 0x00020000
#define ACMSTREAMHEADER_STATUSF_INQUEUE 0x00100000

// acmMetrics.
#define ACM_METRIC_MAX_SIZE_FORMAT 50

struct ACMSTREAMHEADER {
    DWORD cbStruct;
    DWORD fdwStatus;
    DWORD_PTR dwUser;
    LPBYTE pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    DWORD_PTR dwSrcUser;
    LPBYTE pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
    DWORD_PTR dwDstUser;
    DWORD dwReservedDriver[10];
};
typedef ACMSTREAMHEADER* LPACMSTREAMHEADER;

extern "C" {

// ACM_METRIC_MAX_SIZE_FORMAT: the largest format block of any format the
// manager knows (a DWORD). Other metrics: MMSYSERR_NOTSUPPORTED.
PLATCODECS_API MMRESULT acmMetrics(HACMOBJ hao, UINT uMetric, LPVOID pMetric);

// Opens a stream from pwfxSrc to pwfxDst. had, pwfltr and the callback must
// be null (no filters, synchronous only); ACM_STREAMOPENF_QUERY only asks
// (phas may then be null).
PLATCODECS_API MMRESULT acmStreamOpen(LPHACMSTREAM phas, HACMDRIVER had, LPWAVEFORMATEX pwfxSrc,
                                      LPWAVEFORMATEX pwfxDst, LPWAVEFILTER pwfltr, DWORD_PTR dwCallback,
                                      DWORD_PTR dwInstance, DWORD fdwOpen);
PLATCODECS_API MMRESULT acmStreamClose(HACMSTREAM has, DWORD fdwClose);

// ACM_STREAMSIZEF_SOURCE: the destination bytes that cbInput source bytes
// may need; ACM_STREAMSIZEF_DESTINATION: the source bytes whose output fits
// into cbInput destination bytes.
PLATCODECS_API MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, LPDWORD pdwOutputBytes, DWORD fdwSize);

PLATCODECS_API MMRESULT acmStreamPrepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwPrepare);
PLATCODECS_API MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwUnprepare);

// Converts synchronously; the header must be prepared and cbStruct filled.
PLATCODECS_API MMRESULT acmStreamConvert(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwConvert);
}
