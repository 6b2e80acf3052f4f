/*
 * Supplies web addresses that can be changed in settings.ini in the application's directory. The
 * product address and the download addresses go through GetAddressByTag, which looks up a tag
 * under "Link" and falls back to kMakerAddress.
 */
#include "zkwinui/WebAddresses.h"

#include <strings.h>

#include "zkbase/ApplicationId.h"
#include "zkwinui/ApplicationUtils.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/Registry.h"

namespace {

constexpr const char* kMakerAddress = "https://www.zelkora.example/";

} // namespace

const char* UWebAddresses::GetMakerAddress()
{
    return kMakerAddress;
}

bool UWebAddresses::IsWebAddress(const char* text)
{
    if (!text)
        return false;
    const char* rest = nullptr;
    if (strncasecmp(text, "http://", 7) == 0)
        rest = text + 7;
    else if (strncasecmp(text, "https://", 8) == 0)
        rest = text + 8;
    // A host must follow the scheme.
    return rest && *rest && *rest != '/';
}

CString UWebAddresses::GetAddressByTag(const char* tag)
{
    // Declared before value, which gets its address, so it is destroyed after it.
    CIniProfile profile;
    profile.SetIniFile((UDirectoryUtils::GetAppDirectory() + "settings.ini"));
    CRegistry value("Link", tag ? tag : "", &profile);
    CString address = value.GetTextValue(nullptr);
    // A missing or empty entry is filled with the maker address, so the file then has a line for
    // this tag that can be edited.
    if (address.IsEmpty()) {
        value.SetTextValue(kMakerAddress);
        return kMakerAddress;
    }
    if (!IsWebAddress(address))
        return kMakerAddress;
    return address;
}

CString UWebAddresses::GetApplicationAddress(ULONG id)
{
    return GetAddressByTag(UApplicationUtils::GetShortApplicationName(id));
}

CString UWebAddresses::GetProductAddress()
{
    // Without an application id there is no name to use as a tag.
    if (!StApplicationId::sId)
        return kMakerAddress;
    return GetApplicationAddress(StApplicationId::Id());
}

// The tags here and below are the names of entries in settings.ini. Changing one would leave an
// existing entry unread and bring back the maker address.
CString UWebAddresses::GetDxDownloadAddress() { return GetAddressByTag("Download DX"); }
CString UWebAddresses::GetWmfDownloadAddress() { return GetAddressByTag("Download WMF"); }
CString UWebAddresses::GetAspiDownloadAddress() { return GetAddressByTag("Download ASPI"); }
CString UWebAddresses::GetOggVorbisDownloadAddress() { return GetAddressByTag("Download OGG Vorbis"); }
CString UWebAddresses::GetAc3DownloadAddress() { return GetAddressByTag("Download AC3"); }
CString UWebAddresses::GetDivxDownloadAddress() { return GetAddressByTag("Download Divx"); }
CString UWebAddresses::GetQuickTimeDownloadAddress() { return GetAddressByTag("Download QT"); }
CString UWebAddresses::GetTtsEngineDownloadAddress() { return GetAddressByTag("Download TTS English"); }
CString UWebAddresses::GetXvidDownloadAddress() { return GetAddressByTag("Download Xvid"); }
CString UWebAddresses::GetLameAcmDownloadAddress() { return GetAddressByTag("Download Lame Acm"); }
CString UWebAddresses::Get3ivxDownloadAddress() { return GetAddressByTag("Download 3ivx"); }
CString UWebAddresses::GetffdShowDownloadAddress() { return GetAddressByTag("Download ffdShow"); }
CString UWebAddresses::GetRealAlternativeDownloadAddress()
{
    return GetAddressByTag("Download Real Alternative");
}
CString UWebAddresses::GetMatroskaDownloadAddress() { return GetAddressByTag("Download Matroska"); }
