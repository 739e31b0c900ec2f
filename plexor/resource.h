// Resource numbers of plexor.dll: its pictures, its three dialogs and their controls.
#pragma once

#define IDB_BANNER 110
#define IDB_PANEL 111
#define IDB_CHECKBOXES 112

#define IDD_MAIN 101
#define IDD_ABOUT 105
#define IDD_ADD 106

#define IDC_CHAIN_LIST 1004
#define IDC_MOVE 1006
#define IDC_CANCEL 1007
#define IDC_REMOVE 1008
#define IDC_CONFIGURE 1009
#define IDC_ADD 1010
#define IDC_ABOUT 1011
#define IDC_ABOUT_OK 1012
#define IDC_LIBRARIES 1118
#define IDC_MODULES 1119
#define IDC_CONFIGURE_PENDING 1120
