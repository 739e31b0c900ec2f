// Runs one module in the stand-in host as Tunavo would, on a visualisation
// thread of its own, stepping through a script (or interactively until the
// module asks to stop).
#pragma once

#include <string>

#include "analysis.h"

class Player;

struct ScriptRun {
  std::string libraryPath;
  int moduleIndex = 0;
  std::string outDir = ".";
  int blocksPerSecond = 40;   // 0: as fast as possible
  int channels = 2;
  bool interactive = false;
};

// Returns 0 when every step ran, 1 otherwise (the reason is printed).
int runScript(const ScriptRun& run, const std::string& scriptText, BlockSource& source,
              Player& player);
