// The validation mode, run as a user runs it (host.exe --validate DLL): it
// passes our plug-ins and fails the deliberately broken fixture.
#include <windows.h>

#include <gtest/gtest.h>

#include "wine_test_support.h"

namespace {

struct ValidationCase {
  const char* library;   // as wt::dist or wt::built takes it
  bool inDist;
  DWORD exitCode;
  std::vector<const char*> mustSay;
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, VerdictAndReasons) {
  const ValidationCase& c = GetParam();
  // A copy in a folder of its own: the plug-in writes plugin.ini beside itself.
  std::string folder = wt::makeScratchFolder("validate");
  std::string copy = wt::copyInto(folder, c.inDist ? wt::dist(c.library) : wt::built(c.library));
  ASSERT_FALSE(copy.empty()) << "cannot copy " << c.library;

  std::string output;
  DWORD code = wt::runProgram(
      "\"" + wt::built("host/host.exe") + "\" --validate \"" + copy + "\" --renders 40", &output);
  wt::removeFolder(folder);
  EXPECT_EQ(code, c.exitCode) << output;
  for (const char* text : c.mustSay) {
    EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, Validation,
    ::testing::Values(
        ValidationCase{"barlight.dll", true, 0,
                       {"PASSED", "ok    Spectrum Analyzer, 1 channel(s), silence, quit",
                        "window closed mid-run"}},
        ValidationCase{"host/tracker/tidy_vis.dll", false, 0, {"PASSED"}},
        ValidationCase{"host/tracker/leaky_vis.dll", false, 1,
                       {"FAILED", "CreateSolidBrush", "RegisterClass", "render returned 1"}}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) {
      std::string name = info.param.library;
      name = name.substr(name.find_last_of('/') + 1);
      return name.substr(0, name.find('.'));
    });

}  // namespace
