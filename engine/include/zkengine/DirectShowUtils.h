#pragma once

#include "plat/streams.h"
#include "zkbase/ColorSpace.h"
#include "zkengine/ZkEngineExport.h"

// Builds and reads DirectShow media types: video formats from the colour
// formats of zkbase, PCM audio formats; and the installed DirectX version.
// The filter modules compile this class in.
class ZKENGINE_API UDirectShowUtils {
public:
    UDirectShowUtils() = delete;

    // 0x801, 0x800, or 0 when DirectX 8.0 is missing.
    static ULONG GetDXVersion();
    static ULONG GetWMFVersion() { return 0x900; }

    static EColorFormat GetColorFormat(const AM_MEDIA_TYPE* type);
    static GUID GetColorType(EColorFormat format);

    // The header must be followed by room for three DWORD masks. False for
    // formats without a bitmap header (Y411, Y211, IF09) and unknown ones.
    static bool FillBitmapInfoHeader(EColorFormat format, USHORT width, USHORT height, bool flipped,
                                     BITMAPINFOHEADER* header);
    static bool FillBitmapInfoHeader(EColorFormat format, USHORT width, USHORT height, bool flipped,
                                     VIDEOINFO* info);
    static bool FillBitmapInfoHeader(EColorFormat format, USHORT width, USHORT height, bool flipped,
                                     VIDEOINFOHEADER2* info);
    // 256 grey entries.
    static void FillRgb8Palette(RGBQUAD* palette);
    static void CopyVideoInfo(const VIDEOINFO* from, VIDEOINFOHEADER2* to);
    static void CopyVideoInfo(const VIDEOINFOHEADER2* from, VIDEOINFO* to);

    // Make the type's format a full VIDEOINFO (or a VIDEOINFOHEADER2) of the
    // colour format and size; false when memory runs out or the format has
    // no bitmap header.
    static bool MakeVideoInfo(CMediaType* type, EColorFormat format, bool flipped, USHORT width, USHORT height);
    static bool MakeVideoInfo2(CMediaType* type, EColorFormat format, bool flipped, USHORT width, USHORT height);
    // An 18-byte PCM WAVEFORMATEX; the GUIDs are the caller's.
    static bool MakeAudioInfo(CMediaType* type, ULONG sampleRate, char channels, char bits);

    static void GetVideoSize(const AM_MEDIA_TYPE* type, USHORT& width, USHORT& height);

    static bool ModifyColorType(int index, CMediaType* type, EColorFormat input, USHORT width, USHORT height);
    static bool ModifyQuickTimeColorType(int index, CMediaType* type, EColorFormat input, USHORT width,
                                         USHORT height);
    static bool ModifyScreenCaptureColorType(int index, CMediaType* type, EColorFormat input, USHORT width,
                                             USHORT height);

private:
    static bool Rebuild(CMediaType* type, EColorFormat format, bool topDown, bool videoInfo2, USHORT width,
                        USHORT height);
};
