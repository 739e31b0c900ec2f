#include <algorithm>
#include <cmath>

#include "analysis.h"

// Every sample is computed from its frame number alone, with no running
// state: a source can start anywhere, render in any slices and loop, and
// always get the same numbers.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kDemoSampleRate;
constexpr double kBeat = 0.5;  // 120 bpm
constexpr double kBar = 4 * kBeat;
constexpr double kSweepStart = 8.0, kSweepLength = 4.0;
constexpr double kSweepFrom = 100.0, kSweepTo = 10000.0;
constexpr double kSilenceStart = 21.0, kSilenceEnd = 22.0;
constexpr double kMaster = 1.7;

// MIDI note numbers, one chord per bar: Am F C G.
constexpr int kChords[4][4] = {{57, 60, 64, 69}, {53, 57, 60, 65}, {60, 64, 67, 72}, {55, 59, 62, 67}};
constexpr double kVoicePan[4] = {-0.5, -0.15, 0.15, 0.5};
constexpr double kHarmonics[4] = {1.0, 0.5, 0.25, 0.12};

struct Pan {
  double left, right;
};

Pan panAt(double pan) {  // -1 (left) .. 1 (right), equal power
  const double angle = (pan + 1) * kPi / 4;
  return Pan{std::cos(angle), std::sin(angle)};
}

struct Stereo {
  double left = 0, right = 0;
  void add(double value, Pan pan) {
    left += value * pan.left;
    right += value * pan.right;
  }
};

// What does not depend on the frame, worked out once per render call.
struct Tables {
  double voiceHz[4][4];
  Pan voicePan[4];
  Pan centre, hatPan;
  Tables() {
    for (int c = 0; c < 4; ++c)
      for (int v = 0; v < 4; ++v) voiceHz[c][v] = 440.0 * std::pow(2.0, (kChords[c][v] - 69) / 12.0);
    for (int v = 0; v < 4; ++v) voicePan[v] = panAt(kVoicePan[v]);
    centre = panAt(0.0);
    hatPan = panAt(0.4);
  }
};

// sin(2 pi cycles) from a table with linear interpolation: the error stays
// near 3e-7, far under a 16-bit step, and it costs less than the library
// sine, which matters because the demo is rendered live, block by block.
constexpr int kSineSteps = 4096;

struct SineTable {
  double value[kSineSteps + 1];
  SineTable() {
    for (int i = 0; i <= kSineSteps; ++i) value[i] = std::sin(2 * kPi * i / kSineSteps);
  }
};

const SineTable& sineTable() {
  static const SineTable table;
  return table;
}

double sinCycles(double cycles) {  // cycles >= 0
  const double* table = sineTable().value;
  const double position = (cycles - static_cast<double>(static_cast<int64_t>(cycles))) * kSineSteps;
  const int index = std::min(kSineSteps - 1, static_cast<int>(position));
  const double fraction = position - index;
  return table[index] + fraction * (table[index + 1] - table[index]);
}
double cosCycles(double cycles) { return sinCycles(cycles + 0.25); }

// Linear ramps that keep every entry and exit free of clicks.
double rampIn(double t, double length) { return std::min(1.0, t / length); }
double rampOut(double t, double end, double length) { return std::max(0.0, std::min(1.0, (end - t) / length)); }

// Bass drum: a sine falling from 100 Hz to 50 Hz, decaying within the beat.
double drum(double tau) {
  constexpr double kLow = 50.0, kDrop = 50.0, kDropTime = 0.04;
  const double cycles = kLow * tau + kDrop * kDropTime * (1 - std::exp(-tau / kDropTime));
  const double envelope = rampIn(tau, 0.002) * std::exp(-tau / 0.12) * rampOut(tau, kBeat, 0.01);
  return 0.45 * envelope * sinCycles(cycles);
}

// White noise from the frame number; its first difference tilts it towards
// the treble like a closed hi-hat.
double noiseAt(int64_t frame) {
  uint32_t x = static_cast<uint32_t>(frame) * 0x9E3779B1u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x / 2147483648.0 - 1.0;
}

double hiHat(double tau, int64_t frame) {
  const double envelope = rampIn(tau, 0.001) * std::exp(-tau / 0.02) * rampOut(tau, kBeat / 2, 0.005);
  return 0.08 * envelope * (noiseAt(frame) - noiseAt(frame - 1));
}

void chord(double t, const Tables& tables, Stereo& mix) {
  const int bar = static_cast<int>(t / kBar);
  const double tau = t - bar * kBar;
  const double envelope =
      rampIn(tau, 0.01) * (0.55 + 0.45 * std::exp(-tau / 0.4)) * rampOut(tau, kBar, 0.03);
  const bool underSweep = t >= kSweepStart && t < kSweepStart + kSweepLength;
  const double level = 0.045 * envelope * (underSweep ? 0.5 : 1.0);
  for (int voice = 0; voice < 4; ++voice) {
    const double cycles = tables.voiceHz[bar % 4][voice] * t;
    // Harmonics by the Chebyshev recurrence sin((h+1)x) = 2cos(x)sin(hx) - sin((h-1)x).
    const double c = cosCycles(cycles);
    double previous = 0, current = sinCycles(cycles), sum = 0;
    for (double weight : kHarmonics) {
      sum += weight * current;
      const double next = 2 * c * current - previous;
      previous = current;
      current = next;
    }
    mix.add(level * sum, tables.voicePan[voice]);
  }
}

// Exponential sweep: the phase is the integral of f0 * r^(t/T).
void sweep(double t, Stereo& mix) {
  const double tau = t - kSweepStart;
  if (tau < 0 || tau >= kSweepLength) return;
  const double logRatio = std::log(kSweepTo / kSweepFrom);
  const double cycles = kSweepFrom * kSweepLength / logRatio * (std::exp(logRatio * tau / kSweepLength) - 1);
  const double envelope = rampIn(tau, 0.02) * rampOut(tau, kSweepLength, 0.02);
  mix.add(0.15 * envelope * sinCycles(cycles), panAt(-0.6 + 1.2 * tau / kSweepLength));
}

int16_t toPcm(double value) {
  const double scaled = std::max(-1.0, std::min(1.0, value)) * 32767.0;
  return static_cast<int16_t>(std::lround(scaled));
}

}  // namespace

void renderDemo(int64_t firstFrame, int16_t* out, size_t frameCount) {
  const Tables tables;
  for (size_t i = 0; i < frameCount; ++i) {
    int64_t frame = (firstFrame + static_cast<int64_t>(i)) % kDemoLoopFrames;
    if (frame < 0) frame += kDemoLoopFrames;
    const double t = frame / kRate;
    if (t >= kSilenceStart && t < kSilenceEnd) {
      out[2 * i] = out[2 * i + 1] = 0;
      continue;
    }
    Stereo mix;
    const double beatTau = std::fmod(t, kBeat);
    mix.add(drum(beatTau), tables.centre);
    const double hatTau = beatTau - kBeat / 2;
    if (hatTau >= 0) mix.add(hiHat(hatTau, frame), tables.hatPan);
    chord(t, tables, mix);
    sweep(t, mix);
    const double gate = t < kSilenceStart ? rampOut(t, kSilenceStart, 0.02) : 1.0;
    out[2 * i] = toPcm(kMaster * gate * mix.left);
    out[2 * i + 1] = toPcm(kMaster * gate * mix.right);
  }
}
