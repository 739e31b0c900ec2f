// balls' platform-free part: the level measure, the fall, the spin, the
// colour cycle, the bar geometry, and the checks on values that come from
// plugin.ini or the keys. No windows.h here, so all of it runs natively.
//
// Units: a level is a float in level units, 0 (empty) to 3 (full); the
// shown level may dip below 0 by less than one fall step for one frame.
// Angles are degrees. Colours are floats 0 to 1.
#pragma once

#include <stdint.h>

namespace balls {

enum { kBands = 576, kChannels = 2 };
const float kFullLevel = 3.0f;
const float kSpinStep = 0.75f;     // degrees per drawn frame
const float kColourStep = 0.02f;   // per drawn frame

// Everything the module keeps in plugin.ini, with the values of a first run.
struct Settings {
  int x = 50, y = 50;      // window's top-left corner, screen pixels
  int w = 640, h = 480;    // window's outer size, frame included
  int vistype = 1;         // 0 waveform, any other value spectrum
  int fallspeed = 77;      // thousandths of a level unit per frame
  int scales = 500;        // divisor of the spectrum measure
  int scalew = 10000;      // divisor of the waveform measure
};

// Sum of |previous - value| over indices 1, 3, 5, ..., 575 of one row,
// starting from previous = row[0]. 0 to 288 * 255.
int spectrumSum(const uint8_t row[kBands]);
// The same over a waveform row, each sample taken as the unsigned byte of
// its two's complement form (-1 counts as 255).
int waveformSum(const int8_t row[kBands]);

// sum / scale as a float, no more than 3. A scale below 1 counts as 1, so
// that no divisor is ever 0 whatever the file holds.
float levelOf(int sum, int scale);

// The fall step of a fallspeed: fallspeed / 1000 level units per frame.
float fallStep(int fallspeed);

// One frame of a shown level: it sinks by `step` towards a lower level and
// jumps up to a higher one at once.
float nextShown(float shown, float level, float step);

// Both channels' shown levels; [0] left, [1] right.
struct Meter {
  float shown[kChannels] = {kFullLevel, kFullLevel};
};

// One render's measure: each channel's sum over the spectrum (vistype not 0)
// or the waveform (vistype 0), divided by scales or scalew, then the fall.
void meterUpdate(Meter& meter, const uint8_t spectrum[kChannels][kBands],
                 const int8_t waveform[kChannels][kBands], const Settings& settings,
                 float step);

// The spin angle after one more drawn frame: +0.75, less 360 once past 360.
float spinAdvance(float angle);

// Three colour components that each bounce between 0 and 1 by 0.02 a frame.
struct ColourCycle {
  float value[3] = {0.0f, 0.33f, 0.66f};   // R, G, B
  bool rising[3] = {true, true, true};
  void advance();
};

// One corner of a bar: its colour, then its position in the bar's own
// coordinates (x along the bar, y and z across it).
struct BarVertex {
  float r, g, b;
  float x, y, z;
};
enum { kBarQuads = 6, kBarVertices = 4 * kBarQuads };
const float kBarStart = -1.5f;     // x of the bar's foot
const float kBarHalfWidth = 0.25f;
// x of the bar's top for a level: 0.05 above the foot at level 0.
inline float barEnd(float level) { return level - 1.45f; }

// The six quads of a bar of `level`, in drawing order, four corners each,
// coloured from the cycle's r, g, b.
void barQuads(float level, float r, float g, float b, BarVertex out[kBarVertices]);

// Home scales up (bigger bars: the divisor shrinks, to no less than 1), End
// scales down (the divisor grows, without overflowing). vistype 0 changes
// scalew by 100, vistype 1 scales by 25, any other vistype nothing.
enum class ScaleKey { Home, End };
void applyScaleKey(Settings& settings, ScaleKey key);

// Keeps the two divisors at 1 or more, whatever plugin.ini held.
void sanitiseScales(Settings& settings);

// The screen area that windows can reach: the virtual screen.
struct ScreenArea {
  int left, top, width, height;
};
// A stored window size of 0 or less becomes the first run's (640 x 480); one
// larger than the screen becomes the screen's, moved as little as needed to
// lie on it. Sizes that fit, and every position of a window that fits, are
// kept as they are.
void sanitiseWindow(Settings& settings, const ScreenArea& screen);

// Width / height of a client area for the projection; a height of 0 (a
// window shrunk to its frame) counts as 1.
double aspectOf(int width, int height);

}  // namespace balls
