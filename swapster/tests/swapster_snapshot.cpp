// ./run demo's snapshots of swapster: the main window with a set picked and
// applied, and the About window, as the screen shows them, written to
// swapster.png and swapster-about.png in the folder given.
//   swapster_snapshot OUT_FOLDER
#include <windows.h>

#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "swapster_driver.h"
#include "wine_test_support.h"

namespace {

bool snapshot(HWND window, const std::string& file) {
  sd::ScreenPixels pixels;
  if (!sd::readSettledScreen(window, &pixels)) return false;
  return stbi_write_png(file.c_str(), pixels.width, pixels.height, 3, pixels.rgb.data(), pixels.width * 3) != 0;
}

int fail(const std::string& why) {
  std::fprintf(stderr, "swapster_snapshot: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: swapster_snapshot OUT_FOLDER");
  const std::string out = argv[1];
  const std::string folder = wt::makeScratchFolder("swapster-demo");
  if (!sd::stageAddOnFolder(folder)) return fail("cannot stage " + folder);
  int result = 0;
  {
    sd::Swapster app;
    std::string error;
    if (!app.start(wt::dist("swapster.exe"), folder, &error)) {
      result = fail(error);
    } else {
      app.pick(2);
      app.apply(sd::Swapster::Route::Button);
      if (!snapshot(app.main(), out + "\\swapster.png")) result = fail("cannot snapshot the main window");
      app.showAbout();
      HWND about = app.about(true);
      if (!about || !snapshot(about, out + "\\swapster-about.png")) result = fail("cannot snapshot the About window");
      PostMessageA(app.control(IDC_QUIT), BM_CLICK, 0, 0);
      if (app.waitForExit(30000) != 0) result = fail("swapster did not end with exit code 0");
    }
  }
  sd::removeFolder(folder);
  return result;
}
