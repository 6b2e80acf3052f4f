// The engine's static utilities: codec tables, the version check, media
// types from colour formats and PCM formats, and the registration runner.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "TempFolder.h"
#include "zkwinui/Path.h"
#include "plat/user.h"
#include "zkengine/CodecUtils.h"
#include "zkengine/DirectShowInterface.h"
#include "zkengine/DirectShowUtils.h"
#include "zkengine/FilterIds.h"
#include "zkengine/FilterRegistration.h"

TEST(CodecUtilsTest, ContainerTypesThatTakeACodec)
{
    // The second argument of HasAudioCodec is true for sound without pictures. Types 15 and 2000,
    // for example, take an audio codec only beside video, while 2 and 5 take one only without it.
    struct Row {
        ESplitterType type;
        bool video, audioOnly, audioWithVideo;
    };
    const Row rows[] = {
        {1, true, true, true},       {2, false, true, false},     {4, false, false, false},
        {5, false, true, false},     {15, true, false, true},     {17, true, true, true},
        {1000, true, true, true},    {2000, true, false, true},   {2001, true, false, true},
        {2003, true, false, false},  {2010, true, false, true},   {2100, true, false, false},
        {2101, true, false, false},  {0, false, false, false},    {3, false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(UCodecUtils::HasVideoCodec(r.type), r.video) << r.type;
        EXPECT_EQ(UCodecUtils::HasAudioCodec(r.type, true), r.audioOnly) << r.type;
        EXPECT_EQ(UCodecUtils::HasAudioCodec(r.type, false), r.audioWithVideo) << r.type;
    }
}

namespace {
// Kept at file level because the hook is a plain function and cannot carry state of its own.
int sBoxes = 0;
// Stands in for the message box: it counts the call and answers IDOK at once, so nothing waits for
// a user.
int CountBox(HWND, LPCSTR, LPCSTR, UINT)
{
    ++sBoxes;
    return IDOK;
}
} // namespace

TEST(DirectShowInterfaceTest, PlatformPassesTheVersionCheckSilently)
{
    EXPECT_EQ(UDirectShowUtils::GetDXVersion(), 0x801u);
    EXPECT_EQ(UDirectShowUtils::GetWMFVersion(), 0x900u);
    sBoxes = 0;
    // The previous hook is put back before the count is checked, so later tests do not inherit
    // this one.
    PLATMESSAGEBOXHOOK old = PlatSetMessageBoxHook(CountBox);
    EXPECT_TRUE(UDirectShowInterface::CheckValidVersion(true));
    EXPECT_TRUE(UDirectShowInterface::CheckValidVersion(false));
    PlatSetMessageBoxHook(old);
    EXPECT_EQ(sBoxes, 0);
}

TEST(DirectShowUtilsTest, ColorFormatsAndSubtypesMapBothWays)
{
    // Only formats that survive the round trip are listed. kColorGrey and kColorRgbx32 have no
    // subtype and are checked separately below.
    const EColorFormat formats[] = {kColorPalette8, kColorRgb555, kColorRgb565, kColorRgb24, kColorRgba32,
                                    kColorRgb32,    kColorAyuv,   kColorUyvy,   kColorY411,  kColorY211,
                                    kColorYuy2,     kColorYvyu,   kColorIf09,   kColorIyuv,  kColorYv12,
                                    kColorYvu9};
    for (EColorFormat f : formats) {
        CMediaType type(&MEDIATYPE_Video);
        GUID subtype = UDirectShowUtils::GetColorType(f);
        ASSERT_NE(subtype, GUID_NULL) << f;
        type.SetSubtype(&subtype);
        EXPECT_EQ(UDirectShowUtils::GetColorFormat(&type), f);
        // An audio type is 0 whatever its subtype.
        type.SetType(&MEDIATYPE_Audio);
        EXPECT_EQ(UDirectShowUtils::GetColorFormat(&type), kColorNone);
    }
    // A FOURCC holds its first letter in the lowest byte: 0x59, 0x55, 0x59, 0x32 reads Y, U, Y, 2.
    EXPECT_EQ(UDirectShowUtils::GetColorType(kColorYuy2), FOURCCMap(0x32595559u));
    EXPECT_EQ(UDirectShowUtils::GetColorType(kColorRgb24), MEDIASUBTYPE_RGB24);
    EXPECT_EQ(UDirectShowUtils::GetColorType(kColorGrey), GUID_NULL);
    EXPECT_EQ(UDirectShowUtils::GetColorType(kColorRgbx32), GUID_NULL);

    CMediaType r32(&MEDIATYPE_Video);
    // The code "7R32" is packed by hand in the same byte order and has to be read as plain 32-bit
    // RGB.
    FOURCCMap code(DWORD('7') | (DWORD('R') << 8) | (DWORD('3') << 16) | (DWORD('2') << 24));
    r32.SetSubtype(&code);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&r32), kColorRgb32);
    // The major type is still video here, so it is the unknown subtype that yields kColorNone.
    r32.SetSubtype(&MEDIASUBTYPE_PCM);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(&r32), kColorNone);
    EXPECT_EQ(UDirectShowUtils::GetColorFormat(nullptr), kColorNone);
}

// FillBitmapInfoHeader gets a pointer to the header alone but writes the colour masks of 16-bit
// formats right behind it. Callers must provide that room, as this struct does; a bare
// BITMAPINFOHEADER would be overrun.
struct HeaderWithMasks {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

TEST(DirectShowUtilsTest, BitmapHeadersFollowTheFormatTable)
{
    // The image size is width x height x bits / 8: 320 x 240 x 24 / 8 = 230400, and 115200 for the
    // 12 bits of YV12. A negative height means that the top row comes first. Flipping changes the
    // sign for the RGB rows, while the YUV rows stay positive even when flipped. The 8-bit palette
    // row is negative although it is not flipped.
    struct Row {
        EColorFormat format;
        bool flipped;
        WORD bits;
        DWORD compression;
        LONG height;
        DWORD image;
    };
    const Row rows[] = {
        {kColorRgb24, true, 24, BI_RGB, -240, 230400},
        {kColorRgb24, false, 24, BI_RGB, 240, 230400},
        {kColorRgb32, true, 32, BI_RGB, -240, 307200},
        {kColorRgba32, false, 32, BI_RGB, 240, 307200},
        {kColorPalette8, false, 8, BI_BITFIELDS, -240, 76800},
        {kColorYuy2, true, 16, 0x32595559u, 240, 153600},
        {kColorYv12, true, 12, 0x32315659u, 240, 115200},
        {kColorRgb565, true, 16, BI_BITFIELDS, -240, 153600},
    };
    for (const Row& r : rows) {
        // Zeroed for each row, so no value can be left over from the row before.
        HeaderWithMasks h{};
        ASSERT_TRUE(UDirectShowUtils::FillBitmapInfoHeader(r.format, 320, 240, r.flipped, &h.header)) << r.format;
        EXPECT_EQ(h.header.biSize, 40u);
        EXPECT_EQ(h.header.biWidth, 320);
        EXPECT_EQ(h.header.biHeight, r.height) << r.format;
        EXPECT_EQ(h.header.biPlanes, 1);
        EXPECT_EQ(h.header.biBitCount, r.bits) << r.format;
        EXPECT_EQ(h.header.biCompression, r.compression) << r.format;
        EXPECT_EQ(h.header.biSizeImage, r.image) << r.format;
    }
    HeaderWithMasks h555{};
    ASSERT_TRUE(UDirectShowUtils::FillBitmapInfoHeader(kColorRgb555, 16, 16, false, &h555.header));
    // Five bits a colour: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
    EXPECT_EQ(h555.masks[0], 0x7C00u);
    EXPECT_EQ(h555.masks[1], 0x03E0u);
    EXPECT_EQ(h555.masks[2], 0x001Fu);
    HeaderWithMasks h8{};
    ASSERT_TRUE(UDirectShowUtils::FillBitmapInfoHeader(kColorPalette8, 16, 16, false, &h8.header));
    // The header announces a full table of 256 colours; the entries themselves are looked at in
    // the MakeVideoInfo test.
    EXPECT_EQ(h8.header.biClrUsed, 256u);
    EXPECT_EQ(h8.header.biClrImportant, 256u);

    // Y411, Y211 and IF09 do have a subtype, as the mapping test shows, but no bitmap header.
    // Numbers outside the enumeration are refused as well.
    for (EColorFormat f : {kColorY411, kColorY211, kColorIf09, kColorGrey, EColorFormat(99), EColorFormat(210)}) {
        HeaderWithMasks none{};
        EXPECT_FALSE(UDirectShowUtils::FillBitmapInfoHeader(f, 320, 240, false, &none.header)) << f;
    }
}

TEST(DirectShowUtilsTest, VideoInfoBlocksAreBuiltAndConverted)
{
    // A VIDEOINFOHEADER2 type becomes a full VIDEOINFO with its timing kept.
    CMediaType type(&MEDIATYPE_Video);
    VIDEOINFOHEADER2 v2{};
    v2.AvgTimePerFrame = 400000;
    v2.dwBitRate = 1234;
    // VIDEOINFO has no field for the aspect ratio. The 4 is set so that its loss shows after the
    // conversion back, where 0 is expected.
    v2.dwPictAspectRatioX = 4;
    type.SetFormat(reinterpret_cast<const BYTE*>(&v2), sizeof v2);
    type.SetFormatType(&FORMAT_VideoInfo2);
    ASSERT_TRUE(UDirectShowUtils::MakeVideoInfo(&type, kColorRgb565, true, 64, 48));
    // 88 bytes of VIDEOINFOHEADER, three masks of 4 bytes and 256 colours of 4 bytes make 1124,
    // rounded up to 1128 by the 8-byte alignment.
    ASSERT_EQ(type.FormatLength(), 1128u);
    EXPECT_EQ(*type.FormatType(), FORMAT_VideoInfo);
    EXPECT_EQ(*type.Subtype(), MEDIASUBTYPE_RGB565);
    // Points into the media type's own format block, so it must not be used once that block is
    // replaced by the conversion further down.
    const VIDEOINFO* info = reinterpret_cast<const VIDEOINFO*>(type.Format());
    EXPECT_EQ(info->AvgTimePerFrame, 400000);
    EXPECT_EQ(info->dwBitRate, 1234u);
    EXPECT_EQ(info->rcTarget.right, 64);
    EXPECT_EQ(info->rcTarget.bottom, 48);
    EXPECT_EQ(info->bmiHeader.biHeight, -48);
    EXPECT_EQ(type.GetSampleSize(), 64u * 48u * 2u);
    // The bit masks of a 16-bit format survive the palette.
    EXPECT_EQ(info->dwBitMasks[0], 0xF800u);
    // Green has six bits in 5-6-5. Masks and palette share the same memory in VIDEOINFO, so a
    // palette written after the masks would destroy them.
    EXPECT_EQ(info->dwBitMasks[1], 0x07E0u);
    EXPECT_EQ(info->dwBitMasks[2], 0x001Fu);

    // A type without format gets a zeroed block with a grey palette.
    CMediaType empty(&MEDIATYPE_Video);
    ASSERT_TRUE(UDirectShowUtils::MakeVideoInfo(&empty, kColorPalette8, false, 8, 8));
    info = reinterpret_cast<const VIDEOINFO*>(empty.Format());
    // Each grey entry equals its index, so entry 200 is 200 in the colours while the reserved byte
    // stays 0.
    EXPECT_EQ(info->bmiColors[200].rgbRed, 200);
    EXPECT_EQ(info->bmiColors[200].rgbBlue, 200);
    EXPECT_EQ(info->bmiColors[200].rgbReserved, 0);

    // And back to a VIDEOINFOHEADER2, without palette.
    ASSERT_TRUE(UDirectShowUtils::MakeVideoInfo2(&type, kColorYuy2, false, 32, 16));
    // VIDEOINFOHEADER2 itself takes 112 bytes; the block is 12 bytes longer, far too short for a
    // 1024-byte palette.
    ASSERT_EQ(type.FormatLength(), 124u);
    EXPECT_EQ(*type.FormatType(), FORMAT_VideoInfo2);
    const VIDEOINFOHEADER2* back = reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format());
    // The frame time has now survived both conversions.
    EXPECT_EQ(back->AvgTimePerFrame, 400000);
    EXPECT_EQ(back->dwPictAspectRatioX, 0u);
    EXPECT_EQ(back->bmiHeader.biHeight, 16);
    EXPECT_EQ(type.GetSampleSize(), 32u * 16u * 2u);

    USHORT w = 0, h = 0;
    UDirectShowUtils::GetVideoSize(&type, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // Without a target rectangle the bitmap gives the size, its height
    // taken without sign.
    VIDEOINFOHEADER plain{};
    // The target rectangle stays zeroed, which sends GetVideoSize to the bitmap header.
    plain.bmiHeader.biSize = 40;
    plain.bmiHeader.biWidth = 100;
    plain.bmiHeader.biHeight = -50;
    CMediaType p(&MEDIATYPE_Video);
    p.SetFormat(reinterpret_cast<const BYTE*>(&plain), sizeof plain);
    p.SetFormatType(&FORMAT_VideoInfo);
    UDirectShowUtils::GetVideoSize(&p, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    CMediaType audio(&MEDIATYPE_Audio);
    // An audio type leaves the outputs alone, so the width is still the 100 of the call before.
    UDirectShowUtils::GetVideoSize(&audio, w, h);
    EXPECT_EQ(w, 100);
}

TEST(DirectShowUtilsTest, PcmFormatAndPreferredColorTypes)
{
    CMediaType type(&MEDIATYPE_Audio);
    ASSERT_TRUE(UDirectShowUtils::MakeAudioInfo(&type, 44100, 2, 16));
    ASSERT_EQ(type.FormatLength(), 18u);
    const WAVEFORMATEX* wf = reinterpret_cast<const WAVEFORMATEX*>(type.Format());
    EXPECT_EQ(wf->wFormatTag, WAVE_FORMAT_PCM);
    // Two channels of 2 bytes make a 4-byte block, and 44100 blocks a second make 176400 bytes.
    // The sample size below is thus one second of sound.
    EXPECT_EQ(wf->nBlockAlign, 4);
    EXPECT_EQ(wf->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(wf->cbSize, 0);
    EXPECT_EQ(type.GetSampleSize(), 176400u);

    UColorSpace::Initialize();
    CMediaType video(&MEDIATYPE_Video);
    ASSERT_TRUE(UDirectShowUtils::ModifyColorType(0, &video, kColorRgb24, 64, 32));
    // Only a recognised format is asked for, since the first preferred type need not be the RGB24
    // passed in.
    EXPECT_NE(UDirectShowUtils::GetColorFormat(&video), kColorNone);
    // An index past the end of the preferred types gives false, which tells a caller counting up
    // from 0 where to stop.
    EXPECT_FALSE(UDirectShowUtils::ModifyColorType(1000, &video, kColorRgb24, 64, 32));
    // With kColorNone as the current format a usable type must still come out.
    ASSERT_TRUE(UDirectShowUtils::ModifyScreenCaptureColorType(0, &video, kColorNone, 64, 32));
    EXPECT_NE(UDirectShowUtils::GetColorFormat(&video), kColorNone);
}

TEST(FilterRegistrationTest, ExecuteStartsOneProcessPerFileWithItsPathQuoted)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Dir().empty());
    // The blanks are the point of the test: unquoted, the path would reach touch as several
    // arguments, the first of them ending in "dir".
    std::filesystem::create_directory(folder / "dir with blanks");
    const std::string target = folder / "dir with blanks/made by touch";
    CFilePath file;
    file.SetFilePath(target.c_str());
    StFilterRegistration::Execute("touch ", &file);
    bool made = false;
    // The process runs on its own, so its file is polled for, up to 200 x 20 ms = 4 seconds.
    for (int i = 0; i < 200 && !made; ++i) {
        made = std::filesystem::exists(target);
        if (!made)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(made);
    // This file would exist if the path had been split at its first blank.
    EXPECT_FALSE(std::filesystem::exists(folder / "dir"));

    // The "libzk" prefix is not enough: libzkbase.so has it too and is refused. The directory part
    // is optional, and null is no module.
    EXPECT_TRUE(StFilterRegistration::IsFilterModule("/x/libzktiming.so"));
    EXPECT_TRUE(StFilterRegistration::IsFilterModule("libzkvideofx.so"));
    EXPECT_FALSE(StFilterRegistration::IsFilterModule("/x/libzkbase.so"));
    EXPECT_FALSE(StFilterRegistration::IsFilterModule(nullptr));
}

TEST(FilterRegistrationTest, RegistersTheProgramDirectorysFilterModules)
{
    TempFolder registry;
    ASSERT_FALSE(registry.Dir().empty());
    // Set before the registration starts, because the tool processes inherit the environment and
    // must write to the temporary registry too.
    setenv("ZK_REGISTRY_ROOT", registry.Dir().c_str(), 1);
    CoInitialize(nullptr);
    // Constructing the object is enough to start the registration; no other method is called on
    // it.
    StFilterRegistration registration;
    // One tool process a module, not waited for: every filter of the four
    // modules appears among the registered filters in time.
    auto registered = [] {
        // Builds a new enumerator on each call, so it sees what was registered since the last one.
        // Failure to get the device enumerator counts as nothing registered yet.
        int count = 0;
        ICreateDevEnum* devEnum = nullptr;
        if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                    reinterpret_cast<void**>(&devEnum))))
            return 0;
        IEnumMoniker* monikers = nullptr;
        // An empty category answers S_FALSE with a null enumerator. That passes SUCCEEDED, so the
        // comparison has to be with S_OK.
        if (devEnum->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, &monikers, 0) == S_OK) {
            IMoniker* moniker = nullptr;
            ULONG n = 0;
            while (monikers->Next(1, &moniker, &n) == S_OK) {
                ++count;
                moniker->Release();
            }
            monikers->Release();
        }
        devEnum->Release();
        return count;
    };
    const int expected = 17; // the filters the modules are built with
    int count = 0;
    // The condition also stores the count, so the loop ends as soon as 17 is reached, or after 500
    // x 20 ms = 10 seconds with the last count kept for the check.
    for (int i = 0; i < 500 && (count = registered()) < expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(count, expected);
    // Let the tool processes end before the registry folder goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Being listed is not enough: these filters are also created by class id, which needs their
    // modules to load.
    const CLSID* clsids[] = {&CLSID_ZelkoraDoubleBuffer, &CLSID_ZelkoraWavMux, &CLSID_ZelkoraFileWriter,
                             &CLSID_ZelkoraAudioIndicator};
    for (const CLSID* clsid : clsids) {
        IBaseFilter* filter = nullptr;
        EXPECT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&filter)),
                  S_OK);
        // A failed creation is only reported and the loop goes on, so the pointer may be null
        // here.
        if (filter != nullptr)
            filter->Release();
    }
    // Comes after the last Release and before COM is closed, so that modules no longer in use can
    // be unloaded.
    CoFreeUnusedLibraries();
    CoUninitialize();
    // Later tests must not be pointed at a folder that goes away with this one.
    unsetenv("ZK_REGISTRY_ROOT");
}
