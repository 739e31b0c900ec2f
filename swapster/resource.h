#pragma once
// Resources of swapster.exe, shared with its tests.

#define IDI_SWAPSTER 1  // the first icon: the one the shell shows for the program
#define IDB_ABOUT 101
#define IDR_MENU 102
#define IDD_ABOUT 103

// Menu items.
#define IDM_APPLY 201
#define IDM_QUIT 202
#define IDM_ABOUT 203

// The main window's controls.
#define IDC_FRAME 301
#define IDC_CHOICES 302
#define IDC_APPLY 303
#define IDC_QUIT 304

// The About window's controls; its "Ok" is IDOK.
#define IDC_PICTURE 401
#define IDC_VERSION 402
#define IDC_ABOUT_TEXT 403
#define IDC_DETAILS 404
