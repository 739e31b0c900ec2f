// host.exe on the 640 x 480 screen, where DirectDraw's exclusive mode works:
// validation of full-screen plug-ins, the benchmark's lock floor, and the
// whole screen read back by a script.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ddraw_fixture.h"
#include "host_test_support.h"
#include "wine_test_support.h"

#include <stb/stb_image.h>

namespace {

using host_test::BenchCase;
using host_test::ValidationCase;

// The last expected text stops at "was 640x480x" because the colour depth of the screen before the
// run depends on the machine, while the 8 bits left behind by the fixture are fixed.
INSTANTIATE_TEST_SUITE_P(
    FullScreen, Validation,
    ::testing::Values(
        ValidationCase{{"host/tracker/tidy_ddraw_vis.dll", false}, 0,
                       {"PASSED", "ok    Tidy DirectDraw fixture, 2 channel(s), noise, quit twice",
                        "ok    Tidy DirectDraw fixture, 2 channel(s), full scale, window closed"}},
        ValidationCase{{"host/tracker/leaky_ddraw_vis.dll", false}, 1,
                       {"FAILED", "ddraw IDirectDrawSurface", "from CreateSurface"}, true},
        ValidationCase{{"host/tracker/stuck_mode_vis.dll", false}, 1,
                       {"FAILED", "display mode left at 640x480x8, was 640x480x"}}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) {
      return host_test::nameOf(info.param.library.path);
    });

// GoogleTest calls this while it registers the tests, so the folder must be filled before the
// program starts; the note is printed then, ahead of any test.
std::vector<std::string> fullScreenPluginsInDist() {
  std::vector<std::string> names = host_test::pluginsInDist(host_test::Screen::Full);
  if (names.empty())
    printf("note: no full-screen plug-in in dist yet; only the fixtures are validated here\n");
  return names;
}

// Until a full-screen deliverable lands this list is empty, which is no fault.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryPlugin);
INSTANTIATE_TEST_SUITE_P(DistFullScreen, EveryPlugin, ::testing::ValuesIn(fullScreenPluginsInDist()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names may not hold a dot, so "barlight.dll" becomes "barlight".
                           // Names must also be unique: two files that differ only after their
                           // first dot would clash.
                           return info.param.substr(0, info.param.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(
    FullScreen, Bench,
    ::testing::Values(BenchCase{{"host/tracker/tidy_ddraw_vis.dll", false},
                                "DirectDraw fixture / Tidy", true, true, nullptr}),
    [](const ::testing::TestParamInfo<BenchCase>& info) {
      return host_test::nameOf(info.param.library.path);
    });

// The PNG that a script wrote, decoded; empty when it cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // No bounds check: callers compare the size first. At width 640, pixel (200, 300) starts at byte
  // (300 * 640 + 200) * 3 = 576600.
  COLORREF at(int x, int y) const {
    const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

Picture readPng(const std::string& path) {
  Picture picture;
  int channels = 0;
  // The final 3 makes stb_image deliver RGB whatever the file holds; `channels` receives the
  // file's own count and is not used.
  unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
  if (!data) return Picture();
  picture.rgb.assign(data, data + size_t(picture.width) * picture.height * 3);
  stbi_image_free(data);
  return picture;
}

std::string colourText(COLORREF c) {
  // COLORREF keeps red in its lowest byte, so the channels are taken out one by one to read in the
  // usual order: RGB(255, 128, 0) gives "ff8000".
  char text[16];
  snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

TEST(SnapshotScreen, ShowsTheFullScreenModulesPaletteColours) {
  using namespace ddraw_fixture;
  if (wt::skippedUnderEmulation("the host's screen snapshot")) return;
  std::string folder = wt::makeScratchFolder("screen");
  std::string copy = wt::copyInto(folder, wt::built("host/tracker/tidy_ddraw_vis.dll"));
  ASSERT_FALSE(copy.empty());
  std::string output;
  DWORD code = host_test::runHost("--plugin \"" + copy + "\" --fast --out \"" + folder +
                                      "\" --steps \"frames 5; snapshot-screen s.png\"",
                                  &output);
  Picture picture = readPng(folder + "\\s.png");
  // Removed before the assertions, since a failing ASSERT returns at once and would leave the
  // folder behind.
  wt::removeFolder(folder);
  ASSERT_EQ(code, 0u) << output;
  ASSERT_EQ(picture.width, kWidth) << output;
  ASSERT_EQ(picture.height, kHeight) << output;

  struct Probe {
    int x, y;
    BYTE index;
  };
  std::vector<Probe> probes;
  // For a block at left 10 with size 4 the probes fall on x = 10, 12, 13 and 14, so a shift or a
  // wrong size by one pixel shows. The last expects index 0, so no other block may cover that
  // point and it must lie within the picture.
  for (const Block& b : kBlocks) {
    probes.push_back({b.left, b.top, b.index});
    probes.push_back({b.left + b.size / 2, b.top + b.size / 2, b.index});
    probes.push_back({b.left + b.size - 1, b.top + b.size - 1, b.index});
    probes.push_back({b.left + b.size, b.top + b.size, 0});  // just outside
  }
  // These three points must stay clear of every block in kBlocks.
  probes.push_back({0, 0, 0});
  probes.push_back({kWidth - 1, 0, 0});
  probes.push_back({200, 300, 0});
  for (const Probe& p : probes) {
    PALETTEENTRY e = paletteEntry(p.index);
    COLORREF expected = RGB(e.peRed, e.peGreen, e.peBlue);
    // Compared as text so that a failure prints readable colours; EXPECT carries on, so one run
    // reports every wrong probe.
    EXPECT_EQ(colourText(picture.at(p.x, p.y)), colourText(expected))
        << "at " << p.x << "," << p.y << ", palette index " << int(p.index);
  }
}

}  // namespace
