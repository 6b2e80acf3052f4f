// A dialog's initial data from its template's DLGINIT as it opens, and the
// date-time picker's class with its data exchange.
#include "plat/afx.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Set by a test before DoModal and cleared in TearDown; while it is empty, Hook does nothing.
std::function<void(HWND)> gOnDialog;

void Hook(HWND dialog)
{
    if (gOnDialog)
        gOnDialog(dialog);
}

// Dialog 600 with a date exchanged with control 603 and a time with 604. Callers set both members
// before DoModal and read them after IDOK.
class CInitDialog : public CDialog {
public:
    CInitDialog() : CDialog(600) {}
    CTime mDate;
    CTime mTime;
    // Starts at -1 so that an OnInitDialog that never ran differs from an empty list, which would
    // give 0.
    int mComboCount = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        // Ties the wrapper to the same control 603 whose date the next line exchanges by id.
        DDX_Control(pDX, 603, mDatePicker);
        DDX_DateTimeCtrl(pDX, 603, mDate);
        DDX_DateTimeCtrl(pDX, 604, mTime);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The initial data was there before the exchange ran.
        mComboCount = static_cast<int>(GetDlgItem(601)->SendMessage(CB_GETCOUNT));
        return TRUE;
    }

public:
    CDateTimeCtrl mDatePicker;
};

class DateTimeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override { mOld = PlatSetDialogHook(&Hook); }
    // The old hook goes back first, then the messages still queued are handled. Locking and
    // unlocking the temporary maps brings the lock count back to zero, which discards temporary
    // wrappers such as the one GetDlgItem returns in OnInitDialog.
    void TearDown() override
    {
        PlatSetDialogHook(mOld);
        gOnDialog = nullptr;
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    // Works for combo and list boxes alike, because CB_GETLBTEXT and LB_GETTEXT both take the
    // index in wParam and the buffer in lParam. Neither is told the buffer's size, so an entry
    // must fit in 64 bytes with its NUL.
    static std::string ItemText(HWND dialog, int id, int index, UINT textMsg)
    {
        char text[64] = {};
        ::SendDlgItemMessageA(dialog, id, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    PLATDIALOGHOOK mOld = nullptr;
};

TEST_F(DateTimeCtrlTest, TheTemplatesInitialDataFillsItsListsAsTheDialogOpens)
{
    CInitDialog dialog;
    dialog.mDate = CTime(2026, 3, 29, 0, 0, 0);
    dialog.mTime = CTime(2026, 3, 29, 14, 30, 5);
    // Runs while DoModal is still active, so it checks the filled controls first and then acts as
    // the user. The final IDOK is posted, not sent, and so is handled only after this callback has
    // returned.
    gOnDialog = [](HWND d) {
        EXPECT_EQ(::SendDlgItemMessageA(d, 601, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(ItemText(d, 601, 0, CB_GETLBTEXT), "one");
        EXPECT_EQ(ItemText(d, 601, 1, CB_GETLBTEXT), "two");
        EXPECT_EQ(ItemText(d, 601, 2, CB_GETLBTEXT), "three");
        EXPECT_EQ(::SendDlgItemMessageA(d, 602, LB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(ItemText(d, 602, 0, LB_GETTEXT), "last");
        char text[32] = {};
        ::GetWindowTextA(::GetDlgItem(d, 603), text, sizeof text);
        EXPECT_STREQ(text, "2026-03-29");
        ::GetWindowTextA(::GetDlgItem(d, 604), text, sizeof text);
        EXPECT_STREQ(text, "14:30:05");
        // The user moves the date on a day and the hour back.
        ::SetFocus(::GetDlgItem(d, 603));
        // The first field, the year, is active at the start. Two steps right reach the day, and
        // the up key takes it from 29 to 30.
        PlatPressKey(VK_RIGHT);
        PlatPressKey(VK_RIGHT);
        PlatPressKey(VK_UP);
        ::SetFocus(::GetDlgItem(d, 604));
        // The hour is the first field here, so one press takes 14 to 13 and leaves the minutes at
        // 30.
        PlatPressKey(VK_DOWN);
        ::PostMessageA(d, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.mComboCount, 3);
    EXPECT_EQ(dialog.mDate.GetDay(), 30);
    EXPECT_EQ(dialog.mTime.GetHour(), 13);
    EXPECT_EQ(dialog.mTime.GetMinute(), 30);
}

TEST_F(DateTimeCtrlTest, TimesGoInAndOutAsLocalTimes)
{
    CDialog dialog(600);
    gOnDialog = [](HWND d) {
        CDateTimeCtrl picker;
        // The picker is local to the callback while the control belongs to the dialog, so it has
        // to be detached before the callback ends.
        ASSERT_TRUE(picker.SubclassWindow(::GetDlgItem(d, 603)));
        CTime set(2030, 7, 4, 9, 8, 7);
        EXPECT_TRUE(picker.SetTime(&set));
        CTime got;
        // The CTime overload returns the control's status value, while the COleDateTime one below
        // returns success or failure.
        EXPECT_EQ(picker.GetTime(got), static_cast<DWORD>(GDT_VALID));
        EXPECT_EQ(got, set);
        COleDateTime ole;
        EXPECT_TRUE(picker.GetTime(ole));
        EXPECT_EQ(ole.GetYear(), 2030);
        // No check box: a null time is refused.
        EXPECT_FALSE(picker.SetTime(static_cast<const CTime*>(nullptr)));
        CTime low(2030, 1, 1, 0, 0, 0), high(2030, 6, 30, 0, 0, 0);
        // The time set above, 4 July 2030, lies after high, so setting the range moves the control
        // back to 30 June at midnight.
        EXPECT_TRUE(picker.SetRange(&low, &high));
        CTime a, b;
        // The result tells which limits are set, here both.
        EXPECT_EQ(picker.GetRange(&a, &b), static_cast<DWORD>(GDTR_MIN | GDTR_MAX));
        EXPECT_EQ(b, high);
        picker.GetTime(got);
        EXPECT_EQ(got, high); // held in the new range
        EXPECT_TRUE(picker.SetFormat("yyyy"));
        CString text;
        picker.GetWindowText(text);
        EXPECT_STREQ(text, "2030");
        // The calendar exists only while it is dropped down, and nothing has opened it.
        EXPECT_EQ(picker.GetMonthCalCtrl(), nullptr);
        picker.UnsubclassWindow();
        ::EndDialog(d, IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
