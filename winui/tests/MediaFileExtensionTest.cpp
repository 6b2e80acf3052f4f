/*
 * Checks the mapping from a container's numeric type to its audio and its video file extension
 * with one table of cases, each run as a test of its own. The two lookups are independent: a type
 * may have an extension for one and "err" for the other.
 */
#include "zkwinui/MediaFileExtension.h"

#include <gtest/gtest.h>

namespace {

struct ExtensionCase
{
    LONG splitterType;
    const char* audio;
    const char* video;
};

class MediaFileExtensionTest : public testing::TestWithParam<ExtensionCase>
{
};

TEST_P(MediaFileExtensionTest, GivesTheContainerExtensionOrErr)
{
    const ExtensionCase& c = GetParam();
    // An unknown type gives the text "err", not an empty string or null.
    EXPECT_EQ(UMediaFileExtension::GetAudioFileExtension(c.splitterType), c.audio);
    EXPECT_EQ(UMediaFileExtension::GetVideoFileExtension(c.splitterType), c.video);
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaFileExtensionTest,
                         testing::Values(ExtensionCase{1, "avi", "avi"}, ExtensionCase{2, "mp3", "mpg"},
                                         ExtensionCase{5, "wav", "err"}, ExtensionCase{16, "aif", "err"},
                                         ExtensionCase{17, "mp4", "mp4"}, ExtensionCase{1000, "ogg", "ogm"},
                                         ExtensionCase{2010, "err", "mkv"},
                                         // Values no container has.
                                         ExtensionCase{0, "err", "err"}, ExtensionCase{7, "err", "err"},
                                         ExtensionCase{-1, "err", "err"}),
                         [](const testing::TestParamInfo<ExtensionCase>& info) {
                             // Test names may not contain a minus sign, so the type -1 becomes
                             // "Minus1" and 17 becomes "Type17".
                             const LONG type = info.param.splitterType;
                             return (type < 0 ? "Minus" : "Type") + std::to_string(type < 0 ? -type : type);
                         });

} // namespace
