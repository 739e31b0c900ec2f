// What the tests of host.exe on both screens share: running the program, the
// plug-ins in dist found by what they import, and the parameterised checks
// that each screen instantiates with cases of its own (host_validation_test.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wine_test_support.h"

namespace host_test {

// Runs host.exe with `arguments`; returns its exit code, its output in *output.
inline DWORD runHost(const std::string& arguments, std::string* output,
                     const std::string& folder = "") {
  return wt::runProgram("\"" + wt::built("host/host.exe") + "\" " + arguments, output, 240000,
                        folder);
}

// The screen a plug-in needs: full-screen ones (those that import ddraw.dll)
// work only on the 640 x 480 one, which DirectDraw's exclusive mode needs.
enum class Screen { Desk, Full };

// The visualisation plug-ins in the build's dist folder that belong on
// `screen`, found by their export rather than listed by hand, so that a new
// deliverable is validated from the day it lands.
std::vector<std::string> pluginsInDist(Screen screen);

// A library as wt::dist or wt::built takes it, with a test name from its file.
struct Library {
  const char* path;
  bool inDist;
  std::string windowsPath() const { return inDist ? wt::dist(path) : wt::built(path); }
};
std::string nameOf(const char* path);

struct ValidationCase {
  Library library;
  DWORD exitCode;
  std::vector<const char*> mustSay;
  // Also run under the emulator: one leaky fixture per screen proves that
  // the 32-bit validator catches a leak; the other verdicts are the host's
  // own logic, which its x86_64 build checks.
  bool underEmulation = false;
};

void PrintTo(const ValidationCase& c, std::ostream* out);

// One line of the benchmark's table, read back.
struct BenchLine {
  int renders = 0;
  double medianUs = 0, p99Us = 0, floorUs = -1, cpuUs = 0;
  std::string ratio, fps;  // as printed, "-" when there is none
};

// Finds the line whose name starts with `name` and reads it; false when there is none.
bool readBenchLine(const std::string& output, const std::string& name, BenchLine* line);

struct BenchCase {
  Library library;
  const char* module;      // the start of the line's name
  bool floor;              // a floor is expected, and the ratio with it
  bool framesPerSecond;    // and a rate
  const char* note;        // said when no floor could be had, or null
};

void PrintTo(const BenchCase& c, std::ostream* out);

// host.exe in `mode` on a copy of `library` in a scratch folder of its own,
// with glide2x.dll and dist's .3df files beside it (host_validation_test.cpp).
DWORD runOnCopy(const std::string& library, const std::string& mode, const std::string& options,
                std::string* output);

}  // namespace host_test

class Validation : public ::testing::TestWithParam<host_test::ValidationCase> {};
class EveryPlugin : public ::testing::TestWithParam<std::string> {};
class Bench : public ::testing::TestWithParam<host_test::BenchCase> {};
