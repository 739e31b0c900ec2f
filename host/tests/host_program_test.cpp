// host.exe as a user runs it: a scripted run of barlight, and the validation
// mode, which passes our plug-ins and fails the deliberately broken fixture.
#include <windows.h>

#include <string>
#include <vector>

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
                       {"FAILED", "CreateSolidBrush", "RegisterClass", "render returned 1"}},
        ValidationCase{"host/tracker/hooky_vis.dll", false, 1,
                       {"FAILED", "hook 0x", "from SetWindowsHookExA"}}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) {
      std::string name = info.param.library;
      name = name.substr(name.find_last_of('/') + 1);
      return name.substr(0, name.find('.'));
    });

// Every visualisation plug-in in the build's dist folder, found by its
// export rather than listed by hand, so a new deliverable is validated from
// the day it lands. In the i686 tree these are the files users install.
std::vector<std::string> pluginsInDist() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  std::string folder = wt::dist("");
  HANDLE search = FindFirstFileA((folder + "*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Only the export table is needed: the DLL's own imports stay unresolved.
    HMODULE image = LoadLibraryExA((folder + found.cFileName).c_str(), NULL,
                                   DONT_RESOLVE_DLL_REFERENCES);
    if (!image) continue;
    if (GetProcAddress(image, "tunavoVisGetHeader")) names.push_back(found.cFileName);
    FreeLibrary(image);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

class EveryPlugin : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryPlugin, PassesValidation) {
  std::string folder = wt::makeScratchFolder("every");
  std::string copy = wt::copyInto(folder, wt::dist(GetParam().c_str()));
  ASSERT_FALSE(copy.empty()) << "cannot copy " << GetParam();
  // Glide plug-ins find our glide2x.dll beside themselves, as users install it.
  wt::copyInto(folder, wt::dist("glide2x.dll"));
  std::string output;
  DWORD code = wt::runProgram(
      "\"" + wt::built("host/host.exe") + "\" --validate \"" + copy + "\" --renders 40", &output);
  wt::removeFolder(folder);
  EXPECT_EQ(code, 0u) << output;
  EXPECT_NE(output.find("PASSED"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Dist, EveryPlugin, ::testing::ValuesIn(pluginsInDist()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

struct ScriptCase {
  const char* steps;
  DWORD exitCode;
  std::vector<const char*> files;     // must exist in the output folder afterwards
  std::vector<const char*> mustSay;
};

class ScriptedRun : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptedRun, StepsRunAgainstBarlight) {
  const ScriptCase& c = GetParam();
  std::string folder = wt::makeScratchFolder("script");
  std::string copy = wt::copyInto(folder, wt::dist("barlight.dll"));
  ASSERT_FALSE(copy.empty());
  std::string output;
  DWORD code = wt::runProgram("\"" + wt::built("host/host.exe") + "\" --plugin \"" + copy +
                                  "\" --fast --out \"" + folder + "\" --steps \"" + c.steps + "\"",
                              &output);
  EXPECT_EQ(code, c.exitCode) << output;
  for (const char* file : c.files) {
    std::string path = folder + "\\" + file;
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "no " << file << "\n"
                                                                          << output;
  }
  for (const char* text : c.mustSay) {
    EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << output;
  }
  wt::removeFolder(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedRun,
    ::testing::Values(
        ScriptCase{"frames 30; snapshot a.png; size double; snapshot-host h.png; close",
                   0, {"a.png", "h.png", "plugin.ini"}, {"wrote", "asked to stop; calling quit"}},
        // Escape is not barlight's: it goes on to the host, and the run goes on.
        ScriptCase{"frames 3; key ESCAPE; frames 3; snapshot b.png", 0, {"b.png"}, {}},
        ScriptCase{"frames 3; close; frames 3; snapshot c.png", 1, {}, {"no window"}},
        ScriptCase{"frames x", 1, {}, {"line 1"}}));

}  // namespace
