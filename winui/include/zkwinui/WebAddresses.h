#pragma once

#include <string>

#include "plat/kernel/types.h"
#include "zkwinui/ZkWinuiExport.h"

// Web addresses by tag, kept in section [Link] of settings.ini in the program
// directory. A tag asked for and missing is written back with the maker's
// address. Only http and https addresses are handed out: anything else read
// from the file gives the maker's address (the file is left as it is).
class ZKWINUI_API UWebAddresses
{
public:
    static std::string GetDxDownloadAddress();
    static std::string GetWmfDownloadAddress();
    static std::string GetAspiDownloadAddress();
    static std::string GetOggVorbisDownloadAddress();
    static std::string GetAc3DownloadAddress();
    static std::string GetDivxDownloadAddress();
    static std::string GetQuickTimeDownloadAddress();
    static std::string GetTtsEngineDownloadAddress();
    static std::string GetXvidDownloadAddress();
    static std::string GetLameAcmDownloadAddress();
    static std::string Get3ivxDownloadAddress();
    static std::string GetffdShowDownloadAddress();
    static std::string GetRealAlternativeDownloadAddress();
    static std::string GetMatroskaDownloadAddress();

    // The page of a product, tagged with its short name.
    static std::string GetApplicationAddress(ULONG id);
    // The page of the running product; the maker's address without a product
    // id holder.
    static std::string GetProductAddress();
    static std::string GetAddressByTag(const char* tag);

    // The maker's web site.
    static const char* GetMakerAddress();
    // Whether the text is an http or https address.
    static bool IsWebAddress(const char* text);
};
