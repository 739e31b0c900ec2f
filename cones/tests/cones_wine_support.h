// The fixture of cones' Wine tests: the player's window on the test's own
// thread, as Tunavo's main window is on its, and the module on a
// visualisation thread of its own, so that the hook runs where it runs in
// the player. Helpers read the side windows back. Header-only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "player.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace ct {

const char kLibrary[] = "Vexil Speakers v1.0";
const char* const kModules[4] = {"Digital", "Analog", "Woofer and Tweeter", "Glow"};
enum { kDigital = 0, kAnalog = 1, kWooferTweeter = 2, kGlow = 3 };
// Far enough from the screen's left edge for a double-size left window.
const int kPlayerX = 300, kPlayerY = 200;

inline std::string hex(COLORREF c) {
  std::ostringstream out;
  out << "(" << int(GetRValue(c)) << "," << int(GetGValue(c)) << "," << int(GetBValue(c)) << ")";
  return out.str();
}

inline std::string rectText(const RECT& r) {
  std::ostringstream out;
  out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return out.str();
}

struct Sides {
  HWND left = NULL, right = NULL;
  HWND at(int side) const { return side == 0 ? left : right; }
};

class ConesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = wt::makeScratchFolder("cones");
    path_ = wt::copyInto(folder_, wt::dist("cones.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("cones.dll");
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL), kPlayerX, kPlayerY));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 4u);
    memset(&block_, 0, sizeof block_);
  }

  void TearDown() override {
    vis_.stop(running_);
    library_.unload();
    player_.destroy();
    wt::removeFolder(folder_);
  }

  VisModule* module(int index) const { return library_.modules()[index]; }

  // Starts module `index` on the visualisation thread; returns init's answer.
  int start(int index, int channels = 2) {
    module_ = index;
    int result = vis_.start(module(index), player_.window(), library_.instance(), channels);
    running_ = result == 0;
    if (!running_) vis_.stop(false);
    // Wine's thread learns of a hook set on it only when it next takes a
    // message from its queue (Windows knows at once): hand the player's
    // thread one, as any message to Tunavo's window would, before it moves.
    PostMessageA(player_.window(), WM_NULL, 0, 0);
    settle();
    return result;
  }

  void stop() {
    vis_.stop(running_);
    running_ = false;
    wt::pumpFor(20);
  }

  // Lets both threads handle what is queued for them. Wine's X driver
  // reports uncovered window areas a little later than the move that
  // uncovered them, so this waits a moment for those paints too: a paint
  // after a frame would hide what the frame drew.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      if (vis_.running()) vis_.call([&] { vis_.session()->pumpMessages(); });
      wt::pumpFor(40);
    }
    if (vis_.running()) vis_.call([&] { vis_.session()->pumpMessages(); });
  }

  int render() {
    int result = -1;
    vis_.call([&] { result = vis_.session()->render(block_); });
    return result;
  }

  // The module's side windows, left one first; null where one is missing.
  Sides sides() const {
    std::vector<HWND> found;
    for (HWND w : vis_.windows()) {
      char name[64] = "";
      GetClassNameA(w, name, sizeof name);
      if (strcmp(name, kModules[module_]) == 0) found.push_back(w);
    }
    std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
      RECT ra, rb;
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return ra.left < rb.left;
    });
    Sides s;
    if (found.size() == 2) {
      s.left = found[0];
      s.right = found[1];
    } else if (found.size() == 1) {
      RECT r, host;
      GetWindowRect(found[0], &r);
      GetWindowRect(player_.window(), &host);
      (r.left < host.left ? s.left : s.right) = found[0];
    }
    return s;
  }

  static COLORREF pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
  }

  // Tunavo's window to a new place and size, as the user or the player does.
  void placePlayer(int x, int y, int width, int height) {
    SetWindowPos(player_.window(), NULL, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
  }

  std::string ini() const { return folder_ + "\\plugin.ini"; }
  void writeIni(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini().c_str());
  }
  void writeIni(const char* key, const char* value) { writeIni(kModules[module_], key, value); }
  void writeIni(const char* key, int value) { writeIni(key, std::to_string(value).c_str()); }
  int readIni(const char* section, const char* key) const {
    return GetPrivateProfileIntA(section, key, -999, ini().c_str());
  }
  int readIni(const char* key) const { return readIni(kModules[module_], key); }
  // The keys of a section in the file's order.
  std::vector<std::string> iniKeys(const char* section) const {
    char all[4096];
    DWORD length = GetPrivateProfileSectionA(section, all, sizeof all, ini().c_str());
    std::vector<std::string> keys;
    for (const char* p = all; p < all + length && *p; p += strlen(p) + 1) {
      std::string line = p;
      keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
  }

  // Every band of a channel from `first` to `end` (exclusive) set to `value`.
  void setBands(int channel, int first, int end, int value) {
    for (int b = first; b < end; ++b) block_.spectrum[channel][b] = (uint8_t)value;
  }

  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  VisThread vis_;
  AnalysisBlock block_;
  int module_ = 0;
  bool running_ = false;
};

}  // namespace ct
