// The date and time picker: its messages and formats, typing and stepping
// the fields, the mouse on fields, arrows and the drop-down calendar, and
// the notices to the parent.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/datetime.h"

#include "CommonControlsTestSupport.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    return st;
}

class DateTimePickerTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = CreateWindowExA(0, kTestClass, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg != WM_NOTIFY)
                return false;
            NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
            notices_.push_back(hdr->code);
            if (hdr->code == DTN_DATETIMECHANGE)
                changed_.push_back(reinterpret_cast<NMDATETIMECHANGE*>(lParam)->st);
            *result = 0;
            return true;
        });
    }
    void TearDown() override
    {
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    HWND Make(DWORD style, int width = 150)
    {
        HWND h = CreateWindowExA(0, DATETIMEPICK_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10,
                                 width, 22, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr,
                                 nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    static void Set(HWND h, SYSTEMTIME st) { ASSERT_TRUE(DateTime_SetSystemtime(h, GDT_VALID, &st)); }
    static SYSTEMTIME Get(HWND h)
    {
        SYSTEMTIME st{};
        EXPECT_EQ(DateTime_GetSystemtime(h, &st), static_cast<DWORD>(GDT_VALID));
        return st;
    }
    static std::string Text(HWND h)
    {
        char text[128] = {};
        GetWindowTextA(h, text, sizeof text);
        return text;
    }
    static void Type(const char* text)
    {
        PlatTypeText(text);
        PlatPumpMessages();
    }
    static void Key(UINT vk)
    {
        PlatPressKey(vk);
        PlatPumpMessages();
    }
    int Changes() const { return static_cast<int>(changed_.size()); }
    int Count(UINT code) const
    {
        int n = 0;
        for (UINT c : notices_)
            n += c == code;
        return n;
    }
    // The x of the middle of the first `before` characters' end and the
    // field that follows, in the control's font.
    static int TextX(HWND h, const char* before, const char* field)
    {
        HDC hdc = GetDC(h);
        HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE a{}, b{};
        GetTextExtentPoint32A(hdc, before, static_cast<int>(strlen(before)), &a);
        GetTextExtentPoint32A(hdc, field, static_cast<int>(strlen(field)), &b);
        SelectObject(hdc, old);
        ReleaseDC(h, hdc);
        return 4 + a.cx + b.cx / 2; // edge and margin
    }

    HWND parent_ = nullptr;
    std::vector<UINT> notices_;
    std::vector<SYSTEMTIME> changed_;
};

TEST_F(DateTimePickerTest, FormatsShowTheFixedForms)
{
    struct Case {
        DWORD style;
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {DTS_SHORTDATEFORMAT, nullptr, "2004-02-29"},
        {DTS_SHORTDATECENTURYFORMAT, nullptr, "2004-02-29"},
        {DTS_LONGDATEFORMAT, nullptr, "Sunday, February 29, 2004"},
        {DTS_TIMEFORMAT, nullptr, "13:05:09"},
        {DTS_SHORTDATEFORMAT, "dd'.'MM'.'yy hh':'mm tt", "29.02.04 01:05 PM"},
        {DTS_SHORTDATEFORMAT, "ddd d MMM yyyy 'o''clock' H", "Sun 29 Feb 2004 o'clock 13"},
        {DTS_TIMEFORMAT, "h:m:s t", "1:5:9 P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        HWND h = Make(c.style, 250);
        if (c.format) {
            ASSERT_TRUE(SendMessageA(h, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(c.format)));
        }
        Set(h, Time(2004, 2, 29, 13, 5, 9));
        EXPECT_EQ(Text(h), c.shown);
        EXPECT_EQ(Get(h).wDayOfWeek, 0); // a Sunday
        DestroyWindow(h);
    }
    EXPECT_EQ(Changes(), 0); // setting the time tells nobody
}

TEST_F(DateTimePickerTest, RefusesImpossibleTimesAndHoldsTheRange)
{
    HWND h = Make(DTS_SHORTDATEFORMAT);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(Get(h).wYear, now.wYear); // a new picker holds the current time
    Set(h, Time(2026, 6, 15, 10));
    const SYSTEMTIME bad[] = {Time(2026, 2, 29), Time(2026, 13, 1), Time(2026, 4, 31), Time(2026, 1, 1, 24),
                              Time(1600, 12, 31), Time(10000, 1, 1), Time(2026, 0, 1)};
    for (SYSTEMTIME st : bad)
        EXPECT_FALSE(DateTime_SetSystemtime(h, GDT_VALID, &st));
    EXPECT_EQ(Text(h), "2026-06-15");
    EXPECT_FALSE(DateTime_SetSystemtime(h, GDT_NONE, nullptr)); // no check box

    SYSTEMTIME range[2] = {Time(2026, 1, 1), Time(2026, 12, 31, 23, 59, 59)};
    ASSERT_TRUE(SendMessageA(h, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
    Set(h, Time(2027, 5, 5));
    EXPECT_EQ(Text(h), "2026-12-31");
    SYSTEMTIME back[2] = {};
    EXPECT_EQ(SendMessageA(h, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(back)), GDTR_MIN | GDTR_MAX);
    EXPECT_EQ(back[0].wYear, 2026);
    // Stepping past the range stops at its end.
    SetFocus(h);
    Key(VK_UP);
    EXPECT_EQ(Text(h), "2026-12-31");

    HWND none = Make(DTS_SHOWNONE | DTS_SHORTDATEFORMAT);
    EXPECT_TRUE(DateTime_SetSystemtime(none, GDT_NONE, nullptr));
    SYSTEMTIME st{};
    EXPECT_EQ(DateTime_GetSystemtime(none, &st), static_cast<DWORD>(GDT_NONE));
    SetFocus(none);
    Key(VK_SPACE);
    EXPECT_EQ(DateTime_GetSystemtime(none, &st), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(Changes(), 1);
}

TEST_F(DateTimePickerTest, KeysStepMoveAndTypeTheFields)
{
    HWND h = Make(DTS_SHORTDATEFORMAT);
    Set(h, Time(2026, 1, 31, 8, 30, 0));
    SetFocus(h);
    PlatPumpMessages();
    Key(VK_UP); // the year is selected first
    EXPECT_EQ(Text(h), "2027-01-31");
    Key(VK_LEFT); // stays on the first field
    Key(VK_RIGHT);
    Key(VK_DOWN); // January wraps to December, the year stays
    EXPECT_EQ(Text(h), "2027-12-31");
    Key(VK_UP);
    Key(VK_UP); // February: the 31st becomes the 28th
    EXPECT_EQ(Text(h), "2027-02-28");
    Key(VK_RIGHT);
    Key(VK_UP); // the day wraps within the month
    EXPECT_EQ(Text(h), "2027-02-01");
    Key(VK_END);
    EXPECT_EQ(Text(h), "2027-02-28");
    Key(VK_HOME);
    EXPECT_EQ(Text(h), "2027-02-01");
    EXPECT_EQ(Changes(), 7);
    EXPECT_EQ(Get(h).wHour, 8); // the time of day is kept

    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"20280229", "2028-02-29"},  // a full field moves on
        {"2029-3-7", "2029-03-07"},  // the separator moves on too
        {"26\t", "2026-02-01"},      // two digits: 2026 (taken as the focus leaves)
        {"45-", "1945-02-01"},
        {"2026431", "2026-04-30"},   // the day held in its month
        {"202609", "2026-09-01"},    // "0" waits for a second digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetFocus(h);
        Key(VK_LEFT); // back to the year
        Key(VK_LEFT);
        Set(h, Time(2027, 2, 1));
        std::string typed = c.typed;
        bool leave = !typed.empty() && typed.back() == '\t';
        if (leave)
            typed.pop_back();
        Type(typed.c_str());
        if (leave) {
            SetFocus(parent_);
            PlatPumpMessages();
        }
        EXPECT_EQ(Text(h), c.shown);
    }
}

TEST_F(DateTimePickerTest, TimePickerTypesStepsAndItsArrowsStep)
{
    HWND h = Make(DTS_TIMEFORMAT);
    Set(h, Time(2026, 12, 27, 14, 5, 59));
    SetFocus(h);
    PlatPumpMessages();
    Type("7"); // no second digit fits after 7: taken, on to the minutes
    EXPECT_EQ(Text(h), "07:05:59");
    Type("4");
    Type("5");
    Key(VK_UP); // the seconds wrap without carrying
    EXPECT_EQ(Text(h), "07:45:00");
    EXPECT_EQ(Get(h).wDay, 27);
    Type("99"); // each 9 is a whole entry
    EXPECT_EQ(Text(h), "07:45:09");

    // The arrows at the right step the selected field.
    RECT rc{};
    GetClientRect(h, &rc);
    int arrowX = rc.right - 6;
    Key(VK_LEFT); // minutes
    PlatClickWindow(h, arrowX, 4, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(Text(h), "07:46:09");
    PlatClickWindow(h, arrowX, rc.bottom - 4, PLAT_BUTTON_LEFT);
    PlatClickWindow(h, arrowX, rc.bottom - 4, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(Text(h), "07:44:09");
    // Held down, the arrow repeats; released, it stops.
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrowX, 4));
    PlatMoveMouseTo(h, arrowX, 4);
    ASSERT_TRUE(PumpUntil([&] { return Text(h) == "07:47:09"; }));
    PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(arrowX, 4));
    PumpFor(250);
    EXPECT_EQ(Text(h), "07:47:09");
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Text(h), "07:44:09");

    // A click on a field selects it.
    PlatClickWindow(h, TextX(h, "", "07"), rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    Key(VK_DOWN);
    EXPECT_EQ(Text(h), "06:44:09");
    PlatClickWindow(h, TextX(h, "06:44:", "09"), rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    Key(VK_END);
    Type("3");
    Key(VK_RIGHT); // "3" is taken as the field is left
    EXPECT_EQ(Text(h), "06:44:03");

    // AM and PM in a twelve-hour format.
    SendMessageA(h, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("hh':'mm tt"));
    EXPECT_EQ(Text(h), "06:44 AM");
    PlatClickWindow(h, TextX(h, "06:44 ", "AM"), rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    Type("p");
    EXPECT_EQ(Text(h), "06:44 PM");
    EXPECT_EQ(Get(h).wHour, 18);
}

TEST_F(DateTimePickerTest, TheCalendarPicksADayByMouseAndKeys)
{
    TempFolder folder("dtp");
    HWND h = Make(DTS_SHORTDATEFORMAT);
    Set(h, Time(2026, 12, 10, 21, 15, 0));
    RECT rc{};
    GetClientRect(h, &rc);
    EXPECT_EQ(DateTime_GetMonthCal(h), nullptr);
    PlatClickWindow(h, rc.right - 6, rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    HWND cal = DateTime_GetMonthCal(h);
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(IsWindowVisible(cal));
    EXPECT_EQ(Count(DTN_DROPDOWN), 1);
    EXPECT_TRUE(SaveWindowShot(cal, folder, "DateTimeCalendar.png"));
    KeepWindowShot(parent_, "DateTimePicker.png");

    // The grid: seven columns of days under the title and the day names.
    RECT crc{};
    GetClientRect(cal, &crc);
    int cell = (crc.right - 8) / 7;
    int row = (crc.bottom - 16) / 9;
    int top = 2 * row + 14;
    auto clickDay = [&](int r, int c) {
        PlatClickWindow(cal, 4 + c * cell + cell / 2, top + r * row + row / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
    };
    // December 2026 starts on a Tuesday: the first row begins with
    // November 29; row 4, column 0 is December 27.
    clickDay(4, 0);
    EXPECT_EQ(DateTime_GetMonthCal(h), nullptr);
    EXPECT_EQ(Text(h), "2026-12-27");
    EXPECT_EQ(Get(h).wHour, 21); // the time stays
    EXPECT_EQ(Count(DTN_CLOSEUP), 1);
    EXPECT_EQ(Changes(), 1);

    // The title's right arrow shows January; its last row's trailing days
    // are February's.
    PlatClickWindow(h, rc.right - 6, rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    cal = DateTime_GetMonthCal(h);
    ASSERT_NE(cal, nullptr);
    GetClientRect(cal, &crc);
    PlatClickWindow(cal, crc.right - 10, 4 + row / 2 + 3, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    clickDay(0, 4); // January 2027 starts on a Friday: row 0, column 4 is Thursday December 31
    EXPECT_EQ(Text(h), "2026-12-31");

    // A click outside closes it and changes nothing.
    PlatClickWindow(h, rc.right - 6, rc.bottom / 2, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    ASSERT_NE(DateTime_GetMonthCal(h), nullptr);
    PlatClickWindow(parent_, 300, 250, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(DateTime_GetMonthCal(h), nullptr);
    EXPECT_EQ(Text(h), "2026-12-31");

    // Keys: F4 opens, arrows move by days and weeks, Enter picks, Esc
    // closes without a change.
    SetFocus(h);
    Key(VK_F4);
    ASSERT_NE(DateTime_GetMonthCal(h), nullptr);
    Key(VK_RIGHT);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(Text(h), "2027-01-08");
    Key(VK_F4);
    Key(VK_NEXT);
    Key(VK_ESCAPE);
    EXPECT_EQ(DateTime_GetMonthCal(h), nullptr);
    EXPECT_EQ(Text(h), "2027-01-08");
    EXPECT_EQ(Changes(), 3);

    // A time picker has no calendar.
    HWND t = Make(DTS_TIMEFORMAT);
    SetFocus(t);
    Key(VK_F4);
    EXPECT_EQ(DateTime_GetMonthCal(t), nullptr);
}

TEST_F(DateTimePickerTest, AParentMayDestroyThePickerInsideItsNotice)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        HWND h = Make(DTS_SHORTDATEFORMAT);
        Set(h, Time(2026, 12, 10));
        Recorder::Get().On(parent_, [h](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == DTN_DATETIMECHANGE)
                DestroyWindow(h);
            *result = 0;
            return msg == WM_NOTIFY;
        });
        SetFocus(h);
        PlatPumpMessages();
        if (way == 0) {
            Key(VK_UP);
        } else if (way == 1) {
            Type("2030");
        } else {
            Key(VK_F4);
            Key(VK_RIGHT);
            Key(VK_RETURN);
        }
        EXPECT_FALSE(IsWindow(h));
    }
}

} // namespace
