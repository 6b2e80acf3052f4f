// The date and time picker ("SysDateTimePick32"): a line of fields (year,
// month, day, hour, minute, second, AM/PM and literal text) that the user
// edits in place, with a drop-down month calendar for dates or up-down
// arrows (DTS_UPDOWN, always with DTS_TIMEFORMAT).
//
// The class is a global class registered as the library loads.
//
// Notes on behaviour:
// - Formats are fixed, not the user's locale: DTS_SHORTDATEFORMAT and
//   DTS_SHORTDATECENTURYFORMAT show "2026-12-27", DTS_LONGDATEFORMAT
//   "Sunday, December 27, 2026", DTS_TIMEFORMAT "14:05:09". DTM_SETFORMAT
//   takes the picker's format letters (d dd ddd dddd, M MM MMM MMMM, y yy
//   yyy yyyy, h hh H HH, m mm, s ss, t tt) with literal text in single
//   quotes ('' is a quote); a null format goes back to the style's.
//   Callback fields (X) and DTS_APPCANPARSE are not supported.
// - A new picker holds the current local time. Days of the week are
//   shown, never edited.
// - Keys: Left and Right go to the previous and next field (stopping at
//   the ends); Up and Down step the field, wrapping within it (the year
//   stops at 1601 and 9999; a day past the new month's end becomes its
//   last day); Home and End put the field at its first and last value.
//   Digits are typed into the field; the entry is taken when the field is
//   full (four digits for a year, two for the others, or one when no
//   second digit could fit) and the next field is selected, or when the
//   field is left or the format's next separator is typed. A year of one
//   or two digits is read as 1930-2029. 'a' and 'p' choose AM or PM. F4 or
//   Alt+Down opens the calendar of a date picker; Space toggles the check
//   box of DTS_SHOWNONE.
// - Mouse: a click on a field selects it; on the drop-down button it
//   opens (or closes) the calendar; on the up-down arrows it steps the
//   selected field, again after 400 ms and then every 100 ms while the
//   button is held over the arrow; on the check box it toggles it.
// - The calendar (DTM_GETMONTHCAL answers it while open) is a popup below
//   the picker (right-aligned with DTS_RIGHTALIGN) that holds the capture:
//   the arrows in its title go back and forward a month, a click on a day
//   picks it (days of the months around too), "Today" picks today's date,
//   a click outside closes it. While it is open the picker's keys move the
//   day (arrows by a day or a week, Page Up/Down by a month), Enter picks
//   and Esc closes. The time of day is kept. DTN_DROPDOWN and DTN_CLOSEUP
//   come as it opens and closes.
// - Every change the user makes sends DTN_DATETIMECHANGE (WM_NOTIFY,
//   NMDATETIMECHANGE with GDT_VALID or GDT_NONE); DTM_SETSYSTEMTIME and
//   DTM_SETRANGE send nothing. Values are held in the range (DTM_SETRANGE)
//   and in 1601-01-01 to 9999-12-31 of the Gregorian calendar; an invalid
//   SYSTEMTIME is refused (FALSE). WM_GETTEXT answers the shown text.
#pragma once

#include "plat/kernel/types.h"
#include "plat/user/export.h"
#include "plat/user/types.h"
#include "plat/user/message.h"

#define DATETIMEPICK_CLASSA "SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSA

// Styles
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_SHORTDATECENTURYFORMAT 0x000C
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

// Messages
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETFORMAT DTM_SETFORMATA
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

// The calendar's colours (DTM_SETMCCOLOR, DTM_GETMCCOLOR)
#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5

// Notices
#define DTN_FIRST (0U - 740U)
#define DTN_LAST (0U - 745U)
#define DTN_FIRST2 (0U - 753U)
#define DTN_LAST2 (0U - 799U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
#define DTN_USERSTRINGA (DTN_FIRST2 - 5)
#define DTN_WMKEYDOWNA (DTN_FIRST2 - 4)
#define DTN_FORMATA (DTN_FIRST2 - 3)
#define DTN_FORMATQUERYA (DTN_FIRST2 - 2)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_CLOSEUP (DTN_FIRST2 - 0)

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags; // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

#define DateTime_GetSystemtime(hdp, pst) \
    (DWORD) SendMessageA((hdp), DTM_GETSYSTEMTIME, 0, (LPARAM)(pst))
#define DateTime_SetSystemtime(hdp, gd, pst) \
    (BOOL) SendMessageA((hdp), DTM_SETSYSTEMTIME, (WPARAM)(gd), (LPARAM)(pst))
#define DateTime_GetMonthCal(hdp) (HWND) SendMessageA((hdp), DTM_GETMONTHCAL, 0, 0)

extern "C" {

// Registers the class again (it is registered when the library loads).
PLATUSER_API void PlatRegisterDateTimeClass();

} // extern "C"
