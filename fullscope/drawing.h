// fullscope's five drawing routines. Each writes palette indices into a
// 640 x 480 screen of bytes and changes only what differs from its previous
// frame: bars grow or shrink by the pixels between old and new height, scope
// dots move. Nothing is ever cleared as a whole. Platform-free: the DLL runs
// them on the locked primary surface, the tests on a plain buffer.
#pragma once

#include <stdint.h>

enum {
  kScopeWidth = 640,
  kScopeHeight = 480,
  kScopeModules = 5,
  kScopeBands = 576,
};

// Pixel (x, y) is origin[y * pitch + x]; pitch >= kScopeWidth.
struct ScopeScreen {
  uint8_t* origin;
  int pitch;
};

// One module's memory of what it drew last. Zero is the state at load; a new
// run on a black screen carries on from it (bars standing in memory stay
// black until the music overtakes them).
struct ScopeState {
  uint8_t heights[2][kScopeBands];  // analyser column heights
  uint8_t dots[2][kScopeBands];     // scope dot rows, 0..127 below the top row
  int vuLength[2];                  // VU bar lengths, 0..287
  int voiceprintX;                  // the voiceprint column written next, 0..639
};

// Draws one frame of `module` (0..4) for both channels. spectrum values are
// 0..255, waveform samples -128..127. falloff is how many levels an analyser
// bar may drop per frame (modules 2 and 3 drop twice that); negative values
// count as 0 (never fall). Returns the number of pixel writes.
int scopeDrawFrame(int module, ScopeState* state, const uint8_t spectrum[2][kScopeBands],
                   const int8_t waveform[2][kScopeBands], int falloff, ScopeScreen screen);
