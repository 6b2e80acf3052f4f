// What the library has ready when it is loaded, before any test code runs.
#include "zkbase/ColorPreference.h"
#include "zkbase/ColorSpace.h"
#include "zkbase/MetaClass.h"
#include "zkbase/PersistObject.h"
#include "zkbase/PersistStorage.h"

#include <gtest/gtest.h>

#include <memory>

TEST(StartupTest, LoadBuildsTablesListsAndMetaClasses)
{
    EXPECT_TRUE(UColorSpace::sInitialized);
    // Full white gives 235, the top of the limited luma range, not 255.
    EXPECT_EQ(UColorSpace::RGBtoY(255, 255, 255), 235);
    EXPECT_TRUE(UColorPreference::sInitialized);
    EXPECT_EQ(UColorPreference::sForYuy2.GetItemCount(), 40);
    EXPECT_TRUE(CPersistStorage::sInitialized);

    // These are fatal checks, so the test stops here if either class is not registered, before an
    // object is created from "list".
    ASSERT_NE(CMetaClassController::GetMetaClass(ZkFourCC("list")), nullptr);
    ASSERT_NE(CMetaClassController::GetMetaClass(ZkFourCC("pshd")), nullptr);
    // The unique_ptr deletes the created object when the test ends.
    std::unique_ptr<CPersistObject> list(CMetaClassController::CreateOne(ZkFourCC("list")));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsList());
}
