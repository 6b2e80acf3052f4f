// Classes and formats of the platform's codecs.
#pragma once

#include "plat/codecs/export.h"
#include "plat/dshow.h"

// The audio compressors of CLSID_AudioCompressorCategory: "PCM",
// "MPEG Layer-3", "Vorbis Encoder" and "Windows Media Audio V2".
DEFINE_GUID(CLSID_PlatPcmCompressor, 0x86dd99fc, 0xd898, 0x4fa8, 0x8d, 0xdc, 0x53, 0xa0, 0xf5, 0x84, 0xb9, 0x16);
DEFINE_GUID(CLSID_PlatMp3Compressor, 0xa498fdc6, 0x6800, 0x412c, 0x87, 0x6e, 0x1b, 0x44, 0xc0, 0xc5, 0x18, 0x44);
DEFINE_GUID(CLSID_PlatVorbisCompressor, 0x91e55a05, 0x0284, 0x454b, 0xaf, 0x65, 0x47, 0xab, 0x22, 0xd6, 0x3d, 0x33);

DEFINE_GUID(CLSID_PlatWmaCompressor, 0x6001c231, 0xd4cd, 0x4489, 0x9d, 0xb7, 0xa3, 0x38, 0x1d, 0x43, 0x69, 0xc1);

// "Ogg Mux".
DEFINE_GUID(CLSID_OggMux, 0x8cae96b7, 0x85b1, 0x4605, 0xb2, 0x3c, 0x17, 0xff, 0x52, 0x62, 0xb2, 0x96);

// MPEG audio layer 3 in a wave format (format tag 0x0055).
DEFINE_GUID(MEDIASUBTYPE_MP3, 0x00000055, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71);

// Vorbis packets: one packet a sample (the three header packets first),
// the media times of a sample are its first and end granule positions.
DEFINE_GUID(MEDIASUBTYPE_Vorbis, 0x8a0566ac, 0x42b3, 0x4ad9, 0xac, 0xa3, 0x93, 0xb9, 0x06, 0xdd, 0xf9, 0x8a);
DEFINE_GUID(FORMAT_VorbisFormat, 0x6bddfa7e, 0x9f22, 0x46a9, 0xab, 0x5e, 0x88, 0x4e, 0xff, 0x29, 0x4d, 0x9f);

#pragma pack(push, 1)
// The format block of FORMAT_VorbisFormat.
struct VORBISFORMAT {
    WORD nChannels;       // offset 0
    WORD wReserved1;
    DWORD nSamplesPerSec; // offset 4
    DWORD nAvgBitsPerSec; // offset 8: 0 in the quality mode
    WORD wBitsPerSample;  // offset 12: of the PCM input
    WORD wReserved2;
    LONG lQuality;        // quality mode: -10 to 100 (tenths of a step of -1 to 10)
};
#pragma pack(pop)
static_assert(sizeof(VORBISFORMAT) == 20, "VORBISFORMAT");

extern "C" {
// Registers the codecs' classes with COM and the audio compressor
// category's provider; done once when the library loads.
PLATCODECS_API void PlatCodecsRegisterClasses();
}
