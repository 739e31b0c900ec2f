// Resource and control numbers. Each dialog and the menu has a Chinese twin
// one number higher (kChineseIdOffset in meter.h).
#pragma once

#define IDB_SKIN_BLUE 100
#define IDB_SKIN_DARK 101
#define IDB_SKIN_CREAM 102
#define IDI_NEEDLE 105

#define IDD_ABOUT 1020
#define IDD_SKIN 1030
#define IDD_SET_NEEDLE 1040
#define IDM_METER 2000

// About
#define IDC_ABOUT_ICON 1005
#define IDC_ABOUT_VERSION 1006

// Skin dialog: radio button and picture of skin N are N + 1000 and N + 1100.
#define IDC_SKIN_RADIO_BASE 1000
#define IDC_SKIN_PICTURE_BASE 1100

// Set Needle
#define IDC_SENSITIVITY_SLIDER 1009
#define IDC_FULL_SCALE_SLIDER 1010
#define IDC_PRESET_LOW 1013
#define IDC_PRESET_HIGH 1014
#define IDC_PRESET_MIDDLE 1015
#define IDC_SENSITIVITY_EDIT 1016
#define IDC_FULL_SCALE_EDIT 1018
#define IDC_AUTO 1028
#define IDC_SET_ICON 1029

// Menu commands
#define ID_CHANGE_MODEL 1000
#define ID_EXIT_PLUGIN 1001
#define ID_DO_NOTHING 1002
#define ID_HELP_PAGE 1003
#define ID_ABOUT 1004
#define ID_SET_NEEDLE 40002
