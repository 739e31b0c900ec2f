// songtext.dll under real Win32: the records, the list window, the lyrics
// found from the player's title and followed through its position, the two
// messages, the configuration dialog and its settings, the widths, the
// Chinese texts, and a second run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_driver.h"
#include "player.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

// The window title is half of how list() recognises the list, and it is the same text as the
// header's description.
const char kListTitle[] = "Ardo's Lyrics Displayer v0.12";
const char kSection[] = "Lyrics Displayer";
// The spaces at both ends are part of the expected row: rows() is compared exactly, and measure()
// counts them in the width.
const char kCantOpen[] = " Can't open lyrics file! (File does not exist?) ";
const wchar_t kCantOpenChinese[] = L" 無法開啟歌詞檔案！（檔案不存在？） ";
const char kNoFilenameStart[] = "Sorry! I can't find your lyrics filename!\n";
// The value is a language identifier in hex text: 0409 selects the English texts and 0404 the
// Chinese ones. It must be set before init() or configure() for the run to show that language.
const char kLanguageOverride[] = "TUNAVO_SONGTEXT_TEST_LANGID";
// Same value as LB_ERR, which LB_GETCURSEL answers when no row is selected.
const int kLbErr = -1;

// The lyrics of the edge cases: row 0 at 5 s, row 1 at 10 and 20 s, a
// bracketed word that keeps its tag visible, a zero tag, and two rows at
// 30 s, of which the first wins.
const char kLyrics[] =
    "[00:05]First line\r\n"
    "[00:10]Two tags[00:20] on one line\r\n"
    "[chorus] [00:15] stays as text\r\n"
    "[00:00]Never highlighted\r\n"
    "[00:30]Thirty\r\n"
    "[00:30]Thirty again\r\n"
    "[01:15]Seventy-five   \r\n";

// What kLyrics must look like once loaded: tags taken out, one space put in front, trailing blanks
// dropped, as in "Seventy-five   " becoming " Seventy-five". Seven lines give eight rows, because
// the text after the final line break counts as one more, empty line.
const char* const kLyricsRows[] = {
    " First line", " Two tags on one line", " [chorus] [00:15] stays as text",
    " Never highlighted", " Thirty", " Thirty again", " Seventy-five", " ",
};

// Each test gets its own copy of the DLL in a scratch folder, so plugin.ini starts out absent and
// no setting leaks from one test into the next. The tests drive the module by hand: set a title
// and a position on the player, render once, then look at the real list window.
class Songtext : public ::testing::Test {
 protected:
  // The steps depend on each other: the session needs the loaded module, its instance and the
  // player's window. A failed ASSERT leaves session_ null, which TearDown can still delete.
  void SetUp() override {
    SetEnvironmentVariableA(kLanguageOverride, "0409");
    folder_ = wt::makeScratchFolder("songtext");
    path_ = wt::copyInto(folder_, wt::dist("songtext.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("songtext.dll");
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL)));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 1u);
    session_ = new VisSession(library_.modules()[0], player_.window(), library_.instance());
    // One zeroed block serves all renders of a test, because the expectations depend on title and
    // position and not on sound data.
    memset(&block_, 0, sizeof block_);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The desktop window starts at 0,0, so its right and bottom edges are the screen's width and
    // height.
    screenWidth_ = desktop.right;
    screenHeight_ = desktop.bottom;
  }

  // The session goes before the library it was built from, and the library is unloaded before the
  // folder is removed, since Windows does not delete a DLL that is still loaded. Setting the
  // variable to NULL removes it from the environment.
  void TearDown() override {
    delete session_;
    library_.unload();
    player_.destroy();
    wt::removeFolder(folder_);
    SetEnvironmentVariableA(kLanguageOverride, NULL);
  }

  // The list on this thread: other tests may run songtext in other processes.
  HWND list() const {
    // Both class and title must match, as the thread also owns the player's window. The result is
    // NULL before init, after quit and once the list has been closed.
    for (HWND w : threadWindows(GetCurrentThreadId())) {
      char name[32], title[64];
      GetClassNameA(w, name, sizeof name);
      GetWindowTextA(w, title, sizeof title);
      if (lstrcmpiA(name, "ListBox") == 0 && strcmp(title, kListTitle) == 0) return w;
    }
    return NULL;
  }

  // Without a list the count is taken as 0 and the result is empty, so a missing window shows up
  // as a mismatch of rows.
  std::vector<std::string> rows() const {
    std::vector<std::string> texts;
    HWND l = list();
    int count = l ? (int)SendMessageA(l, LB_GETCOUNT, 0, 0) : 0;
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXTLEN leaves out the terminating null. The string is sized to the text, and the
      // null that LB_GETTEXT adds lands on the string's own terminator.
      std::string text((size_t)SendMessageA(l, LB_GETTEXTLEN, i, 0), '\0');
      SendMessageA(l, LB_GETTEXT, i, (LPARAM)&text[0]);
      texts.push_back(text);
    }
    return texts;
  }

  // Needs an open list: SendMessage to a NULL window answers 0, which would read as row 0.
  int selected() const { return (int)SendMessageA(list(), LB_GETCURSEL, 0, 0); }

  // A lyrics file beside a song of that name; returns the song's path.
  std::string stageSong(const char* name, const std::string& lyrics, const char* ext = "TXT") {
    // Only the path of the song is made up here, no .mp3 file is written. The lyrics are looked
    // for beside it under the same name with the configured extension, so "song.mp3" leads to
    // "song.TXT".
    std::string song = folder_ + "\\" + name + ".mp3";
    writeFile(folder_ + "\\" + name + "." + ext, lyrics);
    return song;
  }

  // Returns void because the ASSERT macros need it. CREATE_ALWAYS replaces an existing file, which
  // lets a test stage the same song twice, and the byte count comes from the string, so embedded
  // nulls are written too.
  static void writeFile(const std::string& path, const std::string& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, NULL);
    CloseHandle(f);
    ASSERT_EQ(written, bytes.size()) << path;
  }

  // The path travels inside the window title, which is where the DLL finds it. The play state is
  // part of that title as well, so the same song in another state counts as a changed title.
  void play(const std::string& songPath, PlayState state = PlayState::Playing) {
    PlayerTitle title;
    title.track = "Band - Song";
    title.path = songPath;
    title.showPath = true;
    title.state = state;
    player_.setTitle(title);
  }

  // Leaves the path out of the title, which is the case where the DLL has to ask for the filename.
  void playTrackWithoutPath(const char* track, PlayState state = PlayState::Playing) {
    PlayerTitle title;
    title.track = track;
    title.state = state;
    player_.setTitle(title);
  }

  // The position is set first because the render reads it from the player. A result of 0 means the
  // module wants to go on.
  int renderAt(int ms) {
    player_.setPosition(ms);
    return session_->render(block_);
  }

  std::string ini() const { return folder_ + "\\plugin.ini"; }
  void writeIni(const char* key, const char* value) {
    WritePrivateProfileStringA(kSection, key, value, ini().c_str());
  }
  // -999 stands for an absent key and is unlike any value the tests expect, so a setting that was
  // not written cannot pass for a stored one.
  int readIni(const char* key) { return GetPrivateProfileIntA(kSection, key, -999, ini().c_str()); }
  // The default text tells an absent key from one stored empty. The dialog test uses it to
  // recognise its first case, where nothing has been saved yet.
  std::string readIniText(const char* key) {
    char text[64];
    GetPrivateProfileStringA(kSection, key, "<missing>", text, sizeof text, ini().c_str());
    return text;
  }

  RECT listRect() const {
    RECT r = {};
    GetWindowRect(list(), &r);
    return r;
  }

  // What the list's rule gives for a row: its width in the list's font plus
  // `extraChars` average characters.
  int measure(const char* row, int extraChars) const {
    // The list's own font must be in the device context, or the text would be measured in the
    // default one. A null WM_GETFONT answer means the system font, which a fresh context already
    // has. A row 300 pixels wide with an average character of 8 and two extra characters gives
    // 316.
    HWND l = list();
    HDC dc = GetDC(l);
    HFONT font = (HFONT)SendMessageA(l, WM_GETFONT, 0, 0);
    HGDIOBJ previous = font ? SelectObject(dc, font) : NULL;
    SIZE size;
    GetTextExtentPoint32A(dc, row, lstrlenA(row), &size);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(l, dc);
    return size.cx + extraChars * metrics.tmAveCharWidth;
  }

  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  // A pointer, because the session can only be built once the library has loaded; owned here and
  // deleted in TearDown.
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
  int screenWidth_ = 0, screenHeight_ = 0;
};

double threadCpuMs() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    // FILETIME counts units of 100 ns in two 32-bit halves. The high half is worth 2^32 units, and
    // 10,000 units make one millisecond.
    return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-4;
  };
  return ms(kernel) + ms(user);
}

// The quotes make leading and trailing spaces visible in a failure message, where most differences
// between rows would otherwise be hard to see.
std::string show(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& r : rows) text += "\"" + r + "\"\n";
  return text;
}

TEST_F(Songtext, HeaderAndModuleRecord) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, "Ardo's Lyrics Displayer v0.12");
  // One index on either side of the only module: both must give null, as a host walks the modules
  // until it meets one.
  struct { int index; bool found; } lookups[] = {{-1, false}, {0, true}, {1, false}};
  for (auto& l : lookups) {
    VisModule* module = header->moduleAt(l.index);
    EXPECT_EQ(module != nullptr, l.found) << "moduleAt(" << l.index << ") gave " << module;
  }
  VisModule* module = header->moduleAt(0);
  EXPECT_STREQ(module->description, "Lyrics Displayer");
  EXPECT_EQ(module->latencyMs, 25);
  EXPECT_EQ(module->delayMs, 25);
  EXPECT_EQ(module->spectrumChannels, 0);
  EXPECT_EQ(module->waveformChannels, 2);
  EXPECT_EQ(module->userData, 0u);
  EXPECT_EQ(wt::fileDescription(path_), "Ardo's Lyrics Displayer v0.12");
}

TEST_F(Songtext, ListWindowWhereTheSettingsSayAndEmpty) {
  writeIni("Screen_x", "120");
  writeIni("Screen_y", "130");
  ASSERT_EQ(session_->init(), 0);
  HWND l = list();
  ASSERT_NE(l, (HWND)NULL) << "no list box titled " << kListTitle;
  // The list is a top-level window owned by the player, not a child of it, which is also why
  // WS_CHILD is among the styles it must lack.
  EXPECT_EQ(GetWindow(l, GW_OWNER), player_.window());
  EXPECT_TRUE(IsWindowVisible(l));
  RECT r = listRect(), client;
  GetClientRect(l, &client);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(client.right, 400);
  // Without the no-integral-height style the list keeps its height to whole rows.
  int rowHeight = (int)SendMessageA(l, LB_GETITEMHEIGHT, 0, 0);
  EXPECT_LE(client.bottom, 400);
  // The client height is the largest multiple of the row height that fits in 400. Rows of 15
  // pixels give 26 rows and 390, which lies above 400 - 15 = 385.
  EXPECT_GT(client.bottom, 400 - rowHeight) << "row height " << rowHeight;
  LONG style = GetWindowLongA(l, GWL_STYLE), exStyle = GetWindowLongA(l, GWL_EXSTYLE);
  // The scroll bar styles come and go with the bars, which an empty list hides.
  const LONG kStyles[] = {WS_SYSMENU, WS_THICKFRAME};
  for (LONG s : kStyles) EXPECT_TRUE(style & s) << std::hex << "style 0x" << style << " lacks 0x" << s;
  // WS_POPUP is the top bit, so it needs the cast to fit a signed LONG.
  const LONG kNotStyles[] = {LBS_SORT, LBS_MULTIPLESEL, LBS_EXTENDEDSEL, WS_CHILD, (LONG)WS_POPUP};
  for (LONG s : kNotStyles) EXPECT_FALSE(style & s) << std::hex << "style 0x" << style << " has 0x" << s;
  const LONG kExStyles[] = {WS_EX_APPWINDOW, WS_EX_CLIENTEDGE, WS_EX_TOOLWINDOW};
  for (LONG s : kExStyles)
    EXPECT_TRUE(exStyle & s) << std::hex << "ex style 0x" << exStyle << " lacks 0x" << s;
  EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 0);
  session_->quit();
  EXPECT_FALSE(IsWindow(l));
}

// Each tag's row is selected in its second: one second before, at, and after.
TEST_F(Songtext, FollowsTheSongThroughItsTags) {
  play(stageSong("song", kLyrics));
  ASSERT_EQ(session_->init(), 0);
  ASSERT_EQ(renderAt(0), 0);   // the title changed: the lyrics load
  EXPECT_EQ(rows(), std::vector<std::string>(std::begin(kLyricsRows), std::end(kLyricsRows)))
      << show(rows());
  // Row 3 carries a [00:00] tag, yet position 0 selects nothing.
  EXPECT_EQ(selected(), kLbErr);

  // Positions count in whole seconds: 14999 ms is still second 14, and 76500 ms is second 76,
  // which has no tag and so leaves row 6 selected. The steps run in order, since the untagged ones
  // expect what the step before them left.
  struct { int ms; int selected; } steps[] = {
      {4000, kLbErr}, {5000, 0}, {6000, 0},
      {9000, 0}, {10000, 1}, {11000, 1},
      {14999, 1}, {15000, 1}, {16000, 1},   // the visible tag of row 2 is text
      {19000, 1}, {20000, 1}, {21000, 1},
      {29000, 1}, {30000, 4}, {31000, 4},   // two rows at 30 s: the first
      {74000, 4}, {75000, 6}, {76500, 6},
      {5500, 0},                             // seeking back
  };
  for (auto& s : steps) {
    ASSERT_EQ(renderAt(s.ms), 0);
    EXPECT_EQ(selected(), s.selected) << "at " << s.ms << " ms";
  }
  // A click holds until the next tagged second, not the next render.
  SendMessageA(list(), LB_SETCURSEL, 3, 0);
  // The last render was at 5500 ms, so 5900 is the same second 5 and its tag is not applied again.
  // 6100 is second 6, which has no tag, and second 10 then moves the selection to row 1.
  renderAt(5900);
  EXPECT_EQ(selected(), 3);
  renderAt(6100);
  EXPECT_EQ(selected(), 3);
  renderAt(10000);
  EXPECT_EQ(selected(), 1);
  session_->quit();
}

TEST_F(Songtext, StoppedPlayerChangesNothing) {
  play(stageSong("song", kLyrics), PlayState::Stopped);
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  ASSERT_EQ(rows().size(), 8u) << "a title with a path loads even while stopped";
  // These seconds all have tags in kLyrics, so a selection would show if the position were used.
  for (int ms : {5000, 10000, 30000}) {
    renderAt(ms);   // the player answers -1 while stopped
    EXPECT_EQ(selected(), kLbErr) << "at " << ms << " ms";
  }
  // A row chosen by hand must survive as well: second 5 would otherwise move the selection to row
  // 0.
  SendMessageA(list(), LB_SETCURSEL, 2, 0);
  renderAt(5000);
  EXPECT_EQ(selected(), 2);
  session_->quit();
}

TEST_F(Songtext, ChangedTitleReloadsEvenForTheSamePath) {
  std::string song = stageSong("song", "[00:05]one\n");
  play(song);
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  EXPECT_EQ(rows(), std::vector<std::string>({" one", " "}));
  // Overwrites the file while its old contents are in the list. The old text is tagged at 5 s and
  // the new one at 7 s, so the selection at 5000 ms shows that the old tags are still in use.
  stageSong("song", "[00:07]two\n");
  renderAt(5000);   // same title: the old lyrics still
  EXPECT_EQ(selected(), 0);
  play(song, PlayState::Paused);   // the title changes, the path does not
  renderAt(5000);
  EXPECT_EQ(rows(), std::vector<std::string>({" two", " "}));
  renderAt(7000);
  EXPECT_EQ(selected(), 0);
  session_->quit();
}

TEST_F(Songtext, MissingLyricsFileShowsOneRow) {
  play(folder_ + "\\no such song.mp3");
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  // The message stands alone, without the empty last row that a file ending in a line break gets.
  EXPECT_EQ(rows(), std::vector<std::string>({kCantOpen}));
  session_->quit();
}

// The long message names the title in its caption; it comes once per change
// of the title, and never while the player is stopped.
TEST_F(Songtext, AsksForTheFilenameOncePerTitle) {
  std::vector<std::string> texts;
  // 0xFFFF is the identifier of the text in a standard message box. The render that opened the box
  // does not return until the button is clicked, so the text is collected here, from inside that
  // call.
  auto close = [&](HWND box) {
    char text[1024] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    texts.push_back(text);
    clickButton(box, IDOK);
  };
  // The driver has to exist before the renders that open the boxes. The spare third entry would
  // take a repeated box, which then shows in done() instead of leaving the test waiting.
  BoxDriver driver({{"1. Band - Song - Tunavo", close},
                    {"2. Other - Tunavo", close},
                    {"2. Other - Tunavo", close}});   // must never be used
  ASSERT_EQ(session_->init(), 0);
  // A title with a path comes first, so the list holds lyrics by the time the titles without one
  // arrive; the end of the test checks that those rows are still there.
  std::string song = stageSong("song", "la\n");
  play(song);
  renderAt(0);
  ASSERT_EQ(rows().size(), 2u);

  struct { const char* track; PlayState state; size_t boxes; } steps[] = {
      {"Band - Song", PlayState::Playing, 1},
      {"Band - Song", PlayState::Playing, 1},   // same title: no new box
      {"Band - Song", PlayState::Stopped, 1},
      {"Other", PlayState::Playing, 2},
      {"Other", PlayState::Playing, 2},
      {"Other", PlayState::Stopped, 2},
  };
  PlayerTitle title;
  for (auto& s : steps) {
    title.playlistNumber = s.track[0] == 'B' ? 1 : 2;
    title.track = s.track;
    title.state = s.state;
    player_.setTitle(title);
    // Three renders per title, so a box that came back on a later render would raise the count.
    // The counts in the table are running totals.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(renderAt(1000 * i), 0);
    EXPECT_EQ(driver.done(), s.boxes) << s.track << " state " << (int)s.state;
  }
  ASSERT_EQ(texts.size(), 2u);
  // Searching backwards from position 0 can only match at the start, so this is a test of how the
  // text begins.
  EXPECT_EQ(texts[0].rfind(kNoFilenameStart, 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find("[Options]->[Preferences]->[Program]->[ID3 Title Format]"),
            std::string::npos) << texts[0];
  EXPECT_EQ(rows(), std::vector<std::string>({" la", " "})) << "the list keeps what it showed";
  session_->quit();
}

// The dialog by its control numbers, and the four settings it writes on
// every close.
TEST_F(Songtext, ConfigurationDialogAndItsSettings) {
  // The order of the cases matters, as each starts from the settings the one before stored.
  // "lyrics" is cut to "lyr", and the cancelled case then expects "lyr" and an AutoResize of 0
  // although it typed "abc" and ticked the box.
  struct Case {
    const char* name;
    const char* typed;   // into the extension field, or null to leave it
    bool autoResize;
    int button;
    const char* extension;
    int autoResizeStored;
  } cases[] = {
      {"OK takes the first three characters", "lyrics", false, IDOK, "lyr", 0},
      {"Cancel keeps what was there", "abc", true, IDCANCEL, "lyr", 0},
      {"an empty field means TXT", "", true, IDOK, "TXT", 1},
      {"a leading space means TXT", " lr", true, IDOK, "TXT", 1},
      {"lrc", "lrc", true, IDOK, "lrc", 1},
  };
  // Shows that closing the dialog writes back a position it does not display. Screen_y is left
  // absent, so its default of 50 must appear in the file.
  writeIni("Screen_x", "77");
  for (auto& c : cases) {
    struct { std::string extension, credits, group, label, userPath, autoText; UINT autoState;
             BOOL userPathEnabled, userPathFieldEnabled; UINT userPathState; } seen;
    // Runs while configure() is inside the dialog. It reads the controls before changing them, so
    // what it has seen is what the dialog loaded from the settings.
    BoxDriver driver({{"Configuration", [&](HWND d) {
      char text[256];
      GetDlgItemTextA(d, 1003, text, sizeof text); seen.extension = text;
      GetDlgItemTextA(d, 1005, text, sizeof text); seen.credits = text;
      GetDlgItemTextA(d, 1006, text, sizeof text); seen.group = text;
      GetDlgItemTextA(d, 1007, text, sizeof text); seen.label = text;
      GetDlgItemTextA(d, 1001, text, sizeof text); seen.userPath = text;
      GetDlgItemTextA(d, 1000, text, sizeof text); seen.autoText = text;
      seen.autoState = IsDlgButtonChecked(d, 1000);
      seen.userPathState = IsDlgButtonChecked(d, 1001);
      seen.userPathEnabled = IsWindowEnabled(GetDlgItem(d, 1001));
      seen.userPathFieldEnabled = IsWindowEnabled(GetDlgItem(d, 1004));
      if (c.typed) SetDlgItemTextA(d, 1003, c.typed);
      CheckDlgButton(d, 1000, c.autoResize ? BST_CHECKED : BST_UNCHECKED);
      clickButton(d, c.button);
    }}});
    std::string before = readIniText("ExtFname");
    session_->configure();
    ASSERT_EQ(driver.done(), 1u) << c.name << ": no dialog captioned Configuration";
    EXPECT_EQ(readIniText("ExtFname"), c.extension) << c.name;
    EXPECT_EQ(readIni("AutoResize"), c.autoResizeStored) << c.name;
    EXPECT_EQ(readIni("Screen_x"), 77) << c.name;
    EXPECT_EQ(readIni("Screen_y"), 50) << c.name;
    // In the first case there is no stored extension to compare with; later cases must show the
    // one saved last.
    if (before != "<missing>") {
      EXPECT_EQ(seen.extension, before) << c.name;
    }
    EXPECT_EQ(seen.group, "Lyrics File Setup");
    EXPECT_EQ(seen.label, "Extended filename:");
    EXPECT_EQ(seen.userPath, "User defined path:");
    EXPECT_EQ(seen.autoText, "Auto resize window width");
    EXPECT_NE(seen.credits.find("Tunavo plug-in pack authors"), std::string::npos) << seen.credits;
    EXPECT_FALSE(seen.userPathEnabled);
    EXPECT_FALSE(seen.userPathFieldEnabled);
    EXPECT_EQ(seen.userPathState, (UINT)BST_UNCHECKED);
  }
  // The extension set there names the next lyrics file.
  play(stageSong("tune", "from lrc\n", "lrc"));
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  EXPECT_EQ(rows(), std::vector<std::string>({" from lrc", " "}));
  session_->quit();
}

TEST_F(Songtext, AutoResizeFollowsTheLongestRow) {
  const std::string wide(50, 'W');
  struct Case {
    const char* name;
    std::string lyrics;
    const char* autoResize;
    const char* screenX;
    const char* measured;   // the row whose measure sets the width, or null: unchanged
  } cases[] = {
      {"the longest row", "short\n" + wide + "\nmid length row\n", "1", "50", nullptr},
      {"rows of 150 pixels or less leave it", "ab\ncd\n", "1", "50", nullptr},
      {"off: the user's width", wide + "\n", "0", "50", nullptr},
      {"pushed left to stay on the screen", wide + "\n", "1", "900", nullptr},
      {"the last row, as read, is not measured", "ab\n" + wide, "1", "50", nullptr},
  };
  // A named string, because the cases keep only pointers into it and it must outlive the loop. The
  // leading space is included since the row is measured as the list shows it.
  const std::string wideRow = " " + wide;
  cases[0].measured = wideRow.c_str();
  cases[3].measured = wideRow.c_str();
  for (auto& c : cases) {
    // Both settings are written anew for each case, because quit() stores them again and the wide
    // cases may have moved the list.
    writeIni("AutoResize", c.autoResize);
    writeIni("Screen_x", c.screenX);
    play(stageSong("song", c.lyrics));
    // The size is taken after init but before the first render, as it is the loading of the lyrics
    // that resizes the list.
    ASSERT_EQ(session_->init(), 0);
    RECT before = listRect(), client;
    GetClientRect(list(), &client);
    // What the window adds around its client area. The measured width is one of the client, so
    // this part must be added to get the width of the window.
    int frame = (before.right - before.left) - client.right;
    renderAt(0);
    RECT after = listRect();
    if (!c.measured) {
      EXPECT_EQ(after.left, before.left) << c.name;
      EXPECT_EQ(after.right - after.left, before.right - before.left) << c.name;
    } else {
      int width = frame + measure(c.measured, 2);
      EXPECT_EQ(after.right - after.left, width) << c.name;
      // On a screen 1024 wide, a list at 900 that needs 600 would end at 1500, so it moves left to
      // 1024 - 600 = 424. A list that fits stays where it was.
      int left = before.left + width > screenWidth_ ? screenWidth_ - width : before.left;
      EXPECT_EQ(after.left, left) << c.name;
      EXPECT_LE(after.right, screenWidth_) << c.name;
    }
    EXPECT_EQ(after.top, before.top) << c.name;
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << c.name;
    session_->quit();
  }
}

TEST_F(Songtext, ErrorRowWidensTheListToo) {
  play(folder_ + "\\missing.mp3");
  ASSERT_EQ(session_->init(), 0);
  RECT before = listRect(), client;
  GetClientRect(list(), &client);
  renderAt(0);
  // The error row gets one extra average character, where a row of lyrics gets two.
  int width = (before.right - before.left) - client.right + measure(kCantOpen, 1);
  // Guards the test itself: a row of 150 pixels or less would leave the width alone, and the
  // comparison below would mean nothing.
  ASSERT_GT(measure(kCantOpen, 1), 150);
  EXPECT_EQ(listRect().right - listRect().left, width);
  session_->quit();
}

// Both runs of one process: the second finds the title "changed" again and
// opens where the first left the list.
TEST_F(Songtext, SecondRunLoadsAgainWhereTheFirstLeft) {
  play(stageSong("song", kLyrics));
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  ASSERT_EQ(rows().size(), 8u);
  // SWP_NOSIZE makes the two zero sizes count for nothing, so only the position changes.
  SetWindowPos(list(), NULL, 210, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  session_->quit();
  EXPECT_EQ(list(), (HWND)NULL);
  EXPECT_EQ(readIni("Screen_x"), 210);
  EXPECT_EQ(readIni("Screen_y"), 160);

  ASSERT_EQ(session_->init(), 0);
  EXPECT_EQ(listRect().left, 210);
  EXPECT_EQ(listRect().top, 160);
  renderAt(5000);
  EXPECT_EQ(rows().size(), 8u) << "the second run's first render loads the lyrics";
  // The first render is checked for loading and this one for the selection, at the same position.
  renderAt(5000);
  EXPECT_EQ(selected(), 0);
  session_->quit();
}

TEST_F(Songtext, QuitKeepsTheListOnTheScreen) {
  struct Case {
    const char* name;
    const char* autoResize;
    int x, y;          // where the user left the list (top-left)
    // A -1 for the position means half the list hangs over that edge. With a screen 768 high and a
    // list of 420, y is 768 - 210 = 558 and the saved value is 768 - 420 = 348, just enough to
    // bring the bottom back. A list off the left or at the very top loses both coordinates and
    // returns to 50, 50.
    int savedX, savedY;  // -1: computed from the screen
  } cases[] = {
      {"on the screen", "1", 100, 120, 100, 120},
      {"off the left edge", "1", -20, 120, 50, 50},
      {"at the top edge", "1", 100, 0, 50, 50},
      {"bottom overhanging: raised", "1", 100, -1, 100, -1},
      {"right overhanging, auto resize off: back to 50", "0", -1, 100, 50, 100},
      {"right overhanging, auto resize on: kept", "1", -1, 100, -1, 100},
  };
  for (auto& c : cases) {
    writeIni("AutoResize", c.autoResize);
    ASSERT_EQ(session_->init(), 0);
    RECT r = listRect();
    int w = r.right - r.left, h = r.bottom - r.top;
    // -20 is a real coordinate and passes through; the other negative value is the mark for
    // overhanging on the right.
    int x = c.x >= 0 || c.x == -20 ? c.x : screenWidth_ - w / 2;
    int y = c.y >= 0 ? c.y : screenHeight_ - h / 2;
    SetWindowPos(list(), NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    session_->quit();
    int savedX = c.savedX >= 0 ? c.savedX : x;
    int savedY = c.savedY >= 0 ? c.savedY : screenHeight_ - h;
    EXPECT_EQ(readIni("Screen_x"), savedX) << c.name;
    EXPECT_EQ(readIni("Screen_y"), savedY) << c.name;
    // quit() writes the settings nobody changed too, so the default extension turns up in a file
    // that never had one.
    EXPECT_EQ(readIni("AutoResize"), atoi(c.autoResize)) << c.name;
    EXPECT_EQ(readIniText("ExtFname"), "TXT") << c.name;
  }
}

// The list has no procedure of ours: closing it ends nothing, later renders
// do nothing to it, and quit keeps the position the run started with.
TEST_F(Songtext, ClosingTheListLeavesTheRunGoing) {
  writeIni("Screen_x", "140");
  ASSERT_EQ(session_->init(), 0);
  HWND l = list();
  // Moved away from the starting place first, so the 140 and 50 found at the end can only be the
  // position the run began with.
  SetWindowPos(l, NULL, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The standard list box procedure passes WM_CLOSE on to the default handling, which destroys the
  // window.
  SendMessageA(l, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(l));
  EXPECT_FALSE(wt::pumpFor(50)) << "closing the list asked the player to stop";
  play(stageSong("song", kLyrics));
  EXPECT_EQ(renderAt(0), 0);
  EXPECT_EQ(renderAt(5000), 0);
  session_->quit();
  EXPECT_EQ(readIni("Screen_x"), 140);
  EXPECT_EQ(readIni("Screen_y"), 50);
}

// Hostile files arrive in the list bounded: a NUL, a 2000-character line,
// 150 tags of which 99 are kept, a Ctrl-Z.
TEST_F(Songtext, HostileFileIsReadSafely) {
  // The length is given because the text holds a null: 6 + 1 + 6 + 1 + 7 + 1 = 22 bytes. Nothing
  // behind the null is expected in the row.
  std::string lyrics("before\0hidden [00:01]\n", 22);
  lyrics += std::string(2000, 'z') + "\n";
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 50; ++i) lyrics += "[00:02]";
    lyrics += "tags\n";
  }
  // The Ctrl-Z ends the text as in a Windows text file. No line break comes before it on this
  // line, so "last" is the final row and no empty one follows.
  lyrics += "last\x1a[00:03]never\n";
  play(stageSong("song", lyrics));
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  std::vector<std::string> got = rows();
  // Of the 2000 characters 510 remain, and the rest of that line makes no further row.
  std::vector<std::string> expected = {" before", " " + std::string(510, 'z'), " tags", " tags",
                                       " tags", " last"};
  EXPECT_EQ(got, expected) << show(got);
  // Rows 2, 3 and 4 are all tagged at 2 s, and the first of them wins.
  renderAt(2000);
  EXPECT_EQ(selected(), 2);
  session_->quit();
}

// A long file loads in one batch: well under a second for 100,000 lines.
TEST_F(Songtext, HundredThousandLinesLoadQuickly) {
  std::string lyrics;
  lyrics.reserve(100000 * 24);
  char line[40];
  for (int i = 0; i < 100000; ++i) {
    snprintf(line, sizeof line, "[%02d:%02d]line %d\n", (i / 60) % 100, i % 60, i);
    lyrics += line;
  }
  play(stageSong("long", lyrics));
  ASSERT_EQ(session_->init(), 0);
  // The thread's own time: the machines here are shared, and the wall clock
  // counts whatever else runs beside the test.
  double cpuStart = threadCpuMs();
  DWORD start = GetTickCount();
  renderAt(0);
  DWORD wall = GetTickCount() - start;
  double took = threadCpuMs() - cpuStart;
  // One more than the lines written, for the empty row after the last line break.
  EXPECT_EQ(SendMessageA(list(), LB_GETCOUNT, 0, 0), 100001);
  char last[32];
  SendMessageA(list(), LB_GETTEXT, 99999, (LPARAM)last);
  EXPECT_STREQ(last, " line 99999");
  printf("loaded 100,000 lines in %.0f ms of the thread's time, %lu ms on the clock\n", took,
         (unsigned long)wall);
  // The limit holds only where no emulation is reported; elsewhere the time is printed but not
  // judged.
  if (wt::emulation().empty()) {
    EXPECT_LT(took, 1000.0) << "loading 100,000 lines took " << took << " ms of the thread's time ("
                            << wall << " ms on the clock)";
  } else {
    printf("not timed under %s\n", wt::emulation().c_str());
  }
  renderAt(59000);
  EXPECT_EQ(selected(), 59);
  session_->quit();
}

// The Chinese twins, through the language override.
TEST_F(Songtext, ChineseTexts) {
  // Replaces the English setting from SetUp in time, since init() has not run yet.
  SetEnvironmentVariableA(kLanguageOverride, "0404");
  play(folder_ + "\\missing.mp3");
  ASSERT_EQ(session_->init(), 0);
  renderAt(0);
  wchar_t row[128] = L"";
  // The wide message returns UTF-16, so the row can be compared without going through the system's
  // code page.
  SendMessageW(list(), LB_GETTEXT, 0, (LPARAM)row);
  EXPECT_STREQ(row, kCantOpenChinese);

  std::wstring boxText;
  BoxDriver boxDriver({{"1. Plain - Tunavo", [&](HWND box) {
    wchar_t text[1024] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    boxText = text;
    clickButton(box, IDOK);
  }}});
  playTrackWithoutPath("Plain");
  renderAt(0);
  ASSERT_EQ(boxDriver.done(), 1u);
  EXPECT_EQ(boxText.rfind(L"對不起！我找不到您的歌詞檔名！", 0), 0u);
  EXPECT_NE(boxText.find(L"ID3 標籤"), std::wstring::npos) << "no paragraph on the ID3 tag button";
  session_->quit();

  struct { int id; const wchar_t* text; } controls[] = {
      {IDOK, L"確定"}, {IDCANCEL, L"取消"}, {1006, L"檔案設定"}, {1007, L"歌詞副檔名："},
      {1001, L"自訂資料夾路徑："}, {1000, L"自動調整視窗寬度"},
  };
  std::vector<std::wstring> seen;
  std::wstring credits;
  // The caption stays "Configuration" in Chinese as well, so the driver finds the dialog by the
  // same name.
  BoxDriver dialogDriver({{"Configuration", [&](HWND d) {
    wchar_t text[256];
    for (auto& c : controls) {
      GetDlgItemTextW(d, c.id, text, 256);
      seen.push_back(text);
    }
    GetDlgItemTextW(d, 1005, text, 256);
    credits = text;
    clickButton(d, IDCANCEL);
  }}});
  session_->configure();
  ASSERT_EQ(dialogDriver.done(), 1u);
  // Must hold before the loop, which uses the same index for both the texts seen and the table of
  // controls.
  ASSERT_EQ(seen.size(), sizeof controls / sizeof controls[0]);
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], controls[i].text) << "control " << controls[i].id;
  EXPECT_EQ(credits.find(L"歌詞顯示器"), 0u);
}

// Refuses the creation of list boxes on this thread, as a system out of
// window resources would.
LRESULT CALLBACK refuseListBoxes(int code, WPARAM wParam, LPARAM lParam) {
  // At this point the window already has a handle and a class name, but creation can still be
  // refused: a nonzero answer makes CreateWindow fail. Other windows pass, so the error box can
  // still appear.
  if (code == HCBT_CREATEWND) {
    char name[32] = "";
    GetClassNameA((HWND)wParam, name, sizeof name);
    if (lstrcmpiA(name, "ListBox") == 0) return 1;
  }
  return CallNextHookEx(NULL, code, wParam, lParam);
}

TEST_F(Songtext, ErrorWhenTheListCannotBeCreated) {
  // Limited to this thread, which is why no module handle is needed for a procedure inside this
  // program.
  HHOOK hook = SetWindowsHookExA(WH_CBT, refuseListBoxes, NULL, GetCurrentThreadId());
  ASSERT_NE(hook, (HHOOK)NULL);
  for (const char* language : {"0409", "0404"}) {
    SetEnvironmentVariableA(kLanguageOverride, language);
    std::wstring text;
    BoxDriver driver({{"Ardo's Lyrics Displayer", [&](HWND box) {
      wchar_t t[256] = L"";
      GetDlgItemTextW(box, 0xFFFF, t, 256);
      text = t;
      clickButton(box, IDOK);
    }}});
    // A failed init() answers 1 and leaves no list, and it can be tried again: the second round
    // uses the same session in the other language.
    EXPECT_EQ(session_->init(), 1) << language;
    ASSERT_EQ(driver.done(), 1u) << language;
    EXPECT_EQ(text, strcmp(language, "0404") == 0 ? L"錯誤：無法建立視窗" : L"Error creating window");
    EXPECT_EQ(list(), (HWND)NULL);
  }
  // The hook would otherwise refuse the list boxes of later tests that run on this thread.
  UnhookWindowsHookEx(hook);
}

// Without the fixture, because the host loads the DLL in a process of its own. Both the exit code
// and the printed verdict must agree.
TEST(SongtextValidation, HostValidatePasses) {
  std::string folder = wt::makeScratchFolder("songtext-validate");
  std::string copy = wt::copyInto(folder, wt::dist("songtext.dll"));
  ASSERT_FALSE(copy.empty());
  std::string output;
  // The paths are quoted so that spaces in them do not split the command line.
  DWORD code = wt::runProgram("\"" + wt::built("host/host.exe") + "\" --validate \"" + copy +
                                  "\" --renders 40", &output);
  wt::removeFolder(folder);
  EXPECT_EQ(code, 0u) << output;
  EXPECT_NE(output.find("PASSED"), std::string::npos) << output;
}

}  // namespace
