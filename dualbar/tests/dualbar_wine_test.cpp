// dualbar.dll and dualbar_dark.dll under real Win32: the records, the strip
// attached to the host's player window and following it, bars and level
// strip read back from the strip's pixels, double clicks, the menu, the idle
// timer, the configuration dialog and a second run. Every case runs on both
// builds.
#include <windows.h>

#include <gtest/gtest.h>

#include <math.h>

#include <cstring>
#include <string>
#include <vector>

#include "analyzer.h"
#include "box_driver.h"
#include "player.h"
#include "snapshot.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

const char kLibrary[] = "KYB Analyzer Library v1.1f - Flintel gui";
// The light colour is what gets painted around the bars; kSlot is the dark that remains where a
// bar, a peak marker or the level bar stands.
const COLORREF kLcd = RGB(152, 244, 193);
const COLORREF kSlot = RGB(30, 48, 40);

struct Build {
  const char* dll;
  COLORREF separator;  // the colour the skin gives the lines between bars
};

// Gives each case its own player window, scratch folder and loaded DLL, so no configuration
// carries over from one case to the next. session_ is the one live run, and the strip helpers look
// at whichever strip it has on screen.
class Dualbar : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override {
    folder_ = wt::makeScratchFolder("dualbar");
    // The DLL is copied because its plugin.ini is kept beside it, which here means in the scratch
    // folder that TearDown removes.
    path_ = wt::copyInto(folder_, wt::dist(GetParam().dll));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << GetParam().dll;
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL), 200, 200));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 2u);
    memset(&block_, 0, sizeof block_);
  }

  void TearDown() override {
    // The session goes first, as it holds a module of the library and the player's window; the DLL
    // must be unloaded before its folder can be removed.
    delete session_;
    library_.unload();
    player_.destroy();
    wt::removeFolder(folder_);
  }

  // Replaces the previous run, so a reference from an earlier call is dead afterwards. Nothing is
  // started yet, which lets configure() be tried without init().
  VisSession& session(int module) {
    delete session_;
    session_ = new VisSession(library_.modules()[module], player_.window(), library_.instance());
    return *session_;
  }

  // Starts the module and lets its timer learn that the player plays.
  VisSession& start(int module) {
    VisSession& s = session(module);
    EXPECT_EQ(s.init(), 0);
    wt::pumpFor(100);
    return s;
  }

  HWND strip() const { return FindWindowA("KYBAmpVis", "KYBVis 1.1f"); }

  RECT stripRect() const {
    RECT r = {};
    GetWindowRect(strip(), &r);
    return r;
  }

  WindowPixels pixels() {
    wt::pumpFor(20);
    WindowPixels p;
    readClientPixels(strip(), &p);
    return p;
  }

  void render(VisSession& s, int frames) {
    for (int i = 0; i < frames; ++i) {
      s.render(block_);
      s.pumpMessages();
    }
  }

  std::string section(const char* module) const { return std::string("KYBVis 1.1 ") + module; }
  // -999 stands for a missing key, which lets a test tell nothing written from a written 0.
  int readIni(const char* module, const char* key) {
    return GetPrivateProfileIntA(section(module).c_str(), key, -999,
                                 (folder_ + "\\plugin.ini").c_str());
  }
  // Has to come before start(), since the strip takes up Mode, X and Y in init.
  void writeIni(const char* module, const char* key, const char* value) {
    WritePrivateProfileStringA(section(module).c_str(), key, value,
                               (folder_ + "\\plugin.ini").c_str());
  }

  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
};

TEST_P(Dualbar, HeaderAndModuleRecords) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, kLibrary);
  const char* names[] = {"Analyzer", "VU-Meter"};
  for (int i = 0; i < 2; ++i) {
    VisModule* m = header->moduleAt(i);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->description, names[i]);
    EXPECT_EQ(m->latencyMs, 25);
    EXPECT_EQ(m->delayMs, 25);
    EXPECT_EQ(m->spectrumChannels, 0);
    EXPECT_EQ(m->waveformChannels, 2);
    EXPECT_EQ(m->userData, 0u);
  }
  // Indexes on both sides of the range give null, so a host can count the modules by asking until
  // it gets one.
  EXPECT_EQ(header->moduleAt(2), nullptr);
  EXPECT_EQ(header->moduleAt(-1), nullptr);
  EXPECT_EQ(wt::fileDescription(path_), std::string(kLibrary));
}

struct Placement {
  int module;
  // Mode for the ini file, 3 being attached and above; null leaves the default, 1.
  const char* mode;
  PlayerSize size;
  int dx, dy;  // the player moved by this much before the frame
  // The strip's rectangle relative to the player's window rectangle.
  bool above;
  int width, height;
};

TEST_P(Dualbar, StripStaysAttachedToThePlayer) {
  const Placement cases[] = {
      {0, nullptr, PlayerSize::Normal, 0, 0, false, 275, 46},
      {1, nullptr, PlayerSize::Normal, 0, 0, false, 275, 17},
      {0, "3", PlayerSize::Normal, 0, 0, true, 275, 46},
      {0, nullptr, PlayerSize::Normal, 37, -20, false, 275, 46},
      {0, nullptr, PlayerSize::Double, 0, 0, false, 550, 92},
      {1, "3", PlayerSize::Double, 10, 15, true, 550, 34},
  };
  for (const Placement& c : cases) {
    if (c.mode) writeIni(c.module == 0 ? "Analyzer" : "VU-Meter", "Mode", c.mode);
    // The previous case may have moved or doubled the player, so it goes back to normal size at
    // 200, 200. The strip is started against that rectangle and the player changes only
    // afterwards, so the strip has to follow it.
    player_.setSize(PlayerSize::Normal);
    SetWindowPos(player_.window(), NULL, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    VisSession& s = start(c.module);
    player_.setSize(c.size);
    RECT p;
    GetWindowRect(player_.window(), &p);
    SetWindowPos(player_.window(), NULL, p.left + c.dx, p.top + c.dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    // The expected place comes from the window as it now stands: with its top at 200, a 46-row
    // strip above it starts at 154.
    GetWindowRect(player_.window(), &p);
    render(s, 2);
    RECT r = stripRect();
    int top = c.above ? p.top - c.height : p.bottom;
    EXPECT_TRUE(r.left == p.left && r.top == top && r.right - r.left == c.width &&
                r.bottom - r.top == c.height)
        << "module " << c.module << " mode " << (c.mode ? c.mode : "1") << ": strip at "
        << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top
        << ", player at " << p.left << "," << p.top << "-" << p.right << "," << p.bottom;
    // An owned window stays above its owner and is hidden when the owner is minimized, which ties
    // the strip to the player.
    EXPECT_EQ(GetWindow(strip(), GW_OWNER), player_.window());
    s.quit();
    // Put back to 1 because later cases for the same module may pass a null mode and read the same
    // file.
    if (c.mode) writeIni(c.module == 0 ? "Analyzer" : "VU-Meter", "Mode", "1");
  }
}

// Fills both channels with the same tone, centred on a transform bin. The phase starts at sample
// 1, the one that lands in the transform's first element.
void sine(AnalysisBlock& block, int bin, int amplitude) {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < 576; ++i) {
    block.waveform[0][i] = block.waveform[1][i] =
        int8_t(lrint(amplitude * sin(2 * pi * bin * (i - 1) / 512.0)));
  }
}

TEST_P(Dualbar, BarsAndLevelStripShowInTheSkinsSlots) {
  DualbarTables tables;
  dualbarBuildTables(&tables);
  VisSession& s = start(0);
  const int bar = 45, distant = 20;
  sine(block_, dualbarBarBin(tables, bar), 60);
  // The level is an average over three frames, so it takes three to reach its full length.
  render(s, 3);
  WindowPixels shown = pixels();
  ASSERT_EQ(shown.width, 275);
  // Bars stand 3 columns apart from x 11, two of bar and one of separator: bar 45 covers x 146 and
  // 147, with a separator at 145.
  int x = 11 + 3 * bar, xFar = 11 + 3 * distant;
  EXPECT_EQ(shown.at(x, 29), kSlot) << "bar " << bar << " bottom: got 0x" << std::hex
                                    << shown.at(x, 29);
  EXPECT_EQ(shown.at(x + 1, 12), kSlot) << "bar " << bar << " is tall";
  EXPECT_EQ(shown.at(xFar, 12), kLcd) << "bar " << distant << " is short";
  EXPECT_EQ(shown.at(xFar, 29), kSlot) << "every bar keeps its bottom row";
  EXPECT_EQ(shown.at(x - 1, 12), GetParam().separator) << "the separator is the build's";
  // A 60-amplitude sine: |s| sums to about 38 x 256, level table entry 38.
  EXPECT_EQ(shown.at(134, 36), kSlot) << "the level bar starts at the centre";
  EXPECT_EQ(shown.at(8, 36), kLcd) << "and does not reach the end";
  EXPECT_EQ(shown.at(140, 36), kSlot);
  EXPECT_EQ(shown.at(266, 36), kLcd);

  // Each sample becomes -128, which makes the raw level 128, so the left bar runs from column 7 to
  // 134. Channel 1 then finds the shared peak already at 128 and lowers it to 127, which paints
  // column 267 light; 264 lies inside the dark part.
  memset(&block_, 0x80, sizeof block_);  // full scale
  render(s, 4);
  shown = pixels();
  EXPECT_EQ(shown.at(10 + 1, 36), kSlot) << "full scale fills the left half";
  EXPECT_EQ(shown.at(264, 36), kSlot) << "and the right half";
  s.quit();
}

TEST_P(Dualbar, DoubleClicksHideAndShowTheAreas) {
  VisSession& s = start(0);
  HWND w = strip();
  sine(block_, 50, 60);
  render(s, 2);
  PostMessageA(w, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));  // the spectrum
  PostMessageA(w, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 36));  // the level strip
  s.pumpMessages();
  render(s, 1);
  WindowPixels shown = pixels();
  // These are bars 13, 46 and 85. A shown bar keeps y 29 dark even at rest, so light there means
  // the spectrum is hidden, whatever the signal.
  for (int x : {50, 149, 266}) EXPECT_EQ(shown.at(x, 29), kLcd) << "hidden spectrum at x " << x;
  EXPECT_EQ(shown.at(11, 29), kSlot) << "bar 0 is left dark";
  EXPECT_EQ(shown.at(134, 36), kLcd) << "hidden level strip";
  PostMessageA(w, WM_LBUTTONDBLCLK, 0, MAKELPARAM(100, 10));
  s.pumpMessages();
  render(s, 1);
  EXPECT_EQ(pixels().at(149, 29), kSlot) << "the spectrum is back";
  s.quit();
}

TEST_P(Dualbar, IdleTimerDrawsWhileThePlayerDoesNotPlay) {
  VisSession& s = start(0);
  sine(block_, 50, 100);
  render(s, 2);
  int x = 0;
  DualbarTables tables;
  dualbarBuildTables(&tables);
  for (int j = 0; j < 86; ++j) {
    // The last bar on bin 50 wins; bar 59 has that bin and stands at x 188. Bars start at x 11, so
    // 0 still means that none was found.
    if (dualbarBarBin(tables, j) == 50) x = 11 + 3 * j;
  }
  ASSERT_GT(x, 0);
  EXPECT_EQ(pixels().at(x, 12), kSlot) << "the tone's bar stands";
  player_.setPlayState(PlayState::Paused);
  wt::pumpFor(800);  // no render from the player: the timer draws, bars fall
  WindowPixels shown = pixels();
  EXPECT_EQ(shown.at(x, 12), kLcd) << "the bar fell back";
  EXPECT_EQ(shown.at(x, 29), kSlot);
  player_.setPlayState(PlayState::Playing);
  s.quit();
}

TEST_P(Dualbar, MenuAboutAndClose) {
  VisSession& s = start(0);
  HWND w = strip();
  std::vector<std::string> texts;
  // The driver has to be waiting before the command is sent: the box is modal, so SendMessageA
  // returns only after the driver has clicked 101.
  BoxDriver about({{"About Analyzer", [&](HWND box) {
                      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                        char text[128] = "";
                        GetWindowTextA(c, text, sizeof text);
                        texts.push_back(text);
                      }
                      clickButton(box, 101);
                    }}});
  SendMessageA(w, WM_COMMAND, 1, 0);
  EXPECT_EQ(about.done(), 1u);
  bool named = false, version = false, credited = false;
  for (auto& t : texts) {
    named = named || t == "ANALYZER - the visualization Plugin";
    version = version || t == "version 1.1f released 12/15/97";
    credited = credited || t.find("the Tunavo plug-in pack authors") != std::string::npos;
  }
  EXPECT_TRUE(named && version) << texts.size() << " texts";
  EXPECT_TRUE(credited) << "no line names the Tunavo plug-in pack authors";

  // Close destroys the strip and posts a quit message. The player may still call render and quit
  // after it, and both have to return 0 with the window gone.
  SendMessageA(w, WM_COMMAND, 3, 0);  // "Close"
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(s.pumpMessages()) << "closing posted no quit message";
  EXPECT_EQ(s.render(block_), 0);
  EXPECT_EQ(s.quit(), 0) << "Tunavo's quit after Close";
  WNDCLASSA info;
  // The class must be unregistered by now, as registering the same name again would fail and with
  // it the next init.
  EXPECT_FALSE(GetClassInfoA(library_.instance(), "KYBAmpVis", &info));
  EXPECT_EQ(s.init(), 0) << "and a new run";
  s.quit();
}

TEST_P(Dualbar, KeysGoToThePlayer) {
  VisSession& s = start(1);
  player_.clearKeys();
  // A key-up message has bits 30 and 31 set, hence 0xc0300001 below; the player must get it
  // unchanged.
  PostMessageA(strip(), WM_KEYDOWN, 'B', 0x00300001);
  PostMessageA(strip(), WM_KEYUP, 'B', (LPARAM)0xc0300001);
  s.pumpMessages();
  wt::pumpFor(30);
  std::vector<ForwardedKey> keys = player_.keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].message, (UINT)WM_KEYDOWN);
  EXPECT_EQ(keys[1].lParam, (LPARAM)0xc0300001);
  s.quit();
}

TEST_P(Dualbar, ConfigurationDialogWritesModeWhenNothingRuns) {
  int states[4] = {};
  BOOL topEnabled = TRUE;
  // No init has been called, so the choice has to show in the file. The handler first records the
  // default, attached and below, then switches attachment off and on-top on: bit 1 goes, bit 4 is
  // set, and Mode becomes 4.
  BoxDriver driver({{"Configure Analyzer", [&](HWND d) {
                       states[0] = IsDlgButtonChecked(d, 110);
                       states[1] = IsDlgButtonChecked(d, 111);
                       states[2] = IsDlgButtonChecked(d, 112);
                       states[3] = IsDlgButtonChecked(d, 115);
                       SendMessageA(GetDlgItem(d, 110), BM_CLICK, 0, 0);
                       topEnabled = IsWindowEnabled(GetDlgItem(d, 111));
                       SendMessageA(GetDlgItem(d, 115), BM_CLICK, 0, 0);
                       clickButton(d, 101);
                     }}});
  EXPECT_EQ(session(1).configure(), 1);
  EXPECT_EQ(states[0], BST_CHECKED);
  EXPECT_EQ(states[1], BST_UNCHECKED);
  EXPECT_EQ(states[2], BST_CHECKED);
  EXPECT_EQ(states[3], BST_UNCHECKED);
  EXPECT_FALSE(topEnabled) << "detached: above and below mean nothing";
  EXPECT_EQ(readIni("VU-Meter", "Mode"), 4) << "not attached, always on top";

  // Module 0 has its own section, untouched by the first dialog, so a missing key proves that
  // Cancel saved nothing.
  BoxDriver cancel({{"Configure Analyzer", [&](HWND d) {
                       SendMessageA(GetDlgItem(d, 110), BM_CLICK, 0, 0);
                       clickButton(d, 102);
                     }}});
  EXPECT_EQ(session(0).configure(), 0);
  EXPECT_EQ(readIni("Analyzer", "Mode"), -999) << "Cancel writes nothing";
}

TEST_P(Dualbar, FloatingStripFromTheFileIsKeptOnScreen) {
  // Mode 0 clears the attach bit, and X and Y lie far outside the screen in opposite directions,
  // so both ends of the range are tried.
  writeIni("VU-Meter", "Mode", "0");
  writeIni("VU-Meter", "X", "-90000");
  writeIni("VU-Meter", "Y", "70000");
  VisSession& s = start(1);
  RECT r = stripRect();
  int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  EXPECT_TRUE(r.left >= 0 && r.bottom <= height && r.right <= width)
      << "strip at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  EXPECT_EQ(GetWindow(strip(), GW_OWNER), (HWND)NULL) << "a floating strip has no owner";
  s.quit();
  EXPECT_EQ(readIni("VU-Meter", "Y"), r.top) << "the position is written back";
}

TEST_P(Dualbar, FloatingStripIsDraggedAttachedOneIsNot) {
  if (!wt::emulation().empty()) {
    // 32-bit Wine's X11 driver, emulated, ends the process with BadWindow on
    // its cursor-clip window as soon as ClipCursor confines the cursor; the
    // x86_64 twin runs this case.
    printf("SKIPPED: ClipCursor under %s\n", wt::emulation().c_str());
    return;
  }
  struct { const char* mode; bool moves; } cases[] = {{"0", true}, {"1", false}};
  for (auto& c : cases) {
    writeIni("Analyzer", "Mode", c.mode);
    VisSession& s = start(0);
    HWND w = strip();
    RECT before = stripRect();
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    SetCursorPos(500, 400);
    // The message repeats client point (10, 5), so the new place can only come from the cursor:
    // 500 - 10 is 490 and 400 - 5 is 395.
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    RECT during = stripRect(), clip;
    GetClipCursor(&clip);
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    RECT freed;
    GetClipCursor(&freed);
    if (c.moves) {
      EXPECT_TRUE(during.left == 490 && during.top == 395)
          << "dragged to " << during.left << "," << during.top << ", expected 490,395";
      EXPECT_TRUE(EqualRect(&clip, &during)) << "the cursor is held to the strip while dragging";
      EXPECT_GT(freed.right - freed.left, during.right - during.left) << "and freed after";
    } else {
      EXPECT_TRUE(EqualRect(&during, &before)) << "an attached strip moved to " << during.left
                                               << "," << during.top;
    }
    s.quit();
    // The position reaches the file in quit, so it is read only after that.
    if (c.moves) {
      EXPECT_EQ(readIni("Analyzer", "X"), 490);
      EXPECT_EQ(readIni("Analyzer", "Y"), 395);
    }
  }
}

// Separators have the light background colour in the first build and a dark one in the second. The
// suffix is the file name up to the dot, since a test name may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Builds, Dualbar,
                         ::testing::Values(Build{"dualbar.dll", kLcd},
                                           Build{"dualbar_dark.dll", RGB(16, 26, 22)}),
                         [](const ::testing::TestParamInfo<Build>& info) {
                           std::string name = info.param.dll;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
