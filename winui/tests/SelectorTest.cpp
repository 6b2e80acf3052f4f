/*
 * Drives the CSelector prompt from the inside: a test fills a selector, registers a callback with
 * OnDialog, and then calls Prompt. The callback inspects the open dialog and ends it with keys or
 * clicks, after which the test reads the answer from GetResponseText. The callback has to be
 * registered before Prompt is called, because Prompt does not return until the dialog is done. The
 * last test does without a dialog.
 */
#include "zkwinui/Selector.h"

#include "DialogTestSupport.h"

#include "../res/DialogsIds.h"

namespace {

using SelectorTest = DialogHookFixture;

// The index counts from 0; with no line selected the list box answers LB_ERR, which is -1.
int Selected(HWND dialog)
{
    return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_SELECTOR_LIST, LB_GETCURSEL, 0, 0));
}

int Count(HWND dialog)
{
    return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_SELECTOR_LIST, LB_GETCOUNT, 0, 0));
}

TEST_F(SelectorTest, OpensWithThePreselectedChoiceAndAnswersTheChosenLine)
{
    CSelector selector;
    selector.SetTitle("Output Format");
    selector.SetPromptText("Choose a format:");
    selector.AddSelection("A", false);
    selector.AddSelection("B", true);
    selector.AddSelection("C", false);
    OnDialog([](HWND dialog) {
        EXPECT_EQ(Text(dialog), "Output Format");
        EXPECT_EQ(ItemText(dialog, IDC_PROMPT_TEXT), "Choose a format:");
        EXPECT_EQ(Count(dialog), 3);
        EXPECT_EQ(Selected(dialog), 1);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDC_SELECTOR_LIST));
        SavePng(dialog, "Selector.png");
        // The selection starts on index 1, so one step down reaches index 2, "C", and Return
        // accepts it.
        PressKey(VK_DOWN);
        PressKey(VK_RETURN);
    });
    ASSERT_TRUE(selector.Prompt());
    EXPECT_STREQ(selector.GetResponseText(), "C");

    // The choices were used up: a second prompt shows an empty list that
    // can only be cancelled.
    OnDialog([](HWND dialog) {
        EXPECT_EQ(Text(dialog), "Output Format");
        EXPECT_EQ(Count(dialog), 0);
        Click(dialog, IDOK); // stays open
        PlatPumpMessages();
        EXPECT_TRUE(::IsWindowVisible(dialog));
        PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(selector.Prompt());
    // Cancelling leaves the answer of the first prompt in place.
    EXPECT_STREQ(selector.GetResponseText(), "C");
}

TEST_F(SelectorTest, PreselectionIsACaseInsensitivePrefixAndTitleDefaultsToSelect)
{
    CSelector selector;
    selector.AddSelection("Windows Media Audio 9", false);
    selector.AddSelection("MPEG Layer-3", false);
    selector.AddSelection("mp3 high quality", false);
    selector.AddSelection("mp", true); // matches "MPEG Layer-3" first
    OnDialog([](HWND dialog) {
        EXPECT_EQ(Text(dialog), "Select");
        // A case-sensitive prefix match would have skipped "MPEG Layer-3" and given index 2, "mp3
        // high quality".
        EXPECT_EQ(Selected(dialog), 1);
        PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(selector.Prompt());
}

TEST_F(SelectorTest, DoubleClickChoosesALine)
{
    CSelector selector;
    selector.AddSelection("first", false);
    selector.AddSelection("second", false);
    OnDialog([](HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_SELECTOR_LIST);
        int height = static_cast<int>(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        // One and a half rows down is the middle of the second row: with rows 16 pixels high, y is
        // 24, between 16 and 31.
        PlatDoubleClickWindow(list, 10, height + height / 2, PLAT_BUTTON_LEFT);
    });
    ASSERT_TRUE(selector.Prompt());
    EXPECT_STREQ(selector.GetResponseText(), "second");
}

TEST(SelectorNoWindow, RetrieveWithoutAListLeavesTheResponse)
{
    CSelector selector;
    selector.AddSelection("kept", true);
    // Prompt was not called, so there is no list to read from, and the text preselected through
    // AddSelection stays the answer.
    EXPECT_FALSE(selector.RetrieveResponseText());
    EXPECT_STREQ(selector.GetResponseText(), "kept");
}

} // namespace
