// Windows multimedia wave output, played through ALSA.
//
// Device ids: WAVE_MAPPER and 0 both name the one output device, the ALSA
// PCM "default"; the environment variable ZK_WAVEOUT_DEVICE, when set and
// not empty, names another ALSA PCM instead (for example "hw:1,0" or a PCM
// of the ALSA configuration). Any other id is MMSYSERR_BADDEVICEID.
//
// Each open device has a device thread that feeds the queued buffers to
// ALSA in order. A buffer is done once ALSA has taken all of its bytes;
// WOM_DONE is then reported from the device thread. WOM_OPEN is reported
// inside waveOutOpen and WOM_CLOSE inside waveOutClose, on the caller's
// thread. Callbacks run with no lock of the device held, so a callback may
// call waveOutUnprepareHeader and waveOutWrite; waveOutReset and
// waveOutClose from a callback answer MMSYSERR_HANDLEBUSY.
//
// Supported callbacks: CALLBACK_NULL, CALLBACK_FUNCTION and CALLBACK_EVENT
// (the event is set where a function would be called). Supported
// formats: WAVE_FORMAT_PCM of 8, 16, 24 or 32 bits and
// WAVE_FORMAT_IEEE_FLOAT of 32 bits, 1 to 8 channels.
#pragma once

#include "plat/kernel/export.h"
#include "plat/kernel/types.h"

typedef UINT MMRESULT;

struct HWAVEOUT__;
typedef HWAVEOUT__* HWAVEOUT;
typedef HWAVEOUT* LPHWAVEOUT;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX keeps its 18-byte layout");

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
typedef WAVEHDR* LPWAVEHDR;

#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_IEEE_FLOAT 3

#define WAVE_MAPPER ((UINT)-1)

// waveOutOpen flags.
#define CALLBACK_TYPEMASK 0x00070000
#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000
#define CALLBACK_TASK 0x00020000
#define CALLBACK_THREAD CALLBACK_TASK
#define CALLBACK_FUNCTION 0x00030000
#define CALLBACK_EVENT 0x00050000
#define WAVE_FORMAT_QUERY 0x0001
#define WAVE_ALLOWSYNC 0x0002
#define WAVE_MAPPED 0x0004
#define WAVE_FORMAT_DIRECT 0x0008

// WAVEHDR flags.
#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

// Messages of the wave-out callback.
#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define WOM_OPEN MM_WOM_OPEN
#define WOM_CLOSE MM_WOM_CLOSE
#define WOM_DONE MM_WOM_DONE

#define MMSYSERR_BASE 0
#define WAVERR_BASE 32
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR (MMSYSERR_BASE + 1)
#define MMSYSERR_BADDEVICEID (MMSYSERR_BASE + 2)
#define MMSYSERR_NOTENABLED (MMSYSERR_BASE + 3)
#define MMSYSERR_ALLOCATED (MMSYSERR_BASE + 4)
#define MMSYSERR_INVALHANDLE (MMSYSERR_BASE + 5)
#define MMSYSERR_NODRIVER (MMSYSERR_BASE + 6)
#define MMSYSERR_NOMEM (MMSYSERR_BASE + 7)
#define MMSYSERR_NOTSUPPORTED (MMSYSERR_BASE + 8)
#define MMSYSERR_BADERRNUM (MMSYSERR_BASE + 9)
#define MMSYSERR_INVALFLAG (MMSYSERR_BASE + 10)
#define MMSYSERR_INVALPARAM (MMSYSERR_BASE + 11)
#define MMSYSERR_HANDLEBUSY (MMSYSERR_BASE + 12)
#define WAVERR_BADFORMAT (WAVERR_BASE + 0)
#define WAVERR_STILLPLAYING (WAVERR_BASE + 1)
#define WAVERR_UNPREPARED (WAVERR_BASE + 2)
#define WAVERR_SYNC (WAVERR_BASE + 3)

#ifndef CALLBACK
#define CALLBACK
#endif

typedef void(CALLBACK* LPWAVECALLBACK)(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                       DWORD_PTR dwParam2);

extern "C" {

// The number of output devices: 1.
PLATKERNEL_API UINT waveOutGetNumDevs();

// Opens the output device for `format`. With WAVE_FORMAT_QUERY only asks
// whether the device takes the format (`phwo` may then be null).
PLATKERNEL_API MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX format,
                                    DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);

// Fails with WAVERR_STILLPLAYING while buffers are queued.
PLATKERNEL_API MMRESULT waveOutClose(HWAVEOUT hwo);

PLATKERNEL_API MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);

// Fails with WAVERR_STILLPLAYING while the buffer is queued.
PLATKERNEL_API MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);

// Queues a prepared buffer; it is played after the buffers queued before.
PLATKERNEL_API MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);

// Stops playback at once and returns every queued buffer as done (each
// with its WOM_DONE) before it returns.
PLATKERNEL_API MMRESULT waveOutReset(HWAVEOUT hwo);

}
