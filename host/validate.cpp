#include "validate.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis.h"
#include "dsp_validate.h"
#include "player.h"
#include "resource_tracker.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"

namespace {

// EnumChildWindows callback: appends each window to the std::vector<HWND>
// whose address is `list`.
BOOL CALLBACK collectChildWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

const int kDefaultRenders = 120;

// The child's end of the parent's heartbeat event, when it has a parent.
HANDLE gHeartbeat;

struct Feed {
  const char* name;
  std::unique_ptr<BlockSource> (*make)(int channels);
};

std::unique_ptr<BlockSource> silence(int channels) { return makeSilenceSource(channels); }
std::unique_ptr<BlockSource> fullScale(int channels) { return makeFullScaleSource(channels); }
std::unique_ptr<BlockSource> noise(int channels) { return makeNoiseSource(channels, 1234u); }

std::string summarise(const std::string& report);

struct DisplayMode {
  DWORD width = 0, height = 0, bits = 0;
  bool operator!=(const DisplayMode& o) const {
    return width != o.width || height != o.height || bits != o.bits;
  }
  std::string text() const {
    return std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits);
  }
};

// A full-screen module changes the display mode; the user expects the desktop
// back as it was once the module has quit.
DisplayMode currentDisplayMode() {
  DEVMODEA mode = {};
  mode.dmSize = sizeof mode;
  DisplayMode current;
  if (EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode))
    current = {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel};
  return current;
}

const Feed kFeeds[] = {{"silence", silence}, {"full scale", fullScale}, {"noise", noise}};

class Validator {
 public:
  Validator(VisLibrary& library, Player& player, ResourceTracker& tracker, int renders)
      : library_(library), player_(player), tracker_(tracker), renders_(renders) {}

  void checkHeader();
  // The module's cycles, then its verdict line.
  void soakModule(int index, VisModule* module, int cycles);
  int failures() const { return failures_; }

 private:
  enum Ending { QuitOnce, QuitTwice, CloseMidRun };
  void run(VisModule* module, int channels, const Feed& feed, Ending ending);
  bool renderMany(VisSession& session, BlockSource& source, int count, std::string* why);
  bool closeModuleWindows();
  bool checkRecord(VisModule* module);
  void checkModule(VisModule* module);
  void report(const std::string& what, const std::string& why);

  VisLibrary& library_;
  Player& player_;
  ResourceTracker& tracker_;
  int renders_;
  int failures_ = 0;
  // Past the first cycle only failures are printed: a thousand cycles of
  // "ok" lines would bury them.
  int cycle_ = 1;
  int runs_ = 0;
};

void Validator::report(const std::string& what, const std::string& why) {
  ++runs_;
  if (why.empty()) {
    if (cycle_ == 1) printf("  ok    %s\n", what.c_str());
  } else {
    const std::string when = cycle_ > 1 ? " (cycle " + std::to_string(cycle_) + ")" : "";
    printf("  FAIL  %s%s: %s\n", what.c_str(), when.c_str(), why.c_str());
    ++failures_;
  }
  fflush(stdout);
  validationHeartbeat();
}

void Validator::checkHeader() {
  const VisHeader* header = library_.header();
  std::string why;
  int count = (int)library_.modules().size();
  if (!header->description) why = "header description is null";
  else if (count == 0) why = "moduleAt(0) is null";
  else if (header->moduleAt(-1)) why = "moduleAt(-1) is not null";
  else if (header->moduleAt(count)) why = "moduleAt(count) is not null";
  else if (header->moduleAt(0x7fffffff)) why = "moduleAt(INT_MAX) is not null";
  report("header and moduleAt", why);
}

bool Validator::renderMany(VisSession& session, BlockSource& source, int count,
                           std::string* why) {
  AnalysisBlock block;
  for (int i = 0; i < count; ++i) {
    source.next(block);
    int result = session.render(block);
    if (result != 0) {
      *why = "render returned " + std::to_string(result) + " at call " + std::to_string(i + 1);
      return false;
    }
    session.pumpMessages();
  }
  return true;
}

// True when a closed window has a procedure of the module's, which then asks
// to stop: its class is the library's, or the user sees it. A window of the
// system's list-box class (songtext's list) has none, and closing it leaves
// the run going; the thread's hidden system windows have none either.
bool Validator::closeModuleWindows() {
  std::vector<HWND> windows = threadWindows(GetCurrentThreadId());
  // A module set into the player's own window (needlemeter) has a child
  // window there rather than a top-level one.
  EnumChildWindows(player_.window(), collectChildWindow, (LPARAM)&windows);
  bool ownProcedure = false;
  for (HWND window : windows) {
    if (window == player_.window() || !IsWindow(window)) continue;
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    bool libraryClass =
        GetClassLongPtrA(window, GCLP_HMODULE) == (ULONG_PTR)library_.instance();
    if (libraryClass || (IsWindowVisible(window) && lstrcmpiA(name, "ListBox") != 0))
      ownProcedure = true;
    SendMessageA(window, WM_CLOSE, 0, 0);
  }
  return ownProcedure;
}

void Validator::run(VisModule* module, int channels, const Feed& feed, Ending ending) {
  static const char* kEndings[] = {"quit", "quit twice", "window closed mid-run"};
  std::string what = std::string(module->description) + ", " + std::to_string(channels) +
                     " channel(s), " + feed.name + ", " + kEndings[ending];
  std::string why;
  tracker_.clear();
  DisplayMode found = currentDisplayMode();
  VisSession session(module, player_.window(), library_.instance());
  auto source = feed.make(channels);
  int result = session.init(channels);
  if (result != 0) {
    report(what, "init returned " + std::to_string(result));
    return;
  }
  session.pumpMessages();
  bool rendered = true;
  if (ending == CloseMidRun) {
    rendered = renderMany(session, *source, renders_ / 2, &why);
    bool asksToStop = closeModuleWindows();
    if (rendered && !session.pumpMessages() && asksToStop)
      why = "closing the window posted no quit message";
    // Tunavo may still render until it calls quit.
    if (rendered && why.empty()) rendered = renderMany(session, *source, renders_ / 2, &why);
  } else {
    rendered = renderMany(session, *source, renders_, &why);
  }
  session.quit();
  if (ending == QuitTwice) session.quit();
  session.pumpMessages();
  if (why.empty()) why = summarise(tracker_.report());
  DisplayMode left = currentDisplayMode();
  if (left != found) {
    if (!why.empty()) why += "\n          ";
    why += "display mode left at " + left.text() + ", was " + found.text() + " before init";
  }
  report(what, why);
}

bool Validator::checkRecord(VisModule* module) {
  std::string why;
  if (!module->description) why = "description is null";
  else if (!module->configure || !module->init || !module->render || !module->quit)
    why = "a function pointer is null";
  else if (module->spectrumChannels < 0 || module->spectrumChannels > 2 ||
           module->waveformChannels < 0 || module->waveformChannels > 2)
    why = "channel counts outside 0..2";
  report(std::string("record of ") + (module->description ? module->description : "?"), why);
  return why.empty();
}

void Validator::soakModule(int index, VisModule* module, int cycles) {
  const int failedBefore = failures_;
  cycle_ = 1;
  const bool recordOk = checkRecord(module);
  const DWORD start = GetTickCount();
  int done = 0;
  int runsPerCycle = 0;
  SoakProgress progress(cycles);
  for (cycle_ = 1; recordOk && cycle_ <= cycles && failures_ == failedBefore; ++cycle_) {
    const int runsBefore = runs_;
    checkModule(module);
    runsPerCycle = runs_ - runsBefore;
    ++done;
    if (failures_ == failedBefore) {
      const std::string grew = progress.cycleEnded(done);
      if (!grew.empty()) report(std::string(module->description) + ", the soak", grew);
    }
  }
  const double seconds = (GetTickCount() - start) / 1000.0;
  const char* name = module->description ? module->description : "?";
  if (failures_ == failedBefore) {
    printf("module %d \"%s\": PASSED, %d cycle(s) of %d runs, %.2f s per cycle\n", index, name,
           done, runsPerCycle, done ? seconds / done : 0.0);
  } else if (done == 0) {
    printf("module %d \"%s\": FAILED, its record\n", index, name);
  } else {
    printf("module %d \"%s\": FAILED in cycle %d of %d, after %.1f s\n", index, name, done,
           cycles, seconds);
  }
  fflush(stdout);
}

void Validator::checkModule(VisModule* module) {
  // Every run starts from the previous one's state: init after quit is
  // exercised by the order itself.
  for (int channels = 1; channels <= 2; ++channels) {
    for (const Feed& feed : kFeeds) run(module, channels, feed, QuitOnce);
  }
  run(module, 2, kFeeds[2], QuitTwice);
  run(module, 2, kFeeds[1], CloseMidRun);
  run(module, 1, kFeeds[0], QuitOnce);
}

// The tracker's report, one line per handle, cut to a readable size.
std::string summarise(const std::string& report) {
  const int kShown = 4;
  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = report.find('\n', start)) != std::string::npos) {
    lines.push_back(report.substr(start, end - start));
    start = end + 1;
  }
  if (start < report.size()) lines.push_back(report.substr(start));
  if (lines.empty()) return "";
  std::string text = std::to_string(lines.size()) + " object(s) not released";
  for (int i = 0; i < (int)lines.size() && i < kShown; ++i) text += "\n          " + lines[i];
  if ((int)lines.size() > kShown) {
    text += "\n          ... and " + std::to_string(lines.size() - kShown) + " more";
  }
  return text;
}

LONG WINAPI reportCrash(EXCEPTION_POINTERS* info) {
  printf("  FAIL  crashed: exception 0x%08lx at %p\n",
         (unsigned long)info->ExceptionRecord->ExceptionCode,
         info->ExceptionRecord->ExceptionAddress);
  fflush(stdout);
  ExitProcess(3);
}

}  // namespace

SoakProgress::SoakProgress(int cycles)
    : cycles_(cycles), every_(cycles >= 10 ? cycles / 10 : 0), lastTick_(GetTickCount()) {}

std::string SoakProgress::cycleEnded(int done) {
  if (every_ == 0 || (done % every_ != 0 && done != cycles_)) return "";
  const DWORD now = GetTickCount();
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  // Wine fills this from the system's own figures for the process: anonymous
  // resident memory plus swap, which is where a leaked heap block ends up.
  const unsigned long kb =
      GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)
          ? (unsigned long)(memory.PagefileUsage / 1024)
          : 0;
  printf("  cycle %d of %d: %.2f s per cycle, %lu KB private\n", done, cycles_,
         (now - lastTick_) / 1000.0 / (done - lastDone_), kb);
  fflush(stdout);
  lastTick_ = now;
  lastDone_ = done;
  // Measured from the first line on: the first tenth warms the heap up.
  if (firstDone_ == 0) {
    firstDone_ = done;
    firstKb_ = kb;
    return "";
  }
  if (done != cycles_ || cycles_ < kLeakCheckCycles || kb == 0 || firstKb_ == 0) return "";
  const double perCycle = (double(kb) - double(firstKb_)) / (done - firstDone_);
  if (perCycle <= kLeakPerCycleKb) return "";
  char why[160];
  snprintf(why, sizeof why, "private memory grew by %lu KB over cycles %d to %d (%.1f KB a cycle)",
           kb - firstKb_, firstDone_, done, perCycle);
  return why;
}

void validationHeartbeat() {
  if (gHeartbeat) SetEvent(gHeartbeat);
}

int runValidationChild(const std::string& libraryPath, const ValidationSettings& settings) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(reportCrash);
  gHeartbeat = (HANDLE)(uintptr_t)settings.heartbeat;
  const int renders = settings.renders;
  const int cycles = settings.cycles > 0 ? settings.cycles : 1;
  if (isDspValidationTarget(libraryPath))
    return runDspValidationChild(libraryPath, renders, cycles);
  printf("validating %s\n", libraryPath.c_str());
  VisLibrary library;
  std::string error;
  if (!library.load(libraryPath, &error)) {
    printf("  FAIL  %s\n", error.c_str());
    return 1;
  }
  if (settings.module >= (int)library.modules().size()) {
    printf("  FAIL  module %d: the library has %d module(s)\n", settings.module,
           (int)library.modules().size());
    return 1;
  }
  Player player;
  if (!player.create(GetModuleHandleA(NULL))) {
    printf("  FAIL  cannot create the host window\n");
    return 1;
  }
  // A song's path in the title, as Tunavo shows it when its title format
  // holds the file name: a module that follows the song finds no lyrics
  // there rather than stopping the run to ask the user for a file name.
  player.setTitle(songBeside(libraryPath, "validate.mp3"));
  ResourceTracker tracker;
  tracker.attach(library.instance());
  Validator validator(library, player, tracker, renders > 0 ? renders : kDefaultRenders);
  validator.checkHeader();
  const std::vector<VisModule*>& modules = library.modules();
  for (int index = 0; index < (int)modules.size(); ++index) {
    if (settings.module < 0 || settings.module == index)
      validator.soakModule(index, modules[index], cycles);
  }
  tracker.detach();
  player.destroy();
  printf("%s: %d failure(s)\n", validator.failures() ? "FAILED" : "PASSED", validator.failures());
  fflush(stdout);
  return validator.failures() ? 1 : 0;
}

int runValidation(const std::string& libraryPath, const ValidationSettings& settings) {
  char self[MAX_PATH];
  GetModuleFileNameA(NULL, self, MAX_PATH);
  // The child sets this after every run; a run that outlasts the limit
  // without it is a hang, however many cycles came before.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  HANDLE heartbeat = CreateEventA(&inherited, FALSE, FALSE, NULL);
  std::string command = std::string("\"") + self + "\" --validate-child \"" + libraryPath +
                        "\" --renders " + std::to_string(settings.renders) + " --cycles " +
                        std::to_string(settings.cycles) + " --module " +
                        std::to_string(settings.module) + " --heartbeat " +
                        std::to_string((unsigned long long)(uintptr_t)heartbeat);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!heartbeat ||
      !CreateProcessA(NULL, line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    const DWORD error = GetLastError();
    printf("FAILED: cannot start the validator process (error %lu)\n", (unsigned long)error);
    if (heartbeat) CloseHandle(heartbeat);
    return 1;
  }
  const DWORD limitMs = (DWORD)settings.runLimitSeconds * 1000;
  const HANDLE waits[2] = {process.hProcess, heartbeat};
  DWORD waited;
  while ((waited = WaitForMultipleObjects(2, waits, FALSE, limitMs)) == WAIT_OBJECT_0 + 1) {
  }
  CloseHandle(heartbeat);
  DWORD code = 1;
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 4);
    WaitForSingleObject(process.hProcess, 10000);
    printf("FAILED: hung: no run ended within %d s\n", settings.runLimitSeconds);
  } else {
    GetExitCodeProcess(process.hProcess, &code);
    if (code != 0 && code != 1) printf("FAILED: the validator process ended with code 0x%lx\n",
                                       (unsigned long)code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  fflush(stdout);
  return code == 0 ? 0 : 1;
}
