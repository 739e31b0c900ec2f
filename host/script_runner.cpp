#include "script_runner.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "player.h"
#include "script.h"
#include "snapshot.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"

namespace {

HWND moduleWindow(const VisThread& vis) { return visibleClientWindow(vis.windows()); }

// The module's own window by its title, the module's description: a Glide
// plug-in's thread also owns the board's screen window, which lies above it.
HWND titledModuleWindow(const VisThread& vis) {
  if (!vis.session()) return NULL;
  const char* description = vis.session()->module()->description;
  for (HWND window : vis.windows()) {
    char title[256];
    if (IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) &&
        description && strcmp(title, description) == 0)
      return window;
  }
  return NULL;
}

void pressKey(HWND window, int code) {
  UINT scan = MapVirtualKeyA(code, 0);
  LPARAM down = 1 | (LPARAM(scan) << 16);
  LPARAM up = down | (LPARAM(1) << 30) | (LPARAM(1) << 31);
  PostMessageA(window, WM_KEYDOWN, code, down);
  PostMessageA(window, WM_KEYUP, code, up);
}

// Finds a dialog or message box that the visualisation thread opened.
HWND findDialog(const VisThread& vis) {
  for (HWND window : vis.windows()) {
    char name[32];
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0) return window;
  }
  return NULL;
}

class Runner {
 public:
  Runner(const ScriptRun& run, BlockSource& source, Player& player)
      : run_(run), source_(source), player_(player) {}

  bool step(const ScriptStep& s);
  VisThread vis;

 private:
  bool snapshot(HWND window, const std::string& file, bool withAttached = false);
  bool snapshotScreen(const std::string& file);
  void stopIfAsked();

  const ScriptRun& run_;
  BlockSource& source_;
  Player& player_;
};

void Runner::stopIfAsked() {
  vis.call([] {});
  if (vis.running() && vis.quitPosted()) {
    printf("host: the module asked to stop; calling quit\n");
    vis.stop();
  }
}

bool Runner::snapshot(HWND window, const std::string& file, bool withAttached) {
  std::string path = run_.outDir + "\\" + file, error;
  bool written = window && (withAttached ? snapshotWithAttached(window, path, &error)
                                         : snapshotWindow(window, path, &error));
  if (!written) {
    fprintf(stderr, "host: snapshot %s: %s\n", file.c_str(), window ? error.c_str() : "no window");
    return false;
  }
  printf("host: wrote %s\n", path.c_str());
  return true;
}

// The window where our glide2x.dll shows the board's screen, in this process.
HWND boardScreen() {
  HWND window = NULL;
  while ((window = FindWindowExA(NULL, window, "Glide2xScreen", NULL)) != NULL) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return window;
  }
  return NULL;
}

bool Runner::snapshotScreen(const std::string& file) {
  // A full-screen module's finished frames reach the screen only while its
  // thread waits for messages, and a read can catch one half drawn: so pump
  // before each read, and keep the first picture that two reads agree on.
  const int kReads = 8;
  WindowPixels pixels;
  std::string path = run_.outDir + "\\" + file, error;
  if (!readSettledScreen(
          [this] {
            vis.pumpNow();
            waitPumpingFor(30);
          },
          kReads, &pixels)) {
    // Other programs on a shared screen may never hold still; the last read
    // is still the module's picture, so it is kept, with a word about it.
    if (pixels.width <= 0) {
      fprintf(stderr, "host: snapshot-screen %s: cannot read the screen\n", file.c_str());
      return false;
    }
    fprintf(stderr, "host: snapshot-screen %s: the screen kept changing over %d reads;"
            " keeping the last\n", file.c_str(), kReads);
  }
  if (!writePng(pixels, path, &error)) {
    fprintf(stderr, "host: snapshot-screen %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  printf("host: wrote %s\n", path.c_str());
  return true;
}

bool Runner::step(const ScriptStep& s) {
  switch (s.kind) {
    case StepKind::Frames:
      if (vis.running()) {
        vis.renderFrames(source_, s.number, run_.blocksPerSecond, &player_);
        stopIfAsked();
      }
      return true;
    case StepKind::Key:
      if (HWND window = moduleWindow(vis)) pressKey(window, s.number);
      stopIfAsked();
      return true;
    case StepKind::Close:
      if (HWND window = moduleWindow(vis)) SendMessageA(window, WM_CLOSE, 0, 0);
      stopIfAsked();
      return true;
    case StepKind::Configure: {
      if (!vis.running()) return true;
      vis.begin([this] { vis.session()->configure(); });
      HWND dialog = NULL;
      for (int i = 0; i < 100 && !dialog; ++i) {
        waitPumpingFor(20);
        dialog = findDialog(vis);
      }
      if (dialog) {
        waitPumpingFor(200);
        snapshot(dialog, "configure.png");
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      }
      vis.finish();
      return dialog != NULL;
    }
    case StepKind::Title: {
      PlayerTitle title = player_.title();
      title.track = s.text;
      title.showPath = false;
      player_.setTitle(title);
      return true;
    }
    case StepKind::Path: {
      PlayerTitle title = player_.title();
      // A bare file name is a song beside the plug-in, where a demo's files go.
      title.path = s.text.find(":\\") == std::string::npos
                       ? songBeside(run_.libraryPath, s.text).path
                       : s.text;
      title.showPath = true;
      player_.setTitle(title);
      return true;
    }
    case StepKind::State:
      player_.setPlayState(s.text == "playing" ? PlayState::Playing
                           : s.text == "paused" ? PlayState::Paused
                                                : PlayState::Stopped);
      return true;
    case StepKind::Position:
      player_.setPosition(s.number);
      return true;
    case StepKind::Size:
      player_.setSize(s.text == "double" ? PlayerSize::Double
                      : s.text == "rollup" ? PlayerSize::RolledUp
                                           : PlayerSize::Normal);
      waitPumpingFor(50);
      return true;
    case StepKind::Snapshot:
      return snapshot(moduleWindow(vis), s.text);
    case StepKind::SnapshotHost:
      // With the windows glued to it, as the user sees the player.
      return snapshot(player_.window(), s.text, true);
    case StepKind::SnapshotScreen:
      return snapshotScreen(s.text);
    case StepKind::SnapshotBoard:
      // The last swap reaches the window while the visualisation thread pumps.
      vis.pumpNow();
      waitPumpingFor(50);
      return snapshot(boardScreen(), s.text);
    case StepKind::SnapshotTitled:
      return snapshot(titledModuleWindow(vis), s.text);
    case StepKind::Wait:
      waitPumpingFor(s.number);
      return true;
  }
  return false;
}

}  // namespace

int runScript(const ScriptRun& run, const std::string& scriptText, BlockSource& source,
              Player& player) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!parseScript(scriptText, &steps, &error)) {
    fprintf(stderr, "host: script %s\n", error.c_str());
    return 1;
  }
  VisLibrary library;
  if (!library.load(run.libraryPath, &error)) {
    fprintf(stderr, "host: %s\n", error.c_str());
    return 1;
  }
  if (run.moduleIndex < 0 || run.moduleIndex >= (int)library.modules().size()) {
    fprintf(stderr, "host: no module %d in %s\n", run.moduleIndex, run.libraryPath.c_str());
    return 1;
  }
  VisModule* module = library.modules()[run.moduleIndex];
  printf("host: %s / %s\n", library.header()->description, module->description);

  Runner runner(run, source, player);
  int initResult = runner.vis.start(module, player.window(), library.instance(), run.channels);
  if (initResult != 0) {
    fprintf(stderr, "host: init returned %d\n", initResult);
    runner.vis.stop(false);
    return 1;
  }
  bool ok = true;
  if (run.interactive) {
    runner.vis.runFree(source, run.blocksPerSecond > 0 ? run.blocksPerSecond : 40, &player);
  }
  for (const ScriptStep& s : steps) ok = runner.step(s) && ok;
  // What the scripted renders cost, for the demo's gallery: the same wall
  // time of one render call that --bench measures, on whatever the script fed.
  std::vector<double> times = runner.vis.renderTimesUs();
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    printf("host: render cost: median %.1f us, p99 %.1f us over %zu renders\n", times[times.size() / 2],
           times[std::min(times.size() - 1, times.size() * 99 / 100)], times.size());
  }
  runner.vis.stop();
  return ok ? 0 : 1;
}
