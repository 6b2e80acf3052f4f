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

std::string UWebAddresses::GetAddressByTag(const char* tag)
{
    CIniProfile profile;
    profile.SetIniFile((UDirectoryUtils::GetAppDirectory() + "settings.ini").c_str());
    CRegistry value("Link", tag ? tag : "", &profile);
    std::string address = value.GetTextValue(nullptr);
    if (address.empty()) {
        value.SetTextValue(kMakerAddress);
        return kMakerAddress;
    }
    if (!IsWebAddress(address.c_str()))
        return kMakerAddress;
    return address;
}

std::string UWebAddresses::GetApplicationAddress(ULONG id)
{
    return GetAddressByTag(UApplicationUtils::GetShortApplicationName(id).c_str());
}

std::string UWebAddresses::GetProductAddress()
{
    if (!StApplicationId::sId)
        return kMakerAddress;
    return GetApplicationAddress(StApplicationId::Id());
}

std::string UWebAddresses::GetDxDownloadAddress() { return GetAddressByTag("Download DX"); }
std::string UWebAddresses::GetWmfDownloadAddress() { return GetAddressByTag("Download WMF"); }
std::string UWebAddresses::GetAspiDownloadAddress() { return GetAddressByTag("Download ASPI"); }
std::string UWebAddresses::GetOggVorbisDownloadAddress() { return GetAddressByTag("Download OGG Vorbis"); }
std::string UWebAddresses::GetAc3DownloadAddress() { return GetAddressByTag("Download AC3"); }
std::string UWebAddresses::GetDivxDownloadAddress() { return GetAddressByTag("Download Divx"); }
std::string UWebAddresses::GetQuickTimeDownloadAddress() { return GetAddressByTag("Download QT"); }
std::string UWebAddresses::GetTtsEngineDownloadAddress() { return GetAddressByTag("Download TTS English"); }
std::string UWebAddresses::GetXvidDownloadAddress() { return GetAddressByTag("Download Xvid"); }
std::string UWebAddresses::GetLameAcmDownloadAddress() { return GetAddressByTag("Download Lame Acm"); }
std::string UWebAddresses::Get3ivxDownloadAddress() { return GetAddressByTag("Download 3ivx"); }
std::string UWebAddresses::GetffdShowDownloadAddress() { return GetAddressByTag("Download ffdShow"); }
std::string UWebAddresses::GetRealAlternativeDownloadAddress()
{
    return GetAddressByTag("Download Real Alternative");
}
std::string UWebAddresses::GetMatroskaDownloadAddress() { return GetAddressByTag("Download Matroska"); }
