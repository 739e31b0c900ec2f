// Our glide2x.dll imported the way a plug-in imports it, under real Win32:
// what the calls draw is read back with grLfbReadRegion and from the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "glide2x.h"
#include "shaded_vertex.h"

namespace {

// Calls the Glide API from a Win32 process and checks the outcome from outside: pixels read from
// the front buffer, and the state of the screen window. A test opens a session with openBoard,
// draws into the back buffer and swaps before frontPixel can see the result. The Glide fixture
// opens and closes the session around its tests; the other suites do so themselves, because
// opening and closing is what they vary. The focus and re-entry tests shut Glide down from inside
// Windows callbacks, which report back through global counters.
uint16_t rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// The start value 0xDEAD matches no colour expected here, so a read that writes nothing is not
// mistaken for black. The stride of 2 is one row of one 16-bit pixel.
uint16_t frontPixel(int x, int y) {
  uint16_t pixel = 0xDEAD;
  grLfbReadRegion(GR_BUFFER_FRONTBUFFER, x, y, 1, 1, 2, &pixel);
  return pixel;
}

// Each FindWindowExA call resumes after the previous hit. The process check skips a screen window
// that belongs to another running program. NULL means this process has none, which the shutdown
// tests rely on.
HWND screenWindow() {
  HWND window = NULL;
  while ((window = FindWindowExA(NULL, window, "Glide2xScreen", NULL)) != NULL) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return window;
  }
  return NULL;
}

// Two triangles share the diagonal from a to c and run the same way round, so a culling mode would
// treat both alike. One w for the four corners gives the quad a constant depth.
void drawQuad(float x0, float y0, float x1, float y1, float w, int r, int g, int b) {
  GrVertex a = shadedVertex(x0, y0, w, r, g, b), c = shadedVertex(x1, y1, w, r, g, b);
  GrVertex bb = shadedVertex(x1, y0, w, r, g, b), d = shadedVertex(x0, y1, w, r, g, b);
  grDrawTriangle(&a, &bb, &c);
  grDrawTriangle(&a, &c, &d);
}

// grGlideInit has to come before the open. The last two arguments ask for two colour buffers and
// one aux buffer, which the depth test needs. Window 0 leaves it to Glide to create its own.
bool openBoard(int format = GR_COLORFORMAT_ARGB) {
  grGlideInit();
  return grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, format, GR_ORIGIN_UPPER_LEFT,
                      2, 1) != FALSE;
}

class Glide : public ::testing::Test {
 protected:
  // A failed assertion here makes the framework skip the test body, so no test draws without a
  // session; TearDown still runs.
  void SetUp() override { ASSERT_TRUE(openBoard()); }
  void TearDown() override { grGlideShutdown(); }
};

TEST_F(Glide, ReportsOneVoodooBoard) {
  GrHwConfiguration config;
  // Fills the structure with a pattern, so a field the call leaves unwritten cannot happen to hold
  // the expected value.
  memset(&config, 0xCC, sizeof config);
  ASSERT_TRUE(grSstQueryHardware(&config));
  EXPECT_EQ(config.num_sst, 1);
  EXPECT_EQ(config.SSTs[0].type, GR_SSTTYPE_VOODOO);
  EXPECT_EQ(config.SSTs[0].sstBoard.VoodooConfig.fbRam, 2);
  EXPECT_EQ(config.SSTs[0].sstBoard.VoodooConfig.nTexelfx, 1);
}

TEST_F(Glide, OpensItsOwnScreenWindow) {
  HWND window = screenWindow();
  ASSERT_NE(window, (HWND)NULL);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_TRUE(IsWindowVisible(window));
}

// Two different colours show which buffer is which: after the second clear the front must still be
// blue, and red appears only with the next swap. Pixel (639, 479) checks that the clear reaches
// the far corner.
TEST_F(Glide, ClearGoesToTheBackBufferAndSwapShowsIt) {
  grBufferClear(0x000000FF, 0, 0);   // blue
  grBufferSwap(0);
  grBufferClear(0x00FF0000, 0, 0);   // red, into the new back buffer
  EXPECT_EQ(frontPixel(10, 10), rgb565(0, 0, 255));
  grBufferSwap(0);
  EXPECT_EQ(frontPixel(10, 10), rgb565(255, 0, 0));
  EXPECT_EQ(frontPixel(639, 479), rgb565(255, 0, 0));

  // What the user sees: the window shows the front buffer.
  HWND window = screenWindow();
  HDC dc = GetDC(window);
  COLORREF shown = GetPixel(dc, 320, 240);
  ReleaseDC(window, dc);
  // Red 31 of RGB565 may widen to 248 or 255 on its way to the screen, hence a lower bound; zero
  // widens to zero, so green and blue are exact.
  EXPECT_GE(GetRValue(shown), 0xF0) << "window shows 0x" << std::hex << shown;
  EXPECT_EQ(GetGValue(shown), 0);
  EXPECT_EQ(GetBValue(shown), 0);
}

// The same red is written in four byte orders. The format is fixed when the board is opened, so
// each case needs its own session. Read as ARGB, the ABGR value 0x000000FF would come out blue.
TEST(GlideFormats, ClearColourIsReadInTheWindowFormat) {
  struct { int format; GrColor_t red; } cases[] = {
      {GR_COLORFORMAT_ARGB, 0x00FF0000}, {GR_COLORFORMAT_ABGR, 0x000000FF},
      {GR_COLORFORMAT_RGBA, 0xFF000000}, {GR_COLORFORMAT_BGRA, 0x0000FF00}};
  for (auto& c : cases) {
    ASSERT_TRUE(openBoard(c.format));
    grBufferClear(c.red, 0, 0);
    grBufferSwap(0);
    EXPECT_EQ(frontPixel(5, 5), rgb565(255, 0, 0)) << "format " << c.format;
    grGlideShutdown();
  }
}

TEST_F(Glide, TriangleCoversItsPixelsOnly) {
  grBufferClear(0, 0, 0);
  drawQuad(100, 100, 200, 150, 1, 255, 255, 255);
  GrVertex a = shadedVertex(300, 300, 1, 0, 255, 0), b = shadedVertex(400, 300, 1, 0, 255, 0),
           c = shadedVertex(300, 400, 1, 0, 255, 0);
  grDrawTriangle(&a, &b, &c);
  grBufferSwap(0);
  // Left and top edges are included, right and bottom ones are not: the quad from 100 to 200 owns
  // x = 199 but not 200. The slanted edge of the triangle runs along x + y = 700, so (340, 340) is
  // inside and (360, 360) is outside.
  struct { int x, y; uint16_t expected; } probes[] = {
      {100, 100, 0xFFFF}, {199, 149, 0xFFFF}, {200, 120, 0}, {150, 150, 0},
      {99, 120, 0},       {301, 301, rgb565(0, 255, 0)}, {360, 360, 0}, {340, 340, rgb565(0, 255, 0)}};
  for (auto& p : probes) {
    EXPECT_EQ(frontPixel(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
  }
}

// The quads overlap from 100 to 150. Drawn second, the far one must be rejected there; drawn
// second, the near one must overwrite. Pixel (175, 175) lies in the far quad alone and shows that
// it was drawn at all.
TEST_F(Glide, WBufferKeepsTheNearerTriangle) {
  struct { bool nearFirst; } orders[] = {{true}, {false}};
  grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
  grDepthBufferFunction(GR_CMP_LESS);
  grDepthMask(TRUE);
  for (auto& o : orders) {
    // 0xFFFF is the farthest depth, so the first quad passes GR_CMP_LESS. Without this clear the
    // second round would be tested against the depths of the first.
    grBufferClear(0, 0, 0xFFFF);
    if (o.nearFirst) {
      drawQuad(50, 50, 150, 150, 2, 255, 0, 0);
      drawQuad(100, 100, 200, 200, 20, 0, 255, 0);
    } else {
      drawQuad(100, 100, 200, 200, 20, 0, 255, 0);
      drawQuad(50, 50, 150, 150, 2, 255, 0, 0);
    }
    grBufferSwap(0);
    EXPECT_EQ(frontPixel(125, 125), rgb565(255, 0, 0)) << "near first " << o.nearFirst;
    EXPECT_EQ(frontPixel(175, 175), rgb565(0, 255, 0)) << "near first " << o.nearFirst;
  }
}

// The long edge from (-200, 100) to (100, 300) crosses x = 0 at y = 233, so on the left border row
// 110 is covered and row 290 is not. Near x = 90 the edge is at about 293, which leaves (90, 290)
// just inside.
TEST_F(Glide, ClippedTriangleStopsAtTheScreenEdge) {
  grBufferClear(0, 0, 0);
  GrVertex a = shadedVertex(-200, 100, 1, 255, 255, 255), b = shadedVertex(100, 100, 1, 255, 255, 255),
           c = shadedVertex(100, 300, 1, 255, 255, 255);
  guDrawTriangleWithClip(&a, &b, &c);
  grBufferSwap(0);
  EXPECT_EQ(frontPixel(0, 110), 0xFFFF);
  EXPECT_EQ(frontPixel(90, 290), 0xFFFF);
  EXPECT_EQ(frontPixel(0, 290), 0);
}

// GetTempPathA ends the folder with a backslash, so the name is appended directly. Binary mode
// keeps bytes of value 10 from being expanded to two. The caller deletes the file.
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + name;
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  return path;
}

// An 8 x 8 RGB565 texture whose texel (s, t) has red 32*s and green 32*t.
std::vector<uint8_t> checkerFile() {
  std::string header = "3df v1.1\nrgb565\nlod range: 8 8\naspect ratio: 1 1\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (int t = 0; t < 8; ++t) {
    for (int s = 0; s < 8; ++s) {
      // Steps of 32 survive the cut to 5 and 6 bits, and no two texels are equal, so a shifted or
      // transposed lookup is noticed.
      uint16_t texel = rgb565(32 * s, 32 * t, 0);
      bytes.push_back(uint8_t(texel >> 8));   // big-endian in the file
      bytes.push_back(uint8_t(texel));
    }
  }
  return bytes;
}

// Follows a texture from file to screen: read the header, load into the caller's buffer, allocate
// a mipmap, download, select it as the source, draw.
TEST_F(Glide, TextureFromA3dfFileIsDrawnTexelForTexel) {
  std::string path = writeFile("glide-checker.3df", checkerFile());
  Gu3dfInfo info = {};
  ASSERT_TRUE(gu3dfGetInfo(path.c_str(), &info));
  EXPECT_EQ(info.header.width, 8u);
  EXPECT_EQ(info.header.height, 8u);
  EXPECT_EQ(info.header.format, GR_TEXFMT_RGB_565);
  EXPECT_EQ(info.header.large_lod, GR_LOD_8);
  // 64 texels of 2 bytes. It must hold before the load, which writes into a vector of exactly that
  // size.
  ASSERT_EQ(info.mem_required, 128u);
  std::vector<uint16_t> texels(64);
  info.data = texels.data();
  ASSERT_TRUE(gu3dfLoad(path.c_str(), &info));
  DeleteFileA(path.c_str());
  // Index 9 is texel (1, 1). It must be in native byte order: 0x2100, where the unswapped file
  // bytes would read as 0x0021.
  EXPECT_EQ(texels[9], rgb565(32, 32, 0));

  GrMipMapId_t id = guTexAllocateMemory(GR_TMU0, GR_MIPMAPLEVELMASK_BOTH, 8, 8, GR_TEXFMT_RGB_565,
                                        GR_MIPMAP_DISABLE, GR_LOD_8, GR_LOD_8, GR_ASPECT_1x1,
                                        GR_TEXTURECLAMP_CLAMP, GR_TEXTURECLAMP_CLAMP,
                                        GR_TEXTUREFILTER_POINT_SAMPLED,
                                        GR_TEXTUREFILTER_POINT_SAMPLED, 0.0f, FALSE);
  ASSERT_NE(id, GR_NULL_MIPMAP_HANDLE);
  guTexDownloadMipMap(id, texels.data(), nullptr);
  guTexSource(id);
  grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
  guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);

  // The map's long side spans 0..256: texel s covers screen x 8s..8s+7.
  GrVertex v[4] = {shadedVertex(0, 0, 1, 0, 0, 0), shadedVertex(64, 0, 1, 0, 0, 0),
                   shadedVertex(64, 64, 1, 0, 0, 0), shadedVertex(0, 64, 1, 0, 0, 0)};
  // The vertices are black, so the colours probed below must come from the texture.
  float st[4][2] = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
  for (int i = 0; i < 4; ++i) {
    v[i].tmuvtx[0].sow = st[i][0] * v[i].oow;
    v[i].tmuvtx[0].tow = st[i][1] * v[i].oow;
    v[i].tmuvtx[0].oow = v[i].oow;
  }
  grBufferClear(0, 0, 0);
  grDrawTriangle(&v[0], &v[1], &v[2]);
  grDrawTriangle(&v[0], &v[2], &v[3]);
  grBufferSwap(0);
  struct { int s, t; } texelsToProbe[] = {{0, 0}, {1, 1}, {7, 0}, {0, 7}, {5, 3}, {7, 7}};
  for (auto& p : texelsToProbe) {
    // Adding 4 probes the middle of the 8-pixel block, away from its edges.
    EXPECT_EQ(frontPixel(8 * p.s + 4, 8 * p.t + 4), rgb565(32 * p.s, 32 * p.t, 0))
        << "texel " << p.s << "," << p.t;
  }
}

TEST_F(Glide, BadTextureFilesAreRefused) {
  Gu3dfInfo info = {};
  EXPECT_FALSE(gu3dfGetInfo("Z:\\no\\such\\file.3df", &info));
  std::vector<uint8_t> bytes = checkerFile();
  // Leaves 127 of the 128 texel bytes. gu3dfGetInfo must already refuse this, before a caller gets
  // as far as loading.
  bytes.resize(bytes.size() - 1);
  std::string path = writeFile("glide-short.3df", bytes);
  EXPECT_FALSE(gu3dfGetInfo(path.c_str(), &info));
  DeleteFileA(path.c_str());
}

// The second round would fail if the first shutdown left something behind that blocks a new
// session. After it the window must be gone and reading the front buffer must fail.
TEST(GlideSession, ShutdownClosesEverythingAndInitWorksAgain) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(openBoard()) << "round " << round;
    EXPECT_NE(screenWindow(), (HWND)NULL);
    grBufferClear(0x0000FF00, 0, 0);
    grBufferSwap(0);
    EXPECT_EQ(frontPixel(1, 1), rgb565(0, 255, 0)) << "round " << round;
    grGlideShutdown();
    EXPECT_EQ(screenWindow(), (HWND)NULL) << "round " << round;
    uint16_t pixel = 0;
    EXPECT_FALSE(grLfbReadRegion(GR_BUFFER_FRONTBUFFER, 0, 0, 1, 1, 2, &pixel));
  }
}

TEST(GlideSession, RefusesWhatTheBoardCannotDo) {
  grGlideInit();
  // Each row breaks one thing: the two odd resolutions come with the accepted 2 buffers, and the 3
  // buffers with the accepted resolution.
  struct { int resolution, buffers; } cases[] = {{8, 2}, {0xC, 2}, {GR_RESOLUTION_640x480, 3}};
  for (auto& c : cases) {
    EXPECT_FALSE(grSstWinOpen(0, c.resolution, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                              GR_ORIGIN_UPPER_LEFT, c.buffers, 1))
        << "resolution " << c.resolution << " buffers " << c.buffers;
  }
  grGlideShutdown();
}


// ---- a program's window that ends its run when it loses the focus, as the
// Glide plug-ins do: it shuts Glide down from inside its window procedure.

int gShutdownsFromMessages;

// Runs inside whatever call took the focus away, so grGlideShutdown can arrive while another Glide
// call is still in progress.
LRESULT CALLBACK focusKeeperProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) {
    ++gShutdownsFromMessages;
    grGlideShutdown();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND openFocusKeeper() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = focusKeeperProcedure;
  windowClass.hInstance = GetModuleHandleA(NULL);
  windowClass.lpszClassName = "GlideFocusKeeper";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "GlideFocusKeeper", "keeper", WS_POPUP | WS_VISIBLE, 700, 10,
                                100, 100, NULL, NULL, GetModuleHandleA(NULL), NULL);
  SetForegroundWindow(window);
  SetFocus(window);
  return window;
}

// The window goes first, because a class cannot be unregistered while one of its windows exists.
// Destroying the focused window also sends it WM_KILLFOCUS before DestroyWindow returns.
void closeFocusKeeper(HWND window) {
  DestroyWindow(window);
  UnregisterClassA("GlideFocusKeeper", GetModuleHandleA(NULL));
}

TEST(GlideFocus, TheScreenLeavesTheFocusWithTheProgram) {
  HWND keeper = openFocusKeeper();
  ASSERT_EQ(GetFocus(), keeper) << "the program's window must have the focus to begin with";
  // Reset once the keeper has the focus, so messages from its own opening are not counted.
  gShutdownsFromMessages = 0;
  ASSERT_TRUE(openBoard());
  HWND screen = screenWindow();
  ASSERT_NE(screen, (HWND)NULL);
  EXPECT_TRUE(IsWindowVisible(screen));
  EXPECT_EQ(GetFocus(), keeper) << "focus went to " << GetFocus() << ", screen is " << screen;
  EXPECT_EQ(GetActiveWindow(), keeper);
  EXPECT_EQ(gShutdownsFromMessages, 0);
  // Still a working session.
  grBufferClear(0x0000FF00, 0, 0);
  grBufferSwap(0);
  EXPECT_EQ(frontPixel(3, 3), rgb565(0, 255, 0));
  closeFocusKeeper(keeper);  // the lost focus shuts Glide down
  EXPECT_EQ(screenWindow(), (HWND)NULL);
  // The session is already closed by the keeper, so this exercises a repeated shutdown as well.
  grGlideShutdown();
}

// grGlideShutdown arriving from a message inside another Glide call: a CBT
// hook runs on the screen window's creation or destruction, inside
// grSstWinOpen or grGlideShutdown, exactly where a window procedure would.
int gHookCode;
// Counts hits on the screen window alone. More than 1 would mean that the nested shutdown created
// or destroyed it again.
int gHookCalls;
LRESULT CALLBACK shutdownHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == gHookCode) {
    char name[64] = "";
    // The hook is told of the other windows of this thread too, so the class name picks out the
    // screen. For both hook codes used, wParam is the window handle.
    GetClassNameA((HWND)wParam, name, sizeof name);
    if (!strcmp(name, "Glide2xScreen")) {
      ++gHookCalls;
      grGlideShutdown();
      grBufferClear(0, 0, 0);  // and a stray call after it
      grBufferSwap(0);
    }
  }
  // The result decides whether Windows goes ahead; a non-zero value would itself prevent the
  // creation or destruction.
  return CallNextHookEx(NULL, code, wParam, lParam);
}

// A shutdown during creation makes the open fail. In the other case the open succeeds, and the
// hook fires only in the explicit grGlideShutdown that follows, nesting one shutdown in another.
TEST(GlideReentry, ShutdownInsideAnotherCallWaitsForItToReturn) {
  struct { int hookCode; const char* during; bool opens; } cases[] = {
      {HCBT_CREATEWND, "grSstWinOpen", false},
      {HCBT_DESTROYWND, "grGlideShutdown", true},
  };
  for (auto& c : cases) {
    gHookCode = c.hookCode;
    gHookCalls = 0;
    HHOOK hook = SetWindowsHookExA(WH_CBT, shutdownHook, NULL, GetCurrentThreadId());
    ASSERT_NE(hook, (HHOOK)NULL);
    EXPECT_EQ(openBoard(), c.opens) << "during " << c.during;
    if (c.opens) grGlideShutdown();
    // Removed before the next openBoard, which would otherwise be shut down from the hook as well.
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(gHookCalls, 1) << "during " << c.during;
    EXPECT_EQ(screenWindow(), (HWND)NULL) << "during " << c.during;
    uint16_t pixel = 0;
    EXPECT_FALSE(grLfbReadRegion(GR_BUFFER_FRONTBUFFER, 0, 0, 1, 1, 2, &pixel))
        << "the session is over after " << c.during;
    // And the next session opens as usual.
    ASSERT_TRUE(openBoard()) << "after " << c.during;
    grBufferClear(0x000000FF, 0, 0);
    grBufferSwap(0);
    EXPECT_EQ(frontPixel(1, 1), rgb565(0, 0, 255)) << "after " << c.during;
    grGlideShutdown();
  }
}

}  // namespace
