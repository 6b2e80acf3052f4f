#include "zkbase/ApplicationId.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ApplicationIdTest, TheFirstHolderCarriesTheProductId)
{
    ASSERT_EQ(StApplicationId::sId, nullptr);
    EXPECT_EQ(StApplicationId::Id(), 0u);

    auto first = std::make_unique<StApplicationId>(49853);
    EXPECT_EQ(StApplicationId::Id(), 49853u);

    StApplicationId second(7);
    EXPECT_EQ(second.GetId(), 7u);
    EXPECT_EQ(StApplicationId::Id(), 49853u);

    first->SetId(12);
    EXPECT_EQ(StApplicationId::Id(), 12u);
    second.SetId(99);
    EXPECT_EQ(StApplicationId::Id(), 12u);

    // Copies take the id and nothing else.
    StApplicationId copy(*first);
    EXPECT_EQ(copy.GetId(), 12u);
    second = *first;
    EXPECT_EQ(second.GetId(), 12u);
    EXPECT_EQ(StApplicationId::sId, first.get());

    // Without the first holder there is no product id, even with others alive;
    // the next holder made takes the place.
    first.reset();
    EXPECT_EQ(StApplicationId::Id(), 0u);
    {
        StApplicationId next(5);
        EXPECT_EQ(StApplicationId::Id(), 5u);
    }
    EXPECT_EQ(StApplicationId::Id(), 0u);
}

TEST(ApplicationIdTest, DefaultHolderHasIdZero)
{
    StApplicationId holder;
    EXPECT_EQ(holder.GetId(), 0u);
    EXPECT_EQ(StApplicationId::sId, &holder);
    EXPECT_EQ(StApplicationId::Id(), 0u);
}
