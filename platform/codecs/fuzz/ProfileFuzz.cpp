// Arbitrary bytes as profile text: the parser answers false or a profile
// whose streams have valid numbers and format blocks; a parsed profile
// written out parses again to the same text.
#include "wm/ProfileData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platcodecs;
    ProfileData profile;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!ParseProfileXml(text, profile))
        return 0;
    for (const StreamData& s : profile.streams) {
        if (s.number < 1 || s.number > 127 || s.format.empty())
            __builtin_trap();
    }
    std::string written = WriteProfileXml(profile);
    ProfileData again;
    if (!ParseProfileXml(written, again) || WriteProfileXml(again) != written)
        __builtin_trap();
    return 0;
}
