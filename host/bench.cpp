#include "bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "analysis.h"
#include "player.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"

namespace {

const int kWarmUpRenders = 40;
const int kDistinctBlocks = 400;  // ten seconds of the demo
const int kFloorRepetitions = 200;

double threadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

BenchResult benchModule(const VisLibrary& library, VisModule* module, Player& player,
                        int renders) {
  BenchResult result;
  result.library = library.header()->description;
  result.module = module->description;
  result.kind = frameKindOf(library.instance());
  // The module's own screen replaces this one: measured just before its init.
  if (result.kind == FrameKind::FullScreen)
    result.floorUs = lockFloorUs(kFloorRepetitions, &result.floorNote);
  // Likewise the Glide session: one at a time.
  if (result.kind == FrameKind::Glide)
    result.floorUs = glideSwapFloorUs(kFloorRepetitions, &result.floorNote);
  VisSession session(module, player.window(), library.instance());
  result.initResult = session.init(2);
  if (result.initResult != 0) return result;

  // The blocks are made beforehand so that the thread's CPU time is the
  // module's own (plus an empty message pump), not the signal synthesis.
  auto source = makeDemoSource();
  std::vector<AnalysisBlock> blocks(kDistinctBlocks);
  for (AnalysisBlock& block : blocks) source->next(block);
  for (int i = 0; i < kWarmUpRenders; ++i) {
    session.render(blocks[i % kDistinctBlocks]);
    session.pumpMessages();
  }
  if (result.kind == FrameKind::Window || result.kind == FrameKind::OpenGl) {
    HWND window = visibleClientWindow(threadWindows(GetCurrentThreadId()), player.window());
    if (!window) result.floorNote = "no visible window to copy";
    else if (result.kind == FrameKind::Window) result.floorUs = windowCopyFloorUs(window, kFloorRepetitions);
    else result.floorUs = glSwapFloorUs(window, kFloorRepetitions);
    if (window && result.floorUs < 0) result.floorNote = "no GL context on the module's window";
  }
  std::vector<double> times;
  times.reserve(renders);
  LARGE_INTEGER before, after;
  double cpuStart = threadCpuSeconds();
  for (int i = 0; i < renders; ++i) {
    fillVisData(module, blocks[i % kDistinctBlocks]);  // Tunavo's work, not the module's
    player.setPosition(i * 25);   // the song plays on, one 25 ms block per render
    QueryPerformanceCounter(&before);
    module->render(module);
    QueryPerformanceCounter(&after);
    times.push_back(elapsedUs(before, after));
    session.pumpMessages();
  }
  double cpu = threadCpuSeconds() - cpuStart;
  session.quit();

  std::sort(times.begin(), times.end());
  result.renders = renders;
  result.medianUs = times[times.size() / 2];
  result.p99Us = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  result.cpuUsPerRender = cpu * 1e6 / renders;
  return result;
}

}  // namespace

bool benchLibrary(const std::string& path, Player& player, int renders,
                  std::vector<BenchResult>* results, std::string* error) {
  VisLibrary library;
  if (!library.load(path, error)) return false;
  // The song's path in the title, as for validation; ./run bench puts
  // lyrics for it beside the copies.
  player.setTitle(songBeside(path, "bench.mp3"));
  const size_t slash = path.find_last_of("\\/");
  for (VisModule* module : library.modules()) {
    results->push_back(benchModule(library, module, player, std::max(renders, 1)));
    results->back().file = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return true;
}

std::string formatBenchTable(const std::vector<BenchResult>& results) {
  std::string table =
      "library / module                                 renders  median us  p99 us  floor us"
      "  ratio        cpu us    fps\n";
  std::string notes;
  char line[512];
  for (const BenchResult& r : results) {
    std::string name = r.library + " / " + r.module;
    if (r.initResult != 0) {
      snprintf(line, sizeof line, "%-48.48s init failed (%d)\n", name.c_str(), r.initResult);
      table += line;
      continue;
    }
    char floor[16] = "-", ratio[24] = "-", fps[16] = "-";
    if (r.floorUs > 0) {
      snprintf(floor, sizeof floor, "%.1f", r.floorUs);
      snprintf(ratio, sizeof ratio, "%.1fx floor", r.medianUs / r.floorUs);
    }
    // A full-screen or 3D module's frame is the whole picture: its rate is the figure users see.
    if (r.kind != FrameKind::Window && r.medianUs > 0)
      snprintf(fps, sizeof fps, "%.0f", 1e6 / r.medianUs);
    snprintf(line, sizeof line, "%-48.48s %7d %10.1f %7.1f %9s  %-12s %7.1f %6s\n", name.c_str(),
             r.renders, r.medianUs, r.p99Us, floor, ratio, r.cpuUsPerRender, fps);
    table += line;
    if (!r.floorNote.empty()) notes += "  no floor for " + name + ": " + r.floorNote + "\n";
  }
  return table + notes;
}

const char* frameKindName(FrameKind kind) {
  switch (kind) {
    case FrameKind::Window: return "GDI";
    case FrameKind::FullScreen: return "DirectDraw";
    case FrameKind::OpenGl: return "OpenGL";
    case FrameKind::Glide: return "Glide";
  }
  return "?";
}

std::string formatBenchTsv(const std::vector<BenchResult>& results) {
  // Names hold no tabs or line ends of their own; any that did would shift
  // the columns, so they become spaces.
  auto field = [](std::string text) {
    for (char& c : text)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
  };
  std::string tsv = "file\tlibrary\tmodule\tapi\trenders\tmedian_us\tp99_us\tfloor_us\tinit\n";
  char numbers[160];
  for (const BenchResult& r : results) {
    char floor[32] = "";
    if (r.floorUs > 0) snprintf(floor, sizeof floor, "%.1f", r.floorUs);
    snprintf(numbers, sizeof numbers, "%d\t%.1f\t%.1f\t%s\t%d", r.renders, r.medianUs, r.p99Us, floor,
             r.initResult);
    tsv += field(r.file) + "\t" + field(r.library) + "\t" + field(r.module) + "\t" +
           frameKindName(r.kind) + "\t" + numbers + "\n";
  }
  return tsv;
}

std::string direct3dRenderer() {
  char value[64] = "";
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Wine\\Direct3D", "renderer", RRF_RT_REG_SZ,
                   NULL, value, &size) != ERROR_SUCCESS)
    return "default";
  return value;
}
