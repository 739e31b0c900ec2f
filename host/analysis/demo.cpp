#include <algorithm>
#include <cmath>

#include "analysis.h"

// Every sample is computed from its frame number alone, with no running
// state: a source can start anywhere, render in any slices and loop, and
// always get the same numbers. That rules out filters with memory, so noise
// gets its colour from interpolation and a carrier instead.
//
// Spectrum displays give the treble as many columns as the bass and the
// mids (the bands are equally wide), so the arrangement keeps something
// sounding well above 1 kHz all the time: a bright lead, a pad with a breath
// of noise, a shaker, and snare and hi-hats on top.
//
// It is mixed loud and bass-heavy, as dance records are, and balanced for
// the pack's meters (pack/levels.h measures them): the bass drum's hits lift
// single bands and lowthump's five-band sum past half their range, while
// the sustained parts (pad, bass line) stay low enough that the meters that
// sum many bands (barlight's columns, balls, gridbox's bass) fall back
// between the beats instead of sitting at the top.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kDemoSampleRate;
constexpr double kBeat = 0.5;  // 120 bpm
constexpr double kBar = 4 * kBeat;
constexpr double kStep = kBeat / 2;  // the lead moves in eighths
constexpr double kSweepStart = 8.0, kSweepLength = 4.0;
constexpr double kSweepFrom = 100.0, kSweepTo = 10000.0;
constexpr double kSilenceStart = 21.0, kSilenceEnd = 22.0;
constexpr double kMaster = 1.0;

// Levels, as fractions of full scale before the master gain.
constexpr double kKickLevel = 0.9, kThumpLevel = 0.5, kKnockLevel = 0.5;
constexpr double kSnareBodyLevel = 0.12, kSnareHissLevel = 0.9;
constexpr double kOpenHatLevel = 0.5, kShakerLevel = 0.3;
constexpr double kBassLevel = 0.15;  // kBassTopHz keeps it in the lowest ten bands
constexpr double kPadLevel = 0.05, kAirLevel = 0.05;
constexpr double kLeadLevel = 0.09, kSweepLevel = 0.3;

// MIDI note numbers, one chord per bar: Am F C G.
constexpr int kChords[4][4] = {{57, 60, 64, 69}, {53, 57, 60, 65}, {60, 64, 67, 72}, {55, 59, 62, 67}};
constexpr double kVoicePan[4] = {-0.5, -0.15, 0.15, 0.5};
// The two channels' copies of a pad voice are a few cents apart: the slow
// beating between them is what makes left and right differ.
constexpr double kPadDetune = 0.0025;
constexpr double kPadTopHz = 4000.0;
constexpr int kPadMaxHarmonics = 12;

// The lead: per bar of the chord cycle, four notes on a grid of eighths.
struct Note {
  int step, length, midi;
};
constexpr Note kMelody[4][4] = {
    {{0, 3, 76}, {3, 1, 74}, {4, 2, 72}, {6, 2, 69}},  // E D C A over Am
    {{0, 3, 77}, {3, 1, 76}, {4, 2, 72}, {6, 2, 69}},  // F E C A over F
    {{0, 3, 79}, {3, 1, 76}, {4, 2, 72}, {6, 2, 76}},  // G E C E over C
    {{0, 3, 74}, {3, 1, 71}, {4, 3, 67}, {7, 1, 71}},  // D B G B over G
};
constexpr double kLeadTopHz = 8000.0;
constexpr double kBassTopHz = 400.0;

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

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
  void add(double leftValue, double rightValue, Pan pan) {
    left += leftValue * pan.left;
    right += rightValue * pan.right;
  }
};

// What does not depend on the frame, worked out once per render call.
struct Tables {
  double voiceHz[4][4];
  int voiceHarmonics[4][4];
  double leadHz[4][4];
  int leadHarmonics[4][4];
  double bassHz[4];
  int bassHarmonics[4];
  Pan voicePan[4];
  Pan centre, hatPan, shakerPan, snarePan, leadPan;
  Tables() {
    for (int c = 0; c < 4; ++c)
      for (int v = 0; v < 4; ++v) {
        voiceHz[c][v] = midiHz(kChords[c][v]);
        voiceHarmonics[c][v] = std::min(kPadMaxHarmonics, static_cast<int>(kPadTopHz / voiceHz[c][v]));
        leadHz[c][v] = midiHz(kMelody[c][v].midi);
        leadHarmonics[c][v] = static_cast<int>(kLeadTopHz / leadHz[c][v]);
      }
    for (int c = 0; c < 4; ++c) {
      bassHz[c] = midiHz(kChords[c][0] - 24);
      bassHarmonics[c] = static_cast<int>(kBassTopHz / bassHz[c]);
    }
    for (int v = 0; v < 4; ++v) voicePan[v] = panAt(kVoicePan[v]);
    centre = panAt(0.0);
    hatPan = panAt(0.4);
    shakerPan = panAt(-0.35);
    snarePan = panAt(-0.1);
    leadPan = panAt(-0.2);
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

// Sum of weight(h) * sin(h x) for h = 1..count with weight(h) = rolloff^(h-1) / h:
// a band-limited saw whose top partials fade as rolloff drops below 1. The
// Chebyshev recurrence sin((h+1)x) = 2cos(x)sin(hx) - sin((h-1)x) costs a few
// multiplies a partial instead of a sine each.
double sawPartials(double cycles, int count, double rolloff) {
  const double c = cosCycles(cycles);
  double previous = 0, current = sinCycles(cycles), sum = 0, fade = 1;
  for (int h = 1; h <= count; ++h) {
    sum += fade / h * current;
    const double next = 2 * c * current - previous;
    previous = current;
    current = next;
    fade *= rolloff;
  }
  return sum;
}

// Linear ramps that keep every entry and exit free of clicks.
double rampIn(double t, double length) { return std::min(1.0, t / length); }
double rampOut(double t, double end, double length) { return std::max(0.0, std::min(1.0, (end - t) / length)); }

// White noise from the frame number, uniform in -1..1; each seed is an
// unrelated stream so that instruments do not share their hiss.
double noiseAt(int64_t frame, uint32_t seed) {
  uint32_t x = static_cast<uint32_t>(frame) * 0x9E3779B1u + seed * 0x632BE5ABu;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x / 2147483648.0 - 1.0;
}

// Band-limited noise without a filter's memory: random knots every
// `knotFrames` frames, joined by straight lines, make noise that fills
// 0..about rate / knotFrames Hz; a carrier then shifts that band up to sit
// around `centreHz`.
double bandNoise(int64_t frame, uint32_t seed, double centreHz, int knotFrames) {
  const int64_t knot = frame / knotFrames;
  const double fraction = static_cast<double>(frame - knot * knotFrames) / knotFrames;
  const double a = noiseAt(knot, seed), b = noiseAt(knot + 1, seed);
  return (a + fraction * (b - a)) * sinCycles(centreHz * static_cast<double>(frame) / kRate);
}

// Bass drum: a sine falling from 100 Hz to 50 Hz, decaying within the beat,
// over a thump of low noise that spreads the hit across the lowest five
// bands (what lowthump sums), with the beater's knock: a short burst of
// noise around 700 Hz, which is what makes a beat show above the bass as
// well as in it.
double drum(double tau, int64_t frame) {
  constexpr double kLow = 50.0, kDrop = 50.0, kDropTime = 0.04;
  const double cycles = kLow * tau + kDrop * kDropTime * (1 - std::exp(-tau / kDropTime));
  const double envelope = rampIn(tau, 0.002) * std::exp(-tau / 0.12) * rampOut(tau, kBeat, 0.01);
  const double knock = rampIn(tau, 0.001) * std::exp(-tau / 0.03) * rampOut(tau, kBeat, 0.01);
  const double thump = bandNoise(frame, 7, 130.0, 200);  // 30..230 Hz, the hit's body
  return kKickLevel * envelope * sinCycles(cycles) + kThumpLevel * envelope * thump +
         kKnockLevel * knock * bandNoise(frame, 4, 700.0, 80);
}

// Open hi-hat on every off-beat, choked just before the next beat so the
// bass drum starts alone.
double openHat(double tau, int64_t frame) {
  constexpr double kChoke = kBeat / 2 - 0.03;
  if (tau >= kChoke) return 0;
  const double envelope = rampIn(tau, 0.001) * std::exp(-tau / 0.07) * rampOut(tau, kChoke, 0.02);
  return kOpenHatLevel * envelope * bandNoise(frame, 1, 9000.0, 8);
}

// Shaker on the sixteenths either side of the off-beat: softer and lower
// than the hi-hat, it keeps 2..8 kHz moving between the hits.
double shaker(double tau, int64_t frame) {
  constexpr double kLength = kBeat / 4 - 0.01;
  if (tau >= kLength) return 0;
  const double envelope = rampIn(tau, 0.003) * std::exp(-tau / 0.05) * rampOut(tau, kLength, 0.01);
  return kShakerLevel * envelope * bandNoise(frame, 2, 5000.0, 14);
}

// Snare on beats 2 and 4: a short 190 Hz thump under a burst of noise from
// about 1 to 8 kHz, broad enough to flash most of the display at once.
double snare(double tau, int64_t frame) {
  constexpr double kLength = kBeat - 0.05;
  if (tau >= kLength) return 0;
  const double tail = rampOut(tau, kLength, 0.05);
  const double body = rampIn(tau, 0.001) * std::exp(-tau / 0.03) * sinCycles(190.0 * tau);
  const double hiss = rampIn(tau, 0.0007) * std::exp(-tau / 0.09) * bandNoise(frame, 3, 4500.0, 10);
  return tail * (kSnareBodyLevel * body + kSnareHissLevel * hiss);
}

// The pad and its air duck under every bass drum and swell back between
// beats, the familiar pump; it also keeps the beat's own block bass-heavy.
// 1 on the beat, 0 once the pad has recovered; it starts to fall a little
// before the beat, which a signal known in advance can afford.
double duckAt(double beatTau) {
  constexpr double kRelease = 0.06, kLookAhead = 0.02;
  return std::max(std::exp(-beatTau / kRelease), 1 - (kBeat - beatTau) / kLookAhead);
}

// Saw-like chord voices, the two channels a few cents apart, over a breath
// of band noise (different in each channel) that fills 1..8 kHz between
// their partials.
void pad(double t, double beatTau, double gain, int64_t frame, const Tables& tables, Stereo& mix) {
  const int bar = static_cast<int>(t / kBar);
  const double tau = t - bar * kBar;
  const double envelope =
      rampIn(tau, 0.01) * (0.55 + 0.45 * std::exp(-tau / 0.4)) * rampOut(tau, kBar, 0.03);
  const double duck = duckAt(beatTau);
  const double tone = kPadLevel * gain * envelope * (1 - 0.4 * duck);
  for (int voice = 0; voice < 4; ++voice) {
    const double hz = tables.voiceHz[bar % 4][voice];
    const int count = tables.voiceHarmonics[bar % 4][voice];
    const double left = sawPartials(hz * (1 - kPadDetune) * t, count, 0.97);
    const double right = sawPartials(hz * (1 + kPadDetune) * t, count, 0.97);
    mix.add(tone * left, tone * right, tables.voicePan[voice]);
  }
  const double air = kAirLevel * gain * envelope * (1 - 0.85 * duck);
  mix.add(air * bandNoise(frame, 5, 4500.0, 12), air * bandNoise(frame, 6, 4500.0, 12), tables.centre);
}

// A bass line on the chord's root two octaves down, one note per eighth:
// its partials fill the lowest ten bands, which bass meters sum. It ducks
// under the bass drum like the pad, so every beat still starts with the drum.
void bass(double t, double beatTau, const Tables& tables, Stereo& mix) {
  const int bar = static_cast<int>(t / kBar);
  const double inStep = t - static_cast<int>(t / kStep) * kStep;
  const double envelope = rampIn(inStep, 0.005) * std::exp(-inStep / 0.06) * rampOut(inStep, kStep, 0.01);
  const double duck = duckAt(beatTau);
  const double hz = tables.bassHz[bar % 4];
  mix.add(kBassLevel * envelope * (1 - 0.95 * duck) * sawPartials(hz * inStep, tables.bassHarmonics[bar % 4], 0.9),
          tables.centre);
}

// Its top partials fade as a note is held, like a closing filter, so the
// upper columns move with the melody rather than sit still.
void lead(double t, const Tables& tables, Stereo& mix) {
  if (t >= kSweepStart && t < kSweepStart + kSweepLength) return;
  const int bar = static_cast<int>(t / kBar);
  const double inBar = t - bar * kBar;
  const int step = static_cast<int>(inBar / kStep);
  for (int i = 0; i < 4; ++i) {
    const Note& note = kMelody[bar % 4][i];
    if (step < note.step || step >= note.step + note.length) continue;
    const double tau = inBar - note.step * kStep;
    const double length = note.length * kStep;
    const double envelope =
        rampIn(tau, 0.004) * (0.6 + 0.4 * std::exp(-tau / 0.15)) * rampOut(tau, length, 0.02);
    const double rolloff = 0.96 + 0.04 * std::exp(-tau / 0.12);
    const double value =
        sawPartials(tables.leadHz[bar % 4][i] * tau, tables.leadHarmonics[bar % 4][i], rolloff);
    mix.add(kLeadLevel * envelope * value, tables.leadPan);
    return;
  }
}

// Exponential sweep: the phase is the integral of f0 * r^(t/T).
void sweep(double t, Stereo& mix) {
  const double tau = t - kSweepStart;
  if (tau < 0 || tau >= kSweepLength) return;
  const double logRatio = std::log(kSweepTo / kSweepFrom);
  const double cycles = kSweepFrom * kSweepLength / logRatio * (std::exp(logRatio * tau / kSweepLength) - 1);
  const double envelope = rampIn(tau, 0.02) * rampOut(tau, kSweepLength, 0.02);
  mix.add(kSweepLevel * envelope * sinCycles(cycles), panAt(-0.4 + 0.8 * tau / kSweepLength));
}

// Saturation above kKnee, the mastering limiter: the loud mix is rounded off
// instead of clipped, and never reaches full scale.
constexpr double kKnee = 0.5, kCeiling = 0.95;

double saturate(double value) {
  const double size = std::abs(value);
  if (size <= kKnee) return value;
  const double over = (size - kKnee) / (kCeiling - kKnee);
  return std::copysign(kKnee + (kCeiling - kKnee) * std::tanh(over), value);
}

int16_t toPcm(double value) {
  const double scaled = saturate(value) * 32767.0;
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
    const bool underSweep = t >= kSweepStart && t < kSweepStart + kSweepLength;
    Stereo mix;
    const int beat = static_cast<int>(t / kBeat);
    const double beatTau = t - beat * kBeat;
    mix.add(drum(beatTau, frame), tables.centre);
    // The sweep is a breakdown: no snare and no lead, so its tone stands clear.
    if (beat % 2 == 1 && !underSweep) mix.add(snare(beatTau, frame), tables.snarePan);
    const double offTau = beatTau - kBeat / 2;
    if (offTau >= 0) mix.add(openHat(offTau, frame), tables.hatPan);
    const double sixteenth = kBeat / 4;
    if (beatTau >= sixteenth && beatTau < 2 * sixteenth) mix.add(shaker(beatTau - sixteenth, frame), tables.shakerPan);
    if (beatTau >= 3 * sixteenth) mix.add(shaker(beatTau - 3 * sixteenth, frame), tables.shakerPan);
    pad(t, beatTau, underSweep ? 0.5 : 1.0, frame, tables, mix);
    lead(t, tables, mix);
    bass(t, beatTau, tables, mix);
    sweep(t, mix);
    const double gate = t < kSilenceStart ? rampOut(t, kSilenceStart, 0.02) : 1.0;
    out[2 * i] = toPcm(kMaster * gate * mix.left);
    out[2 * i + 1] = toPcm(kMaster * gate * mix.right);
  }
}
