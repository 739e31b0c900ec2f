/*
 * Pins the strip's placing, its double-click areas and its level meter to worked numbers. The
 * first three tests run tables of cases through one function each. The DualbarLevels tests share a
 * fixture and keep one strip across calls: dualbarStripNextFrame opens a frame, then
 * dualbarStripChannel updates the peak, level and history held in the strip and fills two spans of
 * columns. A span whose first is greater than its last is empty.
 */
#include "strip.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The strip takes its left edge from the player but its width from its own size: 275 columns, or
// 550 once the player is wider than 400. Kind 1 is 46 high and kind 2 is 17, both doubled with the
// width. Below the player the top is the player's bottom; with kDualbarAbove the bottom is the
// player's top, so 200 - 46 = 154. The tagged case moves both side edges right by 26.
TEST(DualbarGeometry, AttachedRectFollowsThePlayer) {
  struct Case {
    DualbarRect player;
    int kind, mode;
    bool tagged;
    DualbarRect expected;
  } cases[] = {
      {{100, 200, 375, 316}, 1, kDualbarAttach, false, {100, 316, 375, 362}},
      {{100, 200, 375, 316}, 2, kDualbarAttach, false, {100, 316, 375, 333}},
      {{100, 200, 375, 316}, 1, kDualbarAttach | kDualbarAbove, false, {100, 154, 375, 200}},
      {{100, 200, 650, 432}, 1, kDualbarAttach, false, {100, 432, 650, 524}},
      {{100, 200, 650, 432}, 2, kDualbarAttach | kDualbarAbove, false, {100, 166, 650, 200}},
      {{100, 200, 500, 316}, 1, kDualbarAttach, false, {100, 316, 375, 362}},  // 400: not more
      {{100, 200, 501, 316}, 0, kDualbarAttach, false, {100, 316, 650, 408}},
      {{100, 200, 375, 316}, 1, kDualbarAttach, true, {126, 316, 401, 362}},
      {{-50, -30, 225, 86}, 1, kDualbarAttach, false, {-50, 86, 225, 132}},
  };
  for (const Case& c : cases) {
    DualbarRect r = dualbarAttachedRect(c.player, c.kind, c.mode, c.tagged);
    EXPECT_TRUE(r.left == c.expected.left && r.top == c.expected.top &&
                r.right == c.expected.right && r.bottom == c.expected.bottom)
        << "player " << c.player.left << "," << c.player.top << "-" << c.player.right << ","
        << c.player.bottom << " kind " << c.kind << " mode " << c.mode << ": got " << r.left
        << "," << r.top << "-" << r.right << "," << r.bottom;
  }
}

// A changed left, top or bottom asks for a new placing. A changed right edge does so only when the
// width crosses the doubling bound: 275 to 280 does not, 275 to 550 does.
TEST(DualbarGeometry, PlacedAgainOnlyWhenItMatters) {
  DualbarRect stored = {100, 200, 375, 316};
  struct { DualbarRect player; bool again; } cases[] = {
      {{100, 200, 375, 316}, false},
      {{100, 200, 380, 316}, false},  // the right edge alone
      {{101, 200, 376, 316}, true},
      {{100, 199, 375, 316}, true},
      {{100, 200, 375, 330}, true},
      {{100, 200, 650, 316}, true},   // widened past 400: the strip doubles
  };
  for (auto& c : cases) {
    EXPECT_EQ(dualbarNeedsPlacing(stored, c.player), c.again)
        << "to " << c.player.left << "," << c.player.top << "-" << c.player.right << ","
        << c.player.bottom;
  }
}

// Each case starts from flags 3, and the xor gives the value with just the hit area's flag
// flipped; a plain 3 means that the click hit nothing. In a doubled strip the point is halved
// before the areas are tested, so (200, 70) counts as (100, 35) and toggles the strip, while (100,
// 35) counts as (50, 17) and toggles the spectrum.
TEST(DualbarDoubleClick, TogglesTheAreaHit) {
  struct Case {
    int kind;
    bool doubled;
    int x, y, flags;
  } cases[] = {
      {1, false, 100, 10, 3 ^ kDualbarShowSpectrum},
      {1, false, 15, 28, 3 ^ kDualbarShowSpectrum},
      {1, false, 14, 10, 3},                     // the bound itself is outside
      {1, false, 100, 35, 3 ^ kDualbarShowStrip},
      {1, false, 200, 38, 3 ^ kDualbarShowStrip},
      {1, false, 137, 35, 3},                    // the centre mark
      {1, false, 100, 31, 3},
      {1, true, 200, 70, 3 ^ kDualbarShowStrip},  // doubled: halved first
      {1, true, 200, 20, 3 ^ kDualbarShowSpectrum},
      {1, true, 100, 35, 3 ^ kDualbarShowSpectrum},
      {2, false, 100, 7, 3 ^ kDualbarShowStrip},
      {2, false, 100, 35, 3},
      {2, true, 300, 14, 3 ^ kDualbarShowStrip},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dualbarDoubleClick(3, c.kind, c.doubled, c.x, c.y), c.flags)
        << "kind " << c.kind << (c.doubled ? " doubled" : "") << " at " << c.x << "," << c.y;
  }
}

class DualbarLevels : public ::testing::Test {
 protected:
  // The strip carries its peak and history from call to call, so each test needs the reset to
  // start from known values; the samples start as silence.
  void SetUp() override {
    dualbarBuildTables(&tables_);
    dualbarStripReset(&strip_);
    memset(samples_, 0, sizeof samples_);
  }
  DualbarTables tables_;
  DualbarStrip strip_;
  int8_t samples_[kDualbarBands];
};

TEST_F(DualbarLevels, SilenceLeavesOnlyTheCentreDark) {
  DualbarRows spans[2];
  dualbarStripNextFrame(&strip_);
  // For channel 0 the outer span ends at 134 - peak, here 134 - 2 = 132. The inner span runs from
  // 137 - peak to 134 - level, here 135 to 134, which is empty.
  dualbarStripChannel(tables_, &strip_, 0, samples_, spans);
  EXPECT_EQ(strip_.peak, 2) << "the peak never drops below 2";
  EXPECT_EQ(strip_.level, 0);
  EXPECT_EQ(spans[0].first, 7);
  EXPECT_EQ(spans[0].last, 132);
  EXPECT_GT(spans[1].first, spans[1].last) << "no light between bar and peak";
  dualbarStripChannel(tables_, &strip_, 1, samples_, spans);
  // Channel 1 mirrors channel 0 about column 137, so x becomes 274 - x: 132 gives 142 and 7 gives
  // 267.
  EXPECT_EQ(spans[0].first, 142);
  EXPECT_EQ(spans[0].last, 267);
}

TEST_F(DualbarLevels, FullScaleRaisesThePeakAndAveragesThreeFrames) {
  memset(samples_, 0x80, sizeof samples_);  // |-128| everywhere: 32768 / 256 = 128
  DualbarRows spans[2];
  // A raw value equal to the peak does not hold it: it falls and rises again.
  int expectedLevels[] = {42, 85, 128, 128}, expectedPeaks[] = {128, 127, 128, 127};
  for (int frame = 0; frame < 4; ++frame) {
    dualbarStripNextFrame(&strip_);
    dualbarStripChannel(tables_, &strip_, 0, samples_, spans);
    EXPECT_EQ(strip_.peak, expectedPeaks[frame]) << "frame " << frame;
    EXPECT_EQ(strip_.level, expectedLevels[frame]) << "frame " << frame;
  }
  EXPECT_EQ(spans[0].first, 7);
  EXPECT_EQ(spans[0].last, 7) << "one light column left of the peak marker";
  EXPECT_EQ(spans[1].first, 10);
  EXPECT_EQ(spans[1].last, 6) << "the bar reaches the marker";

  // Silence again: the peak falls by one per channel step, two per frame.
  memset(samples_, 0, sizeof samples_);
  dualbarStripNextFrame(&strip_);
  dualbarStripChannel(tables_, &strip_, 0, samples_, spans);
  dualbarStripChannel(tables_, &strip_, 1, samples_, spans);
  // Both channels lower the same peak: it ended the loop at 127, channel 0 takes it to 126 and
  // channel 1 to 125. The level is (128 + 128 + 0) / 3 = 85.
  EXPECT_EQ(strip_.peak, 125);
  EXPECT_EQ(strip_.level, 85);
  // Mirrored columns again: 140 + 125 = 265 starts the outer span, and the inner one runs from 140
  // + 85 = 225 to 137 + 125 = 262.
  EXPECT_EQ(spans[0].first, 265);
  EXPECT_EQ(spans[1].first, 225);
  EXPECT_EQ(spans[1].last, 262);
}

TEST_F(DualbarLevels, RawLevelUsesTheFirst256SamplesOnly) {
  for (int i = 256; i < kDualbarBands; ++i) samples_[i] = -128;
  DualbarRows spans[2];
  dualbarStripNextFrame(&strip_);
  dualbarStripChannel(tables_, &strip_, 0, samples_, spans);
  EXPECT_EQ(strip_.history[1], 0);
  samples_[0] = 127;
  samples_[1] = -128;
  samples_[2] = 1;  // 256 / 256 = 1: level[1] = 2
  // No dualbarStripNextFrame comes between the two calls, so this one stores its value in the same
  // history slot that the silent call filled with 0.
  dualbarStripChannel(tables_, &strip_, 0, samples_, spans);
  EXPECT_EQ(strip_.history[1], 2);
}

}  // namespace
