// fullscope.dll under real Win32 on a 640 x 480 screen: the records, the
// exclusive mode taken and given back, palette indices read back as colours,
// the title line, keys, the setup dialog, failures and a second run.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "box_driver.h"
#include "full_screen_support.h"
#include "palette.h"
#include "player.h"
#include "snapshot.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

// One text with several uses: the section name in plugin.ini, the header's description and the
// description in the version resource. HeaderAndModuleRecords compares the last two with it.
const char kSection[] = "Kestrane Fullscreen Visualization Library v1.0";
const char kSetupCaption[] = "Kestrane Fullscreen Visualization Setup";

using wt::currentMode;
using wt::DisplayMode;

// Each test loads its own copy of the DLL from its own scratch folder, where plugin.ini does not
// exist until the test or the DLL writes it. The player is shared by the whole suite, so SetUp
// puts its title, position and key list back to a known state.
class Fullscope : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { player_ = &wt::sharedPlayer(); }

  void SetUp() override {
    folder_ = wt::makeScratchFolder("fullscope");
    path_ = wt::copyInto(folder_, wt::dist("fullscope.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("fullscope.dll");
    ASSERT_NE(player_->window(), (HWND)NULL);
    player_->setTitle(PlayerTitle());
    player_->setPosition(0);
    player_->clearKeys();
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 5u);
    memset(&block_, 0, sizeof block_);
    // Taken before a module has switched the screen, so that later checks can compare the mode
    // after quit with it.
    desktop_ = currentMode();
  }

  // The session goes first, since it holds a module record of the library, and the folder last,
  // since Windows does not delete the file of a loaded DLL. gtest also calls this after a failed
  // SetUp; session_ is then still null and deleting it does nothing.
  void TearDown() override {
    delete session_;
    library_.unload();
    wt::removeFolder(folder_);
  }

  // Makes a new session for the given module and ends the previous one, so a reference from an
  // earlier call must not be used after the next one. The fixture keeps ownership.
  VisSession& session(int module) {
    delete session_;
    session_ = new VisSession(library_.modules()[module], player_->window(), library_.instance());
    return *session_;
  }

  HWND window() const {
    std::vector<HWND> windows = threadWindows(GetCurrentThreadId());
    for (HWND w : windows) {
      char name[32];
      GetClassNameA(w, name, sizeof name);
      if (strcmp(name, "VurozEzu") == 0) return w;
    }
    return NULL;
  }

  // Asks with the library's instance, because a window class belongs to the module that registered
  // it.
  bool classRegistered() const {
    WNDCLASSA info;
    return GetClassInfoA(library_.instance(), "VurozEzu", &info) != 0;
  }

  WindowPixels screen() { return wt::shownPixels(window()); }

  // Two frames with the messages handled in between. The voiceprint probes count on exactly two:
  // columns 0 and 1 are drawn and the cursor stands in column 2.
  void renderTwice(VisSession& s) {
    s.render(block_);
    s.pumpMessages();
    s.render(block_);
  }

  std::string ini() const { return folder_ + "\\plugin.ini"; }
  void writeIni(const char* key, const char* value) {
    WritePrivateProfileStringA(kSection, key, value, ini().c_str());
  }
  // -999 marks a key that is not in the file; no test writes that value, so it cannot be taken for
  // a setting.
  int readIni(const char* key) { return GetPrivateProfileIntA(kSection, key, -999, ini().c_str()); }
  bool iniExists() const { return GetFileAttributesA(ini().c_str()) != INVALID_FILE_ATTRIBUTES; }

  static Player* player_;
  std::string folder_, path_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
  DisplayMode desktop_;
};

Player* Fullscope::player_ = nullptr;

TEST_F(Fullscope, HeaderAndModuleRecords) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, kSection);
  struct { const char* description; int spectrum, waveform; } expected[] = {
      {"Spectrum Analyser + VoicePrint", 2, 0},   {"Oscilliscope + VU meter", 2, 2},
      {"Oscilliscope + Spectrum Analyser", 2, 2}, {"Big Spectrum Analyser", 2, 0},
      {"Big Oscilliscope", 0, 2}};
  for (int i = 0; i < 5; ++i) {
    VisModule* m = header->moduleAt(i);
    ASSERT_NE(m, nullptr) << "moduleAt(" << i << ")";
    EXPECT_STREQ(m->description, expected[i].description);
    EXPECT_EQ(m->latencyMs, 16) << i;
    EXPECT_EQ(m->delayMs, 3) << i;
    EXPECT_EQ(m->spectrumChannels, expected[i].spectrum) << i;
    EXPECT_EQ(m->waveformChannels, expected[i].waveform) << i;
    EXPECT_NE(m->render, library_.modules()[(i + 1) % 5]->render) << "each draws its own";
  }
  EXPECT_EQ(header->moduleAt(5), nullptr);
  EXPECT_EQ(header->moduleAt(-1), nullptr);

  EXPECT_EQ(wt::fileDescription(path_), std::string(kSection)) << "the version resource";
}

TEST_F(Fullscope, TakesTheScreenAndGivesItBackAtQuit) {
  VisSession& s = session(3);
  ASSERT_EQ(s.init(), 0);
  HWND w = window();
  ASSERT_NE(w, (HWND)NULL) << "no VurozEzu window";
  char title[64];
  GetWindowTextA(w, title, sizeof title);
  EXPECT_STREQ(title, "Big Spectrum Analyser");
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 640 && r.bottom == 480)
      << "window at " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
  LONG style = GetWindowLongA(w, GWL_STYLE);
  EXPECT_TRUE((style & WS_POPUP) && (style & WS_SYSMENU)) << "style " << std::hex << style;
  EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(w, GW_OWNER), player_->window());
  EXPECT_EQ(currentMode(), (DisplayMode{640, 480, 8}));

  renderTwice(s);
  WindowPixels before = screen();
  ASSERT_EQ(before.width, 640);
  EXPECT_EQ(before.at(320, 300), RGB(0, 0, 0)) << "the screen starts black";

  s.quit();
  s.pumpMessages();
  EXPECT_FALSE(IsWindow(w));
  // A class left registered would make the next init fail, as in
  // ClassAlreadyRegisteredIsToldAndFails.
  EXPECT_FALSE(classRegistered());
  EXPECT_EQ(currentMode(), desktop_) << "the display mode is given back";
  EXPECT_EQ(s.render(block_), 0) << "a late render draws nothing and answers 0";

  // And again, in the same process.
  ASSERT_EQ(s.init(), 0);
  EXPECT_EQ(currentMode(), (DisplayMode{640, 480, 8}));
  s.quit();
  EXPECT_EQ(currentMode(), desktop_);
}

struct Probe {
  int x, y;
  int index;  // palette index expected there
};

// One frame content for one module and the points to read back. fill changes the zeroed block_ of
// the fixture, so what it does not set stays silent.
struct PixelCase {
  const char* name;
  int module;
  void (*fill)(AnalysisBlock&);
  std::vector<Probe> probes;
};

void loud(AnalysisBlock& b) { memset(b.spectrum, 255, sizeof b.spectrum); }
void edges(AnalysisBlock& b) {
  memset(b.waveform[0], 0x80, sizeof b.waveform[0]);  // -128: the top row
  memset(b.waveform[1], 0x7f, sizeof b.waveform[1]);  // 127: the bottom row
}
// 20 x 255 = 5100, and 5100 / 8 = 637 is far beyond the longest bar, so both bars show at full
// length. The waveform stays 0, which puts the dots in row 176 + 64 = 240.
void vuOnly(AnalysisBlock& b) {
  for (int i = 0; i < 20; ++i) b.spectrum[0][i] = b.spectrum[1][i] = 255;
}

// Points with index 0 check for spills and leftovers: {17, 328} is one column left of the VU bar,
// and {5, 176} is the scope's top row, black although a zeroed state starts with its old dot
// there.
const PixelCase kPixelCases[] = {
    // Two frames: voiceprint columns 0 and 1, the cursor in column 2.
    {"voiceprint and small analysers", 0, loud,
     {{0, 208, 191}, {1, 21, 191}, {0, 300, 191}, {2, 100, 255}, {2, 406, 255}, {3, 100, 0},
      {0, 479, 64}, {309, 417, 126}, {330, 479, 64}, {639, 417, 126}, {100, 416, 0},
      {320, 450, 0}}},
    {"scopes and VU bars", 1, vuOnly,
     {{5, 240, 255}, {400, 240, 255}, {5, 176, 0}, {304, 328, 64}, {18, 328, 127},
      {336, 320, 64}, {622, 335, 127}, {17, 328, 0}, {623, 328, 0}, {320, 328, 0}}},
    {"scopes and tall analysers", 2, loud,
     {{0, 479, 64}, {0, 353, 127}, {639, 353, 127}, {0, 352, 0}, {100, 240, 255}}},
    {"big analysers", 3, loud,
     {{32, 203, 64}, {32, 77, 127}, {607, 140, 95}, {320, 405, 64}, {320, 279, 127},
      {31, 150, 0}, {608, 150, 0}, {320, 76, 0}, {320, 240, 0}}},
    {"big scopes at their edges", 4, edges,
     {{32, 75, 255}, {607, 75, 255}, {100, 139, 0}, {100, 404, 255}, {100, 277, 0},
      {31, 75, 0}, {608, 404, 0}}},
};

class FullscopePixels : public Fullscope, public ::testing::WithParamInterface<PixelCase> {};

// The settings go into the file before init, so that the run starts with them. The expected
// colours come from the same scopeBuildPalette, so the test checks the way from the file through
// the palette to the screen, not the gradient formula.
TEST_P(FullscopePixels, PaletteIndicesShowInTheirColours) {
  const PixelCase& c = GetParam();
  // Settings reach the palette; a component beyond 255 is held at 255.
  writeIni("Colors_0_0_0", "10");
  writeIni("Colors_0_0_1", "20");
  writeIni("Colors_0_0_2", "999");
  writeIni("Colors_1_4_1", "-40");
  ScopeColors colors = scopeDefaultColors();
  colors.stops[0][0][0] = 10;
  colors.stops[0][0][1] = 20;
  colors.stops[0][0][2] = 255;
  // This shows in the run between stops 3 and 4: index 191 has green (16 * 184 + 15 * (0 - 184)) /
  // 16 = 11, where the default 227 would give 224.
  colors.stops[1][4][1] = 0;
  ScopeRgb palette[256];
  scopeBuildPalette(colors, palette);

  VisSession& s = session(c.module);
  ASSERT_EQ(s.init(), 0);
  c.fill(block_);
  renderTwice(s);
  WindowPixels shown = screen();
  ASSERT_EQ(shown.width, 640) << "cannot read the screen";
  for (const Probe& p : c.probes) {
    const ScopeRgb& e = palette[p.index];
    COLORREF expected = RGB(e.red, e.green, e.blue), got = shown.at(p.x, p.y);
    EXPECT_EQ(got, expected) << c.name << " at (" << p.x << ", " << p.y << "): got 0x"
                             << std::hex << got << ", expected 0x" << expected << " (index "
                             << std::dec << p.index << ")";
  }
  s.quit();
}

INSTANTIATE_TEST_SUITE_P(Modules, FullscopePixels, ::testing::ValuesIn(kPixelCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) {
                           // The case's own name has spaces, which gtest does not accept in a test
                           // name, so the module number is used.
                           return "module" + std::to_string(info.param.module);
                         });

// The line as it must look: the default font, centred on a black strip.
std::vector<bool> expectedTitle(const char* line, int* height) {
  HDC dc = CreateCompatibleDC(NULL);
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  *height = metrics.tmHeight + metrics.tmExternalLeading;
  // Made from a memory DC that still holds its first, monochrome bitmap, this one is monochrome as
  // well, so a pixel is either black or white and no edge is smoothed.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 640, *height);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 640, *height, BLACKNESS);
  SetBkColor(dc, RGB(0, 0, 0));
  SetTextColor(dc, RGB(255, 255, 255));
  RECT strip = {0, 0, 640, *height};
  DrawTextA(dc, line, -1, &strip, DT_SINGLELINE | DT_CENTER);
  std::vector<bool> lit(size_t(640) * *height);
  for (int y = 0; y < *height; ++y) {
    for (int x = 0; x < 640; ++x) lit[size_t(y) * 640 + x] = GetPixel(dc, x, y) != RGB(0, 0, 0);
  }
  // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return lit;
}

// How many pixels of the top rows differ from the expected line.
int titleDifferences(const WindowPixels& shown, const char* line, int* lit) {
  int height;
  std::vector<bool> expected = expectedTitle(line, &height);
  int differences = 0;
  *lit = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Only pure white counts as text; a lit pixel where black is expected and a missing one both
      // add one to the result. *lit counts the white pixels on the screen, so a caller can tell a
      // matching line from two empty strips.
      bool white = shown.at(x, y) == RGB(255, 255, 255);
      *lit += white;
      if (white != expected[size_t(y) * 640 + x]) ++differences;
    }
  }
  return differences;
}

TEST_F(Fullscope, TitleLineShowsTrackStateAndTimeEachSecond) {
  PlayerTitle title;
  title.track = "Song";
  title.state = PlayState::Paused;
  player_->setTitle(title);
  // Rounded to whole seconds: (83400 + 500) / 1000 = 83, shown as [1:23].
  player_->setPosition(83400);
  VisSession& s = session(4);
  ASSERT_EQ(s.init(), 0);
  renderTwice(s);
  // The timer ticks once a second; under an emulator a tick may come late.
  auto waitForTitle = [&](const char* line, int* lit) {
    int differences = -1;
    // The unsigned difference stays right when GetTickCount wraps round to 0. After five seconds
    // without a match the last count of differences is returned, and the caller's check fails with
    // it.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
      differences = titleDifferences(screen(), line, lit);
      if (differences == 0 && *lit > 0) break;
      wt::pumpFor(100);
    }
    return differences;
  };
  int lit = 0;
  int differences = waitForTitle("1. Song  [Paused] [1:23]", &lit);
  EXPECT_GT(lit, 50) << "no text in the title line";
  EXPECT_EQ(differences, 0) << "the title line differs in " << differences << " pixels";

  // A later tick follows the player.
  title.state = PlayState::Playing;
  title.track = "Other";
  player_->setTitle(title);
  // Rounds to 0 seconds, since (400 + 500) / 1000 = 0, and then the line has no time at all. A
  // playing track shows no state in brackets either.
  player_->setPosition(400);
  differences = waitForTitle("1. Other  ", &lit);
  EXPECT_EQ(differences, 0) << "after the next tick, " << differences << " pixels differ";
  EXPECT_NE(titleDifferences(screen(), "2. Other  ", &lit), 0) << "sanity: another text differs";
  s.quit();
}

TEST_F(Fullscope, EscapeEndsTheRunOtherKeysGoToThePlayer) {
  VisSession& s = session(1);
  ASSERT_EQ(s.init(), 0);
  HWND w = window();
  ASSERT_NE(w, (HWND)NULL);
  // The four lParam values all differ, so the comparison below shows that each message is passed
  // on with its own value unchanged.
  struct { UINT message; WPARAM key; LPARAM lParam; } keys[] = {
      {WM_KEYDOWN, 'Z', 0x002c0001}, {WM_KEYUP, 'Z', (LPARAM)0xc02c0001},
      {WM_KEYDOWN, VK_SPACE, 0x00390001}, {WM_KEYDOWN, VK_RIGHT, 0x014d0001}};
  player_->clearKeys();
  for (auto& k : keys) PostMessageA(w, k.message, k.key, k.lParam);
  EXPECT_FALSE(s.pumpMessages()) << "an ordinary key ended the run";
  wt::pumpFor(50);
  std::vector<ForwardedKey> got = player_->keys();
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, keys[i].message) << i;
    EXPECT_EQ(got[i].wParam, keys[i].key) << i;
    EXPECT_EQ(got[i].lParam, keys[i].lParam) << i;
  }
  PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  // pumpMessages answers true when it meets a quit message. The window is gone by then, yet quit
  // is still called, and the display mode has to be back after it.
  EXPECT_TRUE(s.pumpMessages()) << "Escape posted no quit message";
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(player_->keys().size(), 4u) << "Escape reached the player";
  EXPECT_EQ(s.render(block_), 0);
  s.quit();
  EXPECT_EQ(currentMode(), desktop_);
}

TEST_F(Fullscope, CursorCountIsBalancedAfterFocusChanges) {
  // ShowCursor returns the count after its change: FALSE lowers it by one, so adding 1 gives the
  // count as it was, and the call with TRUE restores it. The cursor shows while the count is 0 or
  // more, so below 0 means hidden.
  int before = ShowCursor(FALSE) + 1;
  ShowCursor(TRUE);
  VisSession& s = session(0);
  ASSERT_EQ(s.init(), 0);
  HWND w = window();
  SetFocus(w);
  // Focus given twice, then lost, regained and still held at quit: the hides and shows have to
  // cancel out over all of it.
  SetFocus(w);
  int during = ShowCursor(FALSE) + 1;
  ShowCursor(TRUE);
  EXPECT_LT(during, 0) << "the cursor shows while the module has the focus";
  SetFocus(player_->window());
  SetFocus(w);
  s.quit();
  s.pumpMessages();
  int after = ShowCursor(FALSE) + 1;
  ShowCursor(TRUE);
  EXPECT_EQ(after, before) << "the display count moved from " << before << " to " << after;
}

TEST_F(Fullscope, ClassAlreadyRegisteredIsToldAndFails) {
  // Registered under the library's instance, the name is taken when the module tries to register
  // it, and init has to answer 1.
  WNDCLASSA taken = {};
  taken.lpfnWndProc = DefWindowProcA;
  taken.hInstance = library_.instance();
  taken.lpszClassName = "VurozEzu";
  ASSERT_TRUE(RegisterClassA(&taken));
  std::string text;
  // The message box blocks init until it is closed, so the handler has to be in place before the
  // call. Control 0xffff holds the box's text.
  BoxDriver driver({{"blah", [&](HWND box) {
                       char buffer[128] = "";
                       GetDlgItemTextA(box, 0xffff, buffer, sizeof buffer);
                       text = buffer;
                       clickButton(box, IDOK);
                     }}});
  EXPECT_EQ(session(0).init(), 1);
  EXPECT_EQ(text, "Error registering window class");
  EXPECT_EQ(currentMode(), desktop_);
  UnregisterClassA("VurozEzu", library_.instance());
}

struct ControlCase {
  int id;
  const char* className;
  const char* text;
  int x, y, width, height;  // dialog units
  bool visible;
};

// Swatches and buttons are checked for stops 0 and 4 of both gradients, the two ends of each
// column; stop 4 is at the top, y 19 against 99. The swatch frames are hidden and serve to mark a
// place.
const ControlCase kControls[] = {
    {IDOK, "Button", "OK", 187, 15, 50, 14, true},
    {IDCANCEL, "Button", "Cancel", 187, 34, 50, 14, true},
    {1007, "Static", "", 17, 19, 17, 16, false},
    {1003, "Static", "", 17, 99, 17, 16, false},
    {1012, "Button", "Set...", 45, 20, 35, 13, true},
    {1008, "Button", "Set...", 45, 102, 35, 13, true},
    {1037, "Static", "", 106, 19, 17, 16, false},
    {1033, "Static", "", 106, 99, 17, 16, false},
    {1042, "Button", "Set...", 134, 20, 35, 13, true},
    {1038, "Button", "Set...", 134, 102, 35, 13, true},
    {1013, "msctls_trackbar32", "Slider1", 13, 140, 114, 18, true},
    {1014, "Button", "&Sync to vertical retrace", 143, 131, 89, 10, true},
};

TEST_F(Fullscope, SetupDialogLayoutAndStartingValues) {
  writeIni("Falloff", "0");  // from the file: shown at the slider's low end
  writeIni("Retrace", "0");
  std::vector<std::string> problems;
  int range[3] = {};
  int checked = -1;
  // Runs while configure waits in the modal dialog. Results are kept in variables and judged after
  // it returns; the values must be read before Cancel closes the dialog.
  BoxDriver driver({{kSetupCaption, [&](HWND dialog) {
                       for (const ControlCase& c : kControls) {
                         HWND control = GetDlgItem(dialog, c.id);
                         char name[64] = "", text[64] = "";
                         GetClassNameA(control, name, sizeof name);
                         GetWindowTextA(control, text, sizeof text);
                         // Place and size convert separately, as the dialog
                         // manager does it, so their rounding matches.
                         RECT expected = {c.x, c.y, c.width, c.height}, got;
                         // After this, expected.right and expected.bottom still hold a width and a
                         // height, not edges, which is why the test below compares them with
                         // differences of got.
                         MapDialogRect(dialog, &expected);
                         GetWindowRect(control, &got);
                         MapWindowPoints(NULL, dialog, (POINT*)&got, 2);
                         bool ok = control && _stricmp(name, c.className) == 0 &&
                                   strcmp(text, c.text) == 0 && got.left == expected.left &&
                                   got.top == expected.top &&
                                   got.right - got.left == expected.right &&
                                   got.bottom - got.top == expected.bottom &&
                                   (IsWindowVisible(control) != 0) == c.visible;
                         if (!ok) {
                           problems.push_back(std::to_string(c.id) + ": " + name + " \"" +
                                              text + "\" visible " +
                                              std::to_string(IsWindowVisible(control)) + " at " +
                                              std::to_string(got.left) + "," +
                                              std::to_string(got.top) + " size " +
                                              std::to_string(got.right - got.left) + "x" +
                                              std::to_string(got.bottom - got.top) +
                                              ", expected " + std::to_string(expected.left) +
                                              "," + std::to_string(expected.top) + " size " +
                                              std::to_string(expected.right) + "x" +
                                              std::to_string(expected.bottom));
                         }
                       }
                       range[0] = (int)SendDlgItemMessageA(dialog, 1013, TBM_GETRANGEMIN, 0, 0);
                       range[1] = (int)SendDlgItemMessageA(dialog, 1013, TBM_GETRANGEMAX, 0, 0);
                       range[2] = (int)SendDlgItemMessageA(dialog, 1013, TBM_GETPOS, 0, 0);
                       checked = IsDlgButtonChecked(dialog, 1014);
                       clickButton(dialog, IDCANCEL);
                     }}});
  VisModule* m = library_.modules()[0];
  int result = session(0).configure();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(driver.done(), 1u) << "the dialog never showed";
  for (const std::string& p : problems) ADD_FAILURE() << p;
  EXPECT_EQ(range[0], 1);
  EXPECT_EQ(range[1], 40);
  EXPECT_EQ(range[2], 1) << "Falloff 0 shows at the low end";
  EXPECT_EQ(checked, BST_UNCHECKED);
  (void)m;
}

TEST_F(Fullscope, SetupOkWritesAll32KeysCancelWritesNothing) {
  BoxDriver cancel({{kSetupCaption, [&](HWND dialog) {
                       SendDlgItemMessageA(dialog, 1013, TBM_SETPOS, TRUE, 30);
                       clickButton(dialog, IDCANCEL);
                     }}});
  EXPECT_EQ(session(0).configure(), IDCANCEL);
  EXPECT_FALSE(iniExists()) << "Cancel wrote the settings";

  BoxDriver ok({{kSetupCaption, [&](HWND dialog) {
                   SendDlgItemMessageA(dialog, 1013, TBM_SETPOS, TRUE, 25);
                   CheckDlgButton(dialog, 1014, BST_UNCHECKED);
                   clickButton(dialog, IDOK);
                 }}});
  EXPECT_EQ(session(3).configure(), IDOK);
  EXPECT_EQ(readIni("Falloff"), 25);
  EXPECT_EQ(readIni("Retrace"), 0);
  ScopeColors defaults = scopeDefaultColors();
  int colorKeys = 0;
  for (int g = 0; g < 2; ++g) {
    for (int stop = 0; stop < 5; ++stop) {
      for (int c = 0; c < 3; ++c) {
        char key[32];
        snprintf(key, sizeof key, "Colors_%d_%d_%d", g, stop, c);
        EXPECT_EQ(readIni(key), defaults.stops[g][stop][c]) << key;
        // Adds 1 for each key present in the file: 2 gradients x 5 stops x 3 components = 30. With
        // Falloff and Retrace that makes the 32 counted below.
        colorKeys += readIni(key) != -999;
      }
    }
  }
  EXPECT_EQ(colorKeys, 30);
  char all[4096];
  DWORD length = GetPrivateProfileSectionA(kSection, all, sizeof all, ini().c_str());
  int keys = 0;
  // The section comes back as NUL-terminated strings one after another, closed by an empty one.
  // Counting them all finds keys beyond the expected ones too.
  for (const char* p = all; p < all + length && *p; p += strlen(p) + 1) ++keys;
  EXPECT_EQ(keys, 32);
}

// Falloff chosen with OK acts on the running module at once: from 127, a
// silent frame at 2 x 40 leaves 47, where the old 8 would leave 111. The
// dialog takes the focus from the exclusive window, whose surface is then
// lost until the window is active again; frames meanwhile still answer 0.
TEST_F(Fullscope, FalloffFromTheDialogActsOnTheRunningModule) {
  VisSession& s = session(3);
  ASSERT_EQ(s.init(), 0);
  memset(block_.spectrum, 255, sizeof block_.spectrum);
  renderTwice(s);
  BoxDriver driver({{kSetupCaption, [&](HWND dialog) {
                       SendDlgItemMessageA(dialog, 1013, TBM_SETPOS, TRUE, 40);
                       clickButton(dialog, IDOK);
                     }}});
  EXPECT_EQ(s.configure(), IDOK);
  EXPECT_EQ(readIni("Falloff"), 40);
  memset(block_.spectrum, 0, sizeof block_.spectrum);
  SetForegroundWindow(window());
  wt::pumpFor(100);
  EXPECT_EQ(s.render(block_), 0);
  WindowPixels shown = screen();
  // A column left at 47 covers heights 0 to 46, so 47, at row 156, is the first that must be dark.
  for (int height : {47, 100, 126}) {
    COLORREF got = shown.at(300, 203 - height);
    EXPECT_EQ(got, RGB(0, 0, 0)) << "height " << height << ": got 0x" << std::hex << got;
  }
  s.quit();
}

TEST_F(Fullscope, ChosenColourPaintsTheSwatchButCancelKeepsTheFile) {
  // The file gets values of its own, so the checks at the end can tell an unchanged key from a
  // missing one.
  writeIni("Colors_0_0_0", "200");
  writeIni("Colors_0_0_1", "0");
  writeIni("Colors_0_0_2", "0");
  COLORREF swatch = CLR_INVALID, otherSwatch = CLR_INVALID;
  auto swatchColour = [](HWND dialog, int id) {
    RECT frame;
    GetWindowRect(GetDlgItem(dialog, id), &frame);
    MapWindowPoints(NULL, dialog, (POINT*)&frame, 2);
    // Paints what is still pending; without it GetPixel could read the colour from before the
    // change.
    UpdateWindow(dialog);
    HDC dc = GetDC(dialog);
    // Read from the dialog's own DC at the middle of the frame, because the frame control is
    // hidden and the colour is painted on the dialog itself.
    COLORREF colour = GetPixel(dc, (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    ReleaseDC(dialog, dc);
    return colour;
  };
  // The steps run in this order. The setup dialog is met twice: the first step opens the colour
  // chooser from it, and the third sees it again once the chooser has closed.
  BoxDriver driver({
      {kSetupCaption, [&](HWND dialog) { clickButton(dialog, 1038); }},  // gradient 0, stop 0
      {"Color", [&](HWND chooser) {
         SetDlgItemTextA(chooser, 706, "12");
         SetDlgItemTextA(chooser, 707, "34");
         SetDlgItemTextA(chooser, 708, "56");
         clickButton(chooser, IDOK);
       }},
      {kSetupCaption, [&](HWND dialog) {
         swatch = swatchColour(dialog, 1033);
         otherSwatch = swatchColour(dialog, 1003);
         clickButton(dialog, IDCANCEL);
       }},
  });
  EXPECT_EQ(session(0).configure(), IDCANCEL);
  EXPECT_EQ(driver.done(), 3u);
  EXPECT_EQ(swatch, RGB(12, 34, 56)) << "got 0x" << std::hex << swatch;
  EXPECT_EQ(otherSwatch, RGB(27, 21, 53)) << "gradient 1, stop 0: got 0x" << std::hex
                                          << otherSwatch;
  EXPECT_EQ(readIni("Colors_0_0_0"), 200);
  EXPECT_EQ(readIni("Colors_0_0_1"), 0);
  EXPECT_EQ(readIni("Falloff"), -999);

  // The next start reads the file again: the old colour.
  VisSession& s = session(3);
  ASSERT_EQ(s.init(), 0);
  memset(block_.spectrum, 255, sizeof block_.spectrum);
  renderTwice(s);
  // Height 0 of a full column has index 64, which is stop 0 of gradient 0 itself.
  EXPECT_EQ(screen().at(100, 203), RGB(200, 0, 0));
  s.quit();
}

}  // namespace
