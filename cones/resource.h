#pragma once
// Pictures (drawn at build time by art/).
#define IDB_DIGITAL_TALL 101
#define IDB_SEGMENT_GREEN 104
#define IDB_SEGMENT_RED 105
#define IDB_SEGMENT_YELLOW 106
#define IDB_SEGMENT_UNLIT 107
#define IDB_ANALOG_TALL 109
#define IDB_CABINET 118
#define IDB_STRIP 121
#define IDB_GLOW_LEFT 127
#define IDB_GLOW_RIGHT 128

// Property pages.
#define IDD_WOOFER_TWEETER 107
#define IDD_ANALOG 122
#define IDD_GLOW 126
#define IDD_GENERAL 130

// The side windows' pop-up menu.
#define IDR_SPEAKER_MENU 124
#define IDM_EXIT_PLUGIN 40002
#define IDM_PROPERTIES 40003
#define IDM_ABOUT 40004

// General VU Meter page.
#define IDC_AMPLITUDE 1001
#define IDC_FALLOFF 1014
#define IDC_LINEAR 1024
#define IDC_LOGARITHMIC 1025

// Analog page: per scheme 0..3 a swatch, "From", "To" and a radio button.
#define IDC_SCHEME0_FROM 1001
#define IDC_SCHEME0_SWATCH 1002
#define IDC_SCHEME0_TO 1003
#define IDC_SCHEME1_FROM 1004
#define IDC_SCHEME1_TO 1005
#define IDC_SCHEME2_FROM 1006
#define IDC_SCHEME2_TO 1007
#define IDC_SCHEME3_FROM 1008
#define IDC_SCHEME3_TO 1009
#define IDC_SCHEME1_SWATCH 1010
#define IDC_SCHEME2_SWATCH 1011
#define IDC_SCHEME3_SWATCH 1012
#define IDC_FADE1 1013
#define IDC_FADE2 1014
#define IDC_FADE3 1015
#define IDC_FADE4 1016

// Woofer and Tweeter page.
#define IDC_SPLIT 1002
#define IDC_WOOFER_SWATCH 1015
#define IDC_TWEETER_SWATCH 1016
#define IDC_WOOFER_CHOOSE 1017
#define IDC_TWEETER_CHOOSE 1019

// Glow page.
#define IDC_LOW_SWATCH 1018
#define IDC_HIGH_SWATCH 1020
#define IDC_LOW_CHOOSE 1021
#define IDC_HIGH_CHOOSE 1022
