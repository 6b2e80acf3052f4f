/*
 * Checks that a drop list skips null paths, reports its count and lengths, and cuts names to the
 * caller's buffer.
 */
#include "plat/shell.h"

#include <gtest/gtest.h>

#include <string>

TEST(DropTest, QueryCountLengthAndTruncation)
{
    const char* paths[] = {"/tmp/a.wav", nullptr, "/home/user/Music"};
    HDROP drop = PlatCreateDrop(paths, 3);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 10u);

    char buffer[64] = "untouched";
    EXPECT_EQ(DragQueryFile(drop, 1, buffer, sizeof buffer), 16u);
    EXPECT_EQ(std::string(buffer), "/home/user/Music");

    // Five bytes hold four characters and the terminator, and the return value counts the
    // characters copied.
    char small[5];
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 4u);
    EXPECT_EQ(std::string(small), "/tmp");

    EXPECT_EQ(DragQueryFile(drop, 2, buffer, sizeof buffer), 0u); // past the last
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(drop);
}
