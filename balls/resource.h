#pragma once
// Dialog, bitmap and control numbers that callers (and the tests) rely on.
#define IDD_CONFIGURE 101
#define IDB_LOGO 107
#define IDC_WAVEFORM 1017
#define IDC_SPECTRUM 1018
#define IDC_FALLSPEED 1019
#define IDC_SCALEW 1020
#define IDC_SCALES 1021
#define IDC_RESET 1022
#define IDC_LOGO 1024
