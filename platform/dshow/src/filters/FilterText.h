// Text helpers of the system's own filters.
#pragma once

#include "alsa/AlsaPcm.h"

#include <string>
#include <vector>

#include "plat/dshow.h"

namespace platdshow {

std::u16string Utf16Of(const std::string& text);
std::string Utf8Of(const WCHAR* text);

// The friendly names of devices: each one's description, and where two
// share one (a card's "hw" and "plughw" devices), the later ones followed
// by their ALSA name in parentheses, so every device can be told apart.
std::vector<std::string> UniqueFriendlyNames(const std::vector<platalsa::PcmDevice>& devices);

} // namespace platdshow
