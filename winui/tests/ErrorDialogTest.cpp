/*
 * Drives the modal error dialog from callbacks that run while it is open. Each test registers a
 * callback with OnDialog, then calls Prompt, which returns once the callback has dismissed the
 * dialog. The callbacks inspect captions, visibility and painted pixels, and the returned value
 * tells whether the action button was used.
 */
#include "zkwinui/ErrorDialog.h"

#include "DialogTestSupport.h"

#include "../res/DialogsIds.h"

#include <vector>

namespace {

using ErrorDialogTest = DialogHookFixture;

const char kMessage[] = "Cannot connect the filters. Please install the latest version of DirectX.";

TEST_F(ErrorDialogTest, ActionButtonShowsItsCaptionAndAnswersTrue)
{
    OnDialog([](HWND dialog) {
        EXPECT_EQ(Text(dialog), "Error");
        EXPECT_EQ(ItemText(dialog, IDC_ERROR_MESSAGE), kMessage);
        EXPECT_EQ(ItemText(dialog, IDOK), "Install DX");
        EXPECT_TRUE(ItemVisible(dialog, IDOK));
        EXPECT_TRUE(ItemVisible(dialog, IDCANCEL));
        EXPECT_TRUE(ItemVisible(dialog, IDC_ERROR_MESSAGE));
        // The etched frame stays hidden; only its position is used, for the red frame tested
        // below.
        EXPECT_FALSE(ItemVisible(dialog, IDC_ERROR_FRAME));
        SavePng(dialog, "ErrorDialogAction.png");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(CErrorDialog::Prompt(kMessage, "Install DX"));
    EXPECT_EQ(ShownCount(), 1);
}

TEST_F(ErrorDialogTest, EveryOtherWayOutAnswersFalse)
{
    const std::function<void(HWND)> ways[] = {
        [](HWND dialog) { Click(dialog, IDCANCEL); },
        [](HWND) { PressKey(VK_ESCAPE); },
        [](HWND) { PressKey(VK_RETURN); }, // "Cancel" is the default button
        [](HWND dialog) { CloseBox(dialog); },
    };
    // Four ways out, each with and without an action button, make eight prompts. The cast on the
    // null pointer gives both list elements the type const char*, without which the braced list
    // has no common type.
    for (const auto& way : ways)
        for (const char* button : {"Install WMF9", static_cast<const char*>(nullptr)}) {
            // A null caption cannot be turned into trace text, so a label takes its place.
            SCOPED_TRACE(button ? button : "no button");
            OnDialog(way);
            EXPECT_FALSE(CErrorDialog::Prompt(kMessage, button));
        }
}

TEST_F(ErrorDialogTest, PlainNoticeHidesTheActionButton)
{
    OnDialog([](HWND dialog) {
        EXPECT_FALSE(ItemVisible(dialog, IDOK));
        EXPECT_TRUE(ItemVisible(dialog, IDCANCEL));
        EXPECT_EQ(ItemText(dialog, IDC_ERROR_MESSAGE), "Cannot start recording.");
        SavePng(dialog, "ErrorDialogNotice.png");
        Click(dialog, IDOK); // hidden: the click reaches the dialog, not the button
        // Lets a wrongly accepted click take effect before the dialog is checked for still being
        // open.
        PlatPumpMessages();
        EXPECT_TRUE(::IsWindowVisible(dialog));
        Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(CErrorDialog::Prompt("Cannot start recording.", nullptr));
}

// The red frame is one pixel wide around the place of the hidden etched
// frame; inside it the dialog keeps its face colour.
TEST_F(ErrorDialogTest, PaintsARedFrameWhereTheEtchedFrameLies)
{
    OnDialog([](HWND dialog) {
        // Handles the pending paint messages first, since the pixels are read straight from the
        // window.
        PlatPumpMessages();
        RECT frame{};
        // The frame's rectangle comes in screen coordinates and is mapped to the dialog's client
        // area as two points, its top-left and bottom-right corners.
        HWND etched = ::GetDlgItem(dialog, IDC_ERROR_FRAME);
        ::GetWindowRect(etched, &frame);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
        HDC dc = ::GetDC(dialog);
        const COLORREF red = RGB(255, 0, 0);
        EXPECT_EQ(::GetPixel(dc, frame.left, frame.top + 5), red);
        EXPECT_EQ(::GetPixel(dc, frame.left + 5, frame.top), red);
        // The right and bottom lines lie on frame.right and frame.bottom themselves, not one pixel
        // before them as is usual for a RECT.
        EXPECT_EQ(::GetPixel(dc, frame.right, frame.top + 5), red);
        EXPECT_EQ(::GetPixel(dc, frame.left + 5, frame.bottom), red);
        // One pixel further in and one pixel further out must not be red, which holds the line to
        // a width of one.
        EXPECT_NE(::GetPixel(dc, frame.left + 1, frame.top + 1), red);
        EXPECT_NE(::GetPixel(dc, frame.left - 1, frame.top + 5), red);
        ::ReleaseDC(dialog, dc);
        Click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(CErrorDialog::Prompt(kMessage, nullptr));
}

} // namespace
