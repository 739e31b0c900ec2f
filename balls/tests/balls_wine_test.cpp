// balls.dll under real Win32 and OpenGL (Wine's opengl32 over Mesa): the
// records, the window and its pixel format, the bars read back pixel by
// pixel, keys, resizing, stored values, the dialog by its control numbers,
// a pixel format that cannot be had, and a second run.
#include <windows.h>
#include <commctrl.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "box_driver.h"
#include "module_imports.h"
#include "player.h"
#include "snapshot.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

// The section name is the module's description, which readSettings and writeSettings use as the
// section in plugin.ini; the window title is the same text.
const char kSection[] = "Rectangles";
// The first run's fallspeed of 77, in thousandths of a level unit per frame. Expected heights
// built on it hold while a test leaves fallspeed at its default.
const float kStep = 0.077f;
// Half the visible height at a distance d in front of the eye is d times this. It has to follow
// kFieldOfView in balls.cpp, or every expected row and column shifts.
const double kHalfFieldTan = 0.41421356;  // tan(45 / 2 degrees)

// The picture as the module's GL context holds it. The module runs on this
// thread, so its context is current here. Read from the back buffer after
// the swap: Mesa keeps it, and the front buffer reads black under Wine.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // bottom row first, as GL gives it
  // (x, y) with y counted from the top, as on screen.
  COLORREF at(int x, int y) const {
    // GL's first row is the bottom one, so y is flipped: in a picture 400 high, y = 0 reads row
    // 399 and y = 399 reads row 0. Each pixel takes four bytes, and the alpha byte is ignored.
    const unsigned char* p = &rgba[((size_t)(height - 1 - y) * width + x) * 4];
    return RGB(p[0], p[1], p[2]);
  }
  bool black(int x, int y) const {
    COLORREF c = at(x, y);
    // The module clears to pure black; the margin of 8 in each component tolerates small rounding
    // without taking a lit bar for background.
    return GetRValue(c) < 8 && GetGValue(c) < 8 && GetBValue(c) < 8;
  }
  // The first row from the top in column x that is not black; height if none.
  int topRow(int x) const {
    // A column outside the picture gives -1, which keeps a wrong projection apart from a column
    // that is black from top to bottom (height).
    if (x < 0 || x >= width) return -1;
    for (int y = 0; y < height; ++y)
      if (!black(x, y)) return y;
    return height;
  }
};

// Where the unturned scene puts things, from the projection alone: 45
// degrees, the client's aspect, bars centred at x = +-1.5, z = -5, 0.5 thick.
struct Projection {
  int width, height;
  double rowOf(double y, double depth) const {
    // y = 0 falls on the middle row and larger y goes up. The top of a full bar, 1.55 at depth
    // 4.75, gives 1.55 / 1.9675 = 0.788, so in a client 400 high it lands at (1 - 0.788) * 200,
    // about row 42.
    return (1.0 - y / (depth * kHalfFieldTan)) * height / 2.0;
  }
  double columnOf(double x, double depth) const {
    double aspect = (double)width / height;
    // The field of view is vertical, so the horizontal extent is the vertical one times the
    // aspect. In a 600 x 400 client, x = 1.5 at depth 4.75 gives 1.5 / (1.9675 * 1.5) = 0.508,
    // about column 452.
    return (1.0 + x / (depth * kHalfFieldTan * aspect)) * width / 2.0;
  }
  // The top of a still bar of `level`: its near top edge when the top is
  // above the eye, its far one (seen from above) when below.
  double topRowOf(double level) const {
    double top = level - 1.45;
    // The bar is 0.5 thick around z = -5, which puts its near face at 4.75 and its far face at
    // 5.25. Level 3 has its top at 1.55 and uses 4.75; level 1 has it at -0.45, where the far edge
    // projects higher on the screen, and uses 5.25.
    return rowOf(top, top >= 0 ? 4.75 : 5.25);
  }
  // The centre line of the near face, rounded to a pixel; topRow scans down this column to meet
  // the bar's top.
  int barColumn(bool right) const { return (int)std::lround(columnOf(right ? 1.5 : -1.5, 4.75)); }
};

// The odd bands alternate 0, 255, 0, 255, so their 287 changes of 255 add up to 73185. Over the
// default divisor of 500 that is 146, far past the cap, and the channel shows a full 3. Even bands
// are left alone, since spectrumSum reads none of them but band 0.
void fillLoud(AnalysisBlock& block, int channel) {
  for (int i = 1; i < 576; i += 2) block.spectrum[channel][i] = ((i / 2) % 2) ? 255 : 0;
}

// Puts `sum` into the odd bands of one channel as a single peak (two steps).
void fillSum(AnalysisBlock& block, int channel, int sum) {
  // Peaks from an earlier call would add to the sum, so the row starts from silence.
  memset(block.spectrum[channel], 0, 576);
  int band = 1;
  while (sum > 0) {
    // A peak counts twice, once rising and once falling: a sum of 500 becomes a single 250 in band
    // 1. One peak carries at most 510, and larger sums spread over several. An odd sum comes out
    // one short, because a remainder of 1 halves to 0 and ends the loop.
    int v = sum >= 510 ? 255 : sum / 2;
    if (v == 0) break;
    block.spectrum[channel][band] = (uint8_t)v;
    sum -= 2 * v;
    // Steps over one odd band, which stays 0, so that each peak falls back fully before the next
    // rises. Peaks in neighbouring odd bands would merge and lose part of the sum.
    band += 4;
  }
}

// Takes the place of ChoosePixelFormat in the module's imports. 0 is that function's failure
// value, and WINAPI has to match the real one, since the caller in the DLL relies on its calling
// convention.
int WINAPI noPixelFormat(HDC, const PIXELFORMATDESCRIPTOR*) { return 0; }
// The same for SetPixelFormat, which reports failure with FALSE; the module gets this far only
// when a format was chosen.
BOOL WINAPI pixelFormatRefused(HDC, int, const PIXELFORMATDESCRIPTOR*) { return FALSE; }

// Runs a fresh copy of the DLL in a scratch folder for each test, so plugin.ini starts out absent
// and the library's globals start at their initial values. SetUp creates the player window, loads
// the library and builds a session on its one module; tests then call init, render, configure and
// quit through that session. Stored values have to be written before init or configure, which read
// them.
class Balls : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = wt::makeScratchFolder("balls");
    path_ = wt::copyInto(folder_, wt::dist("balls.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("balls.dll");
    // The player's window has to exist before the session, which is given its handle as the
    // module's parent.
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL)));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 1u);
    session_ = new VisSession(library_.modules()[0], player_.window(), library_.instance());
    // Zeroed data is silence on both channels; tests that fill nothing rely on this.
    memset(&block_, 0, sizeof block_);
  }

  void TearDown() override {
    // The order matters: the session holds a pointer into the library, so it goes first, and the
    // DLL file has to be unloaded before its folder can be removed. If SetUp stopped early,
    // session_ is still null and the delete does nothing.
    delete session_;
    library_.unload();
    player_.destroy();
    wt::removeFolder(folder_);
  }

  // Searches anew at each call instead of keeping a handle, so it gives NULL once the window is
  // destroyed and finds the new one after a second init.
  HWND window() const {
    for (HWND w : threadWindows(GetCurrentThreadId())) {
      char name[32], title[64];
      GetClassNameA(w, name, sizeof name);
      GetWindowTextA(w, title, sizeof title);
      if (strcmp(name, "Brontide") == 0 && strcmp(title, "Rectangles") == 0) return w;
    }
    return NULL;
  }

  bool classRegistered() const {
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    // The module registers its class under the DLL's own instance, so the lookup has to name that
    // instance too, not the test program's.
    return GetClassInfoExA(library_.instance(), "Brontide", &info) != FALSE;
  }

  Projection projection() const {
    RECT client;
    GetClientRect(window(), &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height. The value
    // is a snapshot: take a new one after a resize.
    return {client.right, client.bottom};
  }

  Picture read() const {
    Picture p;
    RECT client;
    GetClientRect(window(), &client);
    p.width = client.right;
    p.height = client.bottom;
    p.rgba.assign((size_t)p.width * p.height * 4, 0);
    glReadBuffer(GL_BACK);
    // Rows follow one another without padding, which is the layout that at() computes its offsets
    // from.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
  }

  // Has the window paint itself now: the spinning scene, then the still one.
  Picture paintStill() {
    // UpdateWindow delivers WM_PAINT before it returns, and onPaint draws the still scene last, so
    // that is what read() finds. Painting advances the spin and both colour cycles by one frame
    // but leaves the meter alone, so checking heights does not make the bars sink.
    InvalidateRect(window(), NULL, FALSE);
    UpdateWindow(window());
    return read();
  }

  void render(int frames) {
    // A failed ASSERT leaves this helper, not the test that called it.
    for (int i = 0; i < frames; ++i) ASSERT_EQ(session_->render(block_), 0);
  }

  void key(WPARAM code, int times = 1) {
    for (int i = 0; i < times; ++i) {
      // Each press makes two messages, down and up, and the module forwards both to the player.
      // They are posted, so nothing happens until the pump below.
      PostMessageA(window(), WM_KEYDOWN, code, 0x00010001);
      PostMessageA(window(), WM_KEYUP, code, (LPARAM)0xc0010001);
    }
    session_->pumpMessages();
  }

  // Both bars' tops in the still scene within two rows of `left` and `right`.
  void expectLevels(double left, double right, const char* when) {
    Picture p = paintStill();
    Projection view = projection();
    struct { bool right; double level; } bars[] = {{false, left}, {true, right}};
    // One picture serves both bars, and EXPECT lets the second be checked when the first is off.
    for (auto& b : bars) {
      int column = view.barColumn(b.right);
      double expected = view.topRowOf(b.level);
      EXPECT_NEAR(p.topRow(column), expected, 2.0)
          << when << ": " << (b.right ? "right" : "left") << " bar at level " << b.level
          << " (column " << column << ", client " << view.width << " x " << view.height << ")";
    }
  }

  void writeIni(const char* key, const char* value) {
    WritePrivateProfileStringA(kSection, key, value, (folder_ + "\\plugin.ini").c_str());
  }
  int readIni(const char* key) {
    // A missing key or file reads as -999, a value that no test stores or expects.
    return GetPrivateProfileIntA(kSection, key, -999, (folder_ + "\\plugin.ini").c_str());
  }

  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
};

TEST_F(Balls, HeaderModuleRecordAndVersion) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, "Brontide (OpenGL) v0.1");
  struct { int index; bool found; } lookups[] = {{-1, false}, {0, true}, {1, false}};
  // Index 0 is the one module; its neighbours on both sides have to give null, as moduleAt
  // promises for any other index.
  for (auto& l : lookups)
    EXPECT_EQ(header->moduleAt(l.index) != nullptr, l.found) << "moduleAt(" << l.index << ")";
  const VisModule* m = header->moduleAt(0);
  EXPECT_STREQ(m->description, "Rectangles");
  EXPECT_EQ(m->latencyMs, 20);
  EXPECT_EQ(m->delayMs, 20);
  EXPECT_EQ(m->spectrumChannels, 2);
  EXPECT_EQ(m->waveformChannels, 2);
  EXPECT_EQ(m->userData, 0u);
  EXPECT_EQ(wt::fileDescription(path_), "Brontide (OpenGL) v0.1");
}

TEST_F(Balls, WindowClassStylesAndPixelFormat) {
  ASSERT_EQ(session_->init(), 0);
  HWND w = window();
  ASSERT_NE(w, (HWND)NULL) << "no Brontide window titled Rectangles";
  RECT r;
  GetWindowRect(w, &r);
  // With no plugin.ini these are the first run's position and size. They are outer measures, frame
  // included, and the screen has to be at least 640 x 480, or sanitiseWindow would shrink the
  // window.
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 640);
  EXPECT_EQ(r.bottom - r.top, 480);
  // The window is overlapped, not a child, so the parent passed to CreateWindowEx becomes its
  // owner.
  EXPECT_EQ(GetWindow(w, GW_OWNER), player_.window());
  EXPECT_TRUE(IsWindowVisible(w));
  LONG style = GetWindowLongA(w, GWL_STYLE), exStyle = GetWindowLongA(w, GWL_EXSTYLE);
  // Tests the requested bits alone, because Windows adds others, such as the caption, to an
  // overlapped window.
  EXPECT_TRUE((style & (WS_SIZEBOX | WS_SYSMENU)) == (WS_SIZEBOX | WS_SYSMENU)) << std::hex << style;
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << std::hex << exStyle;
  EXPECT_EQ((void*)GetWindowLongPtrA(w, GWLP_USERDATA), (void*)session_->module());
  EXPECT_EQ(GetClassLongA(w, GCL_STYLE), (DWORD)CS_SAVEBITS);
  EXPECT_EQ((HBRUSH)GetClassLongPtrA(w, GCLP_HBRBACKGROUND), (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ((HCURSOR)GetClassLongPtrA(w, GCLP_HCURSOR), LoadCursorA(NULL, IDC_CROSS));

  HDC dc = GetDC(w);
  // The pixel format belongs to the window, so a second DC for it reports the format that the
  // module set through its own. 0 would mean that none was set.
  int format = GetPixelFormat(dc);
  ASSERT_GT(format, 0) << "no pixel format set on the window";
  PIXELFORMATDESCRIPTOR got = {};
  DescribePixelFormat(dc, format, sizeof got, &got);
  ReleaseDC(w, dc);
  DWORD wanted = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
  EXPECT_EQ(got.dwFlags & wanted, wanted) << "flags 0x" << std::hex << got.dwFlags;
  EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
  // ChoosePixelFormat returns the nearest match, which may have more bits than the 16 asked for,
  // so these are lower limits.
  EXPECT_GE(got.cColorBits, 16);
  EXPECT_GE(got.cDepthBits, 16);
  EXPECT_NE(wglGetCurrentContext(), (HGLRC)NULL) << "no context current on the module's thread";
  session_->quit();
}

TEST_F(Balls, BarsStartFullAndSinkOverFrames) {
  ASSERT_EQ(session_->init(), 0);
  // Painted before any render: the full level comes from onCreate, not from a measure.
  expectLevels(3.0, 3.0, "at start");
  // Silence: both sink by 0.077 a frame, down to their 0.05-long stubs.
  struct { int frames; double level; } steps[] = {
      {1, 3.0 - kStep}, {9, 3.0 - 10 * kStep}, {10, 3.0 - 20 * kStep}, {15, 3.0 - 35 * kStep},
      {5, 0.0},  // 40 frames: past the bottom, resting at 0
  };
  int done = 0;
  for (auto& s : steps) {
    // The counts add up to 1, 10, 20, 35 and 40 frames. After 35 the level is 3 - 2.695 = 0.305.
    // Frame 39 takes it to -0.003, and frame 40, finding the measured 0 above the shown level,
    // sets it back to exactly 0.
    render(s.frames);
    done += s.frames;
    expectLevels(s.level, s.level, ("after " + std::to_string(done) + " silent frames").c_str());
  }
  session_->quit();
}

TEST_F(Balls, LoudAndSilentChannelsHeightsAndColours) {
  ASSERT_EQ(session_->init(), 0);
  fillLoud(block_, 0);
  render(20);
  // The left sum of 73185 is capped at 3, while the right sinks for 20 frames to 3 - 1.54 = 1.46.
  // The read() that follows reuses the still picture painted here.
  expectLevels(3.0, 3.0 - 20 * kStep, "left loud, right silent");

  // The front face (z = 0.25) of a still bar: top left (R,0,B), top right
  // (0,G,B), foot right (R,G,B), foot left (R,G,0). Probed a few pixels
  // inside its corners, each corner's missing component is nearly 0.
  Picture p = read();
  Projection view = projection();
  for (bool right : {false, true}) {
    double level = right ? 3.0 - 20 * kStep : 3.0;
    double x = right ? 1.5 : -1.5;
    // Edges are rounded towards the inside of the bar and then moved three more pixels in, so that
    // a probe cannot hit the background or a neighbouring face.
    int left = (int)std::ceil(view.columnOf(x - 0.25, 4.75)) + 3;
    int rightEdge = (int)std::floor(view.columnOf(x + 0.25, 4.75)) - 3;
    int top = (int)std::ceil(view.rowOf(level - 1.45, 4.75)) + 3;
    int foot = (int)std::floor(view.rowOf(-1.5, 4.75)) - 3;
    struct { int x, y; int component; const char* corner; } corners[] = {
        {left, top, 1, "top left (R,0,B)"},
        {rightEdge, top, 0, "top right (0,G,B)"},
        {left, foot, 2, "foot left (R,G,0)"},
    };
    for (auto& c : corners) {
      COLORREF colour = p.at(c.x, c.y);
      int parts[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
      // Smooth shading blends the missing component up from 0 towards the neighbouring corners, so
      // a few pixels in it is small but not exactly 0.
      EXPECT_LT(parts[c.component], 40)
          << (right ? "right" : "left") << " bar, " << c.corner << " at (" << c.x << ", " << c.y
          << "): 0x" << std::hex << colour;
    }
    // Both bars are drawn from the same turn of the cycle: their full-colour
    // corners match.
    COLORREF full = p.at(rightEdge, foot);
    // The comparison needs both bars, so it is made once, on the right bar's pass, against the
    // left bar's foot right corner at x = -1.5 + 0.25 = -1.25.
    if (right) {
      int otherX = (int)std::floor(view.columnOf(-1.25, 4.75)) - 3;
      COLORREF other = p.at(otherX, foot);
      for (int shift : {0, 8, 16})
        EXPECT_NEAR((int)((full >> shift) & 0xff), (int)((other >> shift) & 0xff), 12)
            << "foot right corners: right bar 0x" << std::hex << full << ", left bar 0x" << other;
    }
  }

  // The cycle moves on by 0.02 (about 5 of 255) with every still picture.
  int fx = (int)std::floor(view.columnOf(1.75, 4.75)) - 3;
  // The right bar's foot right corner keeps all three colour components, so a step of the cycle
  // shows in each.
  int fy = (int)std::floor(view.rowOf(-1.5, 4.75)) - 3;
  COLORREF before = p.at(fx, fy);
  COLORREF after = paintStill().at(fx, fy);
  int moved = 0;
  // Absolute differences keep a rising component from cancelling a falling one. Three steps of
  // 0.02 * 255 = 5.1 make about 15; a component clamped at 0 or 1 moves less, hence the wide
  // limits below.
  for (int shift : {0, 8, 16}) moved += abs((int)((after >> shift) & 0xff) - (int)((before >> shift) & 0xff));
  EXPECT_GE(moved, 6) << "0x" << std::hex << before << " then 0x" << after;
  EXPECT_LE(moved, 40) << "0x" << std::hex << before << " then 0x" << after;
  session_->quit();
}

TEST_F(Balls, RenderShowsTheSpinningBars) {
  ASSERT_EQ(session_->init(), 0);
  fillLoud(block_, 0);
  fillLoud(block_, 1);
  Projection view = projection();
  // However the bars have turned, their middles are lit and the sky above
  // the nearest possible top (z = -5 + 0.25 * sqrt 2) stays black.
  int highest = (int)std::floor(view.rowOf(1.55, 5.0 - 0.3536)) - 3;
  for (int frame = 0; frame < 8; ++frame) {
    // Eight rounds of 15 frames at 0.75 degrees turn the bars by 90 degrees, after which the
    // square cross-section repeats, so the checks sample a whole quarter turn.
    render(15);
    // Reads without painting: render leaves the spinning scene in the buffer, and paintStill would
    // replace it with the still one.
    Picture p = read();
    for (bool right : {false, true}) {
      // At half height y is 0, inside a full bar's span from -1.5 to 1.55, and the centre column
      // stays within the bar at any turn.
      int column = view.barColumn(right);
      EXPECT_FALSE(p.black(column, view.height / 2)) << "frame " << frame << (right ? " right" : " left");
      EXPECT_TRUE(p.black(column, highest)) << "frame " << frame << (right ? " right" : " left")
                                            << ": 0x" << std::hex << p.at(column, highest);
    }
    // A bar turned corner-on reaches 0.3536 from its axis, so neither comes nearer to the middle
    // than 1.5 - 0.3536 = 1.146.
    EXPECT_TRUE(p.black(view.width / 2, view.height / 2)) << "between the bars, frame " << frame;
  }
  session_->quit();
}

TEST_F(Balls, HomeAndEndChangeTheScale) {
  ASSERT_EQ(session_->init(), 0);
  // The fall from 3 takes 39 frames and one more to settle, so 45 leave a margin.
  render(45);  // silence: both at rest at 0
  // A sum of 500 on the left, 250 on the right.
  fillSum(block_, 0, 500);
  fillSum(block_, 1, 250);
  render(1);
  expectLevels(1.0, 0.5, "scales 500");
  // Each press takes 25 off scales: 500 - 10 * 25 = 250, so the sums of 500 and 250 now measure 2
  // and 1.
  key(VK_HOME, 10);  // scales 250: twice as big, and rising is immediate
  render(1);
  expectLevels(2.0, 1.0, "ten Home presses");
  key(VK_END, 20);   // scales 750: they sink to two thirds of the first
  // The left bar has to fall from 2 to 0.667, which takes 18 frames of 0.077; the next frame lifts
  // it back onto the measured level, where it stays.
  render(30);
  expectLevels(500.0 / 750, 250.0 / 750, "then twenty End presses");
  // Thirty presses bring 750 down to the limit of 1 and the other ten change nothing. Both sums
  // divided by 1 are far above 3.
  key(VK_HOME, 40);  // stops at 1: full bars
  render(1);
  expectLevels(3.0, 3.0, "forty Home presses");
  // Every one of those keys also reached the player.
  EXPECT_EQ(player_.keys().size(), 2u * 70);
  // The divisors reach plugin.ini when the run ends, so the file is read after quit. scalew keeps
  // its default because with vistype 1 the keys act on scales.
  session_->quit();
  EXPECT_EQ(readIni("scales"), 1);
  EXPECT_EQ(readIni("scalew"), 10000);
}

TEST_F(Balls, HomeAndEndFollowTheWaveformMeasure) {
  writeIni("vistype", "0");
  ASSERT_EQ(session_->init(), 0);
  // Waveform keys move scalew by 100: 10000 + 300 - 100 = 10200. No frame has to be rendered,
  // since the keys change the settings directly.
  key(VK_END, 3);
  key(VK_HOME, 1);
  session_->quit();
  EXPECT_EQ(readIni("scalew"), 10200);
  EXPECT_EQ(readIni("scales"), 500);
}

TEST_F(Balls, KeysGoToThePlayerAndEscapeEndsTheRun) {
  ASSERT_EQ(session_->init(), 0);
  struct { UINT message; WPARAM key; LPARAM lParam; } keys[] = {
      {WM_KEYDOWN, 'Z', 0x002c0001}, {WM_KEYUP, 'Z', (LPARAM)0xc02c0001},
      {WM_KEYDOWN, VK_SPACE, 0x00390001}, {WM_KEYDOWN, VK_ESCAPE, 0x00010001}};
  for (auto& k : keys) PostMessageA(window(), k.message, k.key, k.lParam);
  // Escape is posted last because it asks for the end of the run; the three messages before it
  // have to be forwarded in order, and so does Escape itself.
  EXPECT_TRUE(session_->pumpMessages()) << "Escape posted no quit message";
  std::vector<ForwardedKey> got = player_.keys();
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, keys[i].message) << "key " << i;
    EXPECT_EQ(got[i].wParam, keys[i].key) << "key " << i;
    EXPECT_EQ(got[i].lParam, keys[i].lParam) << "key " << i;
  }
  session_->quit();
  EXPECT_EQ(window(), (HWND)NULL);
}

TEST_F(Balls, ClosingPostsQuitAndRenderStillReturnsZero) {
  ASSERT_EQ(session_->init(), 0);
  HWND w = window();
  // SendMessage returns after the default handling of WM_CLOSE has destroyed the window, so its
  // effects can be checked at once.
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(session_->pumpMessages()) << "no quit message after the window closed";
  EXPECT_EQ(wglGetCurrentContext(), (HGLRC)NULL) << "the context outlived its window";
  fillLoud(block_, 0);
  // With the context gone, render still updates the meter but skips drawing, and has to keep
  // returning 0 to a player that calls it before noticing the quit message.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(session_->render(block_), 0);
  session_->quit();
  // quit stores the settings even though the window is already gone; onMove and onSize recorded
  // them while it lived.
  EXPECT_EQ(readIni("screen_w"), 640);
}

TEST_F(Balls, ResizeKeepsThePictureAndIsStored) {
  ASSERT_EQ(session_->init(), 0);
  fillLoud(block_, 0);
  render(10);
  // A nearly square and a very wide window, so that an aspect left over from the size before would
  // put the bars in the wrong columns.
  struct { int x, y, w, h; } sizes[] = {{120, 90, 560, 560}, {60, 40, 900, 300}};
  for (auto& s : sizes) {
    SetWindowPos(window(), NULL, s.x, s.y, s.w, s.h, SWP_NOZORDER | SWP_NOACTIVATE);
    session_->pumpMessages();
    std::string when = std::to_string(s.w) + " x " + std::to_string(s.h);
    // Both rounds expect the level after the same ten frames, 3 - 0.77 = 2.23, since resizing and
    // painting do not advance the fall.
    expectLevels(3.0, 3.0 - 10 * kStep, when.c_str());
    // Centred: the bars stand symmetrically about the middle.
    Projection view = projection();
    // The two columns mirror each other about width / 2, so they add up to the width, give or take
    // the rounding of each.
    EXPECT_NEAR(view.barColumn(false) + view.barColumn(true), view.width, 2) << when;
  }
  session_->quit();
  EXPECT_EQ(readIni("screen_x"), 60);
  EXPECT_EQ(readIni("screen_y"), 40);
  EXPECT_EQ(readIni("screen_w"), 900);
  // The last size and position win, measured on the outside of the window.
  EXPECT_EQ(readIni("screen_h"), 300);
}

TEST_F(Balls, StoredValuesThatCannotBeUsedAsTheyAre) {
  const int screenW = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int screenH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  struct { const char* w; const char* h; int outerW, outerH; } cases[] = {
      {"0", "0", 640, 480},
      {"-200", "-1", 640, 480},
      {"100000", "90000", screenW, screenH},
  };
  const std::string emulator = wt::emulation();
  for (auto& c : cases) {
    if (c.outerW == screenW && !emulator.empty()) {
      // Said rather than GTEST_SKIP, which ends the process under the emulator.
      printf("SKIPPED: stored %s x %s: under 32-bit Wine through %s, destroying a window as "
             "large as the screen after another test's windows dies of an X error "
             "(BadWindow in UnmapWindow); the x86_64 twin runs this case\n",
             c.w, c.h, emulator.c_str());
      continue;
    }
    // No SCOPED_TRACE in these tests: GoogleTest's thread-local store starts
    // a watcher thread, and under qemu-user that crashes the process.
    const std::string stored = std::string("stored ") + c.w + " x " + c.h;
    // Written again for each case, because the quit of the case before stored its own values over
    // them.
    writeIni("screen_x", "50");
    writeIni("screen_y", "50");
    writeIni("screen_w", c.w);
    writeIni("screen_h", c.h);
    // sanitiseScales raises this to 1 while init reads the settings, and quit then stores the 1.
    writeIni("scales", "0");  // hand-edited: no divisor of 0
    ASSERT_EQ(session_->init(), 0) << stored;
    RECT r;
    GetWindowRect(window(), &r);
    EXPECT_EQ(r.right - r.left, c.outerW) << stored;
    EXPECT_EQ(r.bottom - r.top, c.outerH) << stored;
    EXPECT_GE(r.left, GetSystemMetrics(SM_XVIRTUALSCREEN)) << stored;
    EXPECT_GE(r.top, GetSystemMetrics(SM_YVIRTUALSCREEN)) << stored;
    // Silence sinks the bars (no 0 / 0); any sound at all fills them.
    render(3);
    expectLevels(3.0 - 3 * kStep, 3.0 - 3 * kStep, (stored + ", silence").c_str());
    // A sum of 4 over the divisor 1 would be 4, capped to 3, so the left bar jumps to full while
    // the right sinks for a fourth frame to 2.692.
    fillSum(block_, 0, 4);
    render(1);
    expectLevels(3.0, 3.0 - 4 * kStep, (stored + ", a sum of 4 on the left").c_str());
    // The next case starts with frames of silence and must not inherit the peak.
    memset(&block_, 0, sizeof block_);
    session_->quit();
    EXPECT_EQ(readIni("scales"), 1) << stored;
  }
}

// ---- the dialog ----

struct DialogCase {
  const char* name;
  // What is done to the dialog once it shows; the box is closed after.
  void (*act)(HWND box);
  // What plugin.ini has to hold after the dialog closes, however it was closed.
  int vistype, fallspeed, scales, scalew;
};

void setSlider(HWND box, int id, int position) {
  // The trackbar itself limits the position to its range, which the last dialog case depends on.
  SendDlgItemMessageA(box, id, TBM_SETPOS, TRUE, position);
}

void moveEverything(HWND box) {
  // Selects Waveform and clears Spectrum. Together with the sliders below, each value differs both
  // from what the test stores and from the defaults, so a value wrongly taken or wrongly dropped
  // shows up.
  CheckRadioButton(box, 1017, 1018, 1017);
  setSlider(box, 1019, 300);
  setSlider(box, 1021, 1234);
  setSlider(box, 1020, 25000);
}

const DialogCase kDialogCases[] = {
    {"OK takes everything",
     [](HWND box) { moveEverything(box); clickButton(box, IDOK); }, 0, 300, 1234, 25000},
    {"Cancel takes nothing",
     [](HWND box) { moveEverything(box); clickButton(box, IDCANCEL); }, 1, 150, 2000, 12000},
    {"the close box is Cancel",
     [](HWND box) { moveEverything(box); PostMessageA(box, WM_CLOSE, 0, 0); }, 1, 150, 2000, 12000},
    {"Reset to Defaults acts at once, even before Cancel",
     [](HWND box) { moveEverything(box); clickButton(box, 1022); clickButton(box, IDCANCEL); },
     1, 77, 500, 10000},
    {"sliders stop at their ranges",
     [](HWND box) { setSlider(box, 1019, 5); setSlider(box, 1021, 9000); setSlider(box, 1020, 100);
                    // The positions 5, 9000 and 100 lie outside 10-700, 1-5000 and 3000-30000, so
                    // OK takes 10, 5000 and 3000.
                    clickButton(box, IDOK); }, 1, 10, 5000, 3000},
};

TEST_F(Balls, DialogWritesAllEightKeysOnEveryClose) {
  for (const DialogCase& c : kDialogCases) {
    // What the file holds before: the dialog opens on these.
    const char* stored[][2] = {{"screen_x", "70"}, {"screen_y", "80"}, {"screen_w", "500"},
                               {"screen_h", "400"}, {"vistype", "1"}, {"fallspeed", "150"},
                               {"scales", "2000"}, {"scalew", "12000"}};
    // The case before left its results in the file, so it is removed and all eight keys are
    // written afresh.
    DeleteFileA((folder_ + "\\plugin.ini").c_str());
    for (auto& kv : stored) writeIni(kv[0], kv[1]);
    // The two button flags start as the opposite of what is expected, so they cannot pass without
    // having been read from the dialog.
    struct Seen { bool spectrum = false, waveform = true; int ranges[3][2] = {}; int positions[3] = {}; } seen;
    // Set up before configure, which shows a modal dialog and does not return until something
    // closes it. The controls are recorded first, then the case acts and closes the box.
    BoxDriver driver({{"Brontide Rectangle Configuration", [&](HWND box) {
                         seen.spectrum = IsDlgButtonChecked(box, 1018) == BST_CHECKED;
                         seen.waveform = IsDlgButtonChecked(box, 1017) == BST_CHECKED;
                         // Scales, scalew, fallspeed: the order in which the expected ranges and
                         // positions below are listed.
                         const int ids[3] = {1021, 1020, 1019};
                         for (int i = 0; i < 3; ++i) {
                           seen.ranges[i][0] = (int)SendDlgItemMessageA(box, ids[i], TBM_GETRANGEMIN, 0, 0);
                           seen.ranges[i][1] = (int)SendDlgItemMessageA(box, ids[i], TBM_GETRANGEMAX, 0, 0);
                           seen.positions[i] = (int)SendDlgItemMessageA(box, ids[i], TBM_GETPOS, 0, 0);
                         }
                         c.act(box);
                       }}});
    // configure works without init, since it reads plugin.ini itself. It returns the result of its
    // last write, the one for scalew.
    int result = session_->configure();
    ASSERT_EQ(driver.done(), 1u) << c.name << ": the dialog never showed";
    EXPECT_NE(result, 0) << c.name << ": the last write failed";
    EXPECT_TRUE(seen.spectrum) << c.name;
    EXPECT_FALSE(seen.waveform) << c.name;
    const int ranges[3][2] = {{1, 5000}, {3000, 30000}, {10, 700}};
    const int positions[3] = {2000, 12000, 150};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(seen.ranges[i][0], ranges[i][0]) << c.name << ": slider " << i;
      EXPECT_EQ(seen.ranges[i][1], ranges[i][1]) << c.name << ": slider " << i;
      EXPECT_EQ(seen.positions[i], positions[i]) << c.name << ": slider " << i;
    }
    // The four window values have no control in the dialog and have to come through unchanged.
    struct { const char* key; int value; } expected[] = {
        {"screen_x", 70}, {"screen_y", 80}, {"screen_w", 500}, {"screen_h", 400},
        {"vistype", c.vistype}, {"fallspeed", c.fallspeed}, {"scales", c.scales},
        {"scalew", c.scalew}};
    for (auto& e : expected) EXPECT_EQ(readIni(e.key), e.value) << c.name << ": " << e.key;
  }
}

TEST_F(Balls, DialogTextsAndPicture) {
  struct { int id; const char* text; } texts[] = {
      {IDOK, "OK"}, {IDCANCEL, "Cancel"}, {1018, "Spectrum Visualization"},
      {1017, "Wave Form Visualization"}, {1022, "Reset to Defaults"}};
  std::vector<std::string> got;
  HANDLE picture = NULL;
  // The dialog's size in dialog units; MapDialogRect turns it into pixels for the dialog's font,
  // so the comparison does not depend on which font is in use.
  RECT dialogUnits = {0, 0, 386, 194}, client = {};
  BoxDriver driver({{"Brontide Rectangle Configuration", [&](HWND box) {
                       for (auto& t : texts) {
                         char text[64] = "";
                         GetDlgItemTextA(box, t.id, text, sizeof text);
                         got.push_back(text);
                       }
                       // The handle is taken while the box is open, since the control goes away
                       // with it; afterwards it is just compared with NULL.
                       picture = (HANDLE)SendDlgItemMessageA(box, 1024, STM_GETIMAGE, IMAGE_BITMAP, 0);
                       MapDialogRect(box, &dialogUnits);
                       GetClientRect(box, &client);
                       clickButton(box, IDCANCEL);
                     }}});
  session_->configure();
  ASSERT_EQ(driver.done(), 1u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], texts[i].text) << "control " << texts[i].id;
  EXPECT_NE(picture, (HANDLE)NULL) << "no logo picture";
  EXPECT_EQ(client.right, dialogUnits.right);
  EXPECT_EQ(client.bottom, dialogUnits.bottom);
}

TEST_F(Balls, DialogChangesActOnARunningModule) {
  ASSERT_EQ(session_->init(), 0);
  render(45);
  fillSum(block_, 0, 500);
  fillSum(block_, 1, 500);
  BoxDriver driver({{"Brontide Rectangle Configuration", [&](HWND box) {
                       // Halving the divisor from 500 to 250 turns the sum of 500 from level 1
                       // into level 2. Dialog and running module share gSettings, so the next
                       // frame uses it, and because a rise is immediate one frame is enough. A new
                       // fallspeed would not show here: init alone computes the fall step.
                       setSlider(box, 1021, 250);
                       clickButton(box, IDOK);
                     }}});
  session_->configure();
  ASSERT_EQ(driver.done(), 1u);
  render(1);
  expectLevels(2.0, 2.0, "scales 250 from the dialog");
  session_->quit();
}

// ---- a pixel format that cannot be had ----

TEST_F(Balls, NoPixelFormatFailsInitCleanly) {
  struct { const char* import; void* replacement; const char* message; } cases[] = {
      {"ChoosePixelFormat", (void*)noPixelFormat, "ChoosePixelFormat failed"},
      {"SetPixelFormat", (void*)pixelFormatRefused, "SetPixelFormat failed"},
  };
  for (auto& c : cases) {
    std::vector<std::string> boxes;
    {
      // The patch lives as long as the inner block, so the real function is back before the next
      // case and before the final init.
      ImportPatch patch(library_.instance(), "gdi32.dll", c.import, c.replacement);
      ASSERT_TRUE(patch.applied()) << "balls.dll does not import " << c.import;
      auto readBox = [&](HWND box) {
        char caption[32] = "", text[128] = "";
        GetWindowTextA(box, caption, sizeof caption);
        // 0xffff is the control number of a message box's text.
        GetDlgItemTextA(box, 0xffff, text, sizeof text);
        boxes.push_back(std::string(caption) + ": " + text);
        clickButton(box, IDOK);
      };
      // Two boxes are expected in turn: the first from WM_CREATE naming the call that failed, the
      // second from init once CreateWindowEx has returned NULL. Each is modal and holds up init
      // until it is answered.
      BoxDriver driver({{"Error", readBox}, {"Error", readBox}});
      EXPECT_EQ(session_->init(), 1) << c.import;
    }
    ASSERT_EQ(boxes.size(), 2u) << c.import;
    EXPECT_EQ(boxes[0], std::string("Error: ") + c.message) << c.import;
    EXPECT_EQ(boxes[1], "Error: Error creating window") << c.import;
    EXPECT_EQ(window(), (HWND)NULL) << c.import;
    // init has to unregister the class on this path, or the next case would fail at registration
    // instead of at the pixel format.
    EXPECT_FALSE(classRegistered()) << c.import << ": class left registered";
    EXPECT_EQ(wglGetCurrentContext(), (HGLRC)NULL) << c.import << ": a context was left current";
    // gWindowMade is still false when the refused window is torn down, so onDestroy posts no quit
    // message.
    EXPECT_FALSE(session_->pumpMessages()) << c.import << ": a window that never was asked Tunavo to stop";
  }
  // With the platform back, the module starts.
  ASSERT_EQ(session_->init(), 0);
  expectLevels(3.0, 3.0, "after the failures");
  session_->quit();
}

TEST_F(Balls, InitQuitInitStartsAfresh) {
  writeIni("screen_x", "140");
  ASSERT_EQ(session_->init(), 0);
  // Sinks the bars to 3 - 2.31 = 0.69, low enough that a level carried over into the second run
  // could not pass for full.
  render(30);
  // Moves the window without resizing it: SWP_NOSIZE makes the two zeros count for nothing. onMove
  // records the new corner and quit stores it.
  SetWindowPos(window(), NULL, 160, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  session_->pumpMessages();
  session_->quit();
  EXPECT_EQ(window(), (HWND)NULL);
  EXPECT_FALSE(classRegistered()) << "class left registered";
  EXPECT_EQ(readIni("screen_x"), 160);
  EXPECT_EQ(readIni("screen_y"), 70);

  // The library stays loaded, so its globals keep their values. The class has to be free to
  // register again, the position comes back from plugin.ini, and onCreate refills the meter.
  ASSERT_EQ(session_->init(), 0) << "init after quit failed";
  RECT r;
  GetWindowRect(window(), &r);
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.top, 70);
  expectLevels(3.0, 3.0, "second run");  // full again, sinking afresh
  render(10);
  expectLevels(3.0 - 10 * kStep, 3.0 - 10 * kStep, "second run, 10 frames");
  session_->quit();
}

}  // namespace
