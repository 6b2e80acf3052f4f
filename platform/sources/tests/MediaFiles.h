// Media files for the tests, made with sox and ffmpeg in the test's own
// temporary folder.
#pragma once

#include <stdlib.h>

#include <string>

#include "TempFolder.h"
#include "plat/sources.h"
#include "plat/streams.h"

namespace mediafiles {

inline bool Run(const std::string& command)
{
    std::string quiet = command + " >/dev/null 2>&1";
    return system(quiet.c_str()) == 0;
}

// ffmpeg with the given inputs and output options into dir/name.
inline std::string Make(const TempFolder& dir, const std::string& name, const std::string& args)
{
    std::string path = dir / name;
    if (!Run("ffmpeg -nostdin -y -v error " + args + " '" + path + "'"))
        return std::string();
    return path;
}

// 1 s stereo 44.1 kHz sine.
inline const char* kSine = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2";
// 1 s of 25 fps 160x120 test picture.
inline const char* kPicture = "-f lavfi -i testsrc=size=160x120:rate=25:duration=1";

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

} // namespace mediafiles
