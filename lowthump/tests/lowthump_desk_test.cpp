// lowthump.dll on a screen where DirectDraw cannot set 640 x 480 x 8 (Wine
// changes the mode only when the X screen has that size): init tells the
// user, fails, and leaves nothing that would spoil the next init.
#include <windows.h>

#include <gtest/gtest.h>

#include "box_driver.h"
#include "player.h"
#include "vis_library.h"
#include "vis_session.h"
#include "wine_test_support.h"

namespace {

const char kLibrary[] = "Vexil FullScreen BASS Meters v1.01";

TEST(LowthumpWithoutTheMode, InitTellsFailsAndCleansUpEveryTime) {
  wt::forgetStaleClipWindow();
  std::string folder = wt::makeScratchFolder("lowthump-desk");
  std::string path = wt::copyInto(folder, wt::dist("lowthump.dll"));
  ASSERT_FALSE(path.empty());
  Player player;
  ASSERT_TRUE(player.create(GetModuleHandleA(NULL)));
  VisLibrary library;
  std::string error;
  ASSERT_TRUE(library.load(path, &error)) << error;

  std::vector<std::string> boxes;
  auto record = [&](HWND box) {
    char text[256] = "";
    GetDlgItemTextA(box, 0xffff, text, sizeof text);
    boxes.push_back(text);
    clickButton(box, IDOK);
  };
  for (int run = 0; run < 4; ++run) {
    BoxDriver driver({{kLibrary, record}});
    VisSession session(library.modules()[run % 2], player.window(), library.instance());
    // A class or window left from the run before would say "Error creating window".
    EXPECT_EQ(session.init(), 1) << "run " << run;
    ASSERT_EQ(boxes.size(), size_t(run + 1)) << "run " << run << " told nothing";
    EXPECT_EQ(boxes.back(), "Error initializing Direct Draw in Full Screen 640x480 8bit color mode.");
    WNDCLASSA info;
    EXPECT_FALSE(GetClassInfoA(library.instance(), kLibrary, &info)) << "run " << run;
    EXPECT_EQ(FindWindowA(kLibrary, NULL), (HWND)NULL) << "run " << run;
    EXPECT_FALSE(session.pumpMessages()) << "run " << run << ": the clean-up asked to stop";
  }
  library.unload();
  player.destroy();
  wt::removeFolder(folder);
}

}  // namespace
