// The schedule dialog driven headless through the dialog hook: what it
// shows as it opens, dates and times typed and picked, durations chosen,
// the validation and its messages, and times across a daylight-saving
// change.
#include "zkscheddlg/ScheduleDialog.h"

#include "zkwinui/ScheduleClock.h"

#include "../res/ScheduleDialogIds.h"

#include "TempFolder.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The dialog's idea of the present. FakeNow reads it on each call, so a test that needs another
// moment assigns it before it opens the dialog.
CTime gNow;
CTime FakeNow()
{
    return gNow;
}

class ScheduleDialogTest : public ::testing::Test {
protected:
    // The hooks are plain functions and work on static members, so what an earlier test left in
    // those is cleared before the hooks go in. The time set here, 14:25:30, is the one behind the
    // 15:00 and 16:00 that several tests expect.
    void SetUp() override
    {
        sOnDialog = nullptr;
        sMessages.clear();
        mOldDialogHook = PlatSetDialogHook(&DialogHook);
        mOldBoxHook = PlatSetMessageBoxHook(&BoxHook);
        gNow = CTime(2026, 12, 27, 14, 25, 30);
        CScheduleDialog::SetNowFunction(&FakeNow);
    }
    // Undoes what is global to the process, including what only some tests change: the clock's
    // time function and the time zone. Without this a later test would inherit them.
    void TearDown() override
    {
        CScheduleDialog::SetNowFunction(nullptr);
        CScheduleClock::SetNowFunction(nullptr);
        PlatSetDialogHook(mOldDialogHook);
        PlatSetMessageBoxHook(mOldBoxHook);
        sOnDialog = nullptr;
        // Messages still queued are handled here and not in the next test. As in MFC, the lock and
        // unlock that follow then drop the temporary window objects.
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Must be called before PromptSchedule, which brings up the dialog and returns only once it
    // has ended. The action may therefore capture the test's locals by reference.
    static void OnDialog(std::function<void(HWND)> action) { sOnDialog = std::move(action); }

    // Sets a picker by message, without any input, so it also works on a row that is disabled. A
    // failed assertion here leaves only this helper; the test goes on.
    static void Put(HWND dialog, int id, const CTime& t)
    {
        SYSTEMTIME st{};
        ASSERT_TRUE(t.GetAsSystemTime(st));
        ASSERT_TRUE(::SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
    }
    // Both pickers of a row.
    static void PutRow(HWND dialog, int dateId, const CTime& t)
    {
        // Relies on the time picker's ID being the date picker's plus one. Each picker receives
        // the whole date and time, also the part it doesn't display.
        Put(dialog, dateId, t);
        Put(dialog, dateId + 1, t);
    }
    static std::string Text(HWND dialog, int id)
    {
        char text[128] = {};
        ::GetWindowTextA(::GetDlgItem(dialog, id), text, sizeof text);
        return text;
    }
    static bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
    // Clicks the middle of the item and pumps, so that the dialog has dealt with the click before
    // the caller looks at the result.
    static void Click(HWND dialog, int id)
    {
        HWND item = ::GetDlgItem(dialog, id);
        RECT rc{};
        ::GetClientRect(item, &rc);
        PlatClickWindow(item, rc.right / 2, rc.bottom / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
    }
    // The typed text names no window and goes to whichever has the focus, so the focus is moved
    // first and its messages are pumped before the keys are sent.
    static void Type(HWND dialog, int id, const char* text)
    {
        ::SetFocus(::GetDlgItem(dialog, id));
        PlatPumpMessages();
        PlatTypeText(text);
        PlatPumpMessages();
    }
    static void Ok(HWND dialog)
    {
        Click(dialog, IDOK);
    }
    // Reads the fields as local time, so the result depends on the time zone in force: 10:00 on
    // 2026-03-29 is 08:00 UTC under kBerlin but 10:00 UTC under UTC.
    static CTime Of(CPersistDateTime& t)
    {
        return CTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
    }
    // Year and month go in before the day, because the day is cut to the month held at that
    // moment. With February still stored, a 31 set first would become 28 or 29.
    static void Store(CPersistDateTime& into, int y, int mo, int d, int h, int mi, int s)
    {
        into.SetYear(static_cast<USHORT>(y));
        into.SetMonth(static_cast<UCHAR>(mo));
        into.SetDay(static_cast<UCHAR>(d));
        into.SetHour(static_cast<USHORT>(h));
        into.SetMinute(static_cast<UCHAR>(mi));
        into.SetSecond(static_cast<UCHAR>(s));
    }

    // The text of each message box in the order shown. It grows until it is cleared, so a loop
    // over cases has to clear it each time round.
    static inline std::vector<std::string> sMessages;

private:
    static void DialogHook(HWND dialog)
    {
        if (sOnDialog)
            sOnDialog(dialog);
    }
    // Answers each box with OK at once, so no test waits for a user. The mask strips the icon and
    // other flags, leaving the button set, which has to be a lone OK.
    static int BoxHook(HWND, LPCSTR text, LPCSTR, UINT type)
    {
        sMessages.push_back(text ? text : "");
        EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_OK));
        return IDOK;
    }

    static inline std::function<void(HWND)> sOnDialog;
    PLATDIALOGHOOK mOldDialogHook = nullptr;
    PLATMESSAGEBOXHOOK mOldBoxHook = nullptr;
};

// The stored start of 2004 has passed, so the dialog offers the next full hour after 14:25:30,
// which is 15:00, and a stop one hour later.
TEST_F(ScheduleDialogTest, OpensOnTheNextFullHourWithTheDurationsOfItsTemplate)
{
    TempFolder folder("scheddlg");
    CScheduler schedule; // 2004: long passed
    // Proves that the action ran. If the hook were never called, the checks inside the action
    // would be skipped without a failure.
    bool shown = false;
    OnDialog([&](HWND d) {
        shown = true;
        char caption[64] = {};
        ::GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Schedule Recording");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTDATE), "2026-12-27");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTTIME), "15:00:00");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPDATE), "2026-12-27");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPTIME), "16:00:00");
        const char* const durations[] = {"1 Minute", "2 Minutes", "5 Minutes", "10 Minutes", "15 Minutes",
                                         "30 Minutes", "1 Hour",   "2 Hours",   "3 Hours",    "4 Hours"};
        ASSERT_EQ(::SendDlgItemMessageA(d, IDC_COMBO_DURATION, CB_GETCOUNT, 0, 0), 10);
        for (int i = 0; i < 10; ++i) {
            char item[32] = {};
            ::SendDlgItemMessageA(d, IDC_COMBO_DURATION, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                  reinterpret_cast<LPARAM>(item));
            EXPECT_STREQ(item, durations[i]);
        }
        // Index 6 is "1 Hour", which matches the hour between the 15:00 start and the 16:00 stop.
        EXPECT_EQ(::SendDlgItemMessageA(d, IDC_COMBO_DURATION, CB_GETCURSEL, 0, 0), 6);
        EXPECT_FALSE(Checked(d, IDC_CHECK_SETSTART));
        EXPECT_FALSE(Checked(d, IDC_CHECK_SETSTOP));
        for (int id : {IDC_DATETIMEPICKER_STARTDATE, IDC_DATETIMEPICKER_STARTTIME, IDC_DATETIMEPICKER_STOPDATE,
                       IDC_DATETIMEPICKER_STOPTIME, IDC_COMBO_DURATION, IDC_BUTTON_SETDURATION})
            EXPECT_FALSE(Enabled(d, id)) << id;
        PlatPumpMessages();
        KeepWindowShot(d, "ScheduleDialogOff.png");
        // Ticking the boxes enables their rows.
        Click(d, IDC_CHECK_SETSTART);
        Click(d, IDC_CHECK_SETSTOP);
        EXPECT_TRUE(Enabled(d, IDC_DATETIMEPICKER_STARTTIME));
        EXPECT_TRUE(Enabled(d, IDC_BUTTON_SETDURATION));
        PlatPumpMessages();
        ::SetFocus(::GetDlgItem(d, IDC_DATETIMEPICKER_STARTTIME));
        PlatPumpMessages();
        EXPECT_TRUE(SaveWindowShot(d, folder, "ScheduleDialog.png"));
        // Clearing the box has to disable the row again, and the duration list belongs to the stop
        // row.
        Click(d, IDC_CHECK_SETSTOP);
        EXPECT_FALSE(Enabled(d, IDC_DATETIMEPICKER_STOPDATE));
        EXPECT_FALSE(Enabled(d, IDC_COMBO_DURATION));
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(CScheduleDialog::PromptSchedule(schedule, false));
    EXPECT_TRUE(shown);
    // Cancel wrote nothing back: 2004 is the year a new CPersistDateTime starts with, while the
    // pickers showed 2026.
    EXPECT_EQ(schedule.GetStartTime().GetYear(), 2004);
}

// The start lies ahead of the fake present and is kept. The stop equals it, so the dialog moves
// the stop from 09:30 to 10:30, and OK stores the moved time without a message.
TEST_F(ScheduleDialogTest, AStoredFutureScheduleShowsAsItIsAndAStopBeforeItsStartMoves)
{
    CScheduler schedule;
    schedule.SetStartOn(true);
    schedule.SetStopOn(true);
    Store(schedule.GetStartTime(), 2027, 1, 5, 9, 30, 0);
    Store(schedule.GetStopTime(), 2027, 1, 5, 9, 30, 0); // not later: start + 1 hour
    OnDialog([](HWND d) {
        EXPECT_TRUE(Checked(d, IDC_CHECK_SETSTART));
        EXPECT_TRUE(Checked(d, IDC_CHECK_SETSTOP));
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTDATE), "2027-01-05");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTTIME), "09:30:00");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPTIME), "10:30:00");
        EXPECT_TRUE(Enabled(d, IDC_BUTTON_SETDURATION));
        Ok(d);
    });
    EXPECT_TRUE(CScheduleDialog::PromptSchedule(schedule, false));
    EXPECT_EQ(schedule.GetStopTime().GetHour(), 10);
    EXPECT_EQ(schedule.GetStopTime().GetMinute(), 30);
    EXPECT_TRUE(sMessages.empty());
}

// Both years fit a USHORT and ValidateYear lets them through, so they do reach the dialog. It then
// falls back to the same 15:00 and 16:00 as for a start in the past.
TEST_F(ScheduleDialogTest, AYearThePickersCannotShowCountsAsPassed)
{
    CScheduler schedule;
    schedule.SetStartOn(true);
    schedule.SetStopOn(true);
    Store(schedule.GetStartTime(), 60000, 1, 5, 9, 30, 0);
    Store(schedule.GetStopTime(), 61000, 1, 5, 9, 30, 0);
    OnDialog([](HWND d) {
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTDATE), "2026-12-27");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTTIME), "15:00:00");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPTIME), "16:00:00");
        Ok(d);
    });
    EXPECT_TRUE(CScheduleDialog::PromptSchedule(schedule, false));
    EXPECT_EQ(Of(schedule.GetStartTime()), CTime(2026, 12, 27, 15, 0, 0));
}

// The second argument of PromptSchedule says that a recording is running. The start box is then
// clear and disabled although the schedule came in with its start on, and OK writes that off state
// back.
TEST_F(ScheduleDialogTest, WhileRecordingThereIsNoScheduledStart)
{
    CScheduler schedule;
    schedule.SetStartOn(true);
    Store(schedule.GetStartTime(), 2027, 1, 5, 9, 30, 0);
    OnDialog([](HWND d) {
        EXPECT_FALSE(Checked(d, IDC_CHECK_SETSTART));
        EXPECT_FALSE(Enabled(d, IDC_CHECK_SETSTART));
        EXPECT_FALSE(Enabled(d, IDC_DATETIMEPICKER_STARTDATE));
        EXPECT_FALSE(Enabled(d, IDC_DATETIMEPICKER_STARTTIME));
        Ok(d);
    });
    EXPECT_TRUE(CScheduleDialog::PromptSchedule(schedule, true));
    EXPECT_FALSE(schedule.GetStartOn());
}

TEST_F(ScheduleDialogTest, OkValidatesTheEntries)
{
    const char* const kStartPassed = "Error, the start time already passed";
    const char* const kStopBeforeStart = "Error, the stop time is set to be before or same as the start time.";
    const char* const kStopPassed = "Error, the stop time already passed";
    struct Case {
        const char* what;
        bool startOn, stopOn;
        // Offsets from gNow of 14:25:30: -1 gives 14:25:29 and 60 gives 14:26:30.
        int start, stop; // seconds from now
        const char* message; // null: accepted
    };
    // The cases sit on the limits. A start or stop at 0, equal to the present, counts as passed,
    // while 1 is accepted. A time whose box is clear is not checked: the stop of -5 passes with
    // the stop off, and the start of -100 is ignored when only the stop is on.
    const Case cases[] = {
        {"start one second ago", true, false, -1, 3600, kStartPassed},
        {"start now", true, false, 0, 3600, kStartPassed},
        {"start in a second", true, false, 1, -5, nullptr},
        {"stop equal to the start", true, true, 60, 60, kStopBeforeStart},
        {"stop before the start", true, true, 60, 30, kStopBeforeStart},
        {"start and stop in order", true, true, 60, 61, nullptr},
        {"only a passed stop", false, true, -100, 0, kStopPassed},
        {"only a stop ahead", false, true, -100, 1, nullptr},
        {"both off", false, false, -100, -200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sMessages.clear();
        CScheduler schedule;
        schedule.SetStartOn(c.startOn);
        schedule.SetStopOn(c.stopOn);
        // Counts how often the action got past OK. Exactly one shows that the dialog opened once
        // and that a refusal did not open a second one.
        int okPresses = 0;
        OnDialog([&](HWND d) {
            PutRow(d, IDC_DATETIMEPICKER_STARTDATE, gNow + CTimeSpan(c.start));
            PutRow(d, IDC_DATETIMEPICKER_STOPDATE, gNow + CTimeSpan(c.stop));
            // BoxHook has already answered any message box when this returns, so the code below
            // sees the dialog in its final state.
            Ok(d);
            ++okPresses;
            if (c.message) {
                // Refused: the dialog stays open; Cancel then leaves the
                // caller's schedule alone.
                EXPECT_TRUE(::IsWindowVisible(d));
                Click(d, IDCANCEL);
            }
        });
        bool accepted = CScheduleDialog::PromptSchedule(schedule, false);
        EXPECT_EQ(accepted, c.message == nullptr);
        EXPECT_EQ(okPresses, 1);
        if (c.message) {
            EXPECT_EQ(sMessages, std::vector<std::string>{c.message});
            EXPECT_EQ(schedule.GetStartTime().GetYear(), 2004);
            continue;
        }
        EXPECT_TRUE(sMessages.empty());
        EXPECT_EQ(schedule.GetStartOn(), c.startOn);
        EXPECT_EQ(schedule.GetStopOn(), c.stopOn);
        // The pickers' times are stored whether or not the rows are on.
        EXPECT_EQ(Of(schedule.GetStartTime()), gNow + CTimeSpan(c.start));
        EXPECT_EQ(Of(schedule.GetStopTime()), gNow + CTimeSpan(c.stop));
    }
}

// Follows one schedule through typing, the duration button and the calendar. The start stays at
// 09:30 on the 5th, while the stop goes to 10:00, then 13:30, then to the 7th.
TEST_F(ScheduleDialogTest, DatesAndTimesTypedAndPickedAndDurationsChosen)
{
    CScheduler schedule;
    OnDialog([](HWND d) {
        Click(d, IDC_CHECK_SETSTART);
        // Only digits are typed. The picker has to move from field to field by itself, splitting
        // 20270105 into 2027, 01 and 05.
        Type(d, IDC_DATETIMEPICKER_STARTDATE, "20270105");
        Type(d, IDC_DATETIMEPICKER_STARTTIME, "093000");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTDATE), "2027-01-05");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTTIME), "09:30:00");
        // "30 Minutes" sets the stop row even while its box is clear.
        ::SendDlgItemMessageA(d, IDC_COMBO_DURATION, CB_SETCURSEL, 5, 0);
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_BUTTON_SETDURATION, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d, IDC_BUTTON_SETDURATION)));
        // 09:30 plus 30 minutes. The button is disabled while the stop box is clear, so its
        // command was sent to the dialog directly instead of being clicked.
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPDATE), "2027-01-05");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPTIME), "10:00:00");
        EXPECT_FALSE(Checked(d, IDC_CHECK_SETSTOP));
        // With the stop on: "4 Hours" chosen with the keyboard, the button
        // clicked.
        Click(d, IDC_CHECK_SETSTOP);
        ::SetFocus(::GetDlgItem(d, IDC_COMBO_DURATION));
        // End jumps to the last entry, index 9, "4 Hours". That makes the stop 13:30 once the
        // button is clicked.
        PlatPressKey(VK_END);
        PlatPumpMessages();
        EXPECT_EQ(::SendDlgItemMessageA(d, IDC_COMBO_DURATION, CB_GETCURSEL, 0, 0), 9);
        Click(d, IDC_BUTTON_SETDURATION);
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPTIME), "13:30:00");
        // The stop date picked in its calendar: the 7th, in the second
        // row's Thursday (January 2027 starts on a Friday).
        HWND stopDate = ::GetDlgItem(d, IDC_DATETIMEPICKER_STOPDATE);
        RECT rc{};
        ::GetClientRect(stopDate, &rc);
        // Six pixels in from the right edge is on the drop-down button, which opens the calendar
        // that is fetched next.
        PlatClickWindow(stopDate, rc.right - 6, rc.bottom / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        HWND cal = DateTime_GetMonthCal(stopDate);
        ASSERT_NE(cal, nullptr);
        RECT crc{};
        ::GetClientRect(cal, &crc);
        // The calendar is split into seven columns between margins of 4 pixels, and into nine
        // rows. The click goes to the middle of the fifth column, Thursday in a week starting on
        // Sunday, and of the second week, below two rows and 14 pixels of heading. A client area
        // of 148 by 160 gives cells of 20 by 16 and a click at 94, 70.
        int cell = (crc.right - 8) / 7;
        int row = (crc.bottom - 16) / 9;
        PlatClickWindow(cal, 4 + 4 * cell + cell / 2, 2 * row + 14 + row + row / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPDATE), "2027-01-07");
        Ok(d);
    });
    ASSERT_TRUE(CScheduleDialog::PromptSchedule(schedule, false));
    EXPECT_TRUE(schedule.GetStartOn());
    EXPECT_TRUE(schedule.GetStopOn());
    EXPECT_EQ(Of(schedule.GetStartTime()), CTime(2027, 1, 5, 9, 30, 0));
    // The calendar changed the date alone; the 13:30 from the duration stayed.
    EXPECT_EQ(Of(schedule.GetStopTime()), CTime(2027, 1, 7, 13, 30, 0));
}

// The close command is posted, not sent, so it is handled after the action has returned. The
// ticked start box must not reach the schedule.
TEST_F(ScheduleDialogTest, ACloseBoxCancels)
{
    CScheduler schedule;
    OnDialog([](HWND d) {
        Click(d, IDC_CHECK_SETSTART);
        ::PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_FALSE(CScheduleDialog::PromptSchedule(schedule, false));
    EXPECT_FALSE(schedule.GetStartOn());
}

// Central European time: summer time from the last Sunday of March, 02:00
// standard time, to the last Sunday of October, 03:00 summer time.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST_F(ScheduleDialogTest, AStartAcrossTheSpringChangeKeepsItsWallClockTime)
{
    // tzset makes the C library take up the new zone. Both calls have to come before any CTime is
    // built from local fields, or the seconds would be those of the old zone.
    setenv("TZ", kBerlin, 1);
    tzset();
    gNow = CTime(2026, 3, 28, 12, 0, 0); // winter time, the day before
    ASSERT_EQ(gNow.GetTime(), 1774695600); // 11:00 UTC
    CScheduler schedule;
    schedule.SetStartOn(true);
    Store(schedule.GetStartTime(), 2026, 3, 29, 10, 0, 0); // summer time
    OnDialog([](HWND d) {
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTDATE), "2026-03-29");
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTTIME), "10:00:00");
        // "1 Hour" is an hour of real time.
        Click(d, IDC_CHECK_SETSTOP);
        Click(d, IDC_BUTTON_SETDURATION);
        EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STOPTIME), "11:00:00");
        Ok(d);
    });
    ASSERT_TRUE(CScheduleDialog::PromptSchedule(schedule, false));
    CTime start = Of(schedule.GetStartTime());
    EXPECT_EQ(start.GetTime(), 1774771200); // 08:00 UTC: 10:00 summer time
    // From 12:00 to 10:00 the next day is 22 hours on the wall clock, but only 75600 seconds, 21
    // hours, really pass.
    EXPECT_EQ((start - gNow).GetTotalHours(), 21); // the night was an hour short

    // The schedule clock fires once, at that wall-clock time.
    CScheduleClock clock;
    int fired = 0;
    // Counts only the start notice and passes each message on to CListener, so the listener
    // otherwise behaves as usual.
    struct Counter : CListener {
        int* fired;
        bool ListenToMessage(LONG message, const void* p1, const void* p2) override
        {
            if (message == CScheduleClock::kScheduledStart)
                ++*fired;
            return CListener::ListenToMessage(message, p1, p2);
        }
    } counter;
    counter.fired = &fired;
    clock.AddListener(&counter);
    // Static, so that the lambda below can read it without a capture. TearDown removes the lambda
    // again.
    static CTime sClockNow;
    CScheduleClock::SetNowFunction([] { return sClockNow; });
    sClockNow = CTime(2026, 3, 29, 9, 0, 0); // an hour ahead on the wall clock
    clock.SetStartTime(start, true);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(clock.StartTimerOn());
    // Ten seconds ahead of the start is already close enough: the clock fires and turns its timer
    // off.
    sClockNow = CTime(2026, 3, 29, 9, 59, 50);
    clock.ProcessStartTimer();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(clock.StartTimerOn());
    // Now the start has passed, and processing again must not fire a second time.
    sClockNow = CTime(2026, 3, 29, 10, 0, 5);
    clock.ProcessStartTimer();
    EXPECT_EQ(fired, 1);
    // The counter was declared after the clock and is destroyed before it, so it is taken off the
    // clock while both still exist.
    clock.RemoveListener(&counter);
}

TEST_F(ScheduleDialogTest, TheNextFullHourIsTakenOnTheWallClock)
{
    setenv("TZ", kBerlin, 1);
    tzset();
    struct Case {
        CTime now;
        const char* date;
        const char* time;
    };
    // Built after tzset, so the fields are read in the Berlin zone. The first case would land on
    // 02:00, which is skipped, and so shows 03:00. The last carries from the seconds right up to
    // the year.
    const Case cases[] = {
        {CTime(2026, 3, 29, 1, 25, 30), "2026-03-29", "03:00:00"}, // 02:00 does not exist that night
        {CTime(2026, 10, 25, 1, 25, 30), "2026-10-25", "02:00:00"},
        {CTime(2026, 12, 31, 23, 59, 59), "2027-01-01", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        gNow = c.now;
        CScheduler schedule;
        OnDialog([&c](HWND d) {
            EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTDATE), c.date);
            EXPECT_EQ(Text(d, IDC_DATETIMEPICKER_STARTTIME), c.time);
            Click(d, IDCANCEL);
        });
        EXPECT_FALSE(CScheduleDialog::PromptSchedule(schedule, false));
    }
}

} // namespace
