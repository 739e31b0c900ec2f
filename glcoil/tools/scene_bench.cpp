// What glcoil's scenes cost before any GL call: the wave surface update and
// its 3072 vertices, and the spectrum row and its 49 strips, on the stand-in
// host's demo signal and on a constant full-scale wave (the surface's worst
// case: about 1,800 redone passes a frame). Native, for `./run bench`, where
// it stands beside the DLL's render times on Wine's software GL.
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <string.h>
#include <vector>

#include "analysis.h"
#include "scenes.h"

using namespace glcoil;

namespace {

struct Figures {
  double medianUs, p99Us;
};

template <typename Frame>
Figures timeFrames(int frames, Frame frame) {
  std::vector<double> times;
  times.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    auto before = std::chrono::steady_clock::now();
    frame(i);
    auto after = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(after - before).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

}  // namespace

int main() {
  const int kFrames = 2000;
  auto source = makeDemoSource();
  std::vector<AnalysisBlock> blocks(400);
  for (AnalysisBlock& block : blocks) source->next(block);

  static WaveSurface surface;
  static SceneVertex triangles[kWaveVertices];
  static SpectrumHistory history;
  static SceneVertex strip[kStripVertices];
  static int8_t fullScale[576];
  memset(fullScale, 127, sizeof fullScale);
  volatile float sink = 0;

  clearWaveSurface(&surface);
  const Figures wave = timeFrames(kFrames, [&](int i) {
    updateWaveSurface(&surface, blocks[i % blocks.size()].waveform[0]);
    buildWaveTriangles(surface, triangles);
    sink = sink + triangles[i % kWaveVertices].y;
  });
  clearWaveSurface(&surface);
  const Figures worst = timeFrames(200, [&](int) {
    updateWaveSurface(&surface, fullScale);
    buildWaveTriangles(surface, triangles);
    sink = sink + triangles[100].y;
  });
  const Figures landscape = timeFrames(kFrames, [&](int i) {
    pushSpectrumRow(&history, blocks[i % blocks.size()].spectrum[0]);
    for (int k = 0; k < kSpectrumStrips; ++k) {
      buildSpectrumStrip(history, k, strip);
      sink = sink + strip[k].y;
    }
  });
  printf("glcoil's scene arithmetic, native, before any GL call (median / p99 us per frame):\n");
  printf("  wave surface, demo signal         %8.1f %8.1f\n", wave.medianUs, wave.p99Us);
  printf("  wave surface, full-scale constant %8.1f %8.1f\n", worst.medianUs, worst.p99Us);
  printf("  spectrum landscape, demo signal   %8.1f %8.1f\n", landscape.medianUs, landscape.p99Us);
  return 0;
}
