// lowthump.dll under real Win32 on a 640 x 480 screen: the records, the
// page-flipped exclusive mode taken and given back, lit segments and the
// pulsar read back from the screen, keys, configure and a second run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bass.h"
#include "box_driver.h"
#include "full_screen_support.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"

namespace {

const char kLibrary[] = "Vexil FullScreen BASS Meters v1.01";
const BassScreen kScreen = {640, 480, 8};
const COLORREF kBlack = RGB(0, 0, 0);

COLORREF colorref(BassRgb c) { return RGB(c.red, c.green, c.blue); }

// Five neighbouring bands summing to `sum` (0..1275) from band 20 on.
void setBass(AnalysisBlock& block, int channel, int sum) {
  // Clears what an earlier call left, so that the five bands set here are the only sound in the
  // channel and their sum is the loudest group.
  memset(block.spectrum[channel], 0, sizeof block.spectrum[channel]);
  for (int i = 0; i < 5; ++i) {
    // Dividing by the bands still to fill spreads the remainder, and the last band takes what is
    // left. A sum of 573 becomes 114, 114, 115, 115, 115, and 1275 becomes five times 255, the
    // most a band can hold.
    int share = sum / (5 - i);
    block.spectrum[channel][20 + i] = uint8_t(share);
    sum -= share;
  }
}

// Gives each test its own copy of the library, loaded from a scratch folder, and at most one
// session at a time. The player window is shared between tests, which is why its recorded keys are
// cleared first.
class Lowthump : public ::testing::Test {
 protected:
  void SetUp() override {
    player_ = &wt::sharedPlayer();
    player_->clearKeys();
    folder_ = wt::makeScratchFolder("lowthump");
    path_ = wt::copyInto(folder_, wt::dist("lowthump.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("lowthump.dll");
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 2u);
    memset(&block_, 0, sizeof block_);
    // Taken before any init changes the display, so that a test can check that quit gives this
    // mode back.
    desktop_ = wt::currentMode();
  }

  void TearDown() override {
    // The session refers to a module inside the library, so it goes before the unload. The folder
    // comes last because Windows does not delete a DLL that is still loaded.
    delete session_;
    library_.unload();
    wt::removeFolder(folder_);
  }

  // Replaces the session made before, so a reference from an earlier call is dead after the next
  // one.
  VisSession& session(int module) {
    delete session_;
    session_ = new VisSession(library_.modules()[module], player_->window(), library_.instance());
    return *session_;
  }

  // Finds the module's window by its class name, which is the library's title. Searching this
  // thread is enough because init creates the window on the thread that calls it. The result is
  // NULL before init and after the window is destroyed.
  HWND window() const {
    std::vector<HWND> windows = threadWindows(GetCurrentThreadId());
    for (HWND w : windows) {
      char name[64];
      GetClassNameA(w, name, sizeof name);
      if (strcmp(name, kLibrary) == 0) return w;
    }
    return NULL;
  }

  WindowPixels screen() { return wt::shownPixels(window()); }

  Player* player_ = nullptr;
  std::string folder_, path_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
  wt::DisplayMode desktop_;
};

TEST_F(Lowthump, HeaderAndModuleRecords) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, kLibrary);
  const char* names[] = {"Bass Meter", "Bass Pulsar"};
  for (int i = 0; i < 2; ++i) {
    VisModule* m = header->moduleAt(i);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->description, names[i]);
    EXPECT_EQ(m->latencyMs, 30);
    EXPECT_EQ(m->delayMs, 30);
    EXPECT_EQ(m->spectrumChannels, 2);
    EXPECT_EQ(m->waveformChannels, 0);
    EXPECT_EQ(m->parentWindow, (HWND)NULL) << "filled by Tunavo, not by us";
  }
  // Indexes just outside 0 and 1 must give NULL on both sides.
  EXPECT_EQ(header->moduleAt(2), nullptr);
  EXPECT_EQ(header->moduleAt(-1), nullptr);
  EXPECT_EQ(wt::fileDescription(path_), std::string(kLibrary));
}

struct MeterCase {
  int sum[2];
  int lit[2];
};

// Lowthump already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LowthumpMeter : public Lowthump, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(LowthumpMeter, LitSegmentsShowInThePartColours) {
  const MeterCase& c = GetParam();
  VisSession& s = session(0);
  ASSERT_EQ(s.init(), 0);
  for (int channel = 0; channel < 2; ++channel) setBass(block_, channel, c.sum[channel]);
  s.render(block_);
  WindowPixels shown = screen();
  ASSERT_EQ(shown.width, 640) << "cannot read the screen";
  for (int channel = 0; channel < 2; ++channel) {
    for (int segment = 1; segment <= 10; ++segment) {
      BassRect r = bassSegmentRect(channel, segment, kScreen);
      COLORREF expected = colorref(segment <= c.lit[channel] ? bassLitColor(segment) : kBassUnlit);
      // The centre of a segment is well clear of its bevels, so the sample shows the fill colour
      // alone.
      COLORREF got = shown.at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      EXPECT_EQ(got, expected) << "channel " << channel << " segment " << segment << ": got 0x"
                               << std::hex << got << ", expected 0x" << expected;
    }
  }
  // These points lie outside the segment rectangles, which render fills. They still show after the
  // flip only because init draws the panel on both buffers. Row 470 belongs to the light bevel,
  // since a segment's bottom is exclusive.
  struct { int x, y; BassRgb colour; } panel[] = {
      {320, 240, kBassPanel}, {5, 5, kBassPanel}, {39, 450, kBassShadow},
      {100, 432, kBassShadow}, {281, 450, kBassLight}, {100, 470, kBassLight}};
  for (auto& p : panel) {
    EXPECT_EQ(shown.at(p.x, p.y), colorref(p.colour))
        << "panel at (" << p.x << ", " << p.y << "): got 0x" << std::hex << shown.at(p.x, p.y);
  }
  s.quit();
}

INSTANTIATE_TEST_SUITE_P(Levels, LowthumpMeter,
                         ::testing::Values(MeterCase{{0, 0}, {0, 0}},
                                           MeterCase{{573, 574}, {4, 5}},
                                           MeterCase{{1275, 300}, {10, 2}}));

// The library keeps the last drawn counts through quit and init. With 10 and 10 remembered, the
// second run's first render returns before drawing, and the top segment stays unlit as init
// painted it. Dropping one channel to 0 makes the counts differ, which redraws both channels.
TEST_F(Lowthump, MeterCountsSurviveInitAndAChangeRedrawsThemAll) {
  VisSession& s = session(0);
  ASSERT_EQ(s.init(), 0);
  setBass(block_, 0, 1275);
  setBass(block_, 1, 1275);
  s.render(block_);
  s.quit();
  // Same counts in the next run: nothing is drawn over the fresh panel.
  ASSERT_EQ(s.init(), 0);
  s.render(block_);
  BassRect top = bassSegmentRect(0, 10, kScreen);
  EXPECT_EQ(screen().at(100, (top.top + top.bottom) / 2), colorref(kBassUnlit));
  setBass(block_, 1, 0);  // a change: every segment is drawn again
  s.render(block_);
  WindowPixels shown = screen();
  EXPECT_EQ(shown.at(100, (top.top + top.bottom) / 2), colorref(bassLitColor(10)));
  EXPECT_EQ(shown.at(400, (top.top + top.bottom) / 2), colorref(kBassUnlit));
  s.quit();
}

struct PulsarCase {
  int sum[2];
  int radius;
};

class LowthumpPulsar : public Lowthump, public ::testing::WithParamInterface<PulsarCase> {};

// The first and last lit pixel of a row (or column) through the centre.
void extent(const WindowPixels& shown, bool row, int* first, int* last) {
  *first = *last = -1;
  int length = row ? 640 : 480;
  for (int i = 0; i < length; ++i) {
    COLORREF c = row ? shown.at(i, 240) : shown.at(320, i);
    if (c == kBlack) continue;
    if (*first < 0) *first = i;
    *last = i;
  }
}

TEST_P(LowthumpPulsar, CircleExtentAndColourFollowTheMean) {
  const PulsarCase& c = GetParam();
  VisSession& s = session(1);
  ASSERT_EQ(s.init(), 0);
  for (int channel = 0; channel < 2; ++channel) setBass(block_, channel, c.sum[channel]);
  s.render(block_);
  WindowPixels shown = screen();
  ASSERT_EQ(shown.width, 640) << "cannot read the screen";
  int first, last;
  extent(shown, true, &first, &last);
  if (c.radius == 0) {
    EXPECT_EQ(first, -1) << "silence shows nothing, yet x " << first << " is lit";
  } else {
    EXPECT_EQ(first, 320 - c.radius) << "left edge";
    // Ellipse leaves out the right and bottom edges of its box, hence the - 1: radius 120 covers
    // columns 200 to 439.
    EXPECT_EQ(last, 320 + c.radius - 1) << "right edge";
    extent(shown, false, &first, &last);
    EXPECT_EQ(first, 240 - c.radius) << "top edge";
    EXPECT_EQ(last, 240 + c.radius - 1) << "bottom edge";
    COLORREF expected = colorref(bassPulsarColor(c.radius, kScreen));
    EXPECT_EQ(shown.at(320, 240), expected) << "got 0x" << std::hex << shown.at(320, 240);
  }
  // The corner stays black even at radius 240, because it lies about 393 pixels from the centre.
  EXPECT_EQ(shown.at(5, 5), kBlack);
  s.quit();
}

INSTANTIATE_TEST_SUITE_P(Levels, LowthumpPulsar,
                         ::testing::Values(PulsarCase{{0, 0}, 0}, PulsarCase{{1275, 1275}, 240},
                                           PulsarCase{{1275, 0}, 120},
                                           PulsarCase{{255, 510}, 72}));

// Only the press of Escape ends a run; its release is forwarded like any other key. The press
// destroys the window, whose WM_DESTROY posts the quit message because the module is still
// attached.
TEST_F(Lowthump, EscapeEndsTheRunOtherKeysGoToThePlayer) {
  VisSession& s = session(1);
  ASSERT_EQ(s.init(), 0);
  HWND w = window();
  ASSERT_NE(w, (HWND)NULL);
  EXPECT_EQ(wt::currentMode(), (wt::DisplayMode{640, 480, 8}));
  PostMessageA(w, WM_KEYDOWN, 'X', 0x002d0001);
  PostMessageA(w, WM_KEYUP, 'X', (LPARAM)0xc02d0001);
  PostMessageA(w, WM_KEYUP, VK_ESCAPE, (LPARAM)0xc0010001);  // a key up is Tunavo's
  EXPECT_FALSE(s.pumpMessages());
  wt::pumpFor(50);
  std::vector<ForwardedKey> keys = player_->keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].message, (UINT)WM_KEYDOWN);
  EXPECT_EQ(keys[0].lParam, 0x002d0001);
  EXPECT_EQ(keys[1].message, (UINT)WM_KEYUP);
  EXPECT_EQ(keys[2].wParam, (WPARAM)VK_ESCAPE);
  PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_TRUE(s.pumpMessages()) << "Escape posted no quit message";
  EXPECT_FALSE(IsWindow(w));
  // The window is gone but quit has not run yet, so a late render must still return 0, the value
  // that reports no error.
  EXPECT_EQ(s.render(block_), 0);
  s.quit();
  EXPECT_EQ(wt::currentMode(), desktop_);
  WNDCLASSA info;
  // The class must be unregistered even though the window was already destroyed. A leftover class
  // would make RegisterClassA fail in the second init below.
  EXPECT_FALSE(GetClassInfoA(library_.instance(), kLibrary, &info));
  ASSERT_EQ(s.init(), 0) << "a second run";
  s.quit();
  EXPECT_EQ(wt::currentMode(), desktop_);
}

TEST_F(Lowthump, ConfigureSaysThereIsNone) {
  std::string text, caption;
  // The driver is set up first because configure blocks in MessageBoxA until a button is pressed.
  // It finds the box by its caption, the module's description, and 0xffff is the control that
  // holds a message box's text.
  BoxDriver driver({{"Bass Pulsar", [&](HWND box) {
                       char buffer[512] = "";
                       GetDlgItemTextA(box, 0xffff, buffer, sizeof buffer);
                       text = buffer;
                       clickButton(box, IDOK);
                     }}});
  EXPECT_EQ(session(1).configure(), IDOK);
  EXPECT_EQ(text.rfind("No Configuration at this time!", 0), 0u) << text;
  EXPECT_NE(text.find(kLibrary), std::string::npos) << text;
  EXPECT_NE(text.find("the Tunavo plug-in pack authors"), std::string::npos) << text;
}

}  // namespace
