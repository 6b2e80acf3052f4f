/*
 * Checks that an action's detail text and progress are those of its child action, and that without
 * a child they fall back to null and zero.
 */
#include "zkbase/ProgressAction.h"

#include <gtest/gtest.h>

namespace {

class Step : public CProgressAction {
public:
    Step(const char* text, double progress, CProgressAction* child = nullptr)
        : mText(text), mProgress(progress), mChild(child)
    {
    }
    // The base signature returns a non-const pointer, but the tests pass string literals, so the
    // result must not be written to.
    char* GetText() override { return const_cast<char*>(mText); }
    double GetProgress() override { return mProgress; }
    CProgressAction* GetChildAction() override { return mChild; }

private:
    const char* mText;
    double mProgress;
    CProgressAction* mChild;
};

} // namespace

TEST(ProgressActionTest, BaseHasNoTextProgressOrDetail)
{
    CProgressAction action;
    ASSERT_NE(action.GetText(), nullptr);
    EXPECT_STREQ(action.GetText(), "");
    EXPECT_EQ(action.GetProgress(), 0.0);
    EXPECT_EQ(action.GetChildAction(), nullptr);
    EXPECT_FALSE(action.HasDetail());
    EXPECT_EQ(action.GetDetailText(), nullptr);
    EXPECT_EQ(action.GetDetailProgress(), 0.0);
    // An impossible start value shows that GetDetail sets the progress even when it returns null.
    double progress = -1;
    EXPECT_EQ(action.GetDetail(progress), nullptr);
    EXPECT_EQ(progress, 0.0);
}

TEST(ProgressActionTest, DetailComesFromTheChild)
{
    Step child("Writing file", 0.25);
    // The parent keeps a plain pointer, so the child must outlive it.
    Step parent("Converting", 0.5, &child);
    EXPECT_TRUE(parent.HasDetail());
    EXPECT_STREQ(parent.GetDetailText(), "Writing file");
    EXPECT_EQ(parent.GetDetailProgress(), 0.25);
    double progress = -1;
    EXPECT_STREQ(parent.GetDetail(progress), "Writing file");
    EXPECT_EQ(progress, 0.25);
    EXPECT_FALSE(child.HasDetail());
}
