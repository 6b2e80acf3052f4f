// The "Edit" control: styles, messages and notices. Positions are byte
// offsets into the UTF-8 text; the caret and the selection always sit on
// character boundaries.
//
// A multi-line control (ES_MULTILINE) breaks lines at "\r\n" and at a lone
// "\n"; Enter types "\r\n". It wraps words at its width unless it has
// ES_AUTOHSCROLL or WS_HSCROLL. Line numbers count the lines as shown, so a
// wrapped line counts once per row. Without ES_AUTOVSCROLL or WS_VSCROLL
// it refuses typing and pasting that would need more lines than it shows
// (EN_MAXTEXT); programs may still put in any text. Tabs are drawn as the
// font draws them. In a dialog, Enter goes to the default button unless
// ES_WANTRETURN is set (Ctrl+Enter always types a line break), Tab moves on
// (Ctrl+Tab types a tab) and Escape cancels.
#pragma once

#include "plat/user/export.h"
#include "plat/user/message.h"

#define WC_EDITA "Edit"

#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_OEMCONVERT 0x0400
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

#ifndef WM_CUT
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#endif
#ifndef WM_UNDO
#define WM_UNDO 0x0304
#endif

// Registers the class again (it is registered when the library loads).
PLATUSER_API void PlatRegisterEditClass();
