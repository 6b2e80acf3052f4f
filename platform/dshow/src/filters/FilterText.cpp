/*
 * Converts between UTF-8 and 16-bit strings, with an empty result for empty text or a failed
 * conversion, and builds distinct display names for audio devices.
 */
#include "FilterText.h"

#include <algorithm>

namespace platdshow {

std::u16string Utf16Of(const std::string& text)
{
    std::u16string out;
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // and n is the exact string size.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return out;
    out.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), reinterpret_cast<LPWSTR>(out.data()), n);
    return out;
}

std::string Utf8Of(const WCHAR* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    int length = 0;
    while (text[length] != 0)
        ++length;
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return out;
    out.resize(size_t(n));
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::string> UniqueFriendlyNames(const std::vector<platalsa::PcmDevice>& devices)
{
    std::vector<std::string> names;
    for (const platalsa::PcmDevice& device : devices) {
        std::string name = device.description;
        // Two devices described as "USB Audio" become "USB Audio" and, for the second, "USB Audio
        // (plughw:1,0)" if that is its name.
        if (std::find(names.begin(), names.end(), name) != names.end())
            name += " (" + device.name + ")";
        // A backslash would split the moniker's display name.
        std::replace(name.begin(), name.end(), '\\', '/');
        names.push_back(name);
    }
    return names;
}

} // namespace platdshow
