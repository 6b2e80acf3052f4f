/*
 * Numbers the name page's dialog, edit box and title string.
 */
#pragma once

#define IDC_STATIC (-1)
#define IDD_NAME_PAGE 200
#define IDC_NAME_EDIT 1000
#define IDS_NAME_PAGE 300
