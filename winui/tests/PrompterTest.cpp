/*
 * Runs the text prompt of CPrompter and operates its dialog from inside. Prompt does not return
 * until the dialog ends, so a test hands its actions to OnDialog first and then calls Prompt. The
 * CString carries the initial text in and receives the edited text after OK; the other ways out
 * return false and leave it alone.
 */
#include "zkwinui/Prompter.h"

#include "DialogTestSupport.h"

#include "../res/DialogsIds.h"

namespace {

using PrompterTest = DialogHookFixture;

TEST_F(PrompterTest, OkStoresTheEditedText)
{
    CString response("old name");
    OnDialog([](HWND dialog) {
        EXPECT_EQ(Text(dialog), "Dialog");
        EXPECT_EQ(ItemText(dialog, IDC_PROMPT_TEXT), "Name of the preset:");
        EXPECT_EQ(ItemText(dialog, IDC_PROMPT_RESPONSE), "old name");
        // The edit has the focus: typing goes into it.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDC_PROMPT_RESPONSE));
        SavePng(dialog, "Prompter.png");
        ::SetDlgItemTextA(dialog, IDC_PROMPT_RESPONSE, "");
        // The edit was emptied just before, so the result must be the typed text alone, not a mix
        // with "old name".
        PlatTypeText("new name");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(CPrompter::Prompt("Name of the preset:", response));
    EXPECT_STREQ(response, "new name");
}

// The edit takes no Enter of its own: Enter presses OK.
TEST_F(PrompterTest, EnterInTheEditPressesOk)
{
    CString response;
    OnDialog([](HWND) {
        PlatTypeText("Morning show");
        PressKey(VK_RETURN);
    });
    EXPECT_TRUE(CPrompter::Prompt("Name:", response));
    EXPECT_STREQ(response, "Morning show");
}

TEST_F(PrompterTest, CancelEscapeAndCloseLeaveTheResponse)
{
    // Three ways to leave without OK. The text is changed before each of them, so a prompt that
    // copied the edit back regardless would return "changed".
    const std::function<void(HWND)> ways[] = {
        [](HWND dialog) { Click(dialog, IDCANCEL); },
        [](HWND) { PressKey(VK_ESCAPE); },
        [](HWND dialog) { CloseBox(dialog); },
    };
    for (const auto& way : ways) {
        CString response("kept");
        // Capturing way by reference works because the callback runs during the Prompt call of the
        // same pass.
        OnDialog([&way](HWND dialog) {
            ::SetDlgItemTextA(dialog, IDC_PROMPT_RESPONSE, "changed");
            way(dialog);
        });
        EXPECT_FALSE(CPrompter::Prompt("prompt", response));
        EXPECT_STREQ(response, "kept");
    }
}

} // namespace
