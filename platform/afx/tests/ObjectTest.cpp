/*
 * Checks the run-time type records that the DECLARE and IMPLEMENT macros attach to CObject
 * classes, and how ASSERT, TRACE and VERIFY treat their arguments. A small hierarchy gives one
 * chain of three classes below CObject and one side branch, with dynamic creation on only part of
 * it. The tests ask the records for bases, name, size and a new instance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "plat/afx.h"

namespace {

class CAnimal : public CObject {
    DECLARE_DYNAMIC(CAnimal)
};
IMPLEMENT_DYNAMIC(CAnimal, CObject)

class CDog : public CAnimal {
    DECLARE_DYNCREATE(CDog)
public:
    // The non-zero start value shows that CreateObject ran the constructor and did not just return
    // cleared memory.
    int m_barks = 3;
};
IMPLEMENT_DYNCREATE(CDog, CAnimal)

class CPuppy : public CDog {
    DECLARE_DYNCREATE(CPuppy)
};
IMPLEMENT_DYNCREATE(CPuppy, CDog)

class CCat : public CAnimal {
    DECLARE_DYNAMIC(CCat)
};
IMPLEMENT_DYNAMIC(CCat, CAnimal)

TEST(RuntimeClass, IsKindOfFollowsTheBaseChain) {
    CPuppy puppy;
    CCat cat;
    // Asking through the base reference makes the answer depend on the virtual override, not on
    // the static type.
    const CObject& asObject = puppy;
    EXPECT_EQ(asObject.GetRuntimeClass(), RUNTIME_CLASS(CPuppy));
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CPuppy)));
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CAnimal)));
    EXPECT_TRUE(puppy.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(puppy.IsKindOf(RUNTIME_CLASS(CCat)));
    EXPECT_FALSE(cat.IsKindOf(RUNTIME_CLASS(CDog)));
    EXPECT_FALSE(puppy.IsKindOf(nullptr));
    EXPECT_STREQ(RUNTIME_CLASS(CPuppy)->m_lpszClassName, "CPuppy");
    EXPECT_EQ(RUNTIME_CLASS(CPuppy)->m_nObjectSize, (int)sizeof(CPuppy));
    EXPECT_TRUE(RUNTIME_CLASS(CDog)->IsDerivedFrom(RUNTIME_CLASS(CAnimal)));
    EXPECT_FALSE(RUNTIME_CLASS(CAnimal)->IsDerivedFrom(RUNTIME_CLASS(CDog)));
}

TEST(RuntimeClass, CreateObjectOnlyForCreatableClasses) {
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CPuppy)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CPuppy));
    EXPECT_EQ(static_cast<CDog*>(made.get())->m_barks, 3);
    // DECLARE_DYNAMIC gives a class its name and base but no factory, so creation returns null.
    EXPECT_EQ(RUNTIME_CLASS(CCat)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(Diagnostics, ReleaseAssertsNeitherAbortNorEvaluate) {
    int evaluated = 0;
    // With _DEBUG both increments run, giving 2, and the failed ASSERT (1 is not 100) must still
    // let the test go on. Without it neither argument is evaluated and the count stays 0.
    ASSERT(++evaluated == 100);
    TRACE("%d\n", ++evaluated);
#ifdef _DEBUG
    EXPECT_EQ(evaluated, 2);
#else
    EXPECT_EQ(evaluated, 0);
#endif
    // VERIFY evaluates its argument in both builds, so the count ends at 3 or 1.
    VERIFY(++evaluated > 0);
    EXPECT_GT(evaluated, 0);
}

}  // namespace
