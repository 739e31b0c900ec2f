#pragma once
#define IDD_SETUP 101
// Swatch frames, stop 0 (bottom) to stop 4 (top).
#define IDC_VOICEPRINT_SWATCH0 1003   // .. 1007, gradient 1
#define IDC_VOICEPRINT_SET0 1008      // .. 1012
#define IDC_FALLOFF 1013
#define IDC_RETRACE 1014
#define IDC_ANALYSER_SWATCH0 1033     // .. 1037, gradient 0
#define IDC_ANALYSER_SET0 1038        // .. 1042
