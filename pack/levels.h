// How far a signal drives the pack's meters, read through the host's own
// analysis (host/analysis) and each deliverable's own level arithmetic.
// Platform-free: it turns 16-bit stereo sound into blocks and the blocks
// into readings, and prints nothing.
//
// Every reading is a fraction of its meter's range, 0..1, taken at the
// signal's loudest block (a meter's peak), so a picture of the demo can be
// held against what loud music would show on the same meter.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "analysis.h"

// The reference signals, 44100 Hz stereo, both channels alike, `frames` long.
// Sine: 1 kHz at full scale (peak 32767). Pink noise: -3 dB per octave from
// 20 Hz up, RMS at -12 dB of full scale (0.251 of 32767), the same seed
// giving the same noise. Mix: the two added at half their level each (the
// sine's peak 0.5, the noise's RMS 0.126), as a tone over a full band.
std::vector<int16_t> sineAtFullScale(size_t frames);
std::vector<int16_t> pinkNoiseAt12dB(size_t frames, uint32_t seed = 1);
std::vector<int16_t> sineOverNoise(size_t frames);

// The blocks a plug-in would get for `pcm` (interleaved stereo, 44100 Hz),
// 40 a second, the first whole window's block first.
std::vector<AnalysisBlock> analyseStereo(const std::vector<int16_t>& pcm);
// The demo signal's blocks, `count` of them from the loop's start.
std::vector<AnalysisBlock> demoBlocks(int count);

// The meters, each at its deliverable's default settings.
enum Meter {
  kBandValue,        // any band of 0..287, value / 255 (fullscope, voxwave, glcoil read bands raw)
  kBarlightColumn,   // barlight's lit segments / 20, of the median column
  kLowthumpBass,     // lowthump's lit segments / 10
  kConesLevel,       // cones' meter level (amplitude 50, log scale), 0..1
  kNeedleDeflection, // needlemeter's level / full scale 3072, capped at 1
  kBallsLevel,       // balls' spectrum level / 3 (scales 500)
  kGridboxBass,      // gridbox's bass level / its ceiling 4
  kMeterCount,
};

const char* meterName(Meter meter);

// What the meters read over `blocks`, as fractions of their ranges, each
// vector indexed by Meter. A peak seen once may be a single block; the
// beat's peak is what the loudest tenth of the blocks reach, a few times a
// second in music with a beat, which is what a picture of the meter catches.
constexpr double kBeatShare = 0.9;
struct MeterReadings {
  std::vector<double> peak;     // the loudest block
  std::vector<double> beat;     // the kBeatShare quantile over the blocks
  std::vector<double> typical;  // the median block
};
MeterReadings meterReadings(const std::vector<AnalysisBlock>& blocks);
