// Resource ids of the desktop region selection and the window picker.
#pragma once

#define IDD_ZK_DESKTOP 10002
#define IDI_ZK_PICKER 10083
#define IDC_ZK_PICKER_DRAG 10085
