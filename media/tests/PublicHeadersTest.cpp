// Every public header of zkbase, zksystem, zkwinui and zkmedia in one
// translation unit: a type declared twice, or a header that needs another
// one included first, stops this file from compiling.
#include "AllPublicHeaders.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(PublicHeadersTest, TheVideoScalingOfTheModelIsTheFrameProcessingOne)
{
    static_assert(std::is_same_v<decltype(CVideoOutput().GetScaling()), TVideoScaling>);
    CVideoOutput output;
    EXPECT_TRUE(output.SetScaling(kVideoPanAndScan));
    CAutoVideoConverter converter;
    converter.SetVideoScaling(output.GetScaling());
    EXPECT_EQ(converter.GetVideoScaling(), kVideoPanAndScan);
}
