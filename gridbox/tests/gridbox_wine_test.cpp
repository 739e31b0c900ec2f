// gridbox.dll under real Win32 with our glide2x.dll and the four texture
// files staged in the current folder: the records, the windows, the frames
// read back from the board with grLfbReadRegion, the VU window's pixels,
// keys and clicks, the damaged texture files, and init -> quit -> init.
//
// This program imports glide2x.dll itself, so the plug-in binds to the same
// loaded copy and the board it draws on is the one read back here.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_driver.h"
#include "glide2x.h"
#include "player.h"
#include "textures.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

// The order follows the plug-in's module list, since these values index both library_.modules()
// and sessions_. kBox is 1, the same number the host run at the end passes as --module 1.
enum { kScope, kBox, kVu };

// One buffer shared by all the tests here. A failed readFrame() gives no new frame, so assert its
// result before calling framePixel(), or the pixels may belong to an earlier frame.
std::vector<uint16_t> gFrame(640 * 480);

// The board's shown frame; false when no board is open.
bool readFrame() {
  // The stride argument is in bytes, not pixels: 640 * 2 = 1280 for 16-bit pixels.
  return grLfbReadRegion(GR_BUFFER_FRONTBUFFER, 0, 0, 640, 480, 640 * 2, gFrame.data()) != 0;
}

// The pixel at Glide's (x, y) with y growing upward, as the plug-in draws.
Rgb framePixel(int x, int y) {
  // The buffer's first row is the top of the screen, so y is flipped: (320, 450) reads row 29,
  // index 29 * 640 + 320 = 18880. Nothing checks the range; x must be 0 to 639 and y 0 to 479.
  uint16_t p = gFrame[(479 - y) * 640 + x];
  // Unpacks 5-6-5 bits. Copying the top bits into the empty low ones stretches the range to a full
  // 0 to 255: red 31 becomes 248 | 7 = 255, green 63 becomes 252 | 3 = 255.
  int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// A value of kBoxTextures or above has no file name, so the test keeps the lookup inside the
// array.
const char* textureName(BoxTexture t) {
  return t < kBoxTextures ? kBoxTextureFiles[t] : "none";
}

std::string describe(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// How many pixels of row y (upward) show the cube's texture.
int cubeWidthOnRow(int y) {
  // Counts matching pixels wherever they lie on the row, so the result is a width only while the
  // cube forms one unbroken run there.
  int count = 0;
  for (int x = 0; x < 640; ++x) count += boxClassifyColour(framePixel(x, y)) == kTexCube;
  return count;
}

class Gridbox : public ::testing::Test {
 protected:
  // The current folder is saved first because googletest runs TearDown() even after a fatal
  // failure here, and TearDown() goes back to it. The player is created before any session, as
  // sessions take its window.
  void SetUp() override {
    GetCurrentDirectoryA(MAX_PATH, previousFolder_);
    folder_ = wt::makeScratchFolder("gridbox");
    path_ = wt::copyInto(folder_, wt::dist("gridbox.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("gridbox.dll");
    for (const char* name : kBoxTextureFiles) {
      ASSERT_FALSE(wt::copyInto(folder_, wt::dist(name)).empty()) << "cannot copy " << name;
    }
    // The plug-in opens its textures by bare name, from the current folder.
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL)));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    // Three modules are what make indexes 0 to 2 valid in session(), which does no check of its
    // own.
    ASSERT_EQ(library_.modules().size(), 3u);
    // block_ has no initialiser, so this is what makes an untouched block mean silence.
    memset(&block_, 0, sizeof block_);
  }

  // The order matters. Sessions refer to modules inside the library and to the player's window, so
  // they go first. The DLL must be unloaded and the current folder changed back before the scratch
  // folder can be removed, as Windows keeps a loaded DLL and a process's current folder from being
  // deleted.
  void TearDown() override {
    for (VisSession*& s : sessions_) delete s;
    library_.unload();
    player_.destroy();
    SetCurrentDirectoryA(previousFolder_);
    wt::removeFolder(folder_);
  }

  // Built on first use and then kept until TearDown(), so repeated init and quit calls in one test
  // go through the same VisSession.
  VisSession& session(int index) {
    if (!sessions_[index]) {
      sessions_[index] = new VisSession(library_.modules()[index], player_.window(), library_.instance());
    }
    return *sessions_[index];
  }

  // Looks only at windows of the calling thread and returns the first match, or NULL when there is
  // none. Tests use NULL as the sign that quit() or a failed init() cleaned up.
  HWND window() const {
    for (HWND w : threadWindows(GetCurrentThreadId())) {
      char name[32];
      GetClassNameA(w, name, sizeof name);
      if (strcmp(name, "ZorbVis") == 0) return w;
    }
    return NULL;
  }

  // The class is looked up under the plug-in's own instance handle, so the library must still be
  // loaded when this is called.
  bool classRegistered() {
    WNDCLASSA info;
    return GetClassInfoA(library_.instance(), "ZorbVis", &info) != 0;
  }

  // Fills only bins 0 to 9, in both rows; the other bins keep what they held, which is zero after
  // SetUp().
  void setBass(uint8_t value) {
    for (int i = 0; i < 10; ++i) block_.spectrum[0][i] = block_.spectrum[1][i] = value;
  }

  std::string file(const char* name) { return folder_ + "\\" + name; }

  char previousFolder_[MAX_PATH];
  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  // The null start values are what session() tests for, and they let TearDown() delete the entries
  // no test used.
  VisSession* sessions_[3] = {};
  AnalysisBlock block_;
};

// Reads the records with no init(), so userData is still expected to be 0.
TEST_F(Gridbox, HeaderAndModuleRecords) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, "zorbat's Vivuve Vade Duv");
  struct { int index; const char* description; int spectrum, waveform; } modules[] = {
      {0, "Oscilliscope", 0, 2}, {1, "Vivuve Vade Duv", 2, 0}, {2, "VU Meter", 0, 2}};
  for (auto& m : modules) {
    VisModule* module = header->moduleAt(m.index);
    ASSERT_NE(module, nullptr) << "moduleAt(" << m.index << ")";
    EXPECT_STREQ(module->description, m.description);
    EXPECT_EQ(module->latencyMs, 25) << m.description;
    EXPECT_EQ(module->delayMs, 25) << m.description;
    EXPECT_EQ(module->spectrumChannels, m.spectrum) << m.description;
    EXPECT_EQ(module->waveformChannels, m.waveform) << m.description;
    EXPECT_EQ(module->userData, 0u) << m.description;
  }
  // The probes sit just below the first index, just past the last, and far beyond; each must give
  // a null pointer rather than a stray record.
  for (int index : {-1, 3, 100}) EXPECT_EQ(header->moduleAt(index), nullptr) << "moduleAt(" << index << ")";
  EXPECT_EQ(wt::fileDescription(path_), "zorbat's Vivuve Vade Duv");
}

TEST_F(Gridbox, WindowsAndThePositionKeptBetweenRuns) {
  // Sizes are those of the whole window with its border and caption, because they are compared
  // with GetWindowRect.
  struct { int module; const char* title; int width, height; } cases[] = {
      {kScope, "Oscilliscope", 288, 256}, {kBox, "Vivuve Vade Duv", 288, 256}, {kVu, "VU Meter", 256, 32}};
  for (auto& c : cases) {
    ASSERT_EQ(session(c.module).init(), 0) << c.title;
    HWND w = window();
    ASSERT_NE(w, (HWND)NULL) << "no ZorbVis window for " << c.title;
    char title[64];
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, c.title);
    RECT frame;
    GetWindowRect(w, &frame);
    EXPECT_EQ(frame.right - frame.left, c.width) << c.title;
    EXPECT_EQ(frame.bottom - frame.top, c.height) << c.title;
    EXPECT_EQ(GetWindow(w, GW_OWNER), player_.window()) << c.title;
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << c.title;
    EXPECT_EQ((void*)GetWindowLongPtrA(w, GWLP_USERDATA), (void*)session(c.module).module());
    session(c.module).quit();
    // Checked while the library is still loaded. A class left behind would make a second
    // RegisterClass with the same name and instance fail.
    EXPECT_FALSE(classRegistered()) << c.title << ": class left registered";
  }
  // A move is remembered for the next run while the library stays loaded.
  ASSERT_EQ(session(kBox).init(), 0);
  // SWP_NOSIZE makes the two zeros for width and height ignored, so this only moves the window.
  SetWindowPos(window(), NULL, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  wt::pumpFor(30);
  session(kBox).quit();
  // Starting a different module shows that the remembered position belongs to the library as a
  // whole, not to the module that was moved.
  ASSERT_EQ(session(kVu).init(), 0);
  RECT frame;
  GetWindowRect(window(), &frame);
  EXPECT_EQ(frame.left, 123);
  EXPECT_EQ(frame.top, 77);
  session(kVu).quit();
}

// Each of the five room quads shows its own file, and the cube sits in the
// middle: pixels read back from the board's front buffer after a frame.
TEST_F(Gridbox, RoomWallsComeFromTheirFilesAndTheCubeFromItsOwn) {
  ASSERT_EQ(session(kBox).init(), 0);
  ASSERT_EQ(session(kBox).render(block_), 0);
  ASSERT_TRUE(readFrame()) << "no board open after init";
  // y grows upward, so the bottom band is at 30 and the top band at 450. The back wall is probed
  // towards its corners because the cube covers the middle.
  struct { const char* where; int x, y; BoxTexture want; } probes[] = {
      {"left wall", 40, 240, kTexWalls},      {"right wall", 600, 240, kTexWalls},
      {"back wall, upper left", 130, 380, kTexWalls}, {"back wall, lower right", 510, 100, kTexWalls},
      {"bottom band", 320, 30, kTexBottom},   {"bottom band, left", 110, 40, kTexBottom},
      {"top band", 320, 450, kTexTop},        {"top band, right", 530, 440, kTexTop},
      {"cube, centre", 320, 240, kTexCube},
  };
  for (auto& p : probes) {
    Rgb got = framePixel(p.x, p.y);
    BoxTexture is = boxClassifyColour(got);
    EXPECT_EQ(is, p.want) << p.where << " at (" << p.x << ", " << p.y << "): colour " << describe(got)
                          << " is from " << textureName(is) << ", expected " << textureName(p.want);
  }
  session(kBox).quit();
}

// Silence flattens the cube to a level of 0.1; a bass of 12 gives level 1,
// one of 48 the cap, 4, which pulls the near face to nearly the back wall's
// size. Each run starts at angle 0, so its first frame is at 3 degrees.
TEST_F(Gridbox, CubeGrowsWithTheBass) {
  // The divisors in the rows fit 350 - 50 * level: 345 for 0.1, 300 for 1 and 150 for 4. The
  // limits leave room around the computed widths for the 3 degree turn.
  struct { uint8_t bass; int least, most; } cases[] = {
      {0, 150, 200},    // 2 * 32000 / 345 = 185.5
      {12, 200, 240},   // 2 * 32000 / 300 = 213.3
      {48, 400, 460},   // 2 * 32000 / 150 = 426.7
  };
  // Starting from 0 makes the first comparison demand at least one cube pixel; later ones demand
  // strict growth.
  int previous = 0;
  for (auto& c : cases) {
    ASSERT_EQ(session(kBox).init(), 0);
    setBass(c.bass);
    ASSERT_EQ(session(kBox).render(block_), 0);
    ASSERT_TRUE(readFrame());
    int width = cubeWidthOnRow(240);
    EXPECT_GE(width, c.least) << "bass " << int(c.bass);
    EXPECT_LE(width, c.most) << "bass " << int(c.bass);
    EXPECT_GT(width, previous) << "bass " << int(c.bass);
    previous = width;
    session(kBox).quit();
  }
  // A bass in the left row alone plays no part.
  ASSERT_EQ(session(kBox).init(), 0);
  // If row 0 counted alone, 48 would give about 427 pixels, and even the mean of both rows, 24,
  // would give level 2 and about 256. Only ignoring it stays within the 200 limit below.
  for (int i = 0; i < 10; ++i) block_.spectrum[0][i] = 48, block_.spectrum[1][i] = 0;
  session(kBox).render(block_);
  ASSERT_TRUE(readFrame());
  EXPECT_LE(cubeWidthOnRow(240), 200) << "row 0's bass moved the cube";
  session(kBox).quit();
}

// Renders silence first and full deflection second in one run, so the ribbons seen later must come
// from the samples.
TEST_F(Gridbox, OscilloscopeHangsTheWaveformsOnTheBackWall) {
  ASSERT_EQ(session(kScope).init(), 0);
  ASSERT_EQ(session(kScope).render(block_), 0);
  ASSERT_TRUE(readFrame());
  // 360 and 120 lie where the ribbons reach at full deflection, away from their rest lines at 320
  // and 160, so silence must leave the wall showing there.
  for (int y : {360, 120, 240}) {
    EXPECT_EQ(boxClassifyColour(framePixel(320, y)), kTexWalls) << "silence, y " << y << ": "
                                                                 << describe(framePixel(320, y));
  }
  // These are the two extremes of a signed byte. At 80 pixels for 128 steps, 127 lifts channel 0
  // by 79 to 399 and -128 drops channel 1 by the full 80 to 80.
  for (int j = 0; j < 576; ++j) block_.waveform[0][j] = 127, block_.waveform[1][j] = -128;
  ASSERT_EQ(session(kScope).render(block_), 0);
  ASSERT_TRUE(readFrame());
  struct { int y; BoxTexture want; } probes[] = {
      {330, kTexCube}, {390, kTexCube},    // channel 0 up from 320 to 399
      {150, kTexCube}, {90, kTexCube},     // channel 1 down from 160 to 80
      {240, kTexWalls}, {310, kTexWalls},  // between the ribbons
  };
  for (auto& p : probes) {
    // Three columns, left, middle and right, show that the ribbon spans the wall and not just its
    // centre.
    for (int x : {120, 320, 520}) {
      Rgb got = framePixel(x, p.y);
      EXPECT_EQ(boxClassifyColour(got), p.want) << "(" << x << ", " << p.y << "): " << describe(got);
    }
  }
  session(kScope).quit();
}

TEST_F(Gridbox, VuBarsInTheWindow) {
  ASSERT_EQ(session(kVu).init(), 0);
  // Channel 0: raw bytes 0 and 16 alternate, width 31; channel 1: 0 and 64, 127.
  for (int j = 0; j < 576; ++j) {
    // Alternating samples matter here: the bars are expected to follow the swing, with 16 giving
    // 31 and 64 giving 127.
    block_.waveform[0][j] = j % 2 ? 16 : 0;
    block_.waveform[1][j] = j % 2 ? 64 : 0;
  }
  ASSERT_EQ(session(kVu).render(block_), 0);
  HWND w = window();
  RECT client;
  GetClientRect(w, &client);
  // The window is 256 x 32 outside: its caption leaves a strip of the bars.
  ASSERT_GE(client.bottom, 4) << "client area " << client.right << "x" << client.bottom;
  // Uses row 16 when the client area reaches it, else its last row: a height of 10 gives row 9.
  // The assertion above keeps this at 3 or more.
  const int y = client.bottom > 16 ? 16 : client.bottom - 1;
  HDC dc = GetDC(w);
  // The bars grow outwards from x 128. The left one is 31 wide, so its outer edge is at 128 - 31 =
  // 97, and 60 falls between it and the frame.
  struct { int x; COLORREF want; const char* what; } probes[] = {
      {0, RGB(0, 0, 0), "frame's left edge"},       {60, RGB(255, 255, 255), "inside the frame"},
      {97, RGB(0, 0, 0), "left bar's outer edge"},  {110, RGB(255, 255, 255), "inside the left bar"},
      {128, RGB(0, 0, 0), "the bars' shared edge"}, {200, RGB(255, 255, 255), "inside the right bar"},
      {240, RGB(255, 255, 255), "inside the right bar, near its end"},
  };
  // Its outer edge at x 254 lies under the window's right border.
  ASSERT_GT(client.right, 240) << "client width " << client.right;
  for (auto& p : probes) {
    // GetPixel returns CLR_INVALID outside the clipping region, which matches neither colour, so a
    // covered or clipped point fails the check.
    COLORREF got = GetPixel(dc, p.x, y);
    EXPECT_EQ(got, p.want) << p.what << " at x " << p.x << ": got 0x" << std::hex << got;
  }
  ReleaseDC(w, dc);
  // Silence: both bars gone; the frame is redrawn white over them.
  memset(&block_, 0, sizeof block_);
  session(kVu).render(block_);
  dc = GetDC(w);
  // Both points were black edges in the loud frame, so white here proves the old bars were painted
  // over.
  EXPECT_EQ(GetPixel(dc, 97, y), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 128, y), RGB(255, 255, 255));
  ReleaseDC(w, dc);
  session(kVu).quit();
}

TEST_F(Gridbox, KeyUpIsPassedOnAndKeyDownOrClickEndsTheRun) {
  ASSERT_EQ(session(kBox).init(), 0);
  // Message, wParam and lParam are compared unchanged below, so the plug-in must hand on the whole
  // key event, not just the key code.
  PostMessageA(window(), WM_KEYUP, 'Z', (LPARAM)0xc02c0001);
  EXPECT_FALSE(wt::pumpFor(60)) << "a key release ended the run";
  std::vector<ForwardedKey> keys = player_.keys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].message, (UINT)WM_KEYUP);
  EXPECT_EQ(keys[0].wParam, (WPARAM)'Z');
  EXPECT_EQ(keys[0].lParam, (LPARAM)0xc02c0001);
  session(kBox).quit();
  // Drains what the finished run left in the queue, so it cannot be taken for a stop request in
  // the next one.
  wt::pumpFor(20);

  struct { UINT message; WPARAM wParam; const char* what; } stops[] = {
      {WM_KEYDOWN, VK_SPACE, "key down"}, {WM_LBUTTONDOWN, MK_LBUTTON, "left click"}};
  for (auto& s : stops) {
    ASSERT_EQ(session(kBox).init(), 0) << s.what;
    PostMessageA(window(), s.message, s.wParam, 0);
    EXPECT_TRUE(wt::pumpFor(60)) << s.what << " did not ask to stop";
    // Glide must already be closed here, before quit() is called; the window itself is only
    // required to be gone after quit().
    EXPECT_FALSE(readFrame()) << s.what << " left Glide open";
    // A render that arrives after the stop must still return 0, and the read that follows checks
    // that it did not reopen the board.
    EXPECT_EQ(session(kBox).render(block_), 0);
    EXPECT_FALSE(readFrame()) << "render after " << s.what << " opened Glide again";
    session(kBox).quit();
    EXPECT_EQ(window(), (HWND)NULL) << s.what;
    wt::pumpFor(20);
  }
}

// Every damaged texture file is refused with a message naming it; init
// fails and leaves no window, class, Glide session or quit message behind,
// and a later init with the file mended runs.
TEST_F(Gridbox, DamagedTextureFilesAreRefusedAndLeaveNothingBehind) {
  std::vector<uint8_t> good = boxTextureFile(kTexCube);
  std::vector<uint8_t> lying = good;
  lying[29] = '1', lying[30] = '2', lying[31] = '8';   // "lod range: 1 128": a quarter of the levels
  // Guards the fixed offsets 29 to 31 used above: the 16 characters from offset 16 must end in the
  // three digits being replaced. good itself is untouched, as lying is a copy.
  ASSERT_EQ(std::string(good.begin() + 16, good.begin() + 32), "lod range: 1 256");
  // When remove is set, bytes is ignored. Empty bytes without remove leave a file of zero length,
  // which is a different case from a missing one.
  struct Case {
    const char* what;
    const char* name;
    std::vector<uint8_t> bytes;
    bool remove;
  } cases[] = {
      {"missing", "zorbsin4.3df", {}, true},
      {"truncated", "zorb.3df", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"lying about its levels", "zorb.3df", lying, false},
      {"empty", "zorbsin3.3df", {}, false},
      {"too large", "zorbsin16.3df", std::vector<uint8_t>(300 * 1024, 'x'), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = file(c.name);
    std::string backup = path + ".good";
    ASSERT_TRUE(CopyFileA(path.c_str(), backup.c_str(), FALSE));
    if (c.remove) {
      DeleteFileA(path.c_str());
    } else {
      // CREATE_ALWAYS cuts the existing file to nothing, so skipping the write below is enough to
      // make the empty case.
      HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      DWORD wrote = 0;
      if (!c.bytes.empty()) WriteFile(h, c.bytes.data(), (DWORD)c.bytes.size(), &wrote, NULL);
      CloseHandle(h);
    }
    std::string text;
    int result;
    {
      // The driver must exist before init(), which does not return until its message box is
      // closed. 0xFFFF is the control ID of a message box's text. IDOK is posted, not sent, so the
      // callback can finish before the box goes away.
      BoxDriver driver({{"blah", [&](HWND box) {
                           char buffer[512] = "";
                           GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
                           text = buffer;
                           PostMessageA(box, WM_COMMAND, IDOK, 0);
                         }}});
      result = session(kBox).init();
      EXPECT_EQ(driver.done(), 1u) << "no message box";
    }
    EXPECT_EQ(result, 1);
    EXPECT_NE(text.find(c.name), std::string::npos) << "message: " << text;
    EXPECT_EQ(window(), (HWND)NULL) << "window left behind";
    EXPECT_FALSE(classRegistered()) << "class left registered";
    EXPECT_FALSE(readFrame()) << "Glide left open";
    EXPECT_FALSE(wt::pumpFor(30)) << "a failed init asked the player to stop";

    // Puts the intact copy back over the damaged file, or in place of the deleted one, so the next
    // case starts from a full set.
    ASSERT_TRUE(MoveFileExA(backup.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    // Uses the same session whose init() just failed, so anything that failure left half done
    // would show up here.
    ASSERT_EQ(session(kBox).init(), 0) << "after mending " << c.name;
    session(kBox).quit();
    wt::pumpFor(20);
  }
}

TEST_F(Gridbox, InitQuitInitLoadsTheTexturesAgain) {
  // The second pass is the real check: textures that were not loaded afresh after quit() closed
  // Glide would give wrong colours at the two probes.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    ASSERT_EQ(session(kBox).init(), 0);
    ASSERT_EQ(session(kBox).render(block_), 0);
    ASSERT_TRUE(readFrame());
    EXPECT_EQ(boxClassifyColour(framePixel(130, 380)), kTexWalls) << describe(framePixel(130, 380));
    EXPECT_EQ(boxClassifyColour(framePixel(320, 450)), kTexTop) << describe(framePixel(320, 450));
    session(kBox).quit();
    EXPECT_FALSE(readFrame()) << "quit left Glide open";
    EXPECT_EQ(window(), (HWND)NULL);
    EXPECT_FALSE(classRegistered());
    wt::pumpFor(20);
  }
}

TEST_F(Gridbox, ConfigureShowsTheAboutBox) {
  std::string text;
  // The about box is modal, so the driver has to be in place before configure() is called. The
  // IDOK it posts is also the value configure() must return.
  BoxDriver driver({{"Configuration", [&](HWND box) {
                       char buffer[512] = "";
                       GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
                       text = buffer;
                       PostMessageA(box, WM_COMMAND, IDOK, 0);
                     }}});
  EXPECT_EQ(session(kScope).configure(), IDOK);
  EXPECT_NE(text.find("Tunavo plug-in pack authors, 1997"), std::string::npos) << text;
  EXPECT_NE(text.find("demonstration"), std::string::npos) << text;
}

// Passed through EnumWindows: the caller fills in process, and findBlahBox sets box, which stays
// NULL until a match is found.
struct FoundBox {
  DWORD process;
  HWND box;
};

BOOL CALLBACK findBlahBox(HWND window, LPARAM param) {
  FoundBox* found = reinterpret_cast<FoundBox*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[32] = "", caption[64] = "";
  GetClassNameA(window, name, sizeof name);
  GetWindowTextA(window, caption, sizeof caption);
  // #32770 is the system's dialog class, which message boxes use. The process check keeps a box
  // with the same caption in another program from matching.
  if (process == found->process && strcmp(name, "#32770") == 0 && strcmp(caption, "blah") == 0) {
    found->box = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

std::string readWhole(const std::string& path) {
  std::string text;
  // Sharing for writing as well lets the file be opened even if another handle still has it open
  // for output. A file that cannot be opened reads as an empty string.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD got;
  while (ReadFile(h, buffer, sizeof buffer, &got, NULL) && got > 0) text.append(buffer, got);
  CloseHandle(h);
  return text;
}

// Without a board the module refuses to start, with a message box as well as
// the line on standard output. Run in the host, a process of its own, with a
// glide2x.dll that finds no board beside the plug-in.
TEST(GridboxWithoutBoard, InitFailsWithAMessage) {
  std::string folder = wt::makeScratchFolder("gridbox-noboard");
  std::string plugin = wt::copyInto(folder, wt::dist("gridbox.dll"));
  ASSERT_FALSE(plugin.empty());
  ASSERT_FALSE(wt::copyInto(folder, wt::built("gridbox/no_board/glide2x.dll")).empty());
  for (const char* name : kBoxTextureFiles) ASSERT_FALSE(wt::copyInto(folder, wt::dist(name)).empty());
  std::string script = folder + "\\run.script", out = folder + "\\out.txt";
  HANDLE h = CreateFileA(script.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  DWORD wrote;
  // 9 is the length of the text with its newline and without the terminating zero.
  WriteFile(h, "frames 2\n", 9, &wrote, NULL);
  CloseHandle(h);

  // The TRUE makes the output handle inheritable; the child gets it only because CreateProcessA
  // below is also told to inherit handles.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE output = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  // The paths are quoted because they may contain spaces. CreateProcessA takes a non-const command
  // line, hence &line[0].
  std::string line = "\"" + wt::built("host/host.exe") + "\" --plugin \"" + plugin +
                     "\" --module 1 --script \"" + script + "\" --out \"" + folder + "\"";
  ASSERT_TRUE(CreateProcessA(NULL, &line[0], NULL, NULL, TRUE, 0, NULL, folder.c_str(), &startup,
                             &process));
  // The child holds its own inherited copy, so closing this one does not cut off its output.
  CloseHandle(output);

  FoundBox found = {process.dwProcessId, NULL};
  std::string text;
  // 1200 waits of 50 ms make 60 seconds. The wait on the process doubles as the pause between
  // searches and ends the loop early if the host exits without showing a box.
  for (int i = 0; i < 1200 && !found.box; ++i) {   // a minute, for the emulator
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    EnumWindows(findBlahBox, (LPARAM)&found);
  }
  if (found.box) {
    char buffer[256] = "";
    GetDlgItemTextA(found.box, 0xFFFF, buffer, sizeof buffer);
    text = buffer;
    PostMessageA(found.box, WM_COMMAND, IDOK, 0);
  }
  bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  // A host that hangs is killed so that it cannot hold the scratch folder's files. Exit code 99
  // cannot be mistaken for the expected 1.
  if (!ended) TerminateProcess(process.hProcess, 99);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Read only after the process has ended, so the text is complete. The checks below are EXPECTs,
  // which do not return, so the folder is removed even when one fails.
  std::string said = readWhole(out);

  EXPECT_NE(found.box, (HWND)NULL) << "no message box; the host said:\n" << said;
  EXPECT_EQ(text, "ERROR: no Voodoo Graphics!");
  EXPECT_TRUE(ended) << "the host did not end";
  EXPECT_EQ(code, 1u) << said;
  EXPECT_NE(said.find("ERROR: no Voodoo Graphics!"), std::string::npos) << said;
  EXPECT_NE(said.find("init returned 1"), std::string::npos) << said;
  wt::removeFolder(folder);
}

}  // namespace
