// Ids of the resource test module's resources.
#pragma once

#define IDD_ABOUT 100
#define IDC_NAME 1001
#define IDC_ENABLE 1002
#define IDR_MAIN 200
#define IDM_FILE_OPEN 40001
#define IDM_FILE_EXIT 40002
#define IDM_VIEW_BIG 40003
#define IDB_LOGO 300
#define IDI_APP 400
#define IDC_GRAB 500
// Win32 string tables hold sixteen ids a block: 1 and 2 share block 1, 17 and 18 block 2, and 4000
// lies in block 251.
#define IDS_HELLO 1
#define IDS_LONG 2
#define IDS_UNICODE 17
#define IDS_EMPTY 18
#define IDS_FAR 4000
#define IDR_GERMAN 600
