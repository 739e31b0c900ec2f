/*
 * Runs scopeDrawFrame on a plain byte buffer and checks what one frame changes. Screen::draw
 * copies the buffer, draws, and returns the differing bytes and the reported write count as
 * Changes; the tests then look up single pixels, count them, or hold them against kAreas. A Screen
 * and a ScopeState travel together through successive frames, because a frame's result depends on
 * the heights, dots, bar lengths and cursor column left by the one before.
 */
#include "drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

// No routine ever writes this index, so any byte that differs from it after
// a frame was written by that frame.
const uint8_t kUntouched = 7;
// Wider than a row, as surfaces often are: a routine that ignores the pitch
// lands in the padding or on the wrong row.
const int kPitch = 672;

struct Input {
  uint8_t spectrum[2][kScopeBands];
  int8_t waveform[2][kScopeBands];
  Input() {
    memset(spectrum, 0, sizeof spectrum);
    memset(waveform, 0, sizeof waveform);
  }
  static Input loud() {
    Input in;
    memset(in.spectrum, 255, sizeof in.spectrum);
    return in;
  }
};

using Pixel = std::pair<int, int>;  // x, y

struct Changes {
  std::map<Pixel, uint8_t> pixels;
  int writes = 0;
  // -1 lies outside the uint8_t range, so a pixel left alone cannot be mistaken for one painted
  // with colour 0.
  int at(int x, int y) const {
    auto it = pixels.find({x, y});
    return it == pixels.end() ? -1 : it->second;
  }
};

class Screen {
 public:
  Screen() : bytes_(size_t(kPitch) * kScopeHeight, kUntouched) {}

  // Runs one frame and reports the bytes it changed. Fails the test on any
  // write into the padding beyond column 639.
  Changes draw(int module, ScopeState* state, const Input& in, int falloff) {
    std::vector<uint8_t> before = bytes_;
    Changes changes;
    changes.writes = scopeDrawFrame(module, state, in.spectrum, in.waveform, falloff,
                                    ScopeScreen{bytes_.data(), kPitch});
    for (int y = 0; y < kScopeHeight; ++y) {
      for (int x = 0; x < kPitch; ++x) {
        size_t i = size_t(y) * kPitch + x;
        if (bytes_[i] == before[i]) continue;
        EXPECT_LT(x, kScopeWidth) << "wrote padding at row " << y;
        changes.pixels[{x, y}] = bytes_[i];
      }
    }
    // Each changed byte took at least one write, so the count cannot be below the number of
    // changed pixels. It may be above it: a dot that is blacked out and redrawn in the same place
    // costs two writes and changes nothing.
    EXPECT_GE(changes.writes, int(changes.pixels.size())) << "writes undercounted";
    return changes;
  }

  uint8_t at(int x, int y) const { return bytes_[size_t(y) * kPitch + x]; }
  void fill(uint8_t value) { std::fill(bytes_.begin(), bytes_.end(), value); }

 private:
  std::vector<uint8_t> bytes_;
};

struct Area {
  int left, top, right, bottom;  // inclusive
  // Both edges count as inside, so {0, 21, 639, 208} takes rows 21 to 208, 188 in all.
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

void expectInside(const Changes& changes, const std::vector<Area>& areas, const char* what) {
  for (const auto& [pixel, value] : changes.pixels) {
    bool inside = false;
    for (const Area& a : areas) inside = inside || a.holds(pixel.first, pixel.second);
    EXPECT_TRUE(inside) << what << ": wrote " << int(value) << " at (" << pixel.first << ", "
                        << pixel.second << ") outside its areas";
  }
}

// The areas each module owns, from the screen layout.
const std::vector<Area> kAreas[kScopeModules] = {
    {{0, 21, 639, 208}, {0, 219, 639, 406}, {0, 417, 309, 479}, {330, 417, 639, 479}},
    {{0, 176, 309, 303}, {330, 176, 639, 303}, {18, 320, 304, 335}, {336, 320, 622, 335}},
    {{0, 176, 309, 303}, {330, 176, 639, 303}, {0, 353, 309, 479}, {330, 353, 639, 479}},
    {{32, 77, 607, 203}, {32, 279, 607, 405}},
    {{32, 75, 607, 202}, {32, 277, 607, 404}},
};

TEST(ScopeDrawing, NoModuleWritesOutsideItsAreasWhateverTheInput) {
  struct Feed {
    const char* name;
    Input input;
  };
  Input noise;
  uint32_t seed = 12345;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kScopeBands; ++i) {
      // Unsigned arithmetic wraps, and the fixed seed gives the same noise in each run, so a
      // failure can be repeated.
      seed = seed * 1664525u + 1013904223u;
      noise.spectrum[c][i] = uint8_t(seed >> 24);
      noise.waveform[c][i] = int8_t(seed >> 16);
    }
  }
  Input extremes = Input::loud();
  // Channel 0 gets the even positions and channel 1 the odd ones, each alternating between the two
  // extremes: channel 0 has -128 at 0, 127 at 2, -128 at 4. The positions between stay 0, so
  // neighbouring dots lie far apart.
  for (int i = 0; i < kScopeBands; ++i) extremes.waveform[i % 2][i] = i % 4 < 2 ? -128 : 127;
  const Feed feeds[] = {{"silence", Input()}, {"loud", Input::loud()}, {"noise", noise},
                        {"extremes", extremes}};
  for (int module = 0; module < kScopeModules; ++module) {
    // Created once per module and kept through all falloffs and feeds, so frames also have to
    // erase or shrink what a different input left behind.
    Screen screen;
    ScopeState state = {};
    for (int falloff : {-3, 0, 8, 40, 100000}) {
      for (const Feed& feed : feeds) {
        Changes changes = screen.draw(module, &state, feed.input, falloff);
        std::string what = "module " + std::to_string(module) + ", " + feed.name +
                           ", falloff " + std::to_string(falloff);
        expectInside(changes, kAreas[module], what.c_str());
      }
    }
  }
}

TEST(ScopeDrawing, BigAnalyserRisesAtOnceAndSinksByTwiceFalloff) {
  Screen screen;
  ScopeState state = {};
  Changes rise = screen.draw(3, &state, Input::loud(), 40);
  // Two channels of 576 columns, each 127 rows high. The colour climbs one index per two rows:
  // height 63 gives 64 + 31, height 126 gives 64 + 63.
  EXPECT_EQ(rise.pixels.size(), size_t(2 * 576 * 127));
  struct Probe { int x, y, index; } probes[] = {
      {32, 203, 64},        // height 0 of channel 0
      {32, 77, 64 + 63},    // height 126, the top
      {607, 140, 64 + 31},  // height 63
      {300, 405, 64},       // channel 1's base
      {300, 279, 127},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(rise.at(p.x, p.y), p.index) << "at (" << p.x << ", " << p.y << ")";
  }
  EXPECT_EQ(state.heights[0][0], 127);

  // Falloff 40: 127 - 80 = 47, then gone.
  Changes first = screen.draw(3, &state, Input(), 40);
  EXPECT_EQ(first.pixels.size(), size_t(2 * 576 * 80));
  EXPECT_EQ(first.at(32, 203 - 47), 0);
  EXPECT_EQ(first.at(32, 203 - 46), -1) << "height 46 stays lit";
  EXPECT_EQ(state.heights[1][575], 47);
  // 47 - 80 would be negative, so the height stops at 0 and the remaining 47 rows, heights 0 to
  // 46, are cleared.
  Changes second = screen.draw(3, &state, Input(), 40);
  EXPECT_EQ(second.pixels.size(), size_t(2 * 576 * 47));
  EXPECT_EQ(screen.at(32, 203), 0);
  EXPECT_EQ(state.heights[0][0], 0);
}

struct FalloffCase {
  int module;
  int falloff;
  int heightAfterOneSilentFrame;  // from a full column
};

class AnalyserFalloff : public ::testing::TestWithParam<FalloffCase> {};

// One loud frame fills the columns, one silent frame lets them sink. Module 0 starts from 63 and
// loses falloff once; modules 2 and 3 start from 127 and lose it twice, so falloff 8 gives 55 and
// 111. Column 309 is the last one of the narrow analysers.
TEST_P(AnalyserFalloff, FullColumnSinks) {
  const FalloffCase& c = GetParam();
  Screen screen;
  ScopeState state = {};
  screen.draw(c.module, &state, Input::loud(), c.falloff);
  screen.draw(c.module, &state, Input(), c.falloff);
  EXPECT_EQ(state.heights[0][5], c.heightAfterOneSilentFrame);
  EXPECT_EQ(state.heights[1][309], c.heightAfterOneSilentFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AnalyserFalloff,
    ::testing::Values(FalloffCase{0, 8, 63 - 8}, FalloffCase{2, 8, 127 - 16},
                      FalloffCase{3, 8, 127 - 16}, FalloffCase{0, 0, 63},
                      FalloffCase{3, 0, 127},
                      // From a hand-edited file: a negative value must not make
                      // bars grow past their area, a huge one must not overflow.
                      FalloffCase{0, -20, 63}, FalloffCase{3, -20, 127},
                      FalloffCase{3, 2147483647, 0}, FalloffCase{0, 63, 0}));

TEST(ScopeDrawing, SmallAnalyserAndVoiceprintOfModuleZero) {
  Screen screen;
  ScopeState state = {};
  Changes c = screen.draw(0, &state, Input::loud(), 8);
  // Analysers 63 high at columns 0..309 and 330..639, colour 64 + g.
  EXPECT_EQ(c.at(0, 479), 64);
  EXPECT_EQ(c.at(309, 417), 64 + 62);
  EXPECT_EQ(c.at(330, 479), 64);
  EXPECT_EQ(c.at(639, 417), 126);
  EXPECT_EQ(c.at(5, 416), -1) << "a column is 63 high";
  EXPECT_EQ(c.at(315, 479), -1) << "the gap between the analysers stays";
  // Voiceprint column 0 in colour 191, the cursor in column 1.
  for (int y : {208, 21, 406, 219}) {
    EXPECT_EQ(c.at(0, y), 191) << "row " << y;
    EXPECT_EQ(c.at(1, y), 255) << "row " << y;
  }
  EXPECT_EQ(c.at(0, 20), -1);
  EXPECT_EQ(c.at(0, 209), -1);
  // Two analysers of 310 by 63, plus two voiceprints of 188 rows with two columns each: the newest
  // one and the cursor.
  EXPECT_EQ(c.pixels.size(), size_t(2 * 310 * 63 + 4 * 188));
  EXPECT_EQ(state.voiceprintX, 1);

  // The next frame overwrites the cursor with the newest column.
  Input quiet;
  quiet.spectrum[0][0] = 4;    // row 208: (4 + 0) / 4 = 1
  // Row r of the voiceprint takes bins 2r and 2r + 1, so row 187 takes 374 and 375: 510 / 4 = 127,
  // held at 63, and 128 + 63 = 191.
  quiet.spectrum[1][374] = 255;
  quiet.spectrum[1][375] = 255;  // row 406 - 187 = 219: min(63, 127)
  Changes next = screen.draw(0, &state, quiet, 8);
  EXPECT_EQ(next.at(1, 208), 129);
  EXPECT_EQ(next.at(1, 207), 128);
  EXPECT_EQ(next.at(1, 219), 191);
  EXPECT_EQ(next.at(2, 100), 255);
  EXPECT_EQ(next.at(0, 100), -1) << "the older column stays";
}

TEST(ScopeDrawing, VoiceprintCursorWrapsToColumnZero) {
  Screen screen;
  ScopeState state = {};
  // 639 is the last column: the frame still draws its data there, and the cursor moves on to 0
  // rather than 640, which would be padding.
  state.voiceprintX = 639;
  Changes c = screen.draw(0, &state, Input(), 8);
  EXPECT_EQ(c.at(639, 100), 128) << "silence is colour 128";
  EXPECT_EQ(c.at(0, 100), 255);
  EXPECT_EQ(c.at(0, 300), 255);
  EXPECT_EQ(state.voiceprintX, 0);
  Changes next = screen.draw(0, &state, Input(), 8);
  EXPECT_EQ(next.at(0, 100), 128);
  EXPECT_EQ(next.at(1, 100), 255);
}

// The row is (sample + 128) / 2 rounded down, so two neighbouring samples share a row: 0 gives 64
// and 1 gives 129 / 2 = 64, while -1 gives 127 / 2 = 63.
struct DotCase {
  int8_t sample;
  int row;  // below the area's top row
};

TEST(ScopeDrawing, DotsMoveAndLeaveBlackBehind) {
  const DotCase dots[] = {{-128, 0}, {-127, 0}, {-1, 63}, {0, 64}, {1, 64}, {126, 127},
                          {127, 127}};
  for (int module : {1, 2, 4}) {
    int top0 = module == 4 ? 75 : 176, top1 = module == 4 ? 277 : 176;
    int x0 = module == 4 ? 32 : 0, x1 = module == 4 ? 32 : 330;
    Screen screen;
    ScopeState state = {};
    Input in;
    for (size_t i = 0; i < sizeof dots / sizeof dots[0]; ++i) {
      in.waveform[0][i] = dots[i].sample;
      in.waveform[1][i] = dots[i].sample;
    }
    Changes first = screen.draw(module, &state, in, 8);
    for (size_t i = 0; i < sizeof dots / sizeof dots[0]; ++i) {
      EXPECT_EQ(first.at(x0 + int(i), top0 + dots[i].row), 255)
          << "module " << module << " sample " << int(dots[i].sample);
      EXPECT_EQ(first.at(x1 + int(i), top1 + dots[i].row), 255);
      // A zeroed state counts as an old dot in row 0, which the first frame erases. Samples whose
      // new dot is in row 0 too are left out, as white covers the black there.
      if (dots[i].row != 0) {
        EXPECT_EQ(first.at(x0 + int(i), top0), 0) << "the load-time dot row 0 is blacked out";
      }
    }
    EXPECT_EQ(first.at(x0 + 100, top0 + 64), 255) << "silence is the middle row";

    // Everything flat now: each old dot goes black, each new one white.
    Changes second = screen.draw(module, &state, Input(), 8);
    EXPECT_EQ(second.at(x0, top0), 0);
    EXPECT_EQ(second.at(x0, top0 + 64), 255);
    EXPECT_EQ(second.at(x0 + 6, top0 + 127), 0);
    EXPECT_EQ(second.at(x0 + 3, top0 + 64), -1) << "a dot that stays is not changed";
    int samples = module == 4 ? 576 : 310;
    // One black and one white write per sample and channel, even where the dot stays. The silent
    // spectrum adds nothing, since the bars have no height to draw or erase.
    EXPECT_EQ(second.writes, 2 * 2 * samples);
  }
}

TEST(ScopeDrawing, VuBarsGrowAtOnceAndShrinkBy32) {
  Screen screen;
  ScopeState state = {};
  Input in;
  for (int i = 0; i < 20; ++i) in.spectrum[0][i] = in.spectrum[1][i] = 255;
  in.spectrum[0][20] = 255;  // past the 20 bins read
  Changes full = screen.draw(1, &state, in, 8);
  EXPECT_EQ(state.vuLength[0], 287) << "5100 / 8 is capped";
  for (int y : {320, 335}) {
    EXPECT_EQ(full.at(304, y), 64) << "channel 0 starts at the centre";
    EXPECT_EQ(full.at(18, y), 127) << "l = 287";
    EXPECT_EQ(full.at(160, y), 64 + 64 * 144 / 288);
    EXPECT_EQ(full.at(336, y), 64);
    EXPECT_EQ(full.at(622, y), 127);
  }
  EXPECT_EQ(full.at(17, 320), -1);
  EXPECT_EQ(full.at(304, 319), -1);
  EXPECT_EQ(full.at(304, 336), -1);

  Changes shrink = screen.draw(1, &state, Input(), 8);
  EXPECT_EQ(state.vuLength[1], 255);
  EXPECT_EQ(shrink.at(18, 325), 0);
  // Length 255 keeps steps 0 to 254 lit, so 304 - 254 is the outermost pixel left and 304 - 255
  // the first one erased.
  EXPECT_EQ(shrink.at(304 - 255, 325), 0);
  EXPECT_EQ(shrink.at(304 - 254, 325), -1);
  EXPECT_EQ(shrink.at(622, 330), 0);

  // 80 / 8 = 10 is below the shrink limit of 255 - 32.
  Input some;
  some.spectrum[0][0] = 80;
  screen.draw(1, &state, some, 8);
  EXPECT_EQ(state.vuLength[0], 223);
}

TEST(ScopeDrawing, StateCarriesIntoTheNextRunOnABlackScreen) {
  Screen screen;
  ScopeState state = {};
  screen.draw(3, &state, Input::loud(), 8);
  // A new run: the screen is black, the heights are remembered.
  screen.fill(0);
  Input half;
  memset(half.spectrum, 100, sizeof half.spectrum);  // n = 50
  Changes c = screen.draw(3, &state, half, 8);
  EXPECT_EQ(state.heights[0][0], 111);
  // The surplus 111..126 is written black over black, and nothing repaints
  // the part that was standing: the column stays dark until overtaken.
  EXPECT_EQ(c.writes, 2 * 576 * 16);
  EXPECT_TRUE(c.pixels.empty()) << c.pixels.size() << " pixels changed";
  EXPECT_EQ(screen.at(32, 203), 0);
}

}  // namespace
