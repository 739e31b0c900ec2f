/*
 * Checks how a two-channel spectrum becomes columns of lit segments, the red value of a lamp and
 * the rectangles to paint. The planning tests fill a Spectrum, hand it to barPlanFrame through
 * plan() and compare the returned BarFrame. The caller's levels array carries the state from one
 * frame to the next, so the falling tests pass one array to successive calls and depend on their
 * order. Sums, lamp red and geometry are checked directly, without levels.
 */
#include "bars.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Spectrum {
  uint8_t rows[2][576];
  Spectrum() { std::memset(rows, 0, sizeof rows); }
  // Spreads `sum` over the column's 28 values (14 bins, both channels).
  void setColumnSum(int column, int sum) {
    // A second call for the same column replaces all 28 values and leaves the other columns alone,
    // so one Spectrum can be made quieter or louder between frames.
    int first = kBarFirstBin + kBarBinsPerColumn * column;
    for (int n = 0; n < 2 * kBarBinsPerColumn; ++n) {
      // Dividing the rest by the number of values still to fill loses nothing to rounding: a sum
      // of 30 gives 26 ones and then two twos. The sum must stay within 0..7140 (28 * 255), or a
      // share no longer fits its byte.
      int share = sum / (2 * kBarBinsPerColumn - n);
      rows[n % 2][first + n / 2] = static_cast<uint8_t>(share);
      sum -= share;
    }
  }
};

BarFrame plan(const Spectrum& s, int levels[kBarColumns]) {
  BarFrame frame;
  barPlanFrame(s.rows, levels, &frame);
  return frame;
}

}  // namespace

struct SumCase {
  int sum;
  int lit;
};

class ColumnLevelTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(ColumnLevelTest, SumLightsSegments) {
  for (int column : {0, 7, 19}) {
    Spectrum s;
    s.setColumnSum(column, GetParam().sum);
    // Stops here if the spectrum does not hold the intended sum, since the segment counts below
    // would then prove nothing.
    ASSERT_EQ(barColumnSum(s.rows, column), GetParam().sum);
    int levels[kBarColumns] = {};
    BarFrame frame = plan(s, levels);
    EXPECT_EQ(frame.lit[column], GetParam().lit) << "column " << column;
    // `unlit` is the index of the segment just above the lit ones; a full column has none, hence
    // -1.
    EXPECT_EQ(frame.unlit[column], GetParam().lit < 20 ? GetParam().lit : -1);
  }
}

// A segment takes 30 units of sum, rounded down: 29 lights none, 30 lights one, 599 / 30 gives 19.
// From 600 up to the largest possible sum, 7140, the count stays at 20.
INSTANTIATE_TEST_SUITE_P(Sums, ColumnLevelTest,
                         ::testing::Values(SumCase{0, 0}, SumCase{29, 0}, SumCase{30, 1},
                                           SumCase{599, 19}, SumCase{600, 20},
                                           SumCase{7140, 20}));

TEST(BarColumns, EachColumnReadsItsOwnFourteenBins) {
  // The first and last bins of columns, which cover 8 + 14 * column to 21 + 14 * column: column 1
  // has 22..35 and column 19 has 274..287.
  struct { int bin; int column; } cases[] = {
      {8, 0}, {21, 0}, {22, 1}, {35, 1}, {36, 2}, {274, 19}, {287, 19}};
  for (auto c : cases) {
    Spectrum s;
    s.rows[1][c.bin] = 200;
    for (int column = 0; column < kBarColumns; ++column) {
      EXPECT_EQ(barColumnSum(s.rows, column), column == c.column ? 200 : 0)
          << "bin " << c.bin << " column " << column;
    }
  }
  // Bins 0..7 and 288..575 light no column.
  Spectrum s;
  for (int bin = 0; bin < 8; ++bin) s.rows[0][bin] = s.rows[1][bin] = 255;
  for (int bin = 288; bin < 576; ++bin) s.rows[0][bin] = s.rows[1][bin] = 255;
  int levels[kBarColumns] = {};
  BarFrame frame = plan(s, levels);
  for (int column = 0; column < kBarColumns; ++column) EXPECT_EQ(frame.lit[column], 0);
}

TEST(BarColumns, SilenceEmptiesAFullColumnInTwentyFrames) {
  Spectrum loud, quiet;
  std::memset(loud.rows, 255, sizeof loud.rows);
  int levels[kBarColumns] = {};
  EXPECT_EQ(plan(loud, levels).lit[3], 20);
  // The two frames after the twentieth show that an empty column stays at 0.
  for (int frame = 1; frame <= 22; ++frame) {
    BarFrame f = plan(quiet, levels);
    int expected = frame <= 20 ? 20 - frame : 0;
    ASSERT_EQ(f.lit[3], expected) << "frame " << frame;
    // The segment just above the lit ones is repainted dark, which erases
    // exactly the one segment that the previous frame lit above them.
    ASSERT_EQ(f.unlit[3], expected);
    EXPECT_EQ(f.lampRed, kBarLampMin);
  }
}

TEST(BarColumns, LowerTargetKeepsLevelAndFallsOneSegmentPerFrame) {
  Spectrum s;
  s.setColumnSum(5, 450);  // 15 segments
  int levels[kBarColumns] = {};
  EXPECT_EQ(plan(s, levels).lit[5], 15);
  s.setColumnSum(5, 300);  // target 10
  // Five frames bring 15 down to the target of 10; the last two show that it stops there.
  int expected[] = {14, 13, 12, 11, 10, 10, 10};
  for (int lit : expected) EXPECT_EQ(plan(s, levels).lit[5], lit);
  s.setColumnSum(5, 540);  // a louder block jumps straight up
  EXPECT_EQ(plan(s, levels).lit[5], 18);
}

struct LampCase {
  int bassPerBin;    // each of bins 0..7 in both channels
  int column0Sum;
  // Expected (16 * bassPerBin + column0Sum) / 10, held within 100..255.
  int red;
};

class LampTest : public ::testing::TestWithParam<LampCase> {};

TEST_P(LampTest, RedFollowsTheLowestBands) {
  Spectrum s;
  for (int bin = 0; bin < 8; ++bin) s.rows[0][bin] = s.rows[1][bin] = GetParam().bassPerBin;
  s.setColumnSum(0, GetParam().column0Sum);
  s.setColumnSum(1, 7140);  // other columns never feed the lamp
  EXPECT_EQ(barLampRed(s.rows), GetParam().red);
}

INSTANTIATE_TEST_SUITE_P(
    Lamp, LampTest,
    ::testing::Values(LampCase{0, 0, 100},        // silence: floor
                      LampCase{50, 200, 100},     // (800 + 200) / 10 = 100
                      LampCase{50, 219, 101},     // 1019 / 10 truncates to 101
                      LampCase{100, 1000, 255},   // 2600 / 10 capped
                      LampCase{255, 7140, 255},   // all full: 1122 shown at 255
                      LampCase{60, 899, 185}));   // (960 + 899) / 10

TEST(BarGeometry, SegmentsSitInsideTheirCellsLeavingItsEdgesDark) {
  for (int column : {0, 9, 19}) {
    for (int segment : {0, 10, 19}) {
      BarRect r = barSegmentRect(column, segment);
      // Cells repeat every 31 pixels across and 12 upwards, with segment 0 at the bottom: segment
      // 19 has its cell top at 267 - 228 = 39.
      int cellLeft = 43 + 31 * column, cellTop = 267 - 12 * segment;
      EXPECT_EQ(r.left, cellLeft + 1);
      EXPECT_EQ(r.top, cellTop + 1);
      EXPECT_EQ(r.right, cellLeft + 24);
      EXPECT_EQ(r.bottom, cellTop + 8);
    }
  }
  BarRect lamp = barLampRect();
  EXPECT_EQ(lamp.right - lamp.left, 7);
  EXPECT_EQ(lamp.bottom - lamp.top, 7);
  EXPECT_EQ(lamp.left, 565);
  EXPECT_EQ(lamp.top, 303);
}
