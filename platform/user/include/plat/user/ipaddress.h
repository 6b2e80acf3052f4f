// The IP address control ("SysIPAddress32"): four fields of 0 to 255
// separated by dots. The value is a DWORD with the first field in the high
// byte (MAKEIPADDRESS).
//
// The class is a global class registered as the library loads.
//
// Notes on behaviour:
// - Digits fill the field with the caret; the third digit, '.' or a space
//   move on to the next field with its text selected. Backspace at the start
//   of a field goes back into the previous one and erases its last digit;
//   Left and Right cross fields, Home and End go to the first and last.
// - A field's value is held in its range when the caret leaves the field
//   (to another field or out of the control): a value above the range
//   becomes its upper end, below it its lower end. IPN_FIELDCHANGED is sent
//   then, with iValue -1 for a blank field; the parent may change iValue.
// - The parent gets WM_COMMAND EN_CHANGE after every change the user makes,
//   and EN_SETFOCUS / EN_KILLFOCUS as the control gains and loses the focus.
//   IPM_SETADDRESS and IPM_CLEARADDRESS send nothing.
// - IPM_GETADDRESS stores the value (blank fields as 0) and answers the
//   number of fields that are not blank. IPM_SETFOCUS of a field above 3
//   goes to the first blank field (the first field when none is blank).
#pragma once

#include "plat/kernel/types.h"
#include "plat/user/export.h"
#include "plat/user/types.h"
#include "plat/user/message.h"

#define WC_IPADDRESSA "SysIPAddress32"
#define WC_IPADDRESS WC_IPADDRESSA

#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)
#define IPM_GETADDRESS (WM_USER + 102)
#define IPM_SETRANGE (WM_USER + 103)
#define IPM_SETFOCUS (WM_USER + 104)
#define IPM_ISBLANK (WM_USER + 105)

#define IPN_FIRST (0U - 860U)
#define IPN_LAST (0U - 879U)
#define IPN_FIELDCHANGED (IPN_FIRST - 0)

struct NMIPADDRESS {
    NMHDR hdr;
    int iField;
    int iValue;
};
typedef NMIPADDRESS* LPNMIPADDRESS;

#define MAKEIPRANGE(low, high) ((LPARAM)(WORD)(((BYTE)(high) << 8) + (BYTE)(low)))
#define MAKEIPADDRESS(b1, b2, b3, b4) \
    ((LPARAM)(((DWORD)(b1) << 24) + ((DWORD)(b2) << 16) + ((DWORD)(b3) << 8) + ((DWORD)(b4))))
#define FIRST_IPADDRESS(x) (((x) >> 24) & 0xff)
#define SECOND_IPADDRESS(x) (((x) >> 16) & 0xff)
#define THIRD_IPADDRESS(x) (((x) >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) ((x)&0xff)

extern "C" {

// Registers the class again (it is registered when the library loads).
PLATUSER_API void PlatRegisterIpAddressClass();

} // extern "C"
