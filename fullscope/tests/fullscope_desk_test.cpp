// fullscope.dll on a screen where DirectDraw cannot set 640 x 480 x 8 (Wine
// changes the mode only when the X screen has that size): init fails without
// a message and leaves nothing that would spoil the next init.
#include <windows.h>

#include <gtest/gtest.h>

#include "box_driver.h"
#include "player.h"
#include "vis_library.h"
#include "vis_session.h"
#include "wine_test_support.h"

namespace {

int displayBits() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode);
  return int(mode.dmBitsPerPel * 10000 + mode.dmPelsWidth);
}

BOOL CALLBACK countOurs(HWND window, LPARAM count) {
  char name[32];
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "VurozEzu") == 0) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(FullscopeWithoutTheMode, InitFailsQuietlyAndCleanlyEveryTime) {
  wt::forgetStaleClipWindow();
  std::string folder = wt::makeScratchFolder("fullscope-desk");
  std::string path = wt::copyInto(folder, wt::dist("fullscope.dll"));
  ASSERT_FALSE(path.empty());
  Player player;
  ASSERT_TRUE(player.create(GetModuleHandleA(NULL)));
  VisLibrary library;
  std::string error;
  ASSERT_TRUE(library.load(path, &error)) << error;
  int modeBefore = displayBits();

  std::vector<std::string> boxes;
  BoxDriver driver({{"blah", [&](HWND box) {
                       char text[128] = "";
                       GetDlgItemTextA(box, 0xffff, text, sizeof text);
                       boxes.push_back(text);
                       clickButton(box, IDOK);
                     }}});
  for (int run = 1; run <= 2; ++run) {
    VisSession session(library.modules()[run], player.window(), library.instance());
    // The second run would meet a class left registered, and say so.
    EXPECT_EQ(session.init(), 1) << "run " << run;
    int windows = 0;
    EnumThreadWindows(GetCurrentThreadId(), countOurs, (LPARAM)&windows);
    EXPECT_EQ(windows, 0) << "run " << run << ": the window outlived the failed init";
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(library.instance(), "VurozEzu", &info)) << "run " << run;
    EXPECT_FALSE(session.pumpMessages()) << "run " << run << ": the clean-up asked to stop";
    EXPECT_EQ(displayBits(), modeBefore) << "run " << run;
  }
  for (const std::string& text : boxes) ADD_FAILURE() << "told the user: " << text;
  library.unload();
  player.destroy();
  wt::removeFolder(folder);
}

}  // namespace
