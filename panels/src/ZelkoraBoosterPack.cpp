/*
 * Decides whether a container type can be written on this system and tells the user when it
 * cannot. The Installed methods answer silently, asking the capabilities object if one is set and
 * the DirectShow system otherwise. The Check methods call them first and, on failure, show a
 * message or offer a download. A failed check returns false whatever the user answers, so callers
 * can use the result directly to accept or reject a type.
 */
#include "zkpanels/ZelkoraBoosterPack.h"

#include "zkengine/DirectShowSystem.h"
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"

#include "plat/afx.h"

namespace {

// While set, this object answers in place of the DirectShow system. It is not deleted here, so it
// must stay alive until another pointer or null is set.
IOutputCapabilities* gCapabilities = nullptr;

bool HasAudioCompressor(ESplitterType type)
{
    if (gCapabilities)
        return gCapabilities->HasAudioCompressor(type);
    // Without a system the answer is false, so a type that needs a compressor counts as not
    // installed.
    return CDirectShowSystem::sSystem && CDirectShowSystem::sSystem->FindAudioCompressor(type);
}

bool HasVideoCompressor(ESplitterType type)
{
    if (gCapabilities)
        return gCapabilities->HasVideoCompressor(type);
    return CDirectShowSystem::sSystem && CDirectShowSystem::sSystem->FindVideoCompressor(type);
}

// The Windows Media writer is configured by a profile: without any, it
// cannot write.
bool HasWindowsMediaWriter()
{
    if (gCapabilities)
        return gCapabilities->HasWindowsMediaWriter();
    return CDirectShowSystem::sSystem && CDirectShowSystem::sSystem->GetProfileCount() > 0;
}

const char kOggQuestion[] = "\nWould you like to download Ogg Vorbis?";

// A question whose Yes opens the download page.
bool OfferDownload(const CString& text, CString (*address)())
{
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
        UShellUtils::Open(address());
    return false;
}

// A type that has no message of its own is still not refused in silence.
bool TellNotAvailable()
{
    AfxMessageBox("This file type cannot be written on this system.", MB_OK | MB_ICONINFORMATION);
    return false;
}

} // namespace

// Passing null goes back to asking the DirectShow system.
void UZelkoraBoosterPack::SetCapabilities(IOutputCapabilities* capabilities)
{
    gCapabilities = capabilities;
}

IOutputCapabilities* UZelkoraBoosterPack::GetCapabilities()
{
    return gCapabilities;
}

// Types not listed count as not installed without any query.
bool UZelkoraBoosterPack::AudioOutputInstalled(ESplitterType type)
{
    switch (type) {
    case kSplitterAvi:
    case kSplitterMpeg1:
    case kSplitterWav:
    case kSplitterMp4:
    case kSplitterOgg:
        return HasAudioCompressor(type);
    case kSplitterWindowsMedia:
        return HasWindowsMediaWriter();
    default:
        return false;
    }
}

bool UZelkoraBoosterPack::VideoOutputInstalled(ESplitterType type)
{
    switch (type) {
    case kSplitterAvi:
    case kSplitterDvFile:
    case kSplitterMp4:
    case kSplitterDivX:
    case kSplitterXviD:
        return HasVideoCompressor(type);
    case kSplitterOgg:
        // For Ogg video it is the audio compressor that decides, in line with the message in
        // CheckVideoOutputWithPrompt, which asks for the Vorbis filters.
        return HasAudioCompressor(kSplitterOgg);
    case kSplitterWindowsMedia:
        return HasWindowsMediaWriter();
    // These types need no compressor lookup and are always reported as available.
    case kSplitterAnimatedGif:
    case kSplitterMatroska:
    case kSplitterImageFiles:
    case kSplitterSwf:
        return true;
    default:
        return false;
    }
}

// Returns true without a message when the type can be written. Otherwise the type picks the
// message: MP4 and Ogg offer a download, MPEG-1 explains the lack of an MP3 codec, and a missing
// WAV compressor, for example, falls to the general notice.
bool UZelkoraBoosterPack::CheckAudioOutputWithPrompt(ESplitterType type)
{
    if (AudioOutputInstalled(type))
        return true;
    switch (type) {
    // Type 0 is refused without a message, so a caller that has no type to offer does not trouble
    // the user.
    case 0:
        return false;
    case kSplitterMpeg1:
        AfxMessageBox("No MP3 codec can be found on your system. This is normally caused by corrupted DirectX "
                      "installation, or presence of LAME MP3 ACM which is not functioning correctly.\n",
                      MB_OK | MB_ICONINFORMATION);
        return false;
    case kSplitterMp4:
        return OfferDownload("3ivx codec, which is required to encode MP4 AAC audio, is not installed. Please "
                             "download and install 3ivx codec and restart the application.\nWould you like to "
                             "download 3ivX?",
                             &UWebAddresses::Get3ivxDownloadAddress);
    case kSplitterOgg:
        // The first literal is wrapped in a CString because two plain character arrays cannot be
        // joined with a plus sign.
        return OfferDownload(CString("OGG Vorbis DirectShow filters, which are required for OGG output, are not "
                                     "installed. Please download and install OGG filters and restart the "
                                     "application. ") +
                                 kOggQuestion,
                             &UWebAddresses::GetOggVorbisDownloadAddress);
    default:
        return TellNotAvailable();
    }
}

// The video counterpart of CheckAudioOutputWithPrompt, with its own texts. MP4, Ogg, DivX and XviD
// lead to a download page; a failed check for AVI, DV or Windows Media ends in the general notice.
bool UZelkoraBoosterPack::CheckVideoOutputWithPrompt(ESplitterType type)
{
    if (VideoOutputInstalled(type))
        return true;
    switch (type) {
    case 0:
        return false;
    case kSplitterMp4:
        return OfferDownload("To encode MP4 video, you must have 3ivx codec installed. Please download and install "
                             "3ivx codec and restart the application.\nWould you like to download 3ivX?",
                             &UWebAddresses::Get3ivxDownloadAddress);
    case kSplitterOgg:
        return OfferDownload(CString("OGG Vorbis DirectShow filters, which are required for OGM output, are not "
                                     "installed. Please download and install OGG filters and restart the "
                                     "application. ") +
                                 kOggQuestion,
                             &UWebAddresses::GetOggVorbisDownloadAddress);
    case kSplitterDivX:
        return OfferDownload("The DivX codec was not installed on your system. Please download and install DivX "
                             "codec and restart the application.\nWould you like to download DivX?",
                             &UWebAddresses::GetDivxDownloadAddress);
    case kSplitterXviD:
        return OfferDownload("The XviD codec was not installed on your system. Please download and install XivD "
                             "codec and restart the application.\nWould you like to download XviD?",
                             &UWebAddresses::GetXvidDownloadAddress);
    // Also catches types that VideoOutputInstalled does not list, such as kSplitterQuickTime, so
    // choosing one still gets an answer.
    default:
        return TellNotAvailable();
    }
}
