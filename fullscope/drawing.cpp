#include "drawing.h"

#include "palette.h"

namespace {

// Counts every byte written so that the cost of a frame can be measured by
// the same code that draws it.
struct Painter {
  ScopeScreen screen;
  int writes = 0;
  void set(int x, int y, uint8_t index) {
    screen.origin[y * screen.pitch + x] = index;
    ++writes;
  }
};

// An analyser layout: where one channel's columns stand and how they scale.
struct Analyser {
  int baseRow;
  int firstX;
  int bins;
  int shift;          // n = S >> shift
  int falloffFactor;  // a column sinks by at most falloff * factor
  int colourShift;    // colour of height g = 64 + (g >> colourShift)
};

// u(w): the sample's byte with the top bit flipped, shifted right by one.
int sampleRow(int8_t w) { return (int(w) + 128) / 2; }

void drawAnalyser(Painter& p, const Analyser& a, const uint8_t* spectrum, uint8_t* heights,
                  int falloff) {
  int drop = falloff * a.falloffFactor;
  int tallest = 255 >> a.shift;
  for (int i = 0; i < a.bins; ++i) {
    int h0 = heights[i];
    int n = spectrum[i] >> a.shift;
    int h = n > h0 - drop ? n : h0 - drop;
    if (h < 0) h = 0;
    if (h > tallest) h = tallest;
    heights[i] = uint8_t(h);
    int x = a.firstX + i;
    for (int g = h0; g < h; ++g) p.set(x, a.baseRow - g, uint8_t(kScopeAnalyserBase + (g >> a.colourShift)));
    for (int g = h; g < h0; ++g) p.set(x, a.baseRow - g, kScopeBlack);
  }
}

void drawScope(Painter& p, int topRow, int firstX, int samples, const int8_t* waveform,
               uint8_t* dots) {
  for (int i = 0; i < samples; ++i) {
    int x = firstX + i;
    p.set(x, topRow + dots[i], kScopeBlack);
    int r = sampleRow(waveform[i]);
    p.set(x, topRow + r, kScopeWhite);
    dots[i] = uint8_t(r);
  }
}

const int kVuLongest = 287, kVuShrink = 32, kVuTop = 320, kVuRows = 16;

void drawVu(Painter& p, int channel, const uint8_t* spectrum, int* length) {
  int sum = 0;
  for (int i = 0; i < 20; ++i) sum += spectrum[i];
  int next = sum / 8;
  if (next > kVuLongest) next = kVuLongest;
  if (next < *length - kVuShrink) next = *length - kVuShrink;
  int previous = *length;
  auto column = [channel](int l) { return channel == 0 ? 304 - l : 336 + l; };
  for (int l = previous; l < next; ++l) {
    for (int y = kVuTop; y < kVuTop + kVuRows; ++y) {
      p.set(column(l), y, uint8_t(kScopeAnalyserBase + 64 * l / 288));
    }
  }
  for (int l = next; l < previous; ++l) {
    for (int y = kVuTop; y < kVuTop + kVuRows; ++y) p.set(column(l), y, kScopeBlack);
  }
  *length = next;
}

const int kVoiceprintRows = 188;

void drawVoiceprint(Painter& p, int channel, const uint8_t* spectrum, int x) {
  int bottom = channel == 0 ? 208 : 406;
  for (int j = 0; j < kVoiceprintRows; ++j) {
    int level = (spectrum[2 * j] + spectrum[2 * j + 1]) / 4;
    p.set(x, bottom - j, uint8_t(kScopeVoiceprintBase + (level < 63 ? level : 63)));
  }
  int cursor = (x + 1) % kScopeWidth;
  for (int j = 0; j < kVoiceprintRows; ++j) p.set(cursor, bottom - j, kScopeWhite);
}

// Small analysers: 310 columns per channel side by side, channel 1 from x 330.
Analyser smallAnalyser(int channel, int shift, int factor, int colourShift) {
  return Analyser{479, channel == 0 ? 0 : 330, 310, shift, factor, colourShift};
}

}  // namespace

int scopeDrawFrame(int module, ScopeState* state, const uint8_t spectrum[2][kScopeBands],
                   const int8_t waveform[2][kScopeBands], int falloff, ScopeScreen screen) {
  Painter p{screen};
  if (falloff < 0) falloff = 0;
  if (falloff > 255) falloff = 255;  // any drop beyond the tallest bar is the same
  if (state->voiceprintX < 0 || state->voiceprintX >= kScopeWidth) state->voiceprintX = 0;
  for (int c = 0; c < 2; ++c) {
    int sideX = c == 0 ? 0 : 330;
    switch (module) {
      case 0:
        drawAnalyser(p, smallAnalyser(c, 2, 1, 0), spectrum[c], state->heights[c], falloff);
        drawVoiceprint(p, c, spectrum[c], state->voiceprintX);
        break;
      case 1:
        drawScope(p, 176, sideX, 310, waveform[c], state->dots[c]);
        drawVu(p, c, spectrum[c], &state->vuLength[c]);
        break;
      case 2:
        drawScope(p, 176, sideX, 310, waveform[c], state->dots[c]);
        drawAnalyser(p, smallAnalyser(c, 1, 2, 1), spectrum[c], state->heights[c], falloff);
        break;
      case 3:
        drawAnalyser(p, Analyser{c == 0 ? 203 : 405, 32, kScopeBands, 1, 2, 1}, spectrum[c],
                     state->heights[c], falloff);
        break;
      case 4:
        drawScope(p, c == 0 ? 75 : 277, 32, kScopeBands, waveform[c], state->dots[c]);
        break;
    }
  }
  if (module == 0) state->voiceprintX = (state->voiceprintX + 1) % kScopeWidth;
  return p.writes;
}
