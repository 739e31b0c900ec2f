// barlight.dll under real Win32: the records, the window, the pixels that a
// frame leaves on screen, keys, closing, settings and a second run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "bars.h"
#include "player.h"
#include "snapshot.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

const COLORREF kLit = RGB(0, 255, 0);
const COLORREF kUnlit = RGB(16, 66, 0);
// Differs from kUnlit, so a probe can tell a segment that a frame repainted dark from one still as
// the picture holds it.
const COLORREF kPictureCell = RGB(0, 66, 16);

// Spreads `sum` over the 28 values (14 bins, both channels) of a column.
void setColumnSum(AnalysisBlock& block, int column, int sum) {
  int first = 8 + 14 * column;
  for (int n = 0; n < 28; ++n) {
    // Dividing the rest by the values still to fill makes the shares add up exactly: 299 becomes
    // nine 10s and nineteen 11s. The sum may be at most 28 * 255 = 7140, or a share no longer fits
    // its byte.
    int share = sum / (28 - n);
    // Even n goes to the first channel and odd n to the second, two values per bin.
    block.spectrum[n % 2][first + n / 2] = (uint8_t)share;
    sum -= share;
  }
}

// Gives each test its own copy of the library in a scratch folder, where plugin.ini lies too, so
// no test sees settings left by another. Loading it anew also resets the position that the library
// keeps between runs.
class Barlight : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = wt::makeScratchFolder("barlight");
    path_ = wt::copyInto(folder_, wt::dist("barlight.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("barlight.dll");
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL)));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 1u);
    session_ = new VisSession(library_.modules()[0], player_.window(), library_.instance());
    memset(&block_, 0, sizeof block_);
  }

  void TearDown() override {
    // The session uses a module inside the library, so it goes before the unload, and the library
    // is unloaded before its file is removed, since Windows won't delete a loaded one. This also
    // runs after a failed SetUp, when session_ may still be null, which delete accepts.
    delete session_;
    library_.unload();
    player_.destroy();
    wt::removeFolder(folder_);
  }

  // barlight's window on this thread: other tests may run barlight in other
  // processes at the same time.
  HWND window() const {
    // Looked up anew at each call, so the result is NULL once the window has been closed.
    for (HWND w : threadWindows(GetCurrentThreadId())) {
      char name[32], title[64];
      GetClassNameA(w, name, sizeof name);
      GetWindowTextA(w, title, sizeof title);
      if (strcmp(name, "SimpleVis") == 0 && strcmp(title, "Spectrum Analyzer") == 0) return w;
    }
    return NULL;
  }

  COLORREF pixel(int x, int y) {
    // Reads the window and not the back buffer, so a frame that is drawn but never copied fails
    // the test.
    HDC dc = GetDC(window());
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window(), dc);
    return colour;
  }

  COLORREF segmentPixel(int column, int segment) {
    BarRect r = barSegmentRect(column, segment);
    // The middle of the lit rectangle: for column 0, segment 0 that is (55, 271).
    return pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  void writeIni(const char* key, const char* value) {
    WritePrivateProfileStringA("Spectrum Analyzer", key, value, (folder_ + "\\plugin.ini").c_str());
  }

  int readIni(const char* key) {
    // The default of -999 tells a missing entry from any position the tests expect.
    return GetPrivateProfileIntA("Spectrum Analyzer", key, -999, (folder_ + "\\plugin.ini").c_str());
  }

  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
};

TEST_F(Barlight, HeaderAndModuleRecord) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, "Spectrum Analyzer v1.05, 675x350 8bpp");
  struct { int index; bool found; } lookups[] = {{-1, false}, {0, true}, {1, false}, {2, false}};
  for (auto& l : lookups) {
    VisModule* module = header->moduleAt(l.index);
    EXPECT_EQ(module != nullptr, l.found) << "moduleAt(" << l.index << ") gave " << module;
  }
  VisModule* module = header->moduleAt(0);
  EXPECT_STREQ(module->description, "Spectrum Analyzer");
  EXPECT_EQ(module->latencyMs, 25);
  EXPECT_EQ(module->delayMs, 25);
  EXPECT_EQ(module->spectrumChannels, 2);
  EXPECT_EQ(module->waveformChannels, 0);
  EXPECT_EQ(module->userData, 0u);
}

TEST_F(Barlight, CarriesVersionInformation) {
  EXPECT_EQ(wt::fileDescription(path_), "Spectrum Analyzer v1.05, 675x350 8bpp");
}

TEST_F(Barlight, WindowHasExactClientSizeAndConventions) {
  ASSERT_EQ(session_->init(), 0);
  HWND w = window();
  ASSERT_NE(w, (HWND)NULL) << "no SimpleVis window titled Spectrum Analyzer";
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 675);
  EXPECT_EQ(client.bottom, 350);
  // For a window that is not a child, the parent handed to CreateWindowExA becomes its owner.
  EXPECT_EQ(GetWindow(w, GW_OWNER), player_.window());
  EXPECT_TRUE(IsWindowVisible(w));
  LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "ex style " << std::hex << exStyle;
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_SYSMENU);
  EXPECT_EQ((void*)GetWindowLongPtrA(w, GWLP_USERDATA), (void*)session_->module());
  session_->quit();
}

TEST_F(Barlight, FramePaintsLitAndUnlitSegmentsAndTheLamp) {
  ASSERT_EQ(session_->init(), 0);
  wt::pumpFor(50);
  setColumnSum(block_, 0, 600);   // 20 segments
  // One short of 300, so the integer division has to drop the remainder and stop at nine.
  setColumnSum(block_, 5, 299);   // 9 segments
  setColumnSum(block_, 12, 30);   // 1 segment
  for (int bin = 0; bin < 8; ++bin) block_.spectrum[0][bin] = block_.spectrum[1][bin] = 75;
  // lamp: (16 * 75 + 600) / 10 = 180
  ASSERT_EQ(session_->render(block_), 0);
  wt::pumpFor(20);

  // Each column is probed at its last lit segment, the one above it and, in places, one further
  // up. Column 19 is silent: its level is 0, so segment 0 is repainted dark and segment 1 is left
  // alone.
  struct { int column, segment; COLORREF expected; } probes[] = {
      {0, 0, kLit},   {0, 19, kLit},  {5, 0, kLit},         {5, 8, kLit},
      {5, 9, kUnlit}, {12, 0, kLit},  {12, 1, kUnlit},      {19, 0, kUnlit},
      {5, 10, kPictureCell},  // above the repainted one: still the picture
      {19, 1, kPictureCell},
  };
  for (auto& p : probes) {
    COLORREF got = segmentPixel(p.column, p.segment);
    EXPECT_EQ(got, p.expected) << "column " << p.column << " segment " << p.segment << ": got 0x"
                               << std::hex << got << ", expected 0x" << p.expected;
  }
  // The cell's own top-left pixel is never painted over.
  BarRect lit = barSegmentRect(0, 0);
  EXPECT_EQ(pixel(lit.left - 1, lit.top - 1), kPictureCell);
  EXPECT_EQ(pixel(567, 305), RGB(180, 0, 0));

  // Silence: every column falls one segment; the lamp drops to its floor.
  memset(&block_, 0, sizeof block_);
  ASSERT_EQ(session_->render(block_), 0);
  // The first frame stored each drawn height less one, and silence cannot lift it: column 0 goes
  // from 20 to 19, which lights 0 to 18 and darkens 19. Column 12 goes from 1 to 0 and has nothing
  // lit.
  EXPECT_EQ(segmentPixel(0, 18), kLit);
  EXPECT_EQ(segmentPixel(0, 19), kUnlit);
  EXPECT_EQ(segmentPixel(5, 7), kLit);
  EXPECT_EQ(segmentPixel(5, 8), kUnlit);
  EXPECT_EQ(segmentPixel(12, 0), kUnlit);
  EXPECT_EQ(pixel(567, 305), RGB(100, 0, 0));
  session_->quit();
}

TEST_F(Barlight, PaintRestoresTheBackBuffer) {
  ASSERT_EQ(session_->init(), 0);
  setColumnSum(block_, 3, 600);
  session_->render(block_);
  HWND w = window();
  HDC dc = GetDC(w);
  RECT all = {0, 0, 675, 350};
  // Painted straight onto the window, past the back buffer, so only a WM_PAINT that copies the
  // buffer can bring the bars back.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  ReleaseDC(w, dc);
  // Without this no WM_PAINT would come, since drawing on a window doesn't invalidate it.
  InvalidateRect(w, NULL, FALSE);
  wt::pumpFor(50);
  EXPECT_EQ(segmentPixel(3, 10), kLit);
  EXPECT_EQ(segmentPixel(4, 10), kPictureCell);
  session_->quit();
}

TEST_F(Barlight, KeysReachTheHostWindowUnchanged) {
  ASSERT_EQ(session_->init(), 0);
  // The lParam values carry repeat count, scan code and, for the key-up, the two top state bits,
  // so a handler that rebuilt the message instead of passing it on would be noticed.
  struct { UINT message; WPARAM key; LPARAM lParam; } keys[] = {
      {WM_KEYDOWN, 'Z', 0x002c0001}, {WM_KEYUP, 'Z', (LPARAM)0xc02c0001},
      {WM_KEYDOWN, VK_ESCAPE, 0x00010001}, {WM_KEYDOWN, VK_SPACE, 0x00390001}};
  for (auto& k : keys) PostMessageA(window(), k.message, k.key, k.lParam);
  EXPECT_FALSE(wt::pumpFor(100)) << "a key made barlight ask to stop";
  std::vector<ForwardedKey> got = player_.keys();
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, keys[i].message) << "key " << i;
    EXPECT_EQ(got[i].wParam, keys[i].key) << "key " << i;
    EXPECT_EQ(got[i].lParam, keys[i].lParam) << "key " << i;
  }
  EXPECT_TRUE(IsWindow(window()));
  session_->quit();
}

TEST_F(Barlight, ClosingPostsQuitAndRenderStillReturnsZero) {
  ASSERT_EQ(session_->init(), 0);
  HWND w = window();
  // DefWindowProcA answers WM_CLOSE by destroying the window, which leads to onDestroy: it clears
  // the handle and posts the quit message.
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(session_->pumpMessages()) << "no quit message after the window closed";
  setColumnSum(block_, 0, 600);
  // With the handle cleared, render still plans the frame and fills the back buffer, but skips the
  // copy to the window.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(session_->render(block_), 0);
  session_->quit();
  // Settings are written even though the window was gone before quit.
  EXPECT_EQ(readIni("Screen_x"), 20);
}

TEST_F(Barlight, PositionComesFromSettingsAndQuitWritesTwenty) {
  // Written before init, which is where the position is read.
  writeIni("Screen_x", "123");
  writeIni("Screen_y", "77");
  ASSERT_EQ(session_->init(), 0);
  RECT r;
  GetWindowRect(window(), &r);
  // GetWindowRect measures the outer frame, so fitting the client size afterwards must not move
  // the top left corner.
  EXPECT_EQ(r.left, 123);
  EXPECT_EQ(r.top, 77);
  session_->quit();
  EXPECT_EQ(readIni("Screen_x"), 20);
  EXPECT_EQ(readIni("Screen_y"), 20);
}

TEST_F(Barlight, NoSettingsFileOpensAtFiftyAndCreatesIt) {
  // Makes sure the 50 below comes from the library's own starting values and not from a file.
  ASSERT_EQ(GetFileAttributesA((folder_ + "\\plugin.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(session_->init(), 0);
  RECT r;
  GetWindowRect(window(), &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  session_->quit();
  EXPECT_EQ(readIni("Screen_x"), 20);
  EXPECT_EQ(readIni("Screen_y"), 20);
}

TEST_F(Barlight, SecondRunStartsAgainAtTwenty) {
  ASSERT_EQ(session_->init(), 0);
  setColumnSum(block_, 7, 600);
  session_->render(block_);
  session_->quit();
  EXPECT_EQ(window(), (HWND)NULL);

  // The library stays loaded between the two runs, so this init meets whatever quit left in its
  // globals.
  ASSERT_EQ(session_->init(), 0) << "init after quit failed: class left registered?";
  RECT r;
  GetWindowRect(window(), &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 20);
  // Levels and the picture start afresh.
  memset(&block_, 0, sizeof block_);
  session_->render(block_);
  // The first run lit all of column 7. Levels left over would light this segment again, and a kept
  // bitmap would still show it lit, so both must have been renewed.
  EXPECT_EQ(segmentPixel(7, 5), kPictureCell);
  EXPECT_EQ(segmentPixel(7, 0), kUnlit);
  session_->quit();
}

// The configuration box of this process, if it shows.
HWND findConfigurationBox() {
  HWND box = NULL;
  // Passing the last hit back in continues the search behind it, so message boxes of other
  // processes are stepped over. "#32770" is the system's dialog class.
  while ((box = FindWindowExA(NULL, box, "#32770", "Configuration")) != NULL) {
    DWORD process = 0;
    GetWindowThreadProcessId(box, &process);
    if (process == GetCurrentProcessId()) return box;
  }
  return NULL;
}

// The text of the box that the closer thread found.
char gBoxText[256];

TEST_F(Barlight, ConfigureShowsTheCreditBox) {
  // The box is modal: close it from a second thread once it shows.
  gBoxText[0] = '\0';
  // Started before configure, which doesn't return until the box is closed.
  HANDLE closer = CreateThread(
      NULL, 0,
      [](void*) WINAPI -> DWORD {
        // Tries for about 4 seconds, 200 times 20 ms, which is less than the 5 seconds the test
        // waits for this thread.
        for (int i = 0; i < 200; ++i) {
          HWND box = findConfigurationBox();
          if (box) {
            // Message boxes keep their text in the control with id 0xffff. It is copied before the
            // box is told to close, as it is gone afterwards.
            GetDlgItemTextA(box, 0xffff, gBoxText, sizeof gBoxText);
            // Has the effect of pressing OK, so MessageBoxA returns IDOK and configure passes that
            // on.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 1;
          }
          Sleep(20);
        }
        return 0;
      },
      NULL, 0, NULL);
  int result = session_->configure();
  WaitForSingleObject(closer, 5000);
  DWORD found = 0;
  // 1 means the thread found the box and 0 that it gave up; a thread still running reports
  // neither.
  GetExitCodeThread(closer, &found);
  CloseHandle(closer);
  ASSERT_EQ(found, 1u) << "no configuration box showed";
  // The credit names the year and the pack's authors, never a person.
  EXPECT_NE(strstr(gBoxText, "1997"), nullptr) << "box text: \"" << gBoxText << "\"";
  EXPECT_NE(strstr(gBoxText, "the Tunavo plug-in pack authors"), nullptr)
      << "box text: \"" << gBoxText << "\"";
  EXPECT_EQ(result, IDOK);
}

}  // namespace
