// host.exe as a user runs it on the desktop screen: scripted runs of
// barlight, the validation mode, which passes our windowed plug-ins and fails
// the deliberately broken fixture, and the benchmark.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_test_support.h"
#include "wine_test_support.h"

namespace {

using host_test::BenchCase;
using host_test::Library;
using host_test::ValidationCase;

INSTANTIATE_TEST_SUITE_P(
    Libraries, Validation,
    ::testing::Values(
        ValidationCase{{"barlight.dll", true}, 0,
                       {"PASSED", "ok    Spectrum Analyzer, 1 channel(s), silence, quit",
                        "window closed mid-run"}},
        ValidationCase{{"host/tracker/tidy_vis.dll", false}, 0, {"PASSED"}},
        ValidationCase{{"host/tracker/leaky_vis.dll", false}, 1,
                       {"FAILED", "CreateSolidBrush", "RegisterClass", "render returned 1"},
                       true},
        ValidationCase{{"host/tracker/runaway_vis.dll", false}, 1,
                       {"FAILED", "thread still running, from CreateThread"}},
        ValidationCase{{"host/tracker/hooky_vis.dll", false}, 1,
                       {"FAILED", "hook 0x", "from SetWindowsHookExA"}},
        ValidationCase{{"host/tracker/tidy_gl_vis.dll", false}, 0, {"PASSED"}},
        ValidationCase{{"host/tracker/leaky_gl_vis.dll", false}, 1,
                       {"FAILED", "glcontext 0x", "from wglCreateContext"}},
        ValidationCase{{"host/tracker/tidy_glide_vis.dll", false}, 0, {"PASSED"}},
        ValidationCase{{"host/tracker/leaky_glide_vis.dll", false}, 1,
                       {"FAILED", "glide 0x", "from grSstWinOpen"}},
        ValidationCase{{"host/tracker/silent_close_vis.dll", false}, 1,
                       {"FAILED", "window closed mid-run: closing the window posted no quit "
                                  "message"}}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) {
      return host_test::nameOf(info.param.library.path);
    });

// Soaks: the module's runs over several cycles in one loaded library. The
// late fixtures pass one cycle and break the rules from the second on.
struct SoakCase {
  const char* name;
  const char* library;
  const char* options;
  DWORD exitCode;
  std::vector<const char*> mustSay;
};

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, CyclesAreCheckedToTheLast) {
  const SoakCase& c = GetParam();
  if (wt::skippedUnderEmulation("the host's soak cycles")) return;
  std::string output;
  DWORD code = host_test::runOnCopy(wt::built(c.library), "--validate",
                                    std::string("--renders 4 ") + c.options, &output);
  EXPECT_EQ(code, c.exitCode) << output;
  for (const char* text : c.mustSay) {
    EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << output;
  }
  // Past the first cycle only failures are listed: at most the header's, the
  // record's and the nine runs' of one cycle.
  size_t oks = 0;
  for (size_t at = output.find("  ok  "); at != std::string::npos; at = output.find("  ok  ", at + 1))
    ++oks;
  EXPECT_LE(oks, 11u) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Soak,
    ::testing::Values(
        SoakCase{"LateLeakOneCycle", "host/tracker/late_leak_vis.dll", "--cycles 1", 0,
                 {"module 0 \"Tidy fixture\": PASSED, 1 cycle(s) of 9 runs"}},
        SoakCase{"LateLeakTwoCycles", "host/tracker/late_leak_vis.dll", "--cycles 2", 1,
                 {"(cycle 2): 1 object(s) not released", "from CreateSolidBrush",
                  "module 0 \"Tidy fixture\": FAILED in cycle 2 of 2", "FAILED: 9 failure(s)"}},
        // The hang comes in the second cycle, after nine runs that each kept
        // well within the limit and passed.
        SoakCase{"LateHangThreeCycles", "host/tracker/late_hang_vis.dll",
                 "--cycles 3 --run-limit 15", 1,
                 {"ok    Tidy fixture, 1 channel(s), silence, quit",
                  "FAILED: hung: no run ended within 15 s"}},
        // A long soak weighs the heap too: 16 KB lost at every init is caught
        // by no tracker, only by the memory that grows cycle after cycle.
        SoakCase{"TidyHundredCycles", "host/tracker/tidy_vis.dll", "--cycles 100", 0,
                 {"module 0 \"Tidy fixture\": PASSED, 100 cycle(s) of 9 runs"}},
        SoakCase{"HeapLeakHundredCycles", "host/tracker/heap_leak_vis.dll", "--cycles 100", 1,
                 {"Tidy fixture, the soak (cycle 100): private memory grew by",
                  "module 0 \"Tidy fixture\": FAILED in cycle 100 of 100"}}),
    [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

// --module N validates that module of the library alone, so that a soak can
// spread one library's modules over several processes; a number the library
// does not have fails the run instead of validating nothing.
struct ModuleChoice {
  const char* name;
  const char* options;
  DWORD exitCode;
  std::vector<const char*> mustSay, mustNotSay;
};

class ValidateModule : public ::testing::TestWithParam<ModuleChoice> {};

TEST_P(ValidateModule, OnlyTheModuleAskedForRuns) {
  const ModuleChoice& c = GetParam();
  if (wt::skippedUnderEmulation("the host's own options")) return;
  std::string output;
  DWORD code = host_test::runOnCopy(wt::dist("dualbar.dll"), "--validate",
                                    std::string("--renders 4 ") + c.options, &output);
  EXPECT_EQ(code, c.exitCode) << output;
  for (const char* text : c.mustSay)
    EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << output;
  for (const char* text : c.mustNotSay)
    EXPECT_EQ(output.find(text), std::string::npos) << "\"" << text << "\" in:\n" << output;
}

INSTANTIATE_TEST_SUITE_P(
    Dualbar, ValidateModule,
    ::testing::Values(
        ModuleChoice{"Every", "", 0,
                     {"module 0 \"Analyzer\": PASSED", "module 1 \"VU-Meter\": PASSED"}, {}},
        ModuleChoice{"Second", "--module 1", 0,
                     {"module 1 \"VU-Meter\": PASSED", "ok    VU-Meter, 2 channel(s), noise, quit twice"},
                     {"Analyzer,", "module 0"}},
        ModuleChoice{"First", "--module 0", 0, {"module 0 \"Analyzer\": PASSED"}, {"VU-Meter,", "module 1"}},
        ModuleChoice{"PastTheLast", "--module 2", 1, {"module 2: the library has 2 module(s)"},
                     {"PASSED"}}),
    [](const ::testing::TestParamInfo<ModuleChoice>& info) { return std::string(info.param.name); });

// A soak of many cycles says how it goes after every tenth of them, before
// the verdict: the pace and the private memory, each line in cycle order.
TEST(SoakProgress, EveryTenthOfTheCyclesSaysItsPaceAndMemory) {
  if (wt::skippedUnderEmulation("the host's soak cycles")) return;
  std::string output;
  DWORD code = host_test::runOnCopy(wt::built("host/tracker/tidy_vis.dll"), "--validate",
                                    "--renders 4 --cycles 20", &output);
  ASSERT_EQ(code, 0u) << output;
  std::vector<int> cycles;
  size_t verdict = output.find("module 0 \"Tidy fixture\": PASSED, 20 cycle(s)");
  ASSERT_NE(verdict, std::string::npos) << output;
  for (size_t at = output.find("  cycle "); at != std::string::npos;
       at = output.find("  cycle ", at + 1)) {
    int cycle = 0, of = 0;
    double seconds = -1;
    unsigned long kb = 0;
    ASSERT_EQ(sscanf(output.c_str() + at, "  cycle %d of %d: %lf s per cycle, %lu KB private",
                     &cycle, &of, &seconds, &kb),
              4)
        << output.substr(at, 80);
    EXPECT_EQ(of, 20);
    EXPECT_GE(seconds, 0.0);
    EXPECT_GT(kb, 0ul) << "the process's memory could not be read";
    EXPECT_LT(at, verdict) << "a progress line after the verdict";
    cycles.push_back(cycle);
  }
  EXPECT_EQ(cycles, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20})) << output;
}

// Full-screen plug-ins are validated on their own screen (host_fullscreen_test).
INSTANTIATE_TEST_SUITE_P(Dist, EveryPlugin,
                         ::testing::ValuesIn(host_test::pluginsInDist(host_test::Screen::Desk)),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(
    Windowed, Bench,
    ::testing::Values(BenchCase{{"barlight.dll", true}, "Spectrum Analyzer", true, false, nullptr},
                      // Its floor is a clear and a swap of its own context.
                      BenchCase{{"balls.dll", true}, "Brontide (OpenGL) v0.1 / Rectangles", true,
                                true, nullptr},
                      // Its floor is a clear and a swap of a Glide session of its own.
                      BenchCase{{"host/tracker/tidy_glide_vis.dll", false},
                                "Glide fixture library / Glide fixture", true, true, nullptr},
                      // Its window stays hidden: nothing on screen to copy.
                      BenchCase{{"host/tracker/tidy_vis.dll", false}, "Tidy fixture", false,
                                false, "no floor for Tidy fixture / Tidy fixture: no visible"}),
    [](const ::testing::TestParamInfo<BenchCase>& info) {
      return host_test::nameOf(info.param.library.path);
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
  if (wt::skippedUnderEmulation("the host's script steps")) return;
  std::string folder = wt::makeScratchFolder("script");
  std::string copy = wt::copyInto(folder, wt::dist("barlight.dll"));
  ASSERT_FALSE(copy.empty());
  std::string output;
  DWORD code = host_test::runHost("--plugin \"" + copy + "\" --fast --out \"" + folder +
                                      "\" --steps \"" + c.steps + "\"",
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
        ScriptCase{"frames 3; snapshot-screen d.png", 0, {"d.png"}, {"wrote"}},
        ScriptCase{"frames x", 1, {}, {"line 1"}}));

}  // namespace
