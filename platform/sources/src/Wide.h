// UTF-16 to UTF-8 for paths.
#pragma once

#include <string>

#include "plat/kernel.h"

namespace platsources {

inline std::string WideToUtf8(const WCHAR* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    // The length of -1 makes the count include the terminating zero, so empty text gives 1 and a
    // failure gives 0.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    // Drops the terminating zero that was converted along with the text.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

} // namespace platsources
