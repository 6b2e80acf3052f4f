/*
 * Checks the Yes/No question of CRepeatPrompter, whose "Apply to All" box makes one answer stand
 * for later questions. A callback given to OnDialog operates the dialog while Prompt waits, and it
 * stays in place for further dialogs until replaced. ShownCount tells whether a window really
 * appeared, which the returned answer alone cannot show. The remembered answer belongs to the
 * prompter object and lasts until Reset.
 */
#include "zkwinui/RepeatPrompter.h"

#include "DialogTestSupport.h"

#include "../res/DialogsIds.h"

namespace {

using RepeatPrompterTest = DialogHookFixture;

TEST_F(RepeatPrompterTest, ShowsTheQuestionInTheTemplatesDialog)
{
    CRepeatPrompter prompter;
    OnDialog([](HWND dialog) {
        EXPECT_EQ(Text(dialog), "Dialog");
        EXPECT_EQ(ItemText(dialog, IDC_PROMPT_TEXT), "The file a.wav already exists. Do you want to overwrite?");
        EXPECT_EQ(ItemText(dialog, IDYES), "Yes");
        EXPECT_EQ(ItemText(dialog, IDNO), "No");
        EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_APPLY_TO_ALL), static_cast<UINT>(BST_UNCHECKED));
        SavePng(dialog, "RepeatPrompter.png");
        Click(dialog, IDYES);
    });
    EXPECT_TRUE(prompter.Prompt("The file a.wav already exists. Do you want to overwrite?"));
    EXPECT_EQ(ShownCount(), 1);
}

// Each answer, given once with "Apply to All", holds without a window
// until Reset.
TEST_F(RepeatPrompterTest, ApplyToAllFixesTheAnswerUntilReset)
{
    // Both answers are tried because a remembered No must suppress the question just as a
    // remembered Yes does.
    for (int yes = 0; yes < 2; ++yes) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        CRepeatPrompter prompter;
        OnDialog([yes](HWND dialog) {
            Click(dialog, IDC_APPLY_TO_ALL);
            Click(dialog, yes ? IDYES : IDNO);
        });
        EXPECT_EQ(prompter.Prompt("first"), yes == 1);
        int shown = ShownCount();
        // Replaces the answering callback, so a dialog that wrongly opens is reported as a
        // failure.
        OnDialog([](HWND) { ADD_FAILURE() << "asked again"; });
        EXPECT_EQ(prompter.Prompt("second"), yes == 1);
        EXPECT_EQ(prompter.Prompt("third"), yes == 1);
        EXPECT_EQ(ShownCount(), shown);

        prompter.Reset();
        OnDialog([yes](HWND dialog) {
            // The box starts clear again.
            EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_APPLY_TO_ALL), static_cast<UINT>(BST_UNCHECKED));
            // Gives the opposite of the first answer, so a result left over from before Reset
            // cannot pass for a new one.
            Click(dialog, yes ? IDNO : IDYES);
        });
        EXPECT_EQ(prompter.Prompt("after reset"), yes == 0);
        EXPECT_EQ(ShownCount(), shown + 1);
        // Without the box ticked the next question is asked again.
        EXPECT_EQ(prompter.Prompt("once more"), yes == 0);
        EXPECT_EQ(ShownCount(), shown + 2);
    }
}

TEST_F(RepeatPrompterTest, EscapeAndCloseAnswerNoAndKeepAsking)
{
    for (int close = 0; close < 2; ++close) {
        CRepeatPrompter prompter;
        OnDialog([close](HWND dialog) {
            // Ticked before leaving, to show that Escape and the close box discard the tick along
            // with the dialog.
            Click(dialog, IDC_APPLY_TO_ALL);
            if (close)
                CloseBox(dialog);
            else
                PressKey(VK_ESCAPE);
        });
        EXPECT_FALSE(prompter.Prompt("question"));
        int shown = ShownCount();
        OnDialog([](HWND dialog) { Click(dialog, IDYES); });
        EXPECT_TRUE(prompter.Prompt("question")); // the tick was not kept
        EXPECT_EQ(ShownCount(), shown + 1);
    }
}

// Enter counts as neither Yes nor Escape: the result is No, but the tick is kept, so that No then
// stands for later questions.
TEST_F(RepeatPrompterTest, EnterTakesTheOkPathAndKeepsTheTick)
{
    CRepeatPrompter prompter;
    OnDialog([](HWND dialog) {
        Click(dialog, IDC_APPLY_TO_ALL); // the focus is on the check box
        PressKey(VK_RETURN);
    });
    EXPECT_FALSE(prompter.Prompt("question"));
    int shown = ShownCount();
    // Answered from memory: the count below has not grown, so no second dialog opened.
    EXPECT_FALSE(prompter.Prompt("question"));
    EXPECT_EQ(ShownCount(), shown);
}

} // namespace
