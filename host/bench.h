// The benchmark mode: the cost of one render of each module, measured on the
// thread that owns the module's windows, with the demo signal as input, and
// beside it the floor (frame_floor.h) measured in the same run.
#pragma once

#include <string>
#include <vector>

#include "frame_floor.h"

class Player;

struct BenchResult {
  std::string library, module;
  std::string file;                 // the library's file name, without its folder
  FrameKind kind = FrameKind::Window;
  int renders = 0;
  double medianUs = 0, p99Us = 0;   // wall time of one render call
  double cpuUsPerRender = 0;        // thread CPU time over the run (renders
                                    // and the message pump) per render
  double floorUs = -1;              // the frame's floor; negative: none
  std::string floorNote;            // why there is none, when one was tried
  int initResult = 0;
};

// Measures every module of the library at `path`; the player must live on
// the calling thread. False with *error when the library does not load.
bool benchLibrary(const std::string& path, Player& player, int renders,
                  std::vector<BenchResult>* results, std::string* error);

// The table, one line per module, and a line per floor that could not be had.
std::string formatBenchTable(const std::vector<BenchResult>& results);

// The same, for scripts: a header line, then one tab-separated line per
// module: file, library, module, api (GDI, DirectDraw, OpenGL, Glide),
// renders, median us, p99 us, floor us (empty: none), init result.
std::string formatBenchTsv(const std::vector<BenchResult>& results);

// The name a table gives a frame kind.
const char* frameKindName(FrameKind kind);

// The renderer Wine's Direct3D (and so DirectDraw) draws with in this
// prefix, as its registry names it, or "default" when it names none.
std::string direct3dRenderer();
