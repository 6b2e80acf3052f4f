/*
 * Translates between the engine's EColorFormat values and DirectShow media types, and rewrites
 * media types to a chosen colour format and size. One table, kRows, serves lookups in both
 * directions. The Modify methods read the type's current colour or an index, ask UColorPreference
 * for a choice, and pass it through Rebuild to MakeVideoInfo or MakeVideoInfo2. Those two carry
 * the old format block into a local one, let FillBitmapInfoHeader overwrite the picture
 * description, and store the result back in the type. The remaining methods stand apart: a DirectX
 * probe, a PCM audio block and a size reader.
 */
#include "zkengine/DirectShowUtils.h"

#include <cstdlib>
#include <cstring>

#include "plat/kernel.h"
#include "zkbase/ColorPreference.h"

namespace {

// Packs four characters with the first in the lowest byte, the order FOURCCMap and biCompression
// expect: "AYUV" gives 0x56555941. The array reference of length 5 rejects literals of any other
// length at compile time, and the BYTE casts keep a negative char from spreading its sign into the
// upper bytes.
constexpr DWORD Code(const char (&c)[5])
{
    return DWORD(BYTE(c[0])) | (DWORD(BYTE(c[1])) << 8) | (DWORD(BYTE(c[2])) << 16) | (DWORD(BYTE(c[3])) << 24);
}

// A row identifies its subtype in one of two ways: by pointer for the RGB formats, or by fourcc
// with a null pointer for the YUV ones.
struct SColorRow {
    EColorFormat format;
    DWORD fourcc; // 0 for the RGB subtypes
    const GUID* subtype;
};

// Both lookups scan from the top and stop at the first match, so a format or subtype entered twice
// would only be found at its first row. A format that FillBitmapInfoHeader should also describe
// needs a case there as well.
const SColorRow kRows[] = {
    {kColorPalette8, 0, &MEDIASUBTYPE_RGB8},   {kColorRgb555, 0, &MEDIASUBTYPE_RGB555},
    {kColorRgb565, 0, &MEDIASUBTYPE_RGB565},   {kColorRgb24, 0, &MEDIASUBTYPE_RGB24},
    {kColorRgba32, 0, &MEDIASUBTYPE_ARGB32},   {kColorRgb32, 0, &MEDIASUBTYPE_RGB32},
    {kColorAyuv, Code("AYUV"), nullptr},       {kColorUyvy, Code("UYVY"), nullptr},
    {kColorY411, Code("Y411"), nullptr},       {kColorY211, Code("Y211"), nullptr},
    {kColorYuy2, Code("YUY2"), nullptr},       {kColorYvyu, Code("YVYU"), nullptr},
    {kColorIf09, Code("IF09"), nullptr},       {kColorIyuv, Code("IYUV"), nullptr},
    {kColorYv12, Code("YV12"), nullptr},       {kColorYvu9, Code("YVU9"), nullptr},
};

GUID RowSubtype(const SColorRow& row)
{
    // The pointer decides, not the fourcc: a null subtype means the GUID has to be built from the
    // code.
    if (row.subtype != nullptr)
        return *row.subtype;
    return FOURCCMap(row.fourcc);
}

LONG Magnitude(LONG v) { return v < 0 ? -v : v; }

// The largest format block the builders make: a VIDEOINFO.
constexpr ULONG kVideoInfoBytes = sizeof(VIDEOINFO);
// The header takes 88 bytes and the largest union member, three masks plus 256 colours, 1036. That
// makes 1124, rounded up to 1128 for the 8-byte alignment of the frame time.
static_assert(kVideoInfoBytes == 1128);
// A VIDEOINFOHEADER2 block with room for the bit masks after its header.
struct SVideoInfo2 {
    // The masks must follow the header directly, because FillBitmapInfoHeader writes them through
    // a pointer just past bmiHeader.
    VIDEOINFOHEADER2 info;
    DWORD masks[3];
};
// The block handed out: the header and the masks, without tail padding.
constexpr ULONG kVideoInfo2Bytes = sizeof(VIDEOINFOHEADER2) + 3 * sizeof(DWORD);
// 112 bytes of header plus 12 of masks. sizeof(SVideoInfo2) is larger because of its alignment, so
// copies must use this constant.
static_assert(kVideoInfo2Bytes == 124);

void SetRectangle(RECT* r, USHORT width, USHORT height)
{
    r->left = 0;
    r->top = 0;
    r->right = width;
    r->bottom = height;
}

} // namespace

// Probes for system libraries from oldest to newest and derives the version from the first one
// missing: 0 without DDRAW.DLL or D3D8.DLL, 0x800 without dpnhpast.dll, 0x801 when all three load.
// Each module is released at once, since only its presence matters.
ULONG UDirectShowUtils::GetDXVersion()
{
    HMODULE module = LoadLibrary("DDRAW.DLL");
    if (module == nullptr) {
        OutputDebugString("Couldn't LoadLibrary DDraw\r\n");
        return 0;
    }
    FreeLibrary(module);
    module = LoadLibrary("D3D8.DLL");
    if (module == nullptr) {
        OutputDebugString("Couldn't LoadLibrary D3D8.DLL\r\n");
        return 0;
    }
    FreeLibrary(module);
    module = LoadLibrary("dpnhpast.dll");
    if (module == nullptr) {
        OutputDebugString("Couldn't LoadLibrary dpnhpast.dll\r\n");
        return 0x800;
    }
    FreeLibrary(module);
    return 0x801;
}

// Matches the subtype against kRows; a null type, a major type other than video or an unknown
// subtype gives kColorNone.
EColorFormat UDirectShowUtils::GetColorFormat(const AM_MEDIA_TYPE* type)
{
    if (type == nullptr || type->majortype != MEDIATYPE_Video)
        return kColorNone;
    for (const SColorRow& row : kRows)
        if (type->subtype == RowSubtype(row))
            return row.format;
    // A second code accepted for 32-bit RGB. It works in this direction only:
    // GetColorType(kColorRgb32) returns MEDIASUBTYPE_RGB32.
    if (type->subtype == FOURCCMap(Code("7R32")))
        return kColorRgb32;
    return kColorNone;
}

// The reverse lookup; a format without a row, such as kColorNone, yields GUID_NULL.
GUID UDirectShowUtils::GetColorType(EColorFormat format)
{
    for (const SColorRow& row : kRows)
        if (row.format == format)
            return RowSubtype(row);
    return GUID_NULL;
}

// Describes an uncompressed picture. For RGB, a positive height means the rows run bottom-up and a
// negative one top-down, so flipped selects top-down: height 480 is stored as -480.
bool UDirectShowUtils::FillBitmapInfoHeader(EColorFormat format, USHORT width, USHORT height, bool flipped,
                                            BITMAPINFOHEADER* header)
{
    if (header == nullptr)
        return false;
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    header->biClrUsed = 0;
    header->biClrImportant = 0;
    LONG signedHeight = flipped ? -LONG(height) : LONG(height);
    // Points at the memory just behind the header. For kColorRgb555 and kColorRgb565 the caller
    // must own at least 12 more bytes there, or the mask writes run past its block.
    DWORD* masks = reinterpret_cast<DWORD*>(header + 1);
    switch (format) {
    case kColorPalette8:
        header->biBitCount = 8;
        header->biCompression = BI_BITFIELDS;
        header->biClrUsed = 256;
        header->biClrImportant = 256;
        // The 8-bit format is described as top-down whatever flipped says.
        header->biHeight = -LONG(height);
        break;
    case kColorRgb555:
        header->biBitCount = 16;
        header->biCompression = BI_BITFIELDS;
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
        header->biHeight = signedHeight;
        break;
    case kColorRgb565:
        header->biBitCount = 16;
        header->biCompression = BI_BITFIELDS;
        // Red, green and blue take 5, 6 and 5 bits; the 555 masks above take 5 each and leave the
        // top bit unused.
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
        header->biHeight = signedHeight;
        break;
    case kColorRgb24:
        header->biBitCount = 24;
        header->biCompression = BI_RGB;
        header->biHeight = signedHeight;
        break;
    case kColorRgba32:
    case kColorRgb32:
        header->biBitCount = 32;
        header->biCompression = BI_RGB;
        header->biHeight = signedHeight;
        break;
    // From here on the YUV cases ignore flipped and keep the positive height set before the
    // switch.
    case kColorAyuv:
        header->biBitCount = 32;
        header->biCompression = Code("AYUV");
        break;
    case kColorUyvy:
        header->biBitCount = 16;
        header->biCompression = Code("UYVY");
        break;
    case kColorYuy2:
        header->biBitCount = 16;
        header->biCompression = Code("YUY2");
        break;
    case kColorYvyu:
        header->biBitCount = 16;
        header->biCompression = Code("YVYU");
        break;
    case kColorIyuv:
        header->biBitCount = 12;
        header->biCompression = Code("IYUV");
        break;
    case kColorYv12:
        header->biBitCount = 12;
        header->biCompression = Code("YV12");
        break;
    case kColorYvu9:
        header->biBitCount = 9;
        header->biCompression = Code("YVU9");
        break;
    default:
        // By now the size, height and colour counts are written, but bit count, compression and
        // image size keep their earlier values. kColorY411, kColorY211 and kColorIf09 end here
        // although kRows lists them.
        return false;
    }
    // biHeight may be negative, so its magnitude is used. It came from a USHORT, so the cast back
    // loses nothing.
    header->biSizeImage = UColorSpace::GetImageSize(header->biBitCount, width, USHORT(Magnitude(header->biHeight)));
    return true;
}

bool UDirectShowUtils::FillBitmapInfoHeader(EColorFormat format, USHORT width, USHORT height, bool flipped,
                                            VIDEOINFO* info)
{
    if (info == nullptr)
        return false;
    // Both rectangles cover the whole picture and are set even when the format is then refused.
    SetRectangle(&info->rcSource, width, height);
    SetRectangle(&info->rcTarget, width, height);
    return FillBitmapInfoHeader(format, width, height, flipped, &info->bmiHeader);
}

bool UDirectShowUtils::FillBitmapInfoHeader(EColorFormat format, USHORT width, USHORT height, bool flipped,
                                            VIDEOINFOHEADER2* info)
{
    if (info == nullptr)
        return false;
    SetRectangle(&info->rcSource, width, height);
    SetRectangle(&info->rcTarget, width, height);
    // The caller's block must have room for the masks (124 bytes).
    return FillBitmapInfoHeader(format, width, height, flipped, &info->bmiHeader);
}

// Writes a grey ramp in which entry i has all three colours equal to i. The caller must supply
// room for 256 entries.
void UDirectShowUtils::FillRgb8Palette(RGBQUAD* palette)
{
    if (palette == nullptr)
        return;
    for (int i = 0; i < 256; ++i) {
        palette[i].rgbBlue = BYTE(i);
        palette[i].rgbGreen = BYTE(i);
        palette[i].rgbRed = BYTE(i);
        palette[i].rgbReserved = 0;
    }
}

// Carries over the shared fields and zeroes the ones VIDEOINFO has no counterpart for. Only the
// bitmap header is copied, not the masks or colour table behind it.
void UDirectShowUtils::CopyVideoInfo(const VIDEOINFO* from, VIDEOINFOHEADER2* to)
{
    if (from == nullptr || to == nullptr)
        return;
    to->rcSource = from->rcSource;
    to->rcTarget = from->rcTarget;
    to->dwBitRate = from->dwBitRate;
    to->dwBitErrorRate = from->dwBitErrorRate;
    to->AvgTimePerFrame = from->AvgTimePerFrame;
    to->dwInterlaceFlags = 0;
    to->dwCopyProtectFlags = 0;
    to->dwPictAspectRatioX = 0;
    to->dwPictAspectRatioY = 0;
    to->dwControlFlags = 0;
    to->dwReserved2 = 0;
    to->bmiHeader = from->bmiHeader;
}

// Interlace, aspect ratio and control data are dropped, and the target's colour table stays as it
// was.
void UDirectShowUtils::CopyVideoInfo(const VIDEOINFOHEADER2* from, VIDEOINFO* to)
{
    if (from == nullptr || to == nullptr)
        return;
    to->rcSource = from->rcSource;
    to->rcTarget = from->rcTarget;
    to->dwBitRate = from->dwBitRate;
    to->dwBitErrorRate = from->dwBitErrorRate;
    to->AvgTimePerFrame = from->AvgTimePerFrame;
    to->bmiHeader = from->bmiHeader;
}

// Rebuilds the type around a VIDEOINFO block, keeping bit rate and frame time from the old one
// where it can be read. An unsupported format also returns false, but only after subtype and block
// have been replaced.
bool UDirectShowUtils::MakeVideoInfo(CMediaType* type, EColorFormat format, bool flipped, USHORT width,
                                     USHORT height)
{
    if (type == nullptr)
        return false;
    VIDEOINFO info{};
    // The conversion reads every field of the header, so a shorter block is not accepted here. The
    // same-type branch copies by bytes and can take one.
    if (*type->FormatType() == FORMAT_VideoInfo2 && type->FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
        CopyVideoInfo(reinterpret_cast<const VIDEOINFOHEADER2*>(type->Format()), &info);
    } else if (*type->FormatType() == FORMAT_VideoInfo && type->Format() != nullptr) {
        // A shorter block is extended with zeros.
        std::memcpy(&info, type->Format(), type->FormatLength() < kVideoInfoBytes ? type->FormatLength()
                                                                                    : kVideoInfoBytes);
    }
    GUID subtype = GetColorType(format);
    type->SetSubtype(&subtype);
    bool filled = FillBitmapInfoHeader(format, width, height, flipped, &info);
    FillRgb8Palette(info.bmiColors);
    if (format == kColorRgb555 || format == kColorRgb565) {
        // FillBitmapInfoHeader wrote the masks right after the header, which
        // is where the colour table starts: keep them over the palette.
        FillBitmapInfoHeader(format, width, height, flipped, &info.bmiHeader);
    }
    // The old block was read into the local copy beforehand, because this call replaces it. On
    // failure the format type is left alone, though the subtype has already changed.
    if (!type->SetFormat(reinterpret_cast<const BYTE*>(&info), kVideoInfoBytes))
        return false;
    type->SetFormatType(&FORMAT_VideoInfo);
    type->SetSampleSize(info.bmiHeader.biSizeImage);
    return filled;
}

// The counterpart of MakeVideoInfo for VIDEOINFOHEADER2, with room for masks but no colour table.
bool UDirectShowUtils::MakeVideoInfo2(CMediaType* type, EColorFormat format, bool flipped, USHORT width,
                                      USHORT height)
{
    if (type == nullptr)
        return false;
    SVideoInfo2 block{};
    if (*type->FormatType() == FORMAT_VideoInfo && type->FormatLength() >= sizeof(VIDEOINFOHEADER)) {
        // Going through a zeroed full-size VIDEOINFO lets a block that holds just the header be
        // converted without reading past its end.
        VIDEOINFO from{};
        std::memcpy(&from, type->Format(),
                    type->FormatLength() < kVideoInfoBytes ? type->FormatLength() : kVideoInfoBytes);
        CopyVideoInfo(&from, &block.info);
    } else if (*type->FormatType() == FORMAT_VideoInfo2 && type->Format() != nullptr) {
        std::memcpy(&block, type->Format(),
                    type->FormatLength() < kVideoInfo2Bytes ? type->FormatLength() : kVideoInfo2Bytes);
    }
    GUID subtype = GetColorType(format);
    type->SetSubtype(&subtype);
    bool filled = FillBitmapInfoHeader(format, width, height, flipped, &block.info);
    if (!type->SetFormat(reinterpret_cast<const BYTE*>(&block), kVideoInfo2Bytes))
        return false;
    type->SetFormatType(&FORMAT_VideoInfo2);
    type->SetSampleSize(block.info.bmiHeader.biSizeImage);
    return filled;
}

// Describes PCM audio. With 44100 Hz, 2 channels and 16 bits, a block is 2 * 16 / 8 = 4 bytes and
// a second 176400.
bool UDirectShowUtils::MakeAudioInfo(CMediaType* type, ULONG sampleRate, char channels, char bits)
{
    if (type == nullptr)
        return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    // The BYTE cast keeps values above 127 from turning negative where char is signed.
    format.nChannels = WORD(BYTE(channels));
    format.nSamplesPerSec = sampleRate;
    format.wBitsPerSample = WORD(BYTE(bits));
    format.nBlockAlign = WORD(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * sampleRate;
    format.cbSize = 0;
    static_assert(sizeof(WAVEFORMATEX) == 18);
    if (!type->SetFormat(reinterpret_cast<const BYTE*>(&format), sizeof format))
        return false;
    type->SetSampleSize(format.nAvgBytesPerSec);
    return true;
}

// Leaves width and height untouched when the type has no usable video block, so callers should
// initialise them.
void UDirectShowUtils::GetVideoSize(const AM_MEDIA_TYPE* type, USHORT& width, USHORT& height)
{
    if (type == nullptr || type->pbFormat == nullptr)
        return;
    const RECT* target = nullptr;
    const BITMAPINFOHEADER* header = nullptr;
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
        target = &info->rcTarget;
        header = &info->bmiHeader;
    } else if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        const VIDEOINFOHEADER2* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
        target = &info->rcTarget;
        header = &info->bmiHeader;
    } else {
        return;
    }
    // Each dimension falls back separately: with a zero target rectangle and a header of 640 by
    // -480, the result is 640 by 480.
    width = USHORT(target->right != 0 ? target->right : header->biWidth);
    height = USHORT(target->bottom != 0 ? target->bottom : Magnitude(header->biHeight));
}

// Passes topDown on as flipped, which gives RGB pictures a negative height.
bool UDirectShowUtils::Rebuild(CMediaType* type, EColorFormat format, bool topDown, bool videoInfo2, USHORT width,
                               USHORT height)
{
    return videoInfo2 ? MakeVideoInfo2(type, format, topDown, width, height)
                      : MakeVideoInfo(type, format, topDown, width, height);
}

// Rewrites the type to the colour UColorPreference picks for this input, current colour and index.
// The current colour is read before Rebuild changes it, so a second call on the same type starts
// from the new one. When no choice is given, the type stays unchanged and the result is false.
bool UDirectShowUtils::ModifyColorType(int index, CMediaType* type, EColorFormat input, USHORT width, USHORT height)
{
    if (type == nullptr)
        return false;
    EColorFormat format = kColorNone;
    bool topDown = false, videoInfo2 = false;
    if (!UColorPreference::GetPreferedColor(input, GetColorFormat(type), index, format, topDown, videoInfo2))
        return false;
    Rebuild(type, format, topDown, videoInfo2, width, height);
    return true;
}

// Works like ModifyColorType but takes its choice from the QuickTime preferences.
bool UDirectShowUtils::ModifyQuickTimeColorType(int index, CMediaType* type, EColorFormat input, USHORT width,
                                                USHORT height)
{
    if (type == nullptr)
        return false;
    EColorFormat format = kColorNone;
    bool topDown = false, videoInfo2 = false;
    if (!UColorPreference::GetQuickTimePreferedColor(input, GetColorFormat(type), index, format, topDown,
                                                     videoInfo2))
        return false;
    Rebuild(type, format, topDown, videoInfo2, width, height);
    return true;
}

// The choice depends on the index alone; neither the input format nor the type's current colour is
// consulted.
bool UDirectShowUtils::ModifyScreenCaptureColorType(int index, CMediaType* type, EColorFormat, USHORT width,
                                                    USHORT height)
{
    if (type == nullptr)
        return false;
    EColorFormat format = kColorNone;
    bool topDown = false, videoInfo2 = false;
    if (!UColorPreference::GetScreenCapturePreferedColor(index, format, topDown, videoInfo2))
        return false;
    Rebuild(type, format, topDown, videoInfo2, width, height);
    return true;
}
