/*
 * Carries one DSP module through a script and answers with an exit code, 0 or 1. The script is
 * parsed before the library is loaded, so a script that does not parse ends the run before the
 * module is touched. Once init and the first reset have succeeded, the steps share one session and
 * one sound buffer; each Frames step appends to that buffer, and whatever it holds at the end
 * becomes a single WAV file.
 */
#include "dsp_run.h"

#include <cstdio>
#include <fstream>

#include "dsp_library.h"
#include "dsp_wav.h"
#include "player.h"
#include "script.h"
#include "snapshot.h"

namespace {

struct WindowSearch {
  HWND except;
  HWND found;
};

// EnumWindows goes on while this returns TRUE and stops at FALSE, so the first window that passes
// the tests is the one kept in the search record.
BOOL CALLBACK takeModuleWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || window == search->except || !IsWindowVisible(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write((const char*)bytes.data(), bytes.size());
  return (bool)file;
}

// The folder is cut off first, so a dot in a folder name cannot shorten the result:
// "C:\my.dsp\echo.dll" becomes "echo". Only the last extension is dropped.
std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void waitPumping(int ms) {
  DWORD start = GetTickCount();
  // The unsigned difference stays right when GetTickCount wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  while ((int)(GetTickCount() - start) < ms) {
    pumpThreadMessages();
    MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
  }
}

bool runStep(const ScriptStep& s, const ScriptRun& run, const PcmSource& source,
             DspSession& session, HWND player, std::vector<int16_t>* sound) {
  switch (s.kind) {
    case StepKind::Frames:
      // Only zero is told apart here: any other blocksPerSecond gives the real-time pace of feed,
      // whatever its value.
      session.feed(source, s.number, run.blocksPerSecond == 0, sound);
      return true;
    case StepKind::Wait:
      waitPumping(s.number);
      return true;
    case StepKind::Configure:
      session.configure();
      return true;
    case StepKind::Snapshot: {
      // The module's window may have just been drawn: let it settle.
      waitPumping(200);
      HWND window = dspModuleWindow(player);
      std::string path = run.outDir + "\\" + s.text, error;
      if (!window || !snapshotWindow(window, path, &error)) {
        fprintf(stderr, "host: snapshot %s: %s\n", s.text.c_str(),
                window ? error.c_str() : "no window");
        return false;
      }
      printf("host: wrote %s\n", path.c_str());
      return true;
    }
    case StepKind::Title:
    case StepKind::Path:
    case StepKind::State:
    case StepKind::Position:
    case StepKind::Size:
      return true;
    default:
      fprintf(stderr, "host: this step is not for a DSP module\n");
      return false;
  }
}

}  // namespace

HWND dspModuleWindow(HWND except) {
  WindowSearch search = {except, NULL};
  EnumWindows(takeModuleWindow, (LPARAM)&search);
  return search.found;
}

int runDspScript(const ScriptRun& run, const std::string& scriptText, const PcmSource& source,
                 Player& player) {
  std::vector<ScriptStep> steps;
  std::string error;
  if (!parseScript(scriptText, &steps, &error)) {
    fprintf(stderr, "host: %s\n", error.c_str());
    return 1;
  }
  // 30 * 44100 / 576 rounds down to 2296 blocks, just under 30 seconds at 44100 Hz, fed after the
  // script's own steps.
  if (run.interactive) steps.push_back({StepKind::Frames, 30 * 44100 / kDspBlockFrames, ""});
  DspLibrary library;
  if (!library.load(run.libraryPath, &error) || run.moduleIndex < 0 ||
      run.moduleIndex >= (int)library.modules().size()) {
    fprintf(stderr, "host: %s\n", error.empty() ? "no such module" : error.c_str());
    return 1;
  }
  DspSession session(library.modules()[run.moduleIndex], player.window(), library.instance());
  int result = session.init();
  if (result != 0) {
    fprintf(stderr, "host: init returned %d\n", result);
    return 1;
  }
  pumpThreadMessages();
  result = session.reset();
  if (result != 0) {
    // A module whose first reset failed gets no further call.
    fprintf(stderr, "host: reset returned %d\n", result);
    return 1;
  }
  std::vector<int16_t> sound;
  bool ok = true;
  for (const ScriptStep& s : steps) {
    // A failed step ends the loop but not the function: processEnd and quit still run, and the
    // sound gathered so far is still written.
    if (!(ok = runStep(s, run, source, session, player.window(), &sound))) break;
  }
  session.processEnd();
  session.quit();
  pumpThreadMessages();
  if (!sound.empty()) {
    std::string path = run.outDir + "\\" + baseName(run.libraryPath) + ".wav";
    if (writeFile(path, encodeWav16(sound, source.channels, source.sampleRate)))
      printf("host: wrote %s\n", path.c_str());
    else
      fprintf(stderr, "host: cannot write %s\n", path.c_str()), ok = false;
  }
  return ok ? 0 : 1;
}
