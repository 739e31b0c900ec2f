// The stand-in host: plays Tunavo's part for our plug-ins.
//
//   host --plugin DLL [--module N] [--wav FILE] [--script FILE | --steps "a; b"]
//        [--out DIR] [--fast] [--channels 1|2]
//        Without a script: runs the module interactively until it asks to stop.
//        A DSP library processes the sound instead and leaves OUT/NAME.wav.
//   host --configure DLL [--module N]
//   host --list DLL
//   host --bench DLL|DIR [--renders N] [--size normal|double] [--tsv FILE]
//        --tsv also writes the figures to FILE, one tab-separated line a module
//   host --validate DLL [--module N] [--renders N] [--cycles N] [--run-limit SECONDS]
//        Without --module: every module of the library, one after another.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "bench.h"
#include "dsp_library.h"
#include "dsp_run.h"
#include "player.h"
#include "script_runner.h"
#include "validate.h"
#include "vis_library.h"

namespace {

// Zero in renders or channels means not given: the benchmark then takes 2000 renders, and a
// visualisation run takes the channel count of its source.
struct Options {
  std::string mode, target, wav, script, steps, out = ".", size = "normal", tsv;
  int module = 0, renders = 0, channels = 0;
  bool fast = false;
  ValidationSettings validation;
};

bool parseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop does not
    // read it as an option. False when the command line ends first.
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    // Text that is no number becomes 0 through atoi, which options with a "> 0" test refuse and
    // --renders treats as not given.
    auto number = [&](int* into) {
      std::string text;
      if (!value(&text)) return false;
      *into = atoi(text.c_str());
      return true;
    };
    bool ok = true;
    if (a == "--plugin" || a == "--configure" || a == "--list" || a == "--bench" ||
        a == "--validate" || a == "--validate-child") {
      // The mode is the option's name without its dashes, so "--bench" becomes "bench", which main
      // compares. When several modes are given, the last one wins.
      o->mode = a.substr(2);
      ok = value(&o->target);
    } else if (a == "--module") {
      ok = number(&o->module);
      // Copied only when the option is present, so validation.module otherwise keeps its own
      // default and "no module named" stays distinct from module 0.
      o->validation.module = o->module;
    }
    else if (a == "--renders") ok = number(&o->renders);
    else if (a == "--cycles") ok = number(&o->validation.cycles) && o->validation.cycles > 0;
    else if (a == "--run-limit")
      ok = number(&o->validation.runLimitSeconds) && o->validation.runLimitSeconds > 0;
    else if (a == "--heartbeat") {
      std::string text;
      ok = value(&text);
      // Parsed as an unsigned 64-bit value, wider than the int that number() can hold.
      o->validation.heartbeat = strtoull(text.c_str(), nullptr, 10);
    }
    else if (a == "--channels") ok = number(&o->channels);
    else if (a == "--wav") ok = value(&o->wav);
    else if (a == "--script") ok = value(&o->script);
    else if (a == "--steps") ok = value(&o->steps);
    else if (a == "--out") ok = value(&o->out);
    else if (a == "--tsv") ok = value(&o->tsv);
    else if (a == "--size") ok = value(&o->size) && (o->size == "normal" || o->size == "double");
    else if (a == "--fast") o->fast = true;
    else ok = false;
    if (!ok) {
      fprintf(stderr, "host: bad argument %s\n", a.c_str());
      return false;
    }
  }
  // Options without a mode fail with no message of their own; main prints the usage in either
  // case.
  return !o->mode.empty();
}

// Binary mode keeps the bytes as they are on disk, without line-end translation. An empty file
// counts as read and gives no bytes; when the open fails, *bytes is left alone.
bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<std::string> libraryFiles(const std::string& target) {
  DWORD attributes = GetFileAttributesA(target.c_str());
  // A path that does not exist is handed back like a file, so that loading it reports the error
  // instead of the list coming out empty.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {target};
  }
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((target + "\\*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    std::string path = target + "\\" + found.cFileName;
    // Other DLLs in the folder are passed over without a message. Subfolders are not searched.
    if (isVisLibrary(path)) files.push_back(path);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

// Needs no player window, since it reads descriptions without starting a module; main calls it
// before creating one.
int runList(const Options& o) {
  VisLibrary library;
  std::string error;
  if (!library.load(o.target, &error)) {
    fprintf(stderr, "host: %s\n", error.c_str());
    return 1;
  }
  printf("%s\n", library.header()->description);
  for (size_t i = 0; i < library.modules().size(); ++i) {
    printf("  %zu: %s\n", i, library.modules()[i]->description);
  }
  return 0;
}

int runBench(const Options& o, Player& player) {
  // The renderer decides what a DirectDraw frame costs, floor included.
  printf("Direct3D renderer: %s\n", direct3dRenderer().c_str());
  // Modules glued to the player draw at twice the scale when it is doubled.
  if (o.size == "double") {
    // Set before the first module is measured, so the whole table is taken at one size.
    player.setSize(PlayerSize::Double);
    printf("player window at double size\n");
  }
  std::vector<BenchResult> results;
  for (const std::string& file : libraryFiles(o.target)) {
    std::string error;
    // A library that fails to load is reported and the rest are still measured. The exit code is 0
    // as soon as one module has a row, even one whose init failed.
    if (!benchLibrary(file, player, o.renders > 0 ? o.renders : 2000, &results, &error)) {
      fprintf(stderr, "host: %s\n", error.c_str());
    }
  }
  printf("%s", formatBenchTable(results).c_str());
  fflush(stdout);
  if (!o.tsv.empty()) {
    // Binary, so that lines end in a bare newline on Windows too.
    std::ofstream out(o.tsv, std::ios::binary);
    out << formatBenchTsv(results);
    if (!out) {
      fprintf(stderr, "host: cannot write %s\n", o.tsv.c_str());
      return 1;
    }
  }
  return results.empty() ? 1 : 0;
}

// A DSP library gets the demo signal (or the WAV file) as sound to process.
int runDspPlugin(const Options& o, const std::string& scriptText, Player& player) {
  PcmSource pcm = demoPcm();
  if (!o.wav.empty()) {
    std::vector<uint8_t> bytes;
    WavInfo info;
    std::string error;
    // error stays empty when the file cannot be read, so the message then names just the path; a
    // parsing failure adds its reason.
    if (!readFile(o.wav, &bytes) || !parseWav(bytes.data(), bytes.size(), &info, &error)) {
      fprintf(stderr, "host: cannot read %s %s\n", o.wav.c_str(), error.c_str());
      return 1;
    }
    // Held by a shared pointer because the reading function outlives this block and may be copied;
    // its copies then share one set of samples.
    auto frames = std::make_shared<std::vector<int16_t>>(
        decodeWavFrames(bytes.data(), bytes.size(), info));
    int channels = info.channels;
    pcm.channels = channels;
    pcm.sampleRate = info.sampleRate;
    pcm.read = [frames, channels](int64_t first, int16_t* out, size_t count) {
      size_t total = frames->size() / channels;
      for (size_t f = 0; f < count; ++f) {
        // The sound repeats from its start when it runs out: with 1000 frames, first 990 and f 15
        // read frame 5. A WAV without frames gives silence, and the test on total keeps the
        // remainder from dividing by zero.
        size_t at = total ? (size_t)((first + f) % total) : 0;
        for (int c = 0; c < channels; ++c) out[f * channels + c] = total ? (*frames)[at * channels + c] : 0;
      }
    };
  }
  ScriptRun run;
  run.libraryPath = o.target;
  run.moduleIndex = o.module;
  run.outDir = o.out;
  run.blocksPerSecond = o.fast ? 0 : 40;
  // Decided by the text, not by the option, so an empty script file also runs interactively.
  run.interactive = scriptText.empty();
  return runDspScript(run, scriptText, pcm, player);
}

// A script file takes precedence over --steps. Success is told through *ok because empty text is a
// valid answer, meaning an interactive run.
std::string readScriptText(const Options& o, bool* ok) {
  *ok = true;
  if (o.script.empty()) return o.steps;
  std::ifstream in(o.script);
  if (!in) {
    fprintf(stderr, "host: cannot read %s\n", o.script.c_str());
    *ok = false;
    return std::string();
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int runPlugin(const Options& o, Player& player) {
  // The library itself decides the path, not an option: a DSP library processes sound, and
  // anything else goes on as a visualisation.
  if (isDspLibrary(o.target)) {
    bool ok;
    std::string scriptText = readScriptText(o, &ok);
    return ok ? runDspPlugin(o, scriptText, player) : 1;
  }
  std::unique_ptr<BlockSource> source;
  if (!o.wav.empty()) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The bytes are moved into the source and must not be used afterwards. A failed read leaves
    // source null, so both failures meet in the check below.
    if (!readFile(o.wav, &bytes)) error = "cannot read " + o.wav;
    else source = makeWavSource(std::move(bytes), &error);
    if (!source) {
      fprintf(stderr, "host: %s\n", error.c_str());
      return 1;
    }
  } else {
    source = makeDemoSource();
  }
  std::string scriptText = o.steps;
  if (!o.script.empty()) {
    std::ifstream in(o.script);
    if (!in) {
      fprintf(stderr, "host: cannot read %s\n", o.script.c_str());
      return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    scriptText = buffer.str();
  }
  ScriptRun run;
  run.libraryPath = o.target;
  run.moduleIndex = o.module;
  run.outDir = o.out;
  // 40 blocks a second is one every 25 ms; --fast passes 0 instead.
  run.blocksPerSecond = o.fast ? 0 : 40;
  run.channels = o.channels > 0 ? o.channels : source->channels();
  run.interactive = scriptText.empty();
  // The source goes by reference and is owned here, so it lives until the script has ended.
  return runScript(run, scriptText, *source, player);
}

int runConfigure(const Options& o, Player& player) {
  if (isDspLibrary(o.target)) {
    DspLibrary dsp;
    std::string error;
    // The order matters: modules() is looked at only after a successful load. An empty error then
    // means the index was out of range, as with --module 2 on a library of two modules.
    if (!dsp.load(o.target, &error) || o.module < 0 || o.module >= (int)dsp.modules().size()) {
      fprintf(stderr, "host: %s\n", error.empty() ? "no such module" : error.c_str());
      return 1;
    }
    DspModule* module = dsp.modules()[o.module];
    // The window and instance are filled in before the call, because configure receives nothing
    // but the module record.
    module->parentWindow = (HWND__*)player.window();
    module->dllInstance = (HINSTANCE__*)dsp.instance();
    module->configure(module);
    return 0;
  }
  VisLibrary library;
  std::string error;
  if (!library.load(o.target, &error) || o.module < 0 ||
      o.module >= (int)library.modules().size()) {
    fprintf(stderr, "host: %s\n", error.empty() ? "no such module" : error.c_str());
    return 1;
  }
  VisModule* module = library.modules()[o.module];
  module->parentWindow = player.window();
  module->dllInstance = library.instance();
  // A negative result from a visualisation's configure becomes exit code 1, while the DSP branch
  // above returns 0 whatever its configure gives.
  return module->configure(module) >= 0 ? 0 : 1;
}

}  // namespace

// Exit code 2 means a bad command line; 1 means that the chosen mode failed.
int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, &o)) {
    fprintf(stderr,
            "usage: host --plugin DLL [--module N] [--wav FILE] [--script FILE | --steps S]"
            " [--out DIR] [--fast]\n"
            "       host --configure DLL [--module N] | --list DLL"
            " | --bench DLL|DIR [--size normal|double] [--tsv FILE]\n"
            "       host --validate DLL [--module N] [--renders N] [--cycles N] [--run-limit SECONDS]\n");
    return 2;
  }
  if (o.mode == "list") return runList(o);
  // --renders is kept in Options for the benchmark and copied here for validation. Both validation
  // modes return before the player below is created; the DSP checks open one of their own.
  o.validation.renders = o.renders;
  if (o.mode == "validate") return runValidation(o.target, o.validation);
  if (o.mode == "validate-child") return runValidationChild(o.target, o.validation);

  Player player;
  if (!player.create(GetModuleHandleA(NULL))) {
    fprintf(stderr, "host: cannot create the main window\n");
    return 1;
  }
  int result = 1;
  if (o.mode == "bench") result = runBench(o, player);
  else if (o.mode == "plugin") result = runPlugin(o, player);
  else if (o.mode == "configure") result = runConfigure(o, player);
  // Comes after the mode has returned, since the modules run with this window as their parent.
  player.destroy();
  return result;
}
