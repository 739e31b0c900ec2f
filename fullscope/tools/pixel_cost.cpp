// How much of the screen each fullscope module writes per frame on the demo
// signal, counted by the drawing routines themselves on a plain buffer.
//   fullscope_pixel_cost [BLOCKS]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis.h"
#include "drawing.h"

int main(int argc, char** argv) {
  int blocks = argc > 1 ? atoi(argv[1]) : 400;
  // atoi returns 0 for text that is not a number, so such an argument also falls back to 400.
  if (blocks <= 0) blocks = 400;
  // Indexed by module number, so the order here must match the modules scopeDrawFrame draws.
  const char* names[kScopeModules] = {"Spectrum Analyser + VoicePrint", "Oscilliscope + VU meter",
                                      "Oscilliscope + Spectrum Analyser", "Big Spectrum Analyser",
                                      "Big Oscilliscope"};
  const double screen = double(kScopeWidth) * kScopeHeight;
  std::vector<uint8_t> pixels(size_t(kScopeWidth) * kScopeHeight);
  printf("fullscope: pixel writes per frame on the demo signal, %d frames (goal: at most 2%%)\n",
         blocks);
  printf("%-34s %9s %9s %9s\n", "module", "mean", "max", "mean %");
  for (int module = 0; module < kScopeModules; ++module) {
    // State, pixels and source start anew for each module, so nothing in them carries over from
    // the one measured before.
    ScopeState state = {};
    std::fill(pixels.begin(), pixels.end(), 0);
    auto source = makeDemoSource();
    AnalysisBlock block;
    long long total = 0;
    int most = 0, frames = 0;
    // The source may end early, so frames counts what was really drawn and can stay below blocks.
    for (; frames < blocks && source->next(block); ++frames) {
      int writes = scopeDrawFrame(module, &state, block.spectrum, block.waveform, 8,
                                  ScopeScreen{pixels.data(), kScopeWidth});
      total += writes;
      if (writes > most) most = writes;
    }
    // Divides by the frames drawn; with none, the mean is 0 instead of 0 / 0.
    double mean = frames ? double(total) / frames : 0;
    printf("%-34s %9.0f %9d %8.2f%%\n", names[module], mean, most, 100.0 * mean / screen);
  }
  return 0;
}
