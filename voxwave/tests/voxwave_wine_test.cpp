// voxwave.dll under real Win32 on our glide2x.dll: the records, each kind of
// frame read back from the board with grLfbReadRegion and compared with the
// scene worked out beside it, keys, clicks and the lost focus that end a run,
// init -> quit -> init, and an init that finds no screen.
//
// The test program imports the same glide2x.dll as the plug-in (it lies
// beside the program, and a DLL of that name already loaded is the one the
// plug-in binds to), so it reads the very board the plug-in draws on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "box_driver.h"
#include "full_screen_support.h"
#include "glide2x.h"
#include "scene.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"

namespace {

const char kLibrary[] = "Marlo's 3Dfx plugins for Tunavo";
const char kClass[] = "Rook's Whack-ass 3dfx crap";

struct Rgb {
  int r, g, b;
};

Rgb boardPixel(int x, int y) {
  uint16_t p = 0;
  if (!grLfbReadRegion(GR_BUFFER_FRONTBUFFER, x, y, 1, 1, 2, &p)) return Rgb{-1, -1, -1};
  return Rgb{(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}

bool closeTo(const Rgb& got, float r, float g, float b, int tolerance) {
  return abs(got.r - int(r)) <= tolerance && abs(got.g - int(g)) <= tolerance &&
         abs(got.b - int(b)) <= tolerance;
}

std::string show(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

HWND boardScreen() { return FindWindowExA(NULL, NULL, "Glide2xScreen", NULL); }

class Voxwave : public ::testing::Test {
 protected:
  void SetUp() override {
    player_ = &wt::sharedPlayer();
    player_->clearKeys();
    // A fresh copy each test: the library's levels and angles start at 0.
    folder_ = wt::makeScratchFolder("voxwave");
    path_ = wt::copyInto(folder_, wt::dist("voxwave.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("voxwave.dll");
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 5u);
    memset(&block_, 0, sizeof block_);
    memset(&mirror_, 0, sizeof mirror_);
  }

  void TearDown() override {
    if (session_ && window()) session_->quit();
    delete session_;
    library_.unload();
    wt::removeFolder(folder_);
  }

  VisSession& session(int module) {
    delete session_;
    module_ = module;
    session_ = new VisSession(library_.modules()[module], player_->window(), library_.instance());
    return *session_;
  }

  int start(int module) {
    int result = session(module).init();
    setUpScene(&mirror_);
    session_->pumpMessages();
    return result;
  }

  // One render, and the same frame worked out in the mirror scene.
  void frame() {
    session_->render(block_);
    sceneFrame(&mirror_, module_, block_.spectrum, block_.waveform,
               [](const GrVertex&, const GrVertex&, const GrVertex&) {});
    session_->pumpMessages();
  }

  HWND window() const {
    for (HWND w : threadWindows(GetCurrentThreadId())) {
      char name[64];
      GetClassNameA(w, name, sizeof name);
      if (strcmp(name, kClass) == 0) return w;
    }
    return NULL;
  }

  // Where a point of the block field lands after the frames so far.
  GrVertex blockPoint(float x, float y, float z) const {
    GrVertex w = {};
    w.x = x;
    w.y = y;
    w.z = z;
    const BlockField& f = mirror_.blocks;
    return turnAndProject(w, f.a, f.b, f.c, mirror_.tables);
  }

  // The board at the centre of the wave cell's triangle (A, B, C), against
  // the mean of the three vertex colours that Gouraud shading gives there.
  // Cells of the near column (j = 19) have nothing in front of them.
  ::testing::AssertionResult waveCellShown(int i, int j, Rgb* shown = nullptr) const {
    const WaveGrid& g = mirror_.wave;
    const GrVertex* v[3] = {&g.v[i][j], &g.v[i + 1][j], &g.v[i][j + 1]};
    float x = 0, y = 0, r = 0, gr = 0, b = 0;
    for (const GrVertex* p : v) {
      GrVertex s = projectWaveVertex(*p);
      x += s.x / 3;
      y += s.y / 3;
      r += p->r / 3;
      gr += p->g / 3;
      b += p->b / 3;
    }
    Rgb got = boardPixel(int(x), int(y));
    if (shown) *shown = got;
    if (closeTo(got, r, gr, b, 10)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << i << "," << j << " at " << int(x) << ","
                                         << int(y) << " shows " << show(got) << ", expected "
                                         << r << "," << gr << "," << b;
  }

  Player* player_ = nullptr;
  std::string folder_, path_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  int module_ = 0;
  AnalysisBlock block_;
  VoxScene mirror_;
};

TEST_F(Voxwave, HeaderAndModuleRecords) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, kLibrary);
  struct { const char* name; int delay, spectrum, waveform; } records[] = {
      {"3D Wave Oscilloscope - 2 Slopes (High Perf, No Timing)", 0, 0, 2},
      {"3D Wave Oscilloscope - 2 Slopes (No Lighting, Timed)", 3, 0, 2},
      {"3D Wave Oscilloscope - 2 Slopes (Lighting, Timed)", 1, 0, 2},
      {"3D Block-Rotating Spectrum Analyser (Hi Perf)", 1, 2, 0},
      {"3D Block-Rotating Spectrum Analyser (No Dynamic)", 1, 2, 0},
  };
  for (int i = 0; i < 5; ++i) {
    VisModule* m = header->moduleAt(i);
    ASSERT_NE(m, nullptr) << "module " << i;
    EXPECT_STREQ(m->description, records[i].name);
    EXPECT_EQ(m->latencyMs, 0) << records[i].name;
    EXPECT_EQ(m->delayMs, records[i].delay) << records[i].name;
    EXPECT_EQ(m->spectrumChannels, records[i].spectrum) << records[i].name;
    EXPECT_EQ(m->waveformChannels, records[i].waveform) << records[i].name;
    EXPECT_EQ(m->userData, 0u);
  }
  EXPECT_EQ(header->moduleAt(5), nullptr);
  EXPECT_EQ(header->moduleAt(-1), nullptr);
  EXPECT_EQ(wt::fileDescription(path_), std::string(kLibrary));
}

TEST_F(Voxwave, WindowHoldsTheFocusAndTheBoardShowsFullScreen) {
  struct { int module, width, height; } cases[] = {{3, 288, 256}, {2, 256, 32}};
  for (auto& c : cases) {
    ASSERT_EQ(start(c.module), 0) << "module " << c.module;
    HWND w = window();
    ASSERT_NE(w, (HWND)NULL);
    RECT client, frame;
    GetClientRect(w, &client);
    GetWindowRect(w, &frame);
    EXPECT_EQ(client.right, c.width) << "module " << c.module;
    EXPECT_EQ(client.bottom, c.height) << "module " << c.module;
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(GetFocus(), w) << "the board's screen must leave the focus with the module";
    EXPECT_EQ(GetWindow(w, GW_OWNER), player_->window());
    char title[128];
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, library_.modules()[c.module]->description);
    HWND screen = boardScreen();
    ASSERT_NE(screen, (HWND)NULL);
    GetClientRect(screen, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_FALSE(session_->quitPosted());
    session_->quit();
  }
}

// ---- block-rotating spectrum

struct ColumnCase {
  int channel;    // which row of spectrumData gets the loud band
  float height;   // where the column (9, 9) is probed: up columns go down the screen
};

class VoxwaveColumns : public Voxwave, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(VoxwaveColumns, LoudLastBandRaisesTheFarCornerColumn) {
  const ColumnCase& c = GetParam();
  ASSERT_EQ(start(3), 0);
  frame();  // silence: a slab from -50 to 50
  GrVertex probe = blockPoint(288, c.height, 288);
  Rgb quiet = boardPixel(int(probe.x), int(probe.y));
  EXPECT_TRUE(closeTo(quiet, 0, 0, 0, 0)) << "silence at " << probe.x << "," << probe.y
                                        << " shows " << show(quiet);
  block_.spectrum[c.channel][287] = 255;  // n = 100: column (9, 9), 433 + 50 tall
  frame();
  probe = blockPoint(288, c.height, 288);
  Rgb loud = boardPixel(int(probe.x), int(probe.y));
  EXPECT_FALSE(closeTo(loud, 0, 0, 0, 0)) << "column at " << probe.x << "," << probe.y << " missing";
  // The column's faces carry the colours of the four floor vertices under it.
  float low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int i = 9; i <= 10; ++i) {
    for (int j = 9; j <= 10; ++j) {
      const GrVertex& v = mirror_.blocks.grid[i][j];
      const float rgb[3] = {v.r, v.g, v.b};
      for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], rgb[k]), high[k] = std::max(high[k], rgb[k]);
    }
  }
  const int got[3] = {loud.r, loud.g, loud.b};
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(got[k] >= int(low[k]) - 8 && got[k] <= int(high[k]))
        << "channel " << k << " shows " << got[k] << ", the floor under it " << low[k] << ".."
        << high[k];
  }
}

INSTANTIATE_TEST_SUITE_P(BothChannels, VoxwaveColumns,
                         ::testing::Values(ColumnCase{0, 300}, ColumnCase{1, -300}));

// The slab's near face at mid-height, in the middle: lit like floor vertex (5, 0).
TEST_F(Voxwave, FloorColoursMoveWithTheLightsExceptInNoDynamic) {
  struct { int module; bool moving; } cases[] = {{3, true}, {4, false}};
  for (auto& c : cases) {
    ASSERT_EQ(start(c.module), 0);
    Rgb first = {};
    for (int n = 0; n < 8; ++n) {
      frame();
      GrVertex probe = blockPoint(0, 0, -320);
      Rgb got = boardPixel(int(probe.x), int(probe.y));
      const GrVertex& v = mirror_.blocks.grid[5][0];
      if (n == 0) first = got;
      ASSERT_TRUE(closeTo(got, v.r, v.g, v.b, 12))
          << "module " << c.module << " frame " << n << ": shows " << show(got)
          << ", the floor vertex is " << v.r << "," << v.g << "," << v.b;
    }
    Rgb last = boardPixel(int(blockPoint(0, 0, -320).x), int(blockPoint(0, 0, -320).y));
    if (c.moving)
      EXPECT_FALSE(closeTo(last, first.r, first.g, first.b, 16)) << "lights did not move: " << show(last);
    else
      EXPECT_TRUE(closeTo(last, first.r, first.g, first.b, 8)) << show(first) << " became " << show(last);
    session_->quit();
  }
}

// ---- wave landscape

TEST_F(Voxwave, WaveByHeightShowsTheMiddleRowAfterElevenFrames) {
  ASSERT_EQ(start(1), 0);
  for (int n = 0; n < 11; ++n) frame();
  ASSERT_NEAR(mirror_.wave.v[10][10].y, 89.26, 0.01);
  ASSERT_NEAR(mirror_.wave.v[10][19].y, 30.64, 0.01);
  EXPECT_TRUE(waveCellShown(10, 19));
  EXPECT_TRUE(waveCellShown(9, 19));
  // Above the left edge's crest nothing is drawn.
  GrVertex edge = projectWaveVertex(mirror_.wave.v[0][0]);
  Rgb sky = boardPixel(int(edge.x), int(edge.y) - 20);
  EXPECT_TRUE(closeTo(sky, 0, 0, 0, 0)) << "above the edge: " << show(sky);
}

TEST_F(Voxwave, LitWavesFollowTheOrbitingLights) {
  struct { int module; } cases[] = {{0}, {2}};
  for (auto& c : cases) {
    ASSERT_EQ(start(c.module), 0);
    Rgb early = {}, late = {};
    // From the eleventh frame on the waves stand high enough to be seen.
    for (int n = 0; n < 11; ++n) frame();
    EXPECT_TRUE(waveCellShown(10, 19, &early)) << "module " << c.module;
    for (int n = 0; n < 3; ++n) frame();
    EXPECT_TRUE(waveCellShown(10, 19, &late)) << "module " << c.module;
    EXPECT_TRUE(waveCellShown(12, 19)) << "module " << c.module;
    EXPECT_FALSE(closeTo(late, early.r, early.g, early.b, 0))
        << "module " << c.module << ": the lights did not move: " << show(early);
    session_->quit();
  }
}

// ---- keys, clicks and the end of a run

TEST_F(Voxwave, OtherKeysReachThePlayer) {
  ASSERT_EQ(start(0), 0);
  PostMessageA(window(), WM_KEYDOWN, 'X', 0x002D0001);
  PostMessageA(window(), WM_KEYUP, 'X', 0xC02D0001);
  session_->pumpMessages();
  wt::pumpFor(50);
  std::vector<ForwardedKey> keys = player_->keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].message, (UINT)WM_KEYDOWN);
  EXPECT_EQ(keys[0].wParam, (WPARAM)'X');
  EXPECT_EQ(keys[0].lParam, (LPARAM)0x002D0001);
  EXPECT_EQ(keys[1].message, (UINT)WM_KEYUP);
  EXPECT_FALSE(session_->quitPosted());
  EXPECT_NE(boardScreen(), (HWND)NULL);
}

enum class Ending { Escape, Click, LostFocus };

class VoxwaveEnding : public Voxwave, public ::testing::WithParamInterface<Ending> {};

TEST_P(VoxwaveEnding, ShutsGlideDownAtOnceAndAsksToStop) {
  ASSERT_EQ(start(3), 0);
  frame();
  switch (GetParam()) {
    case Ending::Escape: PostMessageA(window(), WM_KEYDOWN, VK_ESCAPE, 0x00010001); break;
    case Ending::Click: PostMessageA(window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); break;
    case Ending::LostFocus: SetFocus(player_->window()); break;
  }
  EXPECT_TRUE(session_->pumpMessages()) << "no quit message";
  EXPECT_EQ(boardScreen(), (HWND)NULL) << "Glide still open";
  EXPECT_TRUE(player_->keys().empty()) << "Escape is not passed on";
  // Tunavo may render once more before quit: nothing is drawn, nothing breaks.
  EXPECT_EQ(session_->render(block_), 0);
  uint16_t pixel;
  EXPECT_FALSE(grLfbReadRegion(GR_BUFFER_FRONTBUFFER, 0, 0, 1, 1, 2, &pixel));
  EXPECT_NE(window(), (HWND)NULL) << "the window stays until quit";
  session_->quit();
  EXPECT_EQ(window(), (HWND)NULL);
}

INSTANTIATE_TEST_SUITE_P(Endings, VoxwaveEnding,
                         ::testing::Values(Ending::Escape, Ending::Click, Ending::LostFocus));

TEST_F(Voxwave, InitQuitInitOpensGlideAgain) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(start(1), 0) << "round " << round;
    for (int n = 0; n < 3; ++n) frame();
    EXPECT_TRUE(waveCellShown(10, 19)) << "round " << round;
    session_->quit();
    EXPECT_EQ(window(), (HWND)NULL) << "round " << round;
    EXPECT_EQ(boardScreen(), (HWND)NULL) << "round " << round;
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(library_.instance(), kClass, &info)) << "class left registered";
  }
}

// ---- boxes

TEST_F(Voxwave, ConfigureShowsTheCredits) {
  std::string text;
  BoxDriver driver({{"Configuration", [&](HWND box) {
                       char buffer[512] = "";
                       GetDlgItemTextA(box, 0xffff, buffer, sizeof buffer);
                       text = buffer;
                       clickButton(box, IDOK);
                     }}});
  EXPECT_EQ(session(4).configure(), IDOK);
  EXPECT_EQ(text.rfind("Tunavo 3Dfx plugin v0.02b", 0), 0u) << text;
  EXPECT_NE(text.find("1997"), std::string::npos) << text;
  EXPECT_NE(text.find("the Tunavo plug-in pack authors"), std::string::npos) << text;
}

TEST_F(Voxwave, InitFailsCleanlyWhenTheBoardScreenCannotOpen) {
  // Our glide2x.dll cannot open its screen while its window class is taken.
  HMODULE glide = GetModuleHandleA("glide2x.dll");
  ASSERT_NE(glide, (HMODULE)NULL);
  WNDCLASSA blocker = {};
  blocker.lpfnWndProc = DefWindowProcA;
  blocker.hInstance = glide;
  blocker.lpszClassName = "Glide2xScreen";
  ASSERT_TRUE(RegisterClassA(&blocker));
  std::string text;
  BoxDriver driver({{"blah", [&](HWND box) {
                       char buffer[512] = "";
                       GetDlgItemTextA(box, 0xffff, buffer, sizeof buffer);
                       text = buffer;
                       clickButton(box, IDOK);
                     }}});
  EXPECT_EQ(session(0).init(), 1);
  UnregisterClassA("Glide2xScreen", glide);
  EXPECT_EQ(text, "The 3Dfx board's 640x480 screen could not be opened");
  EXPECT_EQ(window(), (HWND)NULL) << "window left behind";
  WNDCLASSA info;
  EXPECT_FALSE(GetClassInfoA(library_.instance(), kClass, &info)) << "class left registered";
  EXPECT_FALSE(session_->pumpMessages()) << "a failed init asks nothing of Tunavo";
  delete session_;
  session_ = nullptr;
  // Nothing stands in the way of the next start.
  ASSERT_EQ(start(0), 0);
  EXPECT_NE(boardScreen(), (HWND)NULL);
}

}  // namespace
