/*
 * Checks two pieces of plain logic by value, with no window opened: parsing a script's text into
 * steps, and composing the player's window text from a title. parseScript either fills a list of
 * steps, each with a kind and a number or text, or returns false with a message. playerWindowText
 * turns a PlayerTitle into the string that plug-ins read, and songBeside builds such a title from
 * a library's path and a song's file name.
 */
#include "script.h"

#include <gtest/gtest.h>

#include "player_title.h"

// Newlines and semicolons separate steps alike, and the "# demo" line yields none, which leaves
// eleven steps.
TEST(Script, ParsesStepsFromLinesAndSemicolons) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(parseScript("# demo\nframes 40; snapshot a.png\nkey ESCAPE\n"
                          "state stopped  # end\nsize rollup\ntitle Band - Song\nkey 0x41\n"
                          "snapshot-screen whole.png; snapshot-host h.png\n"
                          "snapshot-board board.png\n"
                          "snapshot-titled vu.png\n",
                          &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 11u);
  EXPECT_EQ(steps[0].kind, StepKind::Frames);
  EXPECT_EQ(steps[0].number, 40);
  EXPECT_EQ(steps[1].kind, StepKind::Snapshot);
  EXPECT_EQ(steps[1].text, "a.png");
  // A key's name becomes its virtual-key code, here VK_ESCAPE; "key 0x41" further on gives the
  // code directly.
  EXPECT_EQ(steps[2].number, 0x1B);
  // The trailing comment and the blanks before it are not part of the argument.
  EXPECT_EQ(steps[3].text, "stopped");
  EXPECT_EQ(steps[4].kind, StepKind::Size);
  // A title runs to the end of its step, inner spaces and hyphen included.
  EXPECT_EQ(steps[5].text, "Band - Song");
  EXPECT_EQ(steps[6].number, 0x41);
  EXPECT_EQ(steps[7].kind, StepKind::SnapshotScreen);
  EXPECT_EQ(steps[7].text, "whole.png");
  EXPECT_EQ(steps[8].kind, StepKind::SnapshotHost);
  EXPECT_EQ(steps[9].kind, StepKind::SnapshotBoard);
  EXPECT_EQ(steps[9].text, "board.png");
  EXPECT_EQ(steps[10].kind, StepKind::SnapshotTitled);
  EXPECT_EQ(steps[10].text, "vu.png");
}

// Empty lines count, so the third line is the one named for "close now". 0x1FF is refused as a key
// although it is a well-formed number, and "snapshot-screens" shows that a step's name must match
// whole, not just by its start.
TEST(Script, RefusesBadStepsNamingTheLine) {
  struct { const char* text; const char* fragment; } cases[] = {
      {"frames", "line 1"},       {"frames -3", "number"},   {"frames 1x", "number"},
      {"jump 3", "unknown step"}, {"\n\nclose now", "line 3"}, {"state dancing", "one of"},
      {"key NOPE", "unknown key"}, {"key 0x1FF", "unknown key"}, {"snapshot", "argument"},
      {"snapshot-screen", "argument"}, {"snapshot-screens a.png", "unknown step"},
      {"snapshot-board", "argument"}, {"snapshot-titled", "argument"},
  };
  for (auto& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(parseScript(c.text, &steps, &error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(PlayerTitle, WindowTextAsPluginsReadIt) {
  struct { bool showPath; PlayState state; const char* expected; } cases[] = {
      {false, PlayState::Playing, "7. Band - Song - Tunavo"},
      {false, PlayState::Paused, "7. Band - Song - Tunavo [Paused]"},
      {false, PlayState::Stopped, "7. Band - Song - Tunavo [Stopped]"},
      {true, PlayState::Playing, "C:\\Music\\song.wav - Tunavo"},
  };
  for (auto& c : cases) {
    PlayerTitle title;
    title.playlistNumber = 7;
    title.track = "Band - Song";
    title.path = "C:\\Music\\song.wav";
    title.showPath = c.showPath;
    title.state = c.state;
    EXPECT_EQ(playerWindowText(title), c.expected);
  }
}

// The song takes the library's folder; a library given without a folder leaves the bare file name.
// The first text also shows that such a title displays its path and counts as playing, as it has
// no suffix.
TEST(PlayerTitle, SongBesideALibrary) {
  PlayerTitle title = songBeside("Z:\\tmp\\copy\\songtext.dll", "bench.mp3");
  EXPECT_EQ(playerWindowText(title), "Z:\\tmp\\copy\\bench.mp3 - Tunavo");
  EXPECT_EQ(songBeside("songtext.dll", "a.mp3").path, "a.mp3");
}
