// Prints how far the demo signal drives each meter of the pack beside loud
// reference signals, through the host's analysis: the figures behind the
// demo's levels.
#include <cstdio>

#include "levels.h"

int main() {
  const size_t kTenSeconds = 10 * 44100;
  struct Row {
    const char* name;
    std::vector<AnalysisBlock> blocks;
  } rows[] = {
      {"sine 1 kHz, 0 dBFS", analyseStereo(sineAtFullScale(kTenSeconds))},
      {"pink noise, -12 dB RMS", analyseStereo(pinkNoiseAt12dB(kTenSeconds))},
      {"sine -6 dB + pink -18 dB", analyseStereo(sineOverNoise(kTenSeconds))},
      {"demo signal, one loop", demoBlocks(24 * 40)},
  };
  std::vector<MeterReadings> readings;
  for (const Row& row : rows) readings.push_back(meterReadings(row.blocks));
  printf("Share of each meter's range: median block / loudest tenth of the blocks / loudest block\n");
  printf("%-40s", "meter");
  for (const Row& row : rows) printf(" | %-24s", row.name);
  printf("\n");
  for (int m = 0; m < kMeterCount; ++m) {
    printf("%-40s", meterName(static_cast<Meter>(m)));
    for (const MeterReadings& r : readings)
      printf(" | %6.0f%% %6.0f%% %6.0f%% ", 100 * r.typical[m], 100 * r.beat[m], 100 * r.peak[m]);
    printf("\n");
  }
  return 0;
}
