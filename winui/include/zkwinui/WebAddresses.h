#pragma once

#include "plat/afx/String.h"

#include "plat/kernel/types.h"
#include "zkwinui/ZkWinuiExport.h"

// Web addresses by tag, kept in section [Link] of settings.ini in the program
// directory. A tag asked for and missing is written back with the maker's
// address. Only http and https addresses are handed out: anything else read
// from the file gives the maker's address (the file is left as it is).
class ZKWINUI_API UWebAddresses
{
public:
    static CString GetDxDownloadAddress();
    static CString GetWmfDownloadAddress();
    static CString GetAspiDownloadAddress();
    static CString GetOggVorbisDownloadAddress();
    static CString GetAc3DownloadAddress();
    static CString GetDivxDownloadAddress();
    static CString GetQuickTimeDownloadAddress();
    static CString GetTtsEngineDownloadAddress();
    static CString GetXvidDownloadAddress();
    static CString GetLameAcmDownloadAddress();
    static CString Get3ivxDownloadAddress();
    static CString GetffdShowDownloadAddress();
    static CString GetRealAlternativeDownloadAddress();
    static CString GetMatroskaDownloadAddress();

    // The page of a product, tagged with its short name.
    static CString GetApplicationAddress(ULONG id);
    // The page of the running product; the maker's address without a product
    // id holder.
    static CString GetProductAddress();
    static CString GetAddressByTag(const char* tag);

    // The maker's web site.
    static const char* GetMakerAddress();
    // Whether the text is an http or https address.
    static bool IsWebAddress(const char* text);
};
