// The "SysDateTimePick32" class: a line of date and time fields edited in
// place, with a drop-down calendar or up-down arrows, and the notices to
// the parent.
#include "CommonControlsInternal.h"
#include "plat/user/datetime.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platctl {
namespace {

// Runs the date and time picker: a format string is parsed into fields, which are drawn from one
// SYSTEMTIME and edited in place by keys or mouse. Typed digits wait in a buffer until Commit
// turns them into a field value. Commits, steps and calendar picks end in Change, which holds the
// time in range and notifies the parent. The drop-down calendar is a separate popup window with
// its own state, which points back at its picker and works under mouse capture. A notice may
// destroy the picker; its record outlives the running calls, and Get then answers null.
constexpr int kEdge = 2; // the sunken edge drawn inside a control without a border
// A year outside these limits is refused when a program sets it and clamped when the user types or
// steps to it.
constexpr WORD kMinYear = 1601;
constexpr WORD kMaxYear = 9999;
constexpr const char* kCalendarClass = "ZkDateTimeCalendar";
// A held arrow steps again after the first delay, then at the repeat rate.
constexpr UINT_PTR kRepeatTimer = 1;
// In milliseconds, as SetTimer takes them: a held arrow steps at once, then after about 400, 500,
// 600 ms and so on.
constexpr UINT kRepeatDelay = 400;
constexpr UINT kRepeatRate = 100;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// ----------------------------------------------------------------- calendar

bool Leap(int y)
{
    // 1900 is divisible by 100 but not by 400 and is no leap year; 2000 is one.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 answers 0 instead of indexing past the table.
    if (m < 1 || m > 12)
        return 0;
    return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a Gregorian date, and back.
long long DaysFromCivil(int y, int m, int d)
{
    // January and February count as the last months of the year before. The leap day then ends a
    // year that starts in March and needs no case of its own.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // (153 * mp + 2) / 5 is the number of days before month mp counted from March: 0, 31, 61, 92
    // for March to June. 1970-01-01 gives yoe 369, doy 306 and doe 135080 in era 4, and 4 * 146097
    // + 135080 - 719468 is 0.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int* y, int* m, int* d)
{
    z += 719468;
    // An era is 400 years or 146097 days. Taking 146096 off a negative count makes the division
    // round down instead of toward zero.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // The leap days are taken out so that dividing by 365 gives the year of the era: for
    // 1970-01-01, (135080 - 92 + 3 - 0) / 365 is 369.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

int DayOfWeek(int y, int m, int d)
{
    long long days = DaysFromCivil(y, m, d);
    // The remainder of a negative count is negative, so 7 is added: 1969-12-31 is day -1, and (-1
    // + 7 + 4) % 7 is 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
}

bool ValidTime(const SYSTEMTIME& st)
{
    // The month is tested before DaysIn uses it. wDayOfWeek is not looked at, because Normalize
    // works it out from the date.
    return st.wYear >= kMinYear && st.wYear <= kMaxYear && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysIn(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
           st.wMilliseconds < 1000;
}

// Orders two times down to the second. The weekday and the milliseconds take no part, so a
// difference there alone causes no change notice.
int Compare(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const WORD x[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond};
    const WORD y[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond};
    for (int i = 0; i < 6; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

// Needed after the date changes: the weekday field is drawn from wDayOfWeek, which SetField leaves
// alone.
void Normalize(SYSTEMTIME& st)
{
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
    st.wMilliseconds = 0;
}

// ------------------------------------------------------------------ format

enum FieldKind { kLiteral, kYear, kMonth, kDay, kWeekDay, kHour12, kHour24, kMinute, kSecond, kAmPm };

// One piece of the line: "yyyy'-'MM" gives a kYear of width 4, a kLiteral holding the dash and a
// kMonth of width 2.
struct Field {
    FieldKind kind = kLiteral;
    int width = 0; // how many letters
    std::string text; // literal text
};

bool Editable(const Field& f)
{
    // The weekday follows from the date, so it can be neither selected nor typed into.
    return f.kind != kLiteral && f.kind != kWeekDay;
}

// Turns a run of one format letter into a field as wide as the run is long, and quoted text or
// other characters into literals. "h 'o''clock'" gives a kHour12 and the single literal "
// o'clock".
std::vector<Field> ParseFormat(const char* format)
{
    std::vector<Field> fields;
    // Neighbouring literals are joined, so Char finds the whole separator in the one field after
    // the selected one.
    auto literal = [&fields](const std::string& text) {
        if (text.empty())
            return;
        if (!fields.empty() && fields.back().kind == kLiteral)
            fields.back().text += text;
        else
            fields.push_back(Field{kLiteral, 0, text});
    };
    const char* p = format ? format : "";
    while (*p) {
        char c = *p;
        if (c == '\'' && p[1] == '\'') { // '' outside quotes is a quote
            literal(std::string(1, '\''));
            p += 2;
            continue;
        }
        if (c == '\'') {
            ++p;
            std::string text;
            // Inside quotes a doubled quote stands for one; a quote that is never closed takes the
            // rest of the format as text.
            while (*p) {
                if (*p == '\'') {
                    if (p[1] == '\'') {
                        text += '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                text += *p++;
            }
            literal(text);
            continue;
        }
        // c is not NUL, so the run stops at the end of the string at the latest, and n is at least
        // 1, so p moves on.
        int n = 0;
        while (p[n] == c)
            ++n;
        Field f;
        f.width = n;
        switch (c) {
        case 'y': f.kind = kYear; break;
        case 'M': f.kind = kMonth; break;
        case 'd': f.kind = n >= 3 ? kWeekDay : kDay; break;
        case 'h': f.kind = kHour12; break;
        case 'H': f.kind = kHour24; break;
        case 'm': f.kind = kMinute; break;
        case 's': f.kind = kSecond; break;
        case 't': f.kind = kAmPm; break;
        default: f.kind = kLiteral; break;
        }
        if (f.kind == kLiteral) {
            literal(std::string(p, static_cast<size_t>(n)));
        } else {
            // Longer runs than a field has forms for are cut: a year to 5 letters, a month or
            // weekday name to 4, the others to 2, so HHH reads as HH.
            if (f.width > (f.kind == kYear ? 5 : (f.kind == kMonth || f.kind == kWeekDay) ? 4 : 2))
                f.width = f.kind == kYear ? 5 : (f.kind == kMonth || f.kind == kWeekDay) ? 4 : 2;
            fields.push_back(f);
        }
        p += n;
    }
    return fields;
}

const char* StyleFormat(DWORD style)
{
    // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so the whole mask is
    // compared; otherwise a date picker with arrows would show a time.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        return "HH':'mm':'ss";
    if (style & DTS_LONGDATEFORMAT)
        return (style & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT ? "yyyy'-'MM'-'dd"
                                                                                   : "dddd', 'MMMM dd', 'yyyy";
    return "yyyy'-'MM'-'dd";
}

std::string Padded(int value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    return buf;
}

// st must hold a valid month, which indexes the name table directly. The width is a minimum: 15:00
// reads "3" with h and "03" with hh.
std::string FieldText(const Field& f, const SYSTEMTIME& st)
{
    switch (f.kind) {
    case kLiteral: return f.text;
    case kYear:
        // 2024 reads "4" with one letter, "24" with two and "2024" with more.
        if (f.width == 1)
            return std::to_string(st.wYear % 10);
        if (f.width == 2)
            return Padded(st.wYear % 100, 2);
        return Padded(st.wYear, 4);
    case kMonth:
        if (f.width >= 4)
            return kMonthNames[st.wMonth - 1];
        if (f.width == 3)
            return std::string(kMonthNames[st.wMonth - 1], 3);
        return Padded(st.wMonth, f.width);
    case kDay: return Padded(st.wDay, f.width);
    case kWeekDay: return f.width >= 4 ? kDayNames[st.wDayOfWeek % 7] : std::string(kDayNames[st.wDayOfWeek % 7], 3);
    // Hours 0 and 12 both read 12, and 13 reads 1.
    case kHour12: return Padded(st.wHour % 12 == 0 ? 12 : st.wHour % 12, f.width);
    case kHour24: return Padded(st.wHour, f.width);
    case kMinute: return Padded(st.wMinute, f.width);
    case kSecond: return Padded(st.wSecond, f.width);
    case kAmPm: return f.width >= 2 ? (st.wHour < 12 ? "AM" : "PM") : (st.wHour < 12 ? "A" : "P");
    }
    return std::string();
}

// The most digits a field takes, and its largest value.
int MaxDigits(const Field& f)
{
    // A year of one or two letters takes two digits, which Commit widens to a full year.
    return f.kind == kYear && f.width >= 3 ? 4 : 2;
}

// The day's limit depends on the year and month in st, so pass the time being edited. AM/PM gets 0
// here; the callers that step or set it handle it themselves.
int FieldMax(const Field& f, const SYSTEMTIME& st)
{
    switch (f.kind) {
    case kYear: return kMaxYear;
    case kMonth: return 12;
    case kDay: return DaysIn(st.wYear, st.wMonth);
    case kHour12: return 12;
    case kHour24: return 23;
    case kMinute:
    case kSecond: return 59;
    default: return 0;
    }
}

// ------------------------------------------------------------------- state

struct DtpState {
    // Stays a valid time while none is set, so checking the box again brings it back.
    SYSTEMTIME st{};
    bool none = false; // DTS_SHOWNONE unchecked
    // GDTR_MIN and GDTR_MAX bits: which of the two range entries count.
    DWORD rangeFlags = 0;
    SYSTEMTIME range[2]{};
    std::string format; // empty: the style's
    std::vector<Field> fields;
    // -1 when the format has no editable field, which has to be tested before indexing.
    int cur = -1; // the selected field (an index into fields)
    // Digits not yet committed; st keeps its old value until Commit.
    std::string typed;
    HFONT font = nullptr;
    HFONT calendarFont = nullptr;
    // Indexed by the MCSC_ values; CLR_DEFAULT leaves the system colour in use.
    COLORREF colors[6] = {};
    // Created at the first opening, hidden and shown again after that, and destroyed in
    // WM_DESTROY.
    HWND calendar = nullptr;
    // Cleared before the capture is released, so that the calendar's WM_CAPTURECHANGED does not
    // close it a second time.
    bool dropped = false;
    int pressedArrow = 0; // 1 up, -1 down while held
    bool advanced = false; // the field was entered as the one before filled
};

struct CalendarState {
    // Null until OpenCalendar fills it in.
    HWND picker = nullptr;
    // year and month are the page shown and sel is the highlighted day; the title arrows turn the
    // page without moving sel.
    int year = 2000;
    int month = 1;
    SYSTEMTIME sel{};
};

// The states live in depth-counted records, so a picker its parent
// destroys from inside a notice keeps its state until its calls are done;
// Get answers null from then on.
DtpState* Get(HWND hwnd)
{
    ControlRecord<DtpState>* r = State<ControlRecord<DtpState>>(hwnd);
    return r && !r->dead ? &r->state : nullptr;
}

bool IsUpDown(HWND hwnd)
{
    return (WindowStyle(hwnd) & DTS_UPDOWN) != 0;
}

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Parses the format anew and drops half-typed digits. The selection keeps its index if an editable
// field is still there, else it goes to the first editable one.
void Reformat(HWND hwnd, DtpState& s)
{
    s.fields = ParseFormat(s.format.empty() ? StyleFormat(WindowStyle(hwnd)) : s.format.c_str());
    s.typed.clear();
    if (s.cur >= static_cast<int>(s.fields.size()) || (s.cur >= 0 && !Editable(s.fields[static_cast<size_t>(s.cur)])))
        s.cur = -1;
    if (s.cur < 0)
        for (size_t i = 0; i < s.fields.size(); ++i)
            if (Editable(s.fields[i])) {
                s.cur = static_cast<int>(i);
                break;
            }
}

// The time held in the range and the calendar's limits.
void Clamp(DtpState& s, SYSTEMTIME& st)
{
    // A time outside is replaced by the whole limit, clock time included: with a minimum of
    // 2024-05-10 12:00:00, 08:30:00 on that day becomes 12:00:00.
    if ((s.rangeFlags & GDTR_MIN) && Compare(st, s.range[0]) < 0)
        st = s.range[0];
    if ((s.rangeFlags & GDTR_MAX) && Compare(st, s.range[1]) > 0)
        st = s.range[1];
    Normalize(st);
}

void NotifyChange(HWND hwnd, DtpState& s)
{
    NMDATETIMECHANGE nm{};
    nm.dwFlags = s.none ? GDT_NONE : GDT_VALID;
    // Filled in even with GDT_NONE; dwFlags tells the parent whether the time counts.
    nm.st = s.st;
    NotifyParent(hwnd, DTN_DATETIMECHANGE, &nm.nmhdr);
}

// Puts a new time in place as the user's change: held in range, shown,
// and the parent told when it differs.
void Change(HWND hwnd, DtpState& s, SYSTEMTIME st)
{
    Clamp(s, st);
    // Compared after clamping, so a step against a range limit tells the parent nothing. Leaving
    // the unchecked state counts as a change even when the time is the same.
    bool changed = Compare(st, s.st) != 0 || s.none;
    s.st = st;
    s.none = false;
    Redraw(hwnd);
    // Sent last, so a handler that asks for the time gets the new one. The picker may be gone
    // afterwards.
    if (changed)
        NotifyChange(hwnd, s);
}

// The field's value set, other fields kept in step (the day in its month).
void SetField(SYSTEMTIME& st, const Field& f, int value)
{
    switch (f.kind) {
    case kYear: st.wYear = static_cast<WORD>(value); break;
    case kMonth: st.wMonth = static_cast<WORD>(value); break;
    case kDay: st.wDay = static_cast<WORD>(value); break;
    // Keeps the half of the day: at 14:00 a 3 gives 15 and a 12 gives 12, while in the morning a
    // 12 gives 0.
    case kHour12: st.wHour = static_cast<WORD>((value % 12) + (st.wHour >= 12 ? 12 : 0)); break;
    case kHour24: st.wHour = static_cast<WORD>(value); break;
    case kMinute: st.wMinute = static_cast<WORD>(value); break;
    case kSecond: st.wSecond = static_cast<WORD>(value); break;
    // value is 1 for PM and 0 for AM: hour 9 becomes 21, and 21 becomes 9.
    case kAmPm: st.wHour = static_cast<WORD>(value ? (st.wHour % 12) + 12 : st.wHour % 12); break;
    default: break;
    }
    // Changing the month of 31 January to 2 gives 28 or 29 February. Without this the date would
    // not exist and the weekday would be wrong.
    int last = DaysIn(st.wYear, st.wMonth);
    if (st.wDay > last)
        st.wDay = static_cast<WORD>(last);
}

// The counterpart of SetField for editable fields: what it answers, SetField can put back
// unchanged.
int FieldValue(const SYSTEMTIME& st, const Field& f)
{
    switch (f.kind) {
    case kYear: return st.wYear;
    case kMonth: return st.wMonth;
    case kDay: return st.wDay;
    case kHour12: return st.wHour % 12 == 0 ? 12 : st.wHour % 12;
    case kHour24: return st.wHour;
    case kMinute: return st.wMinute;
    case kSecond: return st.wSecond;
    case kAmPm: return st.wHour >= 12 ? 1 : 0;
    default: return 0;
    }
}

// The typed digits as a number (at most four of them).
int Digits(const std::string& typed)
{
    int v = 0;
    for (char c : typed)
        v = v * 10 + (c - '0');
    return v;
}

// Hours of the 24-hour clock, minutes and seconds may be 0, but a month, day or 12-hour hour may
// not, which is why Commit drops "00" typed there.
int FieldMin(const Field& f)
{
    switch (f.kind) {
    case kYear: return kMinYear;
    case kMonth:
    case kDay:
    case kHour12: return 1;
    default: return 0;
    }
}

// Takes what was typed into the selected field.
void Commit(HWND hwnd, DtpState& s)
{
    if (s.typed.empty() || s.cur < 0)
        return;
    const Field& f = s.fields[static_cast<size_t>(s.cur)];
    int value = Digits(s.typed);
    size_t digits = s.typed.size();
    // Emptied before Change, because a handler of its notice can lead back here and would commit
    // the same digits again.
    s.typed.clear();
    // One or two digits mean a nearby year: 29 gives 2029 and 30 gives 1930. Three are taken as
    // they stand, so 123 is below the minimum and becomes 1601.
    if (f.kind == kYear && digits <= 2)
        value += value < 30 ? 2000 : 1900;
    SYSTEMTIME st = s.st;
    int low = FieldMin(f);
    int high = FieldMax(f, st);
    if (value < low) {
        if (f.kind != kYear) {
            Redraw(hwnd); // nothing taken
            return;
        }
        value = low;
    }
    // 39 typed as a day of March becomes 31.
    if (value > high)
        value = high;
    SetField(st, f, value);
    Change(hwnd, s, st);
}

// Commits first, so digits typed for the old field do not end up in the new one. The index is
// checked after that, since the notice's handler may have set another format.
void Select(HWND hwnd, DtpState& s, int index)
{
    Commit(hwnd, s);
    if (index >= 0 && index < static_cast<int>(s.fields.size()) && Editable(s.fields[static_cast<size_t>(index)]))
        s.cur = index;
    Redraw(hwnd);
}

// Skips literals and the weekday in the direction of step. With no editable field left that way
// the selection stays and the digits are still committed.
void MoveField(HWND hwnd, DtpState& s, int step)
{
    for (int i = s.cur + step; i >= 0 && i < static_cast<int>(s.fields.size()); i += step)
        if (Editable(s.fields[static_cast<size_t>(i)])) {
            Select(hwnd, s, i);
            return;
        }
    Commit(hwnd, s);
}

// Moves the selected field by delta and wraps without carrying: minute 59 up gives 0 and the hour
// stays. The year stops at its limits instead, and AM/PM flips in either direction.
void Step(HWND hwnd, DtpState& s, int delta)
{
    // Pending digits count first: typing 1 in a month field and stepping up gives 2.
    Commit(hwnd, s);
    if (s.cur < 0)
        return;
    const Field& f = s.fields[static_cast<size_t>(s.cur)];
    SYSTEMTIME st = s.st;
    int value = FieldValue(st, f);
    if (f.kind == kAmPm) {
        value = 1 - value;
    } else if (f.kind == kYear) {
        value += delta;
        if (value < kMinYear)
            value = kMinYear;
        if (value > kMaxYear)
            value = kMaxYear;
    } else {
        int low = FieldMin(f);
        int high = FieldMax(f, st);
        value += delta;
        if (value > high)
            value = low;
        if (value < low)
            value = high;
    }
    SetField(st, f, value);
    Change(hwnd, s, st);
}

// Sets the smallest or largest value of the selected field: the last day in February 2024 is 29,
// and for AM/PM the two ends are AM and PM.
void StepToEnd(HWND hwnd, DtpState& s, bool last)
{
    Commit(hwnd, s);
    if (s.cur < 0)
        return;
    const Field& f = s.fields[static_cast<size_t>(s.cur)];
    SYSTEMTIME st = s.st;
    int value = f.kind == kAmPm ? (last ? 1 : 0) : (last ? FieldMax(f, st) : FieldMin(f));
    SetField(st, f, value);
    Change(hwnd, s, st);
}

void TypeDigit(HWND hwnd, DtpState& s, char c)
{
    if (s.cur < 0)
        return;
    const Field& f = s.fields[static_cast<size_t>(s.cur)];
    if (f.kind == kAmPm) {
        MessageBeep(0);
        return;
    }
    // The digit goes into the buffer only; the time changes once the field is full or something
    // else commits it.
    s.typed += c;
    int value = Digits(s.typed);
    int digits = MaxDigits(f);
    // Full means that no further digit fits: 2 in a month field is done at once because 20 is over
    // 12, while 1 waits for a possible 10 to 12. A lone 0 waits so that 07 can be typed, and a
    // year waits for all its digits.
    bool full = static_cast<int>(s.typed.size()) >= digits ||
                (f.kind != kYear && value * 10 > FieldMax(f, s.st) && value > 0);
    Redraw(hwnd);
    if (!full)
        return;
    Commit(hwnd, s);
    DtpState* now = Get(hwnd); // the parent may have done anything
    if (!now)
        return;
    int before = now->cur;
    MoveField(hwnd, *now, 1);
    // Set only after a real move; in the last field the selection stays and there is no separator
    // to swallow.
    if ((now = Get(hwnd)) != nullptr)
        now->advanced = now->cur != before;
}

// ------------------------------------------------------------------ layout

struct Layout {
    RECT inner{};
    RECT check{};  // DTS_SHOWNONE
    RECT button{}; // drop-down button, or both arrows
    RECT up{}, down{};
    int textLeft = 0;
};

// Works out the parts in client coordinates from the current size and style. Nothing is stored, so
// painting and hit testing agree as long as both come here.
Layout MakeLayout(HWND hwnd)
{
    Layout l;
    GetClientRect(hwnd, &l.inner);
    // Paint draws a sunken edge inside a control without a border, and the parts have to keep
    // clear of it.
    if (!HasControlBorder(hwnd))
        InflateRect(&l.inner, -kEdge, -kEdge);
    int h = l.inner.bottom - l.inner.top;
    int bw = GetSystemMetrics(SM_CXVSCROLL);
    // A scroll bar's width, unless that is more than 4 pixels over the height: 17 in a height of
    // 10 becomes 10. A height of 4 or less falls back to 16.
    if (bw <= 0 || bw > h + 4)
        bw = h > 4 ? h : 16;
    l.button = RECT{l.inner.right - bw, l.inner.top, l.inner.right, l.inner.bottom};
    // With an odd height the lower arrow gets the spare row: 17 splits into 8 and 9.
    l.up = RECT{l.button.left, l.button.top, l.button.right, l.button.top + h / 2};
    l.down = RECT{l.button.left, l.up.bottom, l.button.right, l.button.bottom};
    l.textLeft = l.inner.left + 2;
    if (WindowStyle(hwnd) & DTS_SHOWNONE) {
        // At most 13 pixels, else 2 free above and below: a height of 21 gives 13, one of 15 gives
        // 11.
        int size = h - 4 > 13 ? 13 : h - 4;
        l.check = RECT{l.inner.left + 2, l.inner.top + (h - size) / 2, l.inner.left + 2 + size,
                       l.inner.top + (h - size) / 2 + size};
        l.textLeft = l.check.right + 4;
    }
    return l;
}

// The left edge of each field and the right edge of the last, in pixels.
std::vector<int> FieldEdges(HDC hdc, const DtpState& s, int left)
{
    // Holds one entry more than there are fields, so edges[i + 1] exists for the last one. Widths
    // come from the stored time and not from digits being typed, so later fields stay in place
    // during typing.
    std::vector<int> edges;
    int x = left;
    for (const Field& f : s.fields) {
        edges.push_back(x);
        std::string text = FieldText(f, s.st);
        SIZE size{};
        GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
        x += size.cx;
    }
    edges.push_back(x);
    return edges;
}

// Built from the stored time: uncommitted digits are not in it, and an unchecked picker still
// answers its last time.
std::string ShownText(const DtpState& s)
{
    std::string text;
    for (const Field& f : s.fields)
        text += FieldText(f, s.st);
    return text;
}

// Answers -1 without a DC or an editable field.
int FieldAt(HWND hwnd, const DtpState& s, int x)
{
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return -1;
    HGDIOBJ old = SelectObject(hdc, ControlFont(s.font));
    std::vector<int> edges = FieldEdges(hdc, s, MakeLayout(hwnd).textLeft);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    // The editable field under x, else the nearest one before it, else after.
    int best = -1;
    for (size_t i = 0; i < s.fields.size(); ++i) {
        if (!Editable(s.fields[i]))
            continue;
        // Left of the first editable field that one is taken. In "yyyy'-'MM" a click on the dash
        // picks the year, and one past the end picks the month.
        if (x >= edges[i] || best < 0)
            best = static_cast<int>(i);
        if (x < edges[i + 1])
            break;
    }
    return best;
}

void Paint(HWND hwnd, HDC hdc, const DtpState& s)
{
    RECT client;
    GetClientRect(hwnd, &client);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(s.font));
    HBRUSH brush = nullptr;
    // The parent is asked as for an edit control, or as for a static one when disabled. Its brush
    // fills the control and the text colour it set on the DC is kept.
    if (HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageA(parent, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                      reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    if (!brush) {
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        brush = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    FillRect(hdc, &client, brush);
    if (!HasControlBorder(hwnd)) {
        RECT edge = client;
        DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    Layout l = MakeLayout(hwnd);
    if (WindowStyle(hwnd) & DTS_SHOWNONE) {
        RECT box = l.check;
        DrawFrameControl(hdc, &box, DFC_BUTTON,
                         DFCS_BUTTONCHECK | (s.none ? 0 : DFCS_CHECKED) | (enabled ? 0 : DFCS_INACTIVE));
    }
    // Read back because the parent may have set it, and needed again for the fields drawn after
    // the highlighted one.
    COLORREF text = GetTextColor(hdc);
    if (s.none && enabled)
        text = GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(hdc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    int y = l.inner.top + (l.inner.bottom - l.inner.top - tm.tmHeight) / 2;
    // Without the focus, or unchecked, no field is highlighted and typed digits are not shown.
    bool focused = GetFocus() == hwnd && enabled && !s.none;
    RECT clip = l.inner;
    // Ends at the button, so a long date in a narrow control does not run over it.
    clip.right = l.button.left;
    std::vector<int> edges = FieldEdges(hdc, s, l.textLeft);
    for (size_t i = 0; i < s.fields.size(); ++i) {
        std::string shown = FieldText(s.fields[i], s.st);
        bool selected = focused && static_cast<int>(i) == s.cur;
        if (selected && !s.typed.empty())
            shown = s.typed;
        // Measured on what is shown, so the highlight fits the typed digits and not the stored
        // value.
        SIZE size{};
        GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &size);
        if (selected) {
            RECT sel{edges[i], y, edges[i] + size.cx, y + tm.tmHeight};
            if (sel.right > clip.right)
                sel.right = clip.right;
            FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(hdc, text);
        }
        ExtTextOutA(hdc, edges[i], y, ETO_CLIPPED, &clip, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
    }
    SetTextColor(hdc, text);
    UINT off = enabled ? 0 : DFCS_INACTIVE;
    if (IsUpDown(hwnd)) {
        RECT up = l.up, down = l.down;
        DrawFrameControl(hdc, &up, DFC_SCROLL, DFCS_SCROLLUP | off | (s.pressedArrow > 0 ? DFCS_PUSHED : 0));
        DrawFrameControl(hdc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | off | (s.pressedArrow < 0 ? DFCS_PUSHED : 0));
    } else {
        RECT button = l.button;
        DrawFrameControl(hdc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | off | (s.dropped ? DFCS_PUSHED : 0));
    }
    SelectObject(hdc, oldFont);
}

// ---------------------------------------------------------- calendar popup

struct CalendarMetrics {
    int cell = 0, row = 0, title = 0, width = 0, height = 0;
};

CalendarMetrics Metrics(HFONT font)
{
    CalendarMetrics m;
    // Measured on the screen: the hidden popup may have no surface yet.
    HDC hdc = GetDC(nullptr);
    TEXTMETRICA tm{};
    SIZE size{};
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, ControlFont(font));
        GetTextMetricsA(hdc, &tm);
        GetTextExtentPoint32A(hdc, "Wed", 3, &size);
        SelectObject(hdc, old);
        ReleaseDC(nullptr, hdc);
    }
    // 20 and 13 stand in when there was no DC to measure with, which keeps cell and row above
    // zero; CalendarClick divides by both.
    m.cell = (size.cx > 0 ? size.cx : 20) + 6;
    m.row = (tm.tmHeight > 0 ? tm.tmHeight : 13) + 3;
    m.title = m.row + 6;
    m.width = 7 * m.cell + 8;
    // The title, the day names, six weeks and the "Today" line, plus the gaps of 4, 2, 2 and 2
    // that CalendarPaint leaves. Text 13 high gives rows of 16, a title of 22 and a height of 160.
    // CalendarPaint and CalendarClick have to change along with it.
    m.height = m.title + m.row + 6 * m.row + m.row + 10;
    return m;
}

// The first day shown: the Sunday on or before the first of the month.
long long FirstShown(int year, int month)
{
    long long first = DaysFromCivil(year, month, 1);
    // 1 May 2024 is a Wednesday, day 3, so the page starts on Sunday 28 April.
    return first - DayOfWeek(year, month, 1);
}

void CloseCalendar(HWND picker, bool pick);

CalendarState* Calendar(HWND hwnd)
{
    ControlRecord<CalendarState>* r = State<ControlRecord<CalendarState>>(hwnd);
    return r && !r->dead ? &r->state : nullptr;
}

void CalendarPaint(HWND hwnd, HDC hdc, const CalendarState& c)
{
    // Without a live picker the calendar is drawn in the dialog font and system colours.
    DtpState* s = c.picker ? Get(c.picker) : nullptr;
    HFONT font = s ? (s->calendarFont ? s->calendarFont : s->font) : nullptr;
    CalendarMetrics m = Metrics(font);
    RECT client;
    GetClientRect(hwnd, &client);
    // In the order of the MCSC_ indices: background, text, title background, title text, month
    // background, trailing text.
    COLORREF colors[6] = {GetSysColor(COLOR_WINDOW),        GetSysColor(COLOR_WINDOWTEXT),
                          GetSysColor(COLOR_ACTIVECAPTION), GetSysColor(COLOR_CAPTIONTEXT),
                          GetSysColor(COLOR_WINDOW),        GetSysColor(COLOR_GRAYTEXT)};
    if (s)
        for (int i = 0; i < 6; ++i)
            if (s->colors[i] != CLR_DEFAULT)
                colors[i] = s->colors[i];
    HGDIOBJ oldFont = SelectObject(hdc, ControlFont(font));
    HBRUSH back = CreateSolidBrush(colors[MCSC_MONTHBK]);
    FillRect(hdc, &client, back);
    DeleteObject(back);
    RECT frame = client;
    DrawEdge(hdc, &frame, EDGE_RAISED, BF_RECT);
    SetBkMode(hdc, TRANSPARENT);
    // Title with its two arrows.
    RECT title{4, 4, client.right - 4, 4 + m.title};
    HBRUSH tb = CreateSolidBrush(colors[MCSC_TITLEBK]);
    FillRect(hdc, &title, tb);
    DeleteObject(tb);
    SetTextColor(hdc, colors[MCSC_TITLETEXT]);
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s %d", kMonthNames[c.month - 1], c.year);
    RECT tr = title;
    DrawTextA(hdc, caption, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int arrow = m.title - 6;
    RECT left{title.left + 3, title.top + 3, title.left + 3 + arrow, title.bottom - 3};
    RECT right{title.right - 3 - arrow, title.top + 3, title.right - 3, title.bottom - 3};
    DrawFrameControl(hdc, &left, DFC_SCROLL, DFCS_SCROLLLEFT);
    DrawFrameControl(hdc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT);
    // Day names and the line under them.
    int top = title.bottom + 2;
    SetTextColor(hdc, colors[MCSC_TITLEBK]);
    for (int i = 0; i < 7; ++i) {
        RECT cell{4 + i * m.cell, top, 4 + (i + 1) * m.cell, top + m.row};
        DrawTextA(hdc, kDayNames[i], 3, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RECT line{6, top + m.row, client.right - 6, top + m.row + 1};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    top += m.row + 2;
    // The days.
    SYSTEMTIME today{};
    GetLocalTime(&today);
    long long first = FirstShown(c.year, c.month);
    // Six weeks are needed at most: a month of 31 days starting on a Saturday takes 6 + 31 = 37
    // cells, more than five rows hold.
    for (int i = 0; i < 42; ++i) {
        int y, mo, d;
        CivilFromDays(first + i, &y, &mo, &d);
        // i % 7 is the weekday column and i / 7 the week: i = 10 is the Wednesday of the second
        // row. CalendarClick does the reverse.
        RECT cell{4 + (i % 7) * m.cell, top + (i / 7) * m.row, 4 + (i % 7 + 1) * m.cell, top + (i / 7 + 1) * m.row};
        bool selected = y == c.sel.wYear && mo == c.sel.wMonth && d == c.sel.wDay;
        if (selected) {
            RECT hl = cell;
            InflateRect(&hl, -1, 0);
            FillRect(hdc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(hdc, mo == c.month ? colors[MCSC_TEXT] : colors[MCSC_TRAILINGTEXT]);
        }
        char num[4];
        std::snprintf(num, sizeof num, "%d", d);
        DrawTextA(hdc, num, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (y == today.wYear && mo == today.wMonth && d == today.wDay) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            RECT ring = cell;
            InflateRect(&ring, -1, 0);
            FrameRect(hdc, &ring, red);
            DeleteObject(red);
        }
    }
    top += 6 * m.row + 2;
    char todayText[40];
    std::snprintf(todayText, sizeof todayText, "Today: %04d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
    RECT tt{4, top, client.right - 4, top + m.row};
    SetTextColor(hdc, colors[MCSC_TEXT]);
    DrawTextA(hdc, todayText, -1, &tt, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(hdc, oldFont);
}

// What a click at (x, y) of the calendar does.
void CalendarClick(HWND hwnd, CalendarState& c, int x, int y)
{
    DtpState* s = c.picker ? Get(c.picker) : nullptr;
    CalendarMetrics m = Metrics(s ? (s->calendarFont ? s->calendarFont : s->font) : nullptr);
    RECT client;
    GetClientRect(hwnd, &client);
    // Under capture, clicks from anywhere arrive here, so a point outside the popup closes it
    // without a pick.
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) {
        CloseCalendar(c.picker, false);
        return;
    }
    int titleBottom = 4 + m.title;
    if (y < titleBottom) {
        int arrow = m.title - 6;
        // The arrows are drawn 7 pixels in from the sides, but the margin beside them counts as a
        // hit too.
        int step = x < 7 + arrow ? -1 : (x >= client.right - 7 - arrow ? 1 : 0);
        if (step) {
            // December plus 1 is 13, so January of the next year. Past the limits the page stays
            // at January 1601 or December 9999.
            int month = c.month + step;
            c.year += month < 1 ? -1 : (month > 12 ? 1 : 0);
            c.month = month < 1 ? 12 : (month > 12 ? 1 : month);
            if (c.year < kMinYear || c.year > kMaxYear) {
                c.year = c.year < kMinYear ? kMinYear : kMaxYear;
                c.month = c.year == kMinYear ? 1 : 12;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return;
    }
    // Repeats the spacing of CalendarPaint, so a click finds the day drawn under it.
    int top = titleBottom + 2 + m.row + 2;
    // Division rounds toward zero, so the left margin counts as the first column. A point just
    // above the first week would also get row 0, hence the separate test of y.
    int col = (x - 4) / m.cell;
    int row = (y - top) / m.row;
    if (y >= top && row < 6 && col >= 0 && col < 7) {
        int yy, mo, d;
        CivilFromDays(FirstShown(c.year, c.month) + row * 7 + col, &yy, &mo, &d);
        // The page of January 1601 starts on 31 December 1600, which cannot be picked.
        if (yy < kMinYear || yy > kMaxYear)
            return;
        c.sel.wYear = static_cast<WORD>(yy);
        c.sel.wMonth = static_cast<WORD>(mo);
        c.sel.wDay = static_cast<WORD>(d);
        CloseCalendar(c.picker, true);
        return;
    }
    if (y >= top + 6 * m.row + 2) {
        SYSTEMTIME today{};
        GetLocalTime(&today);
        c.sel.wYear = today.wYear;
        c.sel.wMonth = today.wMonth;
        c.sel.wDay = today.wDay;
        CloseCalendar(c.picker, true);
    }
}

LRESULT CalendarHandle(HWND hwnd, CalendarState& c, UINT msg, WPARAM, LPARAM lParam, bool* handled)
{
    switch (msg) {
    // Keeps the focus on the picker, which takes the calendar's keys and closes it on
    // WM_KILLFOCUS.
    case WM_MOUSEACTIVATE: *handled = true; return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
        *handled = true;
        // Signed, because under capture the pointer can be left of or above the popup, which gives
        // negative coordinates.
        CalendarClick(hwnd, c, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        *handled = true;
        // Once another window has the capture, clicks outside no longer arrive, so the calendar
        // closes. When CloseCalendar released it, dropped is already false and nothing more
        // happens.
        if (reinterpret_cast<HWND>(lParam) != hwnd && c.picker && IsWindow(c.picker)) {
            DtpState* s = Get(c.picker);
            if (s && s->dropped)
                CloseCalendar(c.picker, false);
        }
        return 0;
    default: return 0;
    }
}

void OpenCalendar(HWND hwnd, DtpState& s)
{
    if (s.dropped || IsUpDown(hwnd) || !IsWindowEnabled(hwnd))
        return;
    // Digits still pending are taken first, so the calendar opens on the date they give.
    Commit(hwnd, s);
    if (!s.calendar || !IsWindow(s.calendar)) {
        // Created hidden and without a size, which depends on the font and is worked out at each
        // opening.
        s.calendar = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCalendarClass, "", WS_POPUP, 0, 0, 0, 0,
                                     hwnd, nullptr, nullptr, nullptr);
        if (!s.calendar)
            return;
    }
    CalendarState* c = Calendar(s.calendar);
    if (!c)
        return;
    c->picker = hwnd;
    c->sel = s.st;
    c->year = s.st.wYear;
    c->month = s.st.wMonth;
    NMHDR hdr{};
    NotifyParent(hwnd, DTN_DROPDOWN, &hdr);
    // The handler may have destroyed the picker or set another font, so the state is fetched again
    // and the size measured after the notice.
    DtpState* now = Get(hwnd);
    if (!now || !IsWindow(now->calendar))
        return;
    CalendarMetrics m = Metrics(now->calendarFont ? now->calendarFont : now->font);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    LONG screenW = 0, screenH = 0;
    PlatGetDisplaySize(&screenW, &screenH);
    int x = (WindowStyle(hwnd) & DTS_RIGHTALIGN) ? rc.right - m.width : rc.left;
    int y = rc.bottom;
    // Goes above the picker when it does not fit below but does above: on a screen 600 high, a
    // picker from 560 to 580 and a popup of 160 put y at 400.
    if (y + m.height > screenH && rc.top - m.height >= 0)
        y = rc.top - m.height;
    if (x + m.width > screenW && screenW - m.width >= 0)
        x = screenW - m.width;
    if (x < 0)
        x = 0;
    now->dropped = true;
    SetWindowPos(now->calendar, HWND_TOPMOST, x, y, m.width, m.height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(now->calendar, nullptr, TRUE);
    SetCapture(now->calendar);
    Redraw(hwnd);
}

// Hides the popup and, with pick, takes over its selected day. Does nothing unless the calendar is
// open, so the ways of closing it may overlap.
void CloseCalendar(HWND picker, bool pick)
{
    DtpState* s = picker ? Get(picker) : nullptr;
    if (!s || !s->dropped)
        return;
    // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED to the calendar, whose handler would
    // otherwise come back here and send a second DTN_CLOSEUP.
    s->dropped = false;
    HWND calendar = s->calendar;
    CalendarState* c = calendar ? Calendar(calendar) : nullptr;
    if (calendar && IsWindow(calendar)) {
        if (GetCapture() == calendar)
            ReleaseCapture();
        ShowWindow(calendar, SW_HIDE);
    }
    s = Get(picker);
    if (!s)
        return;
    if (pick && c) {
        // Only the date comes from the calendar; the picker's time of day stays.
        SYSTEMTIME st = s->st;
        st.wYear = c->sel.wYear;
        st.wMonth = c->sel.wMonth;
        st.wDay = c->sel.wDay;
        Change(picker, *s, st);
        s = Get(picker);
        if (!s)
            return;
    }
    Redraw(picker);
    // Follows the change notice, so the handler of DTN_CLOSEUP already finds the new date.
    NMHDR hdr{};
    NotifyParent(picker, DTN_CLOSEUP, &hdr);
}

// Keys while the calendar is open.
void CalendarKey(HWND picker, DtpState& s, UINT vk)
{
    CalendarState* c = s.calendar ? Calendar(s.calendar) : nullptr;
    if (!c)
        return;
    // Counting in days lets the arrow keys cross month and year ends: the day before 1 March 2024
    // comes out as 29 February.
    long long day = DaysFromCivil(c->sel.wYear, c->sel.wMonth, c->sel.wDay);
    int y = c->sel.wYear, m = c->sel.wMonth, d = c->sel.wDay;
    switch (vk) {
    case VK_LEFT: CivilFromDays(day - 1, &y, &m, &d); break;
    case VK_RIGHT: CivilFromDays(day + 1, &y, &m, &d); break;
    case VK_UP: CivilFromDays(day - 7, &y, &m, &d); break;
    case VK_DOWN: CivilFromDays(day + 7, &y, &m, &d); break;
    case VK_PRIOR:
    case VK_NEXT: {
        m += vk == VK_NEXT ? 1 : -1;
        if (m < 1) {
            m = 12;
            --y;
        } else if (m > 12) {
            m = 1;
            ++y;
        }
        // One month back from 31 March 2024 is 29 February, as there is no 31st.
        if (d > DaysIn(y, m))
            d = DaysIn(y, m);
        break;
    }
    case VK_RETURN: CloseCalendar(picker, true); return;
    case VK_ESCAPE:
    case VK_F4: CloseCalendar(picker, false); return;
    default: return;
    }
    // A move past the first or last year is ignored and the selection stays.
    if (y < kMinYear || y > kMaxYear)
        return;
    c->sel.wYear = static_cast<WORD>(y);
    c->sel.wMonth = static_cast<WORD>(m);
    c->sel.wDay = static_cast<WORD>(d);
    // The page follows the selected day, also after the title arrows had turned it elsewhere.
    c->year = y;
    c->month = m;
    InvalidateRect(s.calendar, nullptr, TRUE);
}

// ----------------------------------------------------------------- picker

void Key(HWND hwnd, DtpState& s, UINT vk)
{
    // After one of these keys a separator no longer belongs to the field just filled, so it moves
    // on again instead of being swallowed.
    if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END ||
        vk == VK_F4)
        s.advanced = false;
    // An open calendar takes every key, and those it does not know do nothing.
    if (s.dropped) {
        CalendarKey(hwnd, s, vk);
        return;
    }
    switch (vk) {
    case VK_LEFT: MoveField(hwnd, s, -1); break;
    case VK_RIGHT: MoveField(hwnd, s, 1); break;
    case VK_UP: Step(hwnd, s, 1); break;
    case VK_DOWN: Step(hwnd, s, -1); break;
    case VK_HOME: StepToEnd(hwnd, s, false); break;
    case VK_END: StepToEnd(hwnd, s, true); break;
    case VK_F4: OpenCalendar(hwnd, s); break;
    default: break;
    }
}

void Char(HWND hwnd, DtpState& s, char c)
{
    if (s.dropped)
        return;
    // A separator typed just after a full field moved on is swallowed.
    bool advanced = s.advanced;
    s.advanced = false;
    if (c == ' ' && (WindowStyle(hwnd) & DTS_SHOWNONE)) {
        Commit(hwnd, s);
        s.none = !s.none;
        Redraw(hwnd);
        NotifyChange(hwnd, s);
        return;
    }
    if (c >= '0' && c <= '9') {
        TypeDigit(hwnd, s, c);
        return;
    }
    // The letters a and p, in either case, set the half of the day at once and leave the selection
    // where it is.
    if (s.cur >= 0 && s.fields[static_cast<size_t>(s.cur)].kind == kAmPm) {
        char lower = AsciiLower(c);
        if (lower == 'a' || lower == 'p') {
            SYSTEMTIME st = s.st;
            SetField(st, s.fields[static_cast<size_t>(s.cur)], lower == 'p' ? 1 : 0);
            Change(hwnd, s, st);
            return;
        }
    }
    // The separator after the field moves on.
    size_t next = static_cast<size_t>(s.cur + 1);
    if (s.cur >= 0 && next < s.fields.size() && s.fields[next].kind == kLiteral) {
        const std::string& sep = s.fields[next].text;
        if (sep.find(c) != std::string::npos && c != ' ') {
            // In "yyyy'-'MM'-'dd", 2024 fills the year and moves on by itself, so the dash typed
            // next is swallowed. After just 24 the dash commits 2024 and moves to the month.
            if (!advanced || !s.typed.empty())
                MoveField(hwnd, s, 1);
            return;
        }
    }
}

void Click(HWND hwnd, DtpState& s, int x, int y)
{
    Layout l = MakeLayout(hwnd);
    POINT pt{x, y};
    if (GetFocus() != hwnd) {
        // Taking the focus sends NM_SETFOCUS, whose handler may destroy the picker.
        SetFocus(hwnd);
        if (!Get(hwnd))
            return;
    }
    if (PtInRect(&l.button, pt)) {
        if (IsUpDown(hwnd)) {
            int delta = y < l.up.bottom ? 1 : -1;
            // The arrow is pressed, captured and timed before the first step, because the notice
            // from Step may destroy the picker. Capture brings the button-up here even when the
            // pointer has left.
            s.pressedArrow = delta;
            SetCapture(hwnd);
            SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
            Step(hwnd, s, delta);
        } else if (s.dropped) {
            CloseCalendar(hwnd, false);
        } else {
            OpenCalendar(hwnd, s);
        }
        return;
    }
    // Everything left of the text counts as the check box, not just its square.
    if ((WindowStyle(hwnd) & DTS_SHOWNONE) && x < l.textLeft) {
        Commit(hwnd, s);
        s.none = !s.none;
        Redraw(hwnd);
        NotifyChange(hwnd, s);
        return;
    }
    int field = FieldAt(hwnd, s, x);
    if (field >= 0)
        Select(hwnd, s, field);
}

// size counts the terminating NUL and the answer does not.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM out)
{
    if (size == 0 || !out)
        return 0;
    return static_cast<LRESULT>(CopyUtf8(text, reinterpret_cast<char*>(out), static_cast<size_t>(size)));
}

} // namespace

namespace {

LRESULT DateTimeHandle(HWND hwnd, DtpState& state, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    DtpState* s = &state;
    // CommonControlProc passes this message on to DefWindowProc whatever is answered here. The
    // colours need CLR_DEFAULT because their initial 0 would be black.
    if (msg == WM_NCCREATE) {
        GetLocalTime(&s->st);
        Normalize(s->st);
        for (COLORREF& c : s->colors)
            c = CLR_DEFAULT;
        Reformat(hwnd, *s);
        return TRUE;
    }
    *handled = true;
    switch (msg) {
    case WM_DESTROY:
        if (s->calendar && IsWindow(s->calendar)) {
            HWND calendar = s->calendar;
            // Both are cleared before the popup goes, so the WM_CAPTURECHANGED this causes finds
            // nothing to close.
            s->dropped = false;
            s->calendar = nullptr;
            if (GetCapture() == calendar)
                ReleaseCapture();
            DestroyWindow(calendar);
        }
        return 0;
    case WM_STYLECHANGED:
        // Without a format of its own the picker takes it from the style, which may now name
        // another one.
        Reformat(hwnd, *s);
        Redraw(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // While the calendar is open, Enter and Escape have to come here instead of pressing a
        // dialog's buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw(hwnd);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        if (!wParam)
            CloseCalendar(hwnd, false);
        Redraw(hwnd);
        return 0;
    case WM_NCPAINT: DrawControlBorder(hwnd); return 0;
    case WM_SETFOCUS: {
        Redraw(hwnd);
        NMHDR hdr{};
        NotifyParent(hwnd, NM_SETFOCUS, &hdr);
        return 0;
    }
    case WM_KILLFOCUS: {
        // Leaving the control takes digits still pending. The change notice may destroy the
        // picker, hence the new Get.
        Commit(hwnd, *s);
        if ((s = Get(hwnd)) == nullptr)
            return 0;
        if (s->dropped)
            CloseCalendar(hwnd, false);
        Redraw(hwnd);
        NMHDR hdr{};
        NotifyParent(hwnd, NM_KILLFOCUS, &hdr);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Click(hwnd, *s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (s->pressedArrow) {
            // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows has
            // nothing left to do.
            s->pressedArrow = 0;
            KillTimer(hwnd, kRepeatTimer);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            Redraw(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // The capture was lost without a button-up, so the repeat has to end here.
        if (s->pressedArrow) {
            s->pressedArrow = 0;
            KillTimer(hwnd, kRepeatTimer);
            Redraw(hwnd);
        }
        return 0;
    case WM_TIMER: {
        if (wParam != kRepeatTimer) {
            *handled = false;
            return 0;
        }
        if (!s->pressedArrow) {
            KillTimer(hwnd, kRepeatTimer);
            return 0;
        }
        // The same id replaces the first delay with the shorter rate. It is set even when the
        // pointer is off the arrow, so stepping resumes when it returns.
        SetTimer(hwnd, kRepeatTimer, kRepeatRate, nullptr);
        // Only while the pointer stays over the arrow pressed.
        Layout l = MakeLayout(hwnd);
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        if (PtInRect(s->pressedArrow > 0 ? &l.up : &l.down, pt))
            Step(hwnd, *s, s->pressedArrow);
        return 0;
    }
    case WM_KEYDOWN: Key(hwnd, *s, static_cast<UINT>(wParam)); return 0;
    case WM_SYSKEYDOWN:
        // Alt+Down opens the calendar; other Alt keys go on to DefWindowProc.
        if (wParam == VK_DOWN) {
            OpenCalendar(hwnd, *s);
            return 0;
        }
        *handled = false;
        return 0;
    case WM_CHAR: Char(hwnd, *s, static_cast<char>(wParam)); return 0;
    case WM_GETTEXT: return CopyText(ShownText(*s), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ShownText(*s).size());
    // Refused, because the text is derived from the time.
    case WM_SETTEXT: return FALSE;

    case DTM_GETSYSTEMTIME: {
        if (!lParam)
            return GDT_ERROR;
        // The caller's buffer is left untouched.
        if (s->none)
            return GDT_NONE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = s->st;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        if (static_cast<int>(wParam) == GDT_NONE) {
            // Without a check box there is no empty state, so the request is refused.
            if (!(WindowStyle(hwnd) & DTS_SHOWNONE))
                return FALSE;
            s->none = true;
            s->typed.clear();
            Redraw(hwnd);
            return TRUE;
        }
        if (static_cast<int>(wParam) != GDT_VALID || !lParam)
            return FALSE;
        SYSTEMTIME st = *reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!ValidTime(st))
            return FALSE;
        // Clamped like a change by the user, but without DTN_DATETIMECHANGE, which reports only
        // the user's changes.
        Clamp(*s, st);
        s->st = st;
        s->none = false;
        s->typed.clear();
        Redraw(hwnd);
        return TRUE;
    }
    case DTM_GETRANGE:
        if (lParam) {
            SYSTEMTIME* out = reinterpret_cast<SYSTEMTIME*>(lParam);
            // A limit that is not set comes back as all zeros.
            out[0] = (s->rangeFlags & GDTR_MIN) ? s->range[0] : SYSTEMTIME{};
            out[1] = (s->rangeFlags & GDTR_MAX) ? s->range[1] : SYSTEMTIME{};
        }
        return static_cast<LRESULT>(s->rangeFlags);
    case DTM_SETRANGE: {
        const SYSTEMTIME* in = reinterpret_cast<const SYSTEMTIME*>(lParam);
        DWORD flags = static_cast<DWORD>(wParam) & (GDTR_MIN | GDTR_MAX);
        if (flags && !in)
            return FALSE;
        // Both limits are checked before either is stored, so a refused call leaves the old range
        // in force.
        if (((flags & GDTR_MIN) && !ValidTime(in[0])) || ((flags & GDTR_MAX) && !ValidTime(in[1])))
            return FALSE;
        s->rangeFlags = flags;
        if (flags & GDTR_MIN)
            s->range[0] = in[0];
        if (flags & GDTR_MAX)
            s->range[1] = in[1];
        // The time held moves into the new range at once, without a notice.
        Clamp(*s, s->st);
        Redraw(hwnd);
        return TRUE;
    }
    case DTM_SETFORMATA:
        // Null or an empty string goes back to the style's format. The text is copied, so the
        // caller's buffer may go.
        s->format = lParam ? reinterpret_cast<const char*>(lParam) : "";
        Reformat(hwnd, *s);
        Redraw(hwnd);
        return TRUE;
    case DTM_SETMCCOLOR: {
        // wParam is unsigned, so this one test keeps the index within the six colours.
        if (wParam > MCSC_TRAILINGTEXT)
            return static_cast<LRESULT>(CLR_INVALID);
        COLORREF old = s->colors[wParam];
        s->colors[wParam] = static_cast<COLORREF>(lParam);
        return static_cast<LRESULT>(old);
    }
    case DTM_GETMCCOLOR:
        return wParam > MCSC_TRAILINGTEXT ? static_cast<LRESULT>(CLR_INVALID)
                                          : static_cast<LRESULT>(s->colors[wParam]);
    // The popup is answered only while open, not while it is kept hidden.
    case DTM_GETMONTHCAL: return s->dropped ? reinterpret_cast<LRESULT>(s->calendar) : 0;
    case DTM_SETMCFONT: s->calendarFont = reinterpret_cast<HFONT>(wParam); return 0;
    case DTM_GETMCFONT: return reinterpret_cast<LRESULT>(s->calendarFont);
    default: *handled = false; return 0;
    }
}

} // namespace

static LRESULT DateTimeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CommonControlProc<DtpState, &DateTimeHandle, &Paint>(hwnd, msg, wParam, lParam);
}

static LRESULT CalendarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CommonControlProc<CalendarState, &CalendarHandle, &CalendarPaint>(hwnd, msg, wParam, lParam);
}

static void RegisterDateTimeClass()
{
    RegisterControlClass(DATETIMEPICK_CLASSA, &DateTimeProc, CS_DBLCLKS);
    // Without CS_DBLCLKS the second of two quick clicks arrives as a plain WM_LBUTTONDOWN, so fast
    // clicks on a title arrow turn a page each. The picker has the style and treats
    // WM_LBUTTONDBLCLK as a press for the same effect.
    RegisterControlClass(kCalendarClass, &CalendarProc, 0);
}

namespace {

// Registers both classes while the program loads; InitCommonControls does not register them.
struct DateTimeRegistration {
    DateTimeRegistration() { RegisterDateTimeClass(); }
} gDateTime;

} // namespace

} // namespace platctl

// Brings back either class after it was unregistered; one that still exists is left as it is.
void PlatRegisterDateTimeClass()
{
    platctl::RegisterDateTimeClass();
}
