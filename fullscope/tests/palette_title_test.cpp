/*
 * Checks the 256-entry palette and the title line through their public functions, against values
 * written out by hand or bounds taken from the stops. The palette tests pass default or edited
 * colours through scopeBuildPalette and look at single entries, treating 64 to 191 as two
 * gradients of four 16-entry runs between five stops. The title tests pass window text and a
 * position with a caller's buffer and compare the whole string, then try text over the read limit
 * and a buffer too small for the line.
 */
#include "palette.h"
#include "title_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EntryCase {
  int index;
  ScopeRgb expected;
};

// Worked by hand from the run formula and the default stops.
const EntryCase kDefaultEntries[] = {
    {0, {0, 0, 0}},         {63, {0, 0, 0}},
    {64, {200, 0, 0}},      // gradient 0 starts exactly at stop 0
    {65, {203, 0, 1}},      // (3200 + 50) / 16, 25 / 16
    {79, {246, 0, 23}},     // run 0, t = 15
    {80, {250, 0, 25}},     // stop 1
    {127, {249, 244, 0}},   // last entry: stop 4 (250, 250, 0) is never reached
    {128, {27, 21, 53}},
    {161, {62, 187, 233}},  // a falling run rounds down, not toward the stop
    {191, {119, 224, 234}},
    {192, {0, 0, 0}},       {254, {0, 0, 0}},
    {255, {255, 255, 255}},
};

TEST(ScopePalette, DefaultEntriesFollowTheRunFormula) {
  ScopeRgb palette[256];
  scopeBuildPalette(scopeDefaultColors(), palette);
  for (const EntryCase& c : kDefaultEntries) {
    const ScopeRgb& got = palette[c.index];
    // A failed EXPECT does not end the test, so one run reports each wrong entry in the table.
    EXPECT_TRUE(got.red == c.expected.red && got.green == c.expected.green &&
                got.blue == c.expected.blue)
        << "entry " << c.index << ": got (" << int(got.red) << ", " << int(got.green) << ", "
        << int(got.blue) << "), expected (" << int(c.expected.red) << ", "
        << int(c.expected.green) << ", " << int(c.expected.blue) << ")";
  }
}

TEST(ScopePalette, EveryGradientEntryLiesBetweenItsStops) {
  // The stops mix rising, falling and flat runs, some over the full 0 to 255. Where both ends are
  // equal, as 7 to 7 or 9 to 9, the bounds below leave only one value that passes.
  ScopeColors colors = {{
      {{0, 255, 7}, {255, 0, 7}, {0, 0, 0}, {255, 255, 255}, {1, 2, 3}},
      {{9, 9, 9}, {9, 9, 9}, {200, 100, 50}, {50, 100, 200}, {0, 0, 0}},
  }};
  ScopeRgb palette[256];
  scopeBuildPalette(colors, palette);
  for (int g = 0; g < 2; ++g) {
    for (int run = 0; run < 4; ++run) {
      // t ends at 15, so a run's end stop is checked as t = 0 of the next run; the fifth stop
      // serves only as a bound.
      for (int t = 0; t < 16; ++t) {
        // For g = 1, run = 2, t = 1 this is 64 + 64 + 32 + 1 = 161, the falling entry in the table
        // above.
        const ScopeRgb& e = palette[64 + 64 * g + 16 * run + t];
        int got[3] = {e.red, e.green, e.blue};
        for (int c = 0; c < 3; ++c) {
          int a = colors.stops[g][run][c], b = colors.stops[g][run + 1][c];
          // Sorted first, because in a falling run such as 255 to 0 the starting stop is the upper
          // bound.
          int low = a < b ? a : b, high = a < b ? b : a;
          EXPECT_TRUE(got[c] >= low && got[c] <= high)
              << "gradient " << g << " run " << run << " t " << t << " component " << c
              << ": got " << got[c] << ", outside " << a << ".." << b;
          if (t == 0) {
            EXPECT_EQ(got[c], a) << "a run starts at its stop";
          }
        }
      }
    }
  }
}

TEST(ScopePalette, ClampKeepsHandEditedComponentsInRange) {
  ScopeColors colors = scopeDefaultColors();
  // One value above the range, one below, the largest int, and 128 to show that a component in
  // range is left alone.
  colors.stops[0][0][0] = 300;
  colors.stops[0][4][1] = -7;
  colors.stops[1][2][2] = 2147483647;
  colors.stops[1][3][0] = 128;
  scopeClampColors(&colors);
  EXPECT_EQ(colors.stops[0][0][0], 255);
  EXPECT_EQ(colors.stops[0][4][1], 0);
  EXPECT_EQ(colors.stops[1][2][2], 255);
  EXPECT_EQ(colors.stops[1][3][0], 128);
  ScopeRgb palette[256];
  scopeBuildPalette(colors, palette);
  // Entry 64 is gradient 0 at its first stop, so the clamped 255 must arrive there unchanged.
  EXPECT_EQ(palette[64].red, 255);
}

struct TitleCase {
  const char* windowText;
  int32_t positionMs;
  const char* expected;
};

class ScopeTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ScopeTitle, BuildsTheLine) {
  const TitleCase& c = GetParam();
  char line[kScopeTitleSize];
  scopeTitleLine(c.windowText, c.positionMs, line, sizeof line);
  // Wrapping line in a std::string compares characters; two char pointers would compare addresses.
  EXPECT_EQ(std::string(line), c.expected) << "from \"" << c.windowText << "\" at "
                                           << c.positionMs << " ms";
}

// In the first case the mark begins at 5, so "Song " is kept, then come the join space and
// "[Paused] "; 83400 + 500 = 83900 gives 1 minute and 83 % 60 = 23 seconds. 499 and 500 sit either
// side of the rounding: 999 / 1000 is 0 and shows no time, 1000 / 1000 is 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScopeTitle,
    ::testing::Values(
        // The track name keeps its space before the cut, the join adds one.
        TitleCase{"Song - Tunavo [Paused]", 83400, "Song  [Paused] [1:23]"},
        TitleCase{"Song - Tunavo", 499, "Song  "},
        TitleCase{"Song - Tunavo", 500, "Song  [0:01]"},
        TitleCase{"Song - Tunavo", 59499, "Song  [0:59]"},
        TitleCase{"Song - Tunavo", 59500, "Song  [1:00]"},
        TitleCase{"Song - Tunavo", 3660000, "Song  [61:00]"},
        TitleCase{"Just text", 5000, "Just text [0:05]"},
        TitleCase{"Just text", 0, "Just text "},
        TitleCase{"- Tunavo", 0, " "},
        // The last mark counts; a bracket before it is part of the track.
        TitleCase{"A - Tunavo - Tunavo [Stopped]", 0, "A - Tunavo  [Stopped] "},
        TitleCase{"[Live] Song - Tunavo", 0, "[Live] Song  "},
        TitleCase{"Song - Tunavo extra [x] more", 0, "Song  [x] more "},
        TitleCase{"Song -Tunavo [Paused]", 0, "Song -Tunavo [Paused] "},
        // Tunavo has no position: no time, however the number falls.
        TitleCase{"Song - Tunavo", -1, "Song  "},
        TitleCase{"Song - Tunavo", -5000, "Song  "},
        TitleCase{"Song - Tunavo", 2147483647, "Song  [35791:24]"}));

TEST(ScopeTitleLimits, ReadsAtMost1023CharactersAndAlwaysTerminates) {
  std::string longText(2000, 'x');
  char line[kScopeTitleSize];
  scopeTitleLine(longText.c_str(), 0, line, sizeof line);
  EXPECT_EQ(std::string(line), std::string(1023, 'x') + " ");

  // A mark beyond the 1023 characters read is not seen.
  std::string hidden = std::string(1020, 'y') + "- Tunavo [Paused]";
  // Only "- T" of the mark fits after the 1020 characters, so nothing matches and the text is not
  // cut.
  scopeTitleLine(hidden.c_str(), 0, line, sizeof line);
  EXPECT_EQ(std::string(line), std::string(1020, 'y') + "- T ");

  char small[8];
  // Filled with a visible character, so the terminator has to come from the call and not from
  // zeros already there.
  memset(small, '#', sizeof small);
  scopeTitleLine("Song - Tunavo [Paused]", 83400, small, sizeof small);
  EXPECT_EQ(std::string(small), "Song  [");
}

}  // namespace
