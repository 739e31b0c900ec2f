// The checks of host.exe that both screens run, each with cases of its own:
// the validation verdict and its reasons, every plug-in in dist passing
// validation, and the benchmark's table with its floor and its tab-separated
// twin.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host_test_support.h"
#include "module_imports.h"

namespace host_test {

std::vector<std::string> pluginsInDist(Screen screen) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  std::string folder = wt::dist("");
  HANDLE search = FindFirstFileA((folder + "*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Only the export and import tables are read: the DLL's own imports stay unresolved.
    HMODULE image = LoadLibraryExA((folder + found.cFileName).c_str(), NULL,
                                   DONT_RESOLVE_DLL_REFERENCES);
    if (!image) continue;
    bool fullScreen = importsLibrary(image, "ddraw.dll");
    if (GetProcAddress(image, "tunavoVisGetHeader") && fullScreen == (screen == Screen::Full))
      names.push_back(found.cFileName);
    FreeLibrary(image);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string nameOf(const char* path) {
  std::string name = path;
  name = name.substr(name.find_last_of('/') + 1);
  return name.substr(0, name.find('.'));
}

void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.library.path; }
void PrintTo(const BenchCase& c, std::ostream* out) { *out << c.library.path; }

bool readBenchLine(const std::string& output, const std::string& name, BenchLine* line) {
  // The name fills the first 48 columns; the figures follow, "1.3x floor" as two words.
  std::istringstream lines(output);
  std::string text;
  while (std::getline(lines, text)) {
    if (text.compare(0, name.size(), name) != 0 || text.size() <= 48) continue;
    std::istringstream fields(text.substr(48));
    std::string floor, ratio;
    fields >> line->renders >> line->medianUs >> line->p99Us >> floor >> ratio;
    line->floorUs = floor == "-" ? -1 : atof(floor.c_str());
    if (ratio != "-") {
      std::string word;
      fields >> word;
      ratio += " " + word;
    }
    line->ratio = ratio;
    fields >> line->cpuUs >> line->fps;
    return !fields.fail();
  }
  return false;
}

// Runs host.exe in `mode` on a copy of `library` in a scratch folder of its
// own, as the plug-in writes plugin.ini beside itself; our glide2x.dll goes
// beside it too, where users install it for the Glide plug-ins, and so do
// the .3df texture files of dist, which a Glide plug-in opens by bare name:
// the host runs in that folder. Fails the test, answering (DWORD)-1, when
// the copy cannot be made.
DWORD runOnCopy(const std::string& library, const std::string& mode, const std::string& options,
                std::string* output) {
  std::string folder = wt::makeScratchFolder("copy");
  std::string copy = wt::copyInto(folder, library);
  DWORD code = (DWORD)-1;
  if (copy.empty()) {
    ADD_FAILURE() << "cannot copy " << library;
  } else {
    wt::copyInto(folder, wt::dist("glide2x.dll"));
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(wt::dist("*.3df").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        wt::copyInto(folder, wt::dist(found.cFileName));
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    code = runHost(mode + " \"" + copy + "\" " + options, output, folder);
  }
  wt::removeFolder(folder);
  return code;
}

}  // namespace host_test

using namespace host_test;

TEST_P(Validation, VerdictAndReasons) {
  const ValidationCase& c = GetParam();
  if (!c.underEmulation && wt::skippedUnderEmulation("this verdict of the host's")) return;
  std::string output;
  DWORD code = runOnCopy(c.library.windowsPath(), "--validate",
                         wt::emulation().empty() ? "--renders 40" : "--renders 4", &output);
  EXPECT_EQ(code, c.exitCode) << output;
  for (const char* text : c.mustSay) {
    EXPECT_NE(output.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << output;
  }
}

TEST_P(EveryPlugin, PassesValidation) {
  std::string output;
  // Under the emulator a software Glide frame takes the better part of a
  // second, and the validator runs every module through several feeds: a few
  // renders per feed, in one cycle, still catch what a render or a run of
  // the 32-bit DLL leaves behind or breaks. A second cycle catches what only
  // a library loaded for long shows: the x86_64 twin gets it here, and ./run
  // validate soaks for many.
  const bool emulated = !wt::emulation().empty();
  const char* options = emulated ? "--renders 4 --cycles 1" : "--renders 40 --cycles 2";
  const std::string passed = emulated ? "\": PASSED, 1 cycle(s)" : "\": PASSED, 2 cycle(s)";
  DWORD code = runOnCopy(wt::dist(GetParam().c_str()), "--validate", options, &output);
  EXPECT_EQ(code, 0u) << output;
  EXPECT_NE(output.find("PASSED"), std::string::npos) << output;
  // Every module says its verdict, and each passed every cycle.
  std::istringstream lines(output);
  std::string line;
  int modules = 0;
  while (std::getline(lines, line)) {
    if (line.compare(0, 7, "module ") != 0) continue;
    ++modules;
    EXPECT_NE(line.find(passed), std::string::npos) << line;
  }
  EXPECT_GT(modules, 0) << output;
}

TEST_P(Bench, TableHasTheFloorBesideTheRender) {
  const BenchCase& c = GetParam();
  const std::string emulator = wt::emulation();
  if (!emulator.empty()) {
    // Said rather than GTEST_SKIP, which ends the process under the emulator.
    printf("SKIPPED: timings under %s say nothing of the product; ./run bench measures the "
           "x86_64 twins, and so does this test\n",
           emulator.c_str());
    return;
  }
  std::string output;
  DWORD code = runOnCopy(c.library.windowsPath(), "--bench", "--renders 50", &output);
  ASSERT_EQ(code, 0u) << output;

  char renderer[64] = "default";
  DWORD size = sizeof renderer;
  RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Direct3D", "renderer", RRF_RT_REG_SZ, NULL,
               renderer, &size);
  std::string said = std::string("Direct3D renderer: ") + renderer;
  size_t at = output.find(said);
  ASSERT_NE(at, std::string::npos) << output;
  EXPECT_TRUE(strchr("\r\n", output[at + said.size()])) << "more after \"" << said << "\":\n"
                                                        << output;

  BenchLine line;
  ASSERT_TRUE(readBenchLine(output, c.module, &line)) << "no line for " << c.module << " in:\n"
                                                      << output;
  EXPECT_EQ(line.renders, 50) << output;
  EXPECT_GT(line.medianUs, 0) << output;
  EXPECT_GE(line.p99Us, line.medianUs) << output;
  if (c.floor) {
    EXPECT_GT(line.floorUs, 0) << output;
    char ratio[32];
    snprintf(ratio, sizeof ratio, "%.1fx floor", line.medianUs / line.floorUs);
    // Both were rounded to a tenth when printed, so the ratio may differ in its last digit.
    double printed = atof(line.ratio.c_str());
    EXPECT_NEAR(printed, line.medianUs / line.floorUs, 0.1 + 0.05 * printed)
        << "printed \"" << line.ratio << "\", recomputed \"" << ratio << "\"\n" << output;
    EXPECT_NE(line.ratio.find("x floor"), std::string::npos) << output;
  } else {
    EXPECT_EQ(line.floorUs, -1) << output;
    EXPECT_EQ(line.ratio, "-") << output;
  }
  if (c.framesPerSecond) {
    EXPECT_NEAR(atof(line.fps.c_str()), 1e6 / line.medianUs, 1 + 0.01 * 1e6 / line.medianUs)
        << output;
  } else {
    EXPECT_EQ(line.fps, "-") << output;
  }
  if (c.note) {
    EXPECT_NE(output.find(c.note), std::string::npos) << output;
  }
}

// The rows that --tsv writes carry the figures of the printed table of the
// same run, so a script reading them reads what a person reads.
TEST_P(Bench, TsvRowsCarryTheTablesFigures) {
  const BenchCase& c = GetParam();
  if (!wt::emulation().empty()) {
    printf("SKIPPED: timings under %s say nothing of the product\n", wt::emulation().c_str());
    return;
  }
  std::string folder = wt::makeScratchFolder("tsv");
  std::string tsv = folder + "\\bench.tsv";
  std::string output;
  DWORD code = runOnCopy(c.library.windowsPath(), "--bench", "--renders 20 --tsv \"" + tsv + "\"", &output);
  ASSERT_EQ(code, 0u) << output;
  std::ifstream in(tsv);
  std::vector<std::vector<std::string>> rows;
  for (std::string text; std::getline(in, text);) {
    std::vector<std::string> fields;
    std::istringstream cells(text);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (!text.empty() && text.back() == '\t') fields.push_back("");
    rows.push_back(fields);
  }
  wt::removeFolder(folder);
  ASSERT_FALSE(rows.empty()) << "nothing in " << tsv;
  const std::vector<std::string> header = {"file", "library", "module", "api", "renders",
                                           "median_us", "p99_us", "floor_us", "init"};
  EXPECT_EQ(rows[0], header);

  BenchLine line;
  ASSERT_TRUE(readBenchLine(output, c.module, &line)) << output;
  const std::vector<std::string>* row = nullptr;
  for (size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() == header.size() &&
        (rows[i][1] + " / " + rows[i][2]).compare(0, strlen(c.module), c.module) == 0)
      row = &rows[i];
  }
  ASSERT_TRUE(row) << "no row for " << c.module << " among " << rows.size() - 1;
  const std::vector<std::string>& r = *row;
  EXPECT_EQ(r[0], nameOf(c.library.path) + ".dll");
  // The table shows a rate for every frame that is not a plain GDI window's.
  if (line.fps == "-") EXPECT_EQ(r[3], "GDI");
  else EXPECT_TRUE(r[3] == "DirectDraw" || r[3] == "OpenGL" || r[3] == "Glide") << r[3];
  EXPECT_EQ(atoi(r[4].c_str()), line.renders);
  EXPECT_NEAR(atof(r[5].c_str()), line.medianUs, 0.051) << output;
  EXPECT_NEAR(atof(r[6].c_str()), line.p99Us, 0.051) << output;
  if (line.floorUs < 0) EXPECT_EQ(r[7], "");
  else EXPECT_NEAR(atof(r[7].c_str()), line.floorUs, 0.051) << output;
  EXPECT_EQ(r[8], "0");
}
