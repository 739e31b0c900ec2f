// The lyrics path from the player's title, the extension setting, the list's
// width and saved position, and the language decision.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display_rules.h"

using namespace songtext;

namespace {

TEST(LyricsPath, FromTitles) {
  struct { const char* title; const char* extension; const char* path; } cases[] = {
      {"1. D:\\Music\\Song.mp3 - Tunavo", "TXT", "D:\\Music\\Song.TXT"},
      {"D:\\Music\\Song.mp3 - Tunavo", "TXT", "D:\\Music\\Song.TXT"},   // drive letter first
      {"c:\\a\\b.MP3", "lrc", "c:\\a\\b.lrc"},
      {"x D:\\My.Mp3s\\Tune.mP3 [Paused]", "TXT", "D:\\My.TXT"},   // the first .MP3 after :\ wins
      {"C:\\.MP3", "TXT", "C:\\.TXT"},                                 // .MP3 right after the drive
      {"ab:\\c.mp3", "TXT", "b:\\c.TXT"},
      {"E:\\x.mp3 then F:\\y.mp3", "TXT", "E:\\x.TXT"},
      {"E:\\dir\\a.mp3.mp3", "TXT", "E:\\dir\\a.TXT"},
      {".mp3 before C:\\x.mp3", "TXT", "C:\\x.TXT"},                 // .MP3 must come after the drive
      {"1. Artist - Title - Tunavo", "TXT", nullptr},
      {"C:\\Music\\Song.wav - Tunavo", "TXT", nullptr},
      {"Song.mp3 - Tunavo", "TXT", nullptr},
      {":\\Song.mp3", "TXT", nullptr},            // nothing in front of the colon
      {"C:/Music/Song.mp3", "TXT", nullptr},
      {"C:\\Song.mp", "TXT", nullptr},
      {"", "TXT", nullptr},
      {"C:", "TXT", nullptr},
  };
  for (auto& c : cases) {
    std::string path = "untouched";
    bool found = lyricsPathFromTitle(c.title, strlen(c.title), c.extension, &path);
    EXPECT_EQ(found, c.path != nullptr) << "title \"" << c.title << "\" gave \"" << path << "\"";
    if (c.path && found) {
      EXPECT_EQ(path, c.path) << "title \"" << c.title << "\"";
    }
  }
}

// Only the given length is read: the title need not end with a NUL, and a
// path cut by the length is no path.
TEST(LyricsPath, ReadsOnlyTheGivenLength) {
  const char title[] = {'C', ':', '\\', 'a', '.', 'm', 'p', '3'};
  std::string path;
  EXPECT_TRUE(lyricsPathFromTitle(title, sizeof title, "TXT", &path));
  EXPECT_EQ(path, "C:\\a.TXT");
  for (std::size_t length = 0; length < sizeof title; ++length)
    EXPECT_FALSE(lyricsPathFromTitle(title, length, "TXT", &path)) << "length " << length;
}

TEST(LyricsPath, LongTitles) {
  std::string title = std::string(kTitleLimit - 20, 'a') + "Z:\\s.mp3";
  std::string path;
  ASSERT_TRUE(lyricsPathFromTitle(title.data(), title.size(), "TXT", &path));
  EXPECT_EQ(path, "Z:\\s.TXT");
  std::string folder = "C:\\" + std::string(600, 'f') + "\\song.mp3";
  ASSERT_TRUE(lyricsPathFromTitle(folder.data(), folder.size(), "TXT", &path));
  EXPECT_EQ(path.size(), folder.size());
}

TEST(TitleAction, StoppedSilencesTheMessageOnly) {
  struct { const char* title; TitleAction action; } cases[] = {
      {"C:\\a.mp3 - Tunavo", TitleAction::LoadLyrics},
      {"C:\\a.mp3 - Tunavo [Stopped]", TitleAction::LoadLyrics},
      {"1. Song - Tunavo", TitleAction::AskForFilename},
      {"1. Song - Tunavo [Paused]", TitleAction::AskForFilename},
      {"1. Song - Tunavo [Stopped]", TitleAction::Nothing},
      {"[Stopped]", TitleAction::Nothing},
      {"Tunavo [stopped]", TitleAction::AskForFilename},   // case matters
      {"Tunavo [Stopped", TitleAction::AskForFilename},
      {"", TitleAction::AskForFilename},
  };
  for (auto& c : cases) {
    std::string path;
    EXPECT_EQ(actionForTitle(c.title, strlen(c.title), "TXT", &path), c.action)
        << "title \"" << c.title << "\"";
  }
}

TEST(LyricsExtension, FirstThreeCharactersOrTXT) {
  struct { const char* text; const char* kept; } cases[] = {
      {"", "TXT"}, {" ", "TXT"}, {" lr", "TXT"}, {"lrc", "lrc"}, {"lyrics", "lyr"},
      {"t", "t"}, {"a b", "a b"}, {"TXT", "TXT"},
  };
  for (auto& c : cases) EXPECT_EQ(lyricsExtensionFrom(c.text), c.kept) << "\"" << c.text << "\"";
}

TEST(ListSpan, WidthFollowsTheMeasureOnTheScreen) {
  // Frame 10 (window 410, client 400) on a 1024 wide screen.
  struct { int measure, left; ListSpan span; } cases[] = {
      {300, 50, {50, 310}},
      {600, 50, {50, 610}},
      {600, 500, {414, 610}},     // pushed left to stay on the screen
      {2000, 50, {0, 1024}},      // wider than the screen: the screen's width
      {2000, 300, {0, 1024}},
      {1014, 0, {0, 1024}},
      {151, 900, {863, 161}},
  };
  for (auto& c : cases) {
    ListSpan got = listSpanFor(c.measure, c.left, 410, 400, 1024);
    EXPECT_EQ(got.left, c.span.left) << "measure " << c.measure << " left " << c.left;
    EXPECT_EQ(got.width, c.span.width) << "measure " << c.measure << " left " << c.left;
  }
}

TEST(SavedPosition, OnTheScreenOrBackTo50) {
  // Screen 1024 x 768; the list is 300 x 400 unless given otherwise.
  struct { int left, top, right, bottom; bool autoResize; ScreenPoint saved; } cases[] = {
      {100, 120, 400, 520, true, {100, 120}},
      {100, 500, 400, 900, true, {100, 368}},     // raised by the overhang
      {900, 100, 1200, 500, true, {900, 100}},    // beyond the right edge: kept while resizing
      {900, 100, 1200, 500, false, {50, 100}},    // ... but not when the width is the user's
      {900, 500, 1200, 900, false, {50, 368}},
      {0, 100, 300, 500, true, {50, 50}},
      {100, 0, 400, 400, true, {50, 50}},
      {-20, 100, 280, 500, true, {50, 50}},
      {1024, 100, 1324, 500, true, {50, 50}},
      {100, 768, 400, 1168, true, {50, 50}},
      {1023, 767, 1323, 1167, true, {1023, 368}},
  };
  for (auto& c : cases) {
    ScreenPoint got = positionToSave(c.left, c.top, c.right, c.bottom, 1024, 768, c.autoResize);
    EXPECT_EQ(got.x, c.saved.x) << "rect " << c.left << "," << c.top << "," << c.right << ","
                                << c.bottom << " autoResize " << c.autoResize;
    EXPECT_EQ(got.y, c.saved.y) << "rect " << c.left << "," << c.top << "," << c.right << ","
                                << c.bottom << " autoResize " << c.autoResize;
  }
}

TEST(AsciiTextWidth, SumsPrintableCharactersOnly) {
  int advance[95];
  for (int i = 0; i < 95; ++i) advance[i] = 1 + i % 7;   // ' ' 1, '!' 2, ... 'W' (0x57) 1 + 55 % 7
  struct { const char* row; int width; } cases[] = {
      {"", 0}, {" ", 1}, {" !", 3}, {"W", 7}, {"~", 1 + 94 % 7}, {" WW ", 1 + 7 + 7 + 1},
      {"a\tb", -1}, {"\r", -1}, {"caf\xe9", -1}, {"\x7f", -1}, {"\xa4\xa4", -1},
  };
  for (auto& c : cases) EXPECT_EQ(asciiTextWidth(c.row, advance), c.width) << "\"" << c.row << "\"";
}

TEST(Language, TraditionalChineseOfTaiwanOnly) {
  struct { unsigned system; const char* override; bool chinese; } cases[] = {
      {0x0404, nullptr, true}, {0x0804, nullptr, false}, {0x0c04, nullptr, false},
      {0x0409, nullptr, false}, {0x0004, nullptr, false},
      {0x0409, "0404", true}, {0x0404, "0409", false}, {0x0409, "404", true},
      {0x0409, "", false}, {0x0409, "zh", false}, {0x0404, "04x4", true},   // unreadable: the system's
      {0x0409, "10404", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(chineseTexts(c.system, c.override), c.chinese)
        << std::hex << "system 0x" << c.system << " override " << (c.override ? c.override : "none");
}

}  // namespace
