// The benchmark mode: the cost of one render of each module, measured on the
// thread that owns the module's windows, with the demo signal as input.
#pragma once

#include <string>
#include <vector>

class Player;

struct BenchResult {
  std::string library, module;
  int renders = 0;
  double medianUs = 0, p99Us = 0;   // wall time of one render call
  double cpuUsPerRender = 0;        // thread CPU time over the run (renders
                                    // and the message pump) per render
  int initResult = 0;
};

// Measures every module of the library at `path`; the player must live on
// the calling thread. False with *error when the library does not load.
bool benchLibrary(const std::string& path, Player& player, int renders,
                  std::vector<BenchResult>* results, std::string* error);

std::string formatBenchTable(const std::vector<BenchResult>& results);
