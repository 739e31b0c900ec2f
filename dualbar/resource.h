/*
 * Control ids for the dialogs and command ids for the menu.
 */
#pragma once
#define IDC_OK 101
#define IDC_CANCEL 102
#define IDC_ATTACH 110
#define IDC_AT_TOP 111
#define IDC_AT_BOTTOM 112
#define IDC_ON_TOP 115
#define IDM_ABOUT 1
#define IDM_CONFIG 2
#define IDM_CLOSE 3
