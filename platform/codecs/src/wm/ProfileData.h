// A Windows Media profile as data, and its XML text (the .prx form).
#pragma once

#include "plat/dshow.h"

#include <string>
#include <vector>

namespace platcodecs {

struct StreamData {
    GUID majortype{};
    GUID subtype{};
    GUID formattype{};
    BOOL fixedSize = TRUE;
    BOOL temporal = FALSE;
    ULONG sampleSize = 0;
    std::vector<BYTE> format;
    WORD number = 0;
    std::u16string name;
    std::u16string connection;
    DWORD bitrate = 0;
    DWORD bufferWindow = 0xFFFFFFFF;
};

struct ProfileData {
    DWORD version = 0x00090000;
    std::u16string name;
    std::u16string description;
    std::vector<StreamData> streams;
};

// The largest profile text taken, in bytes of UTF-8.
constexpr size_t kMaxProfileText = 1 << 20;

// Parses the text of a profile; false for anything else (the result is then
// unspecified).
bool ParseProfileXml(const std::string& utf8, ProfileData& profile);
std::string WriteProfileXml(const ProfileData& profile);

std::string ToUtf8(const std::u16string& text);
std::u16string ToUtf16(const std::string& text);

// The system profiles of a version (4, 7, 8 or 9, as WMT_VERSION).
std::vector<ProfileData> SystemProfiles(DWORD version);

} // namespace platcodecs
