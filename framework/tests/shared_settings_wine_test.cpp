// Every library of the pack that keeps settings, on one plugin.ini: each is
// run alone first, in a folder of its own, and what it leaves in the file is
// its own part. Then all of them run in one folder, one after another, and
// again interleaved on two threads at once; afterwards every library's
// sections must hold exactly what it wrote alone, and a section of a plug-in
// that is not ours must be untouched.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdio.h>
#include <string>
#include <vector>

#include "analysis.h"
#include "box_driver.h"
#include "dsp_library.h"
#include "dsp_session.h"
#include "player.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

// section -> key -> value; names as the file spells them, compared without
// regard to case as the profile functions do.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
    });
  }
};
using Section = std::map<std::string, std::string, NoCase>;
using Ini = std::map<std::string, Section, NoCase>;

// The file as it lies on disk, read without the profile functions so that a
// section written twice or a line cut in half shows. Problems go to *trouble.
Ini readIni(const std::string& path, std::string* trouble) {
  Ini ini;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    *trouble += "cannot open " + path + "\n";
    return ini;
  }
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, NULL) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  std::istringstream lines(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string name = line.substr(1, line.size() - 2);
      if (ini.count(name)) *trouble += "section [" + name + "] appears twice\n";
      current = &ini[name];
    } else if (line.find('=') != std::string::npos && current) {
      std::string key = line.substr(0, line.find('='));
      if (current->count(key)) *trouble += "key " + key + " appears twice in a section\n";
      (*current)[key] = line.substr(line.find('=') + 1);
    } else {
      *trouble += "stray line \"" + line + "\"\n";
    }
  }
  return ini;
}

void writeIni(const std::string& path, const Ini& ini) {
  for (const auto& section : ini) {
    for (const auto& key : section.second) {
      WritePrivateProfileStringA(section.first.c_str(), key.first.c_str(), key.second.c_str(), path.c_str());
    }
  }
}

// Differences of `actual` from `wanted` in the sections `wanted` names.
std::string differences(const Ini& wanted, const Ini& actual, const std::string& owner) {
  std::string out;
  for (const auto& section : wanted) {
    auto found = actual.find(section.first);
    if (found == actual.end()) {
      out += owner + ": section [" + section.first + "] is gone\n";
      continue;
    }
    for (const auto& key : section.second) {
      auto value = found->second.find(key.first);
      if (value == found->second.end()) {
        out += owner + ": [" + section.first + "] " + key.first + " is gone (was \"" + key.second + "\")\n";
      } else if (value->second != key.second) {
        out += owner + ": [" + section.first + "] " + key.first + " is \"" + value->second +
               "\", alone it was \"" + key.second + "\"\n";
      }
    }
    for (const auto& key : found->second) {
      if (!section.second.count(key.first)) {
        out += owner + ": [" + section.first + "] has a key " + key.first + " it never wrote\n";
      }
    }
  }
  return out;
}

// A plug-in that is not ours, sharing the folder.
const Ini kStranger = {{"Somebody Else's Plug-in", {{"Colour", "12345"}, {"Path", "C:\\Music\\a b.mp3"}}}};
// needlemeter saves from quit only while auto-ranging.
const Ini kNeedlemeterSeed = {{"Volume am-Meter", {{"AutoSet", "1"}}}};

// One library's part of a session: how it is driven, on the calling thread
// (which pumps its own messages; the player window's thread pumps too).
struct Library {
  const char* file;
  enum Kind { Runs, Configures, Dsp } kind;
  const Ini* seed;
};

const Library kLibraries[] = {
    {"barlight.dll", Library::Runs, nullptr},
    {"glcoil.dll", Library::Runs, nullptr},
    {"balls.dll", Library::Runs, nullptr},
    {"songtext.dll", Library::Runs, nullptr},
    {"needlemeter.dll", Library::Runs, &kNeedlemeterSeed},
    {"cones.dll", Library::Runs, nullptr},
    {"dualbar.dll", Library::Runs, nullptr},
    // fullscope saves only from its dialog's OK.
    {"fullscope.dll", Library::Configures, nullptr},
    {"plexor.dll", Library::Dsp, nullptr},
};
// dualbar_dark.dll is the same plug-in with other skins and shares dualbar's
// sections by design, so it cannot be told apart here.

const int kFrames = 12;

// A library loaded from a folder. Loading happens on the test's own thread
// before any worker starts: under Wine, a thread making its first window
// call while another runs LoadLibrary can deadlock on the loader lock.
struct Loaded {
  const Library* library;
  std::string path;
  VisLibrary vis;
  DspLibrary dsp;
  std::string error;

  Loaded(const Library* l, const std::string& folder) : library(l), path(folder + "\\" + l->file) {
    bool ok = library->kind == Library::Dsp ? dsp.load(path, &error) : vis.load(path, &error);
    if (!ok) error = path + ": " + error + "\n";
  }
};

// Every module of the library, started, fed kFrames of a fixed noise and
// quit; or the configuration confirmed; or the DSP module run. Returns what
// went wrong, "" when nothing did.
std::string drive(Loaded& loaded, HWND player) {
  if (!loaded.error.empty()) return loaded.error;
  const std::string& path = loaded.path;
  if (loaded.library->kind == Library::Dsp) {
    for (DspModule* module : loaded.dsp.modules()) {
      DspSession session(module, player, loaded.dsp.instance());
      if (session.init() != 0) return path + ": init failed\n";
      // The blocks come from this thread rather than a processing thread of
      // their own: what is tested is the settings file, not the threads.
      std::vector<int16_t> block(kDspBlockFrames * 2, 0);
      for (int b = 0; b < kFrames; ++b) session.processBlock(block.data(), kDspBlockFrames, 2, 44100);
      pumpThreadMessages();
      session.quit();
    }
    return "";
  }
  for (size_t m = 0; m < loaded.vis.modules().size(); ++m) {
    VisModule* module = loaded.vis.modules()[m];
    if (loaded.library->kind == Library::Configures) {
      BoxDriver driver({{"Kestrane Fullscreen Visualization Setup", [](HWND box) { clickButton(box, IDOK); }}});
      VisSession session(module, player, loaded.vis.instance());
      if (session.configure() != IDOK) return path + ": the setup dialog did not end with OK\n";
      break;  // one dialog and one section for the whole library
    }
    VisThread thread;
    int started = thread.start(module, player, loaded.vis.instance(), 2);
    if (started != 0) {
      thread.stop(false);
      return path + " module " + std::to_string(m) + ": init returned " + std::to_string(started) + "\n";
    }
    std::unique_ptr<BlockSource> noise = makeNoiseSource(2, 1997);
    thread.renderFrames(*noise, kFrames, 0, nullptr);
    thread.stop();
  }
  return "";
}

// A thread that drives a list of loaded libraries in turn.
struct Worker {
  std::vector<Loaded*> libraries;
  HWND player = NULL;
  std::string error;
  HANDLE handle = NULL;

  static DWORD WINAPI main(void* self) {
    Worker* w = static_cast<Worker*>(self);
    for (Loaded* library : w->libraries) {
      DWORD start = GetTickCount();
      w->error += drive(*library, w->player);
      printf("  %s: %u ms\n", library->library->file, (unsigned)(GetTickCount() - start));
    }
    return 0;
  }
};

class SharedSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL)));
    // songtext asks for a lyrics file name unless the player says it stopped.
    player_.setPlayState(PlayState::Stopped);
  }
  void TearDown() override {
    player_.destroy();
    for (const std::string& folder : folders_) wt::removeFolder(folder);
  }

  // A folder holding copies of the libraries, with the seeds of those given
  // and the stranger's section in its plugin.ini.
  std::string folderWith(const std::vector<const Library*>& libraries) {
    std::string folder = wt::makeScratchFolder("shared-settings");
    folders_.push_back(folder);
    writeIni(folder + "\\plugin.ini", kStranger);
    for (const Library* library : libraries) {
      EXPECT_FALSE(wt::copyInto(folder, wt::dist(library->file)).empty()) << "cannot copy " << library->file;
      if (library->seed) writeIni(folder + "\\plugin.ini", *library->seed);
    }
    return folder;
  }

  // Runs each group of libraries on a thread of its own, all at once, while
  // this thread serves the player window that owns their windows; a single
  // group runs on this thread.
  std::string runGroups(const std::string& folder, const std::vector<std::vector<const Library*>>& groups) {
    std::vector<std::unique_ptr<Loaded>> loaded;
    std::vector<Worker> workers(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
      for (const Library* library : groups[g]) {
        loaded.emplace_back(new Loaded(library, folder));
        workers[g].libraries.push_back(loaded.back().get());
      }
      workers[g].player = player_.window();
    }
    std::string errors;
    if (workers.size() == 1) {
      // One group runs on this thread, as the plug-ins' own tests drive them:
      // under the emulator, fewer threads calling Win32 at once.
      Worker::main(&workers[0]);
      return workers[0].error;
    }
    for (Worker& w : workers) w.handle = CreateThread(NULL, 0, Worker::main, &w, 0, NULL);
    for (Worker& w : workers) {
      if (!w.handle) {
        errors += "cannot start a thread\n";
        continue;
      }
      waitPumping(w.handle);
      CloseHandle(w.handle);
      errors += w.error;
    }
    return errors;
  }

  // What each library leaves in a plugin.ini of its own: its sections.
  // Worked out once per process: both tests compare with it.
  const std::map<std::string, Ini>& alone() {
    static std::map<std::string, Ini> parts;
    if (!parts.empty()) return parts;
    for (const Library& library : kLibraries) {
      std::string folder = folderWith({&library});
      std::string errors = runGroups(folder, {{&library}});
      EXPECT_EQ(errors, "") << library.file << " alone";
      std::string trouble;
      Ini ini = readIni(folder + "\\plugin.ini", &trouble);
      EXPECT_EQ(trouble, "") << library.file << " alone";
      EXPECT_EQ(differences(kStranger, ini, library.file), "");
      ini.erase(kStranger.begin()->first);
      // A library that left nothing but its seed proves nothing here.
      Ini seed = library.seed ? *library.seed : Ini();
      EXPECT_NE(differences(ini, seed, library.file), "") << library.file << " wrote nothing of its own";
      parts[library.file] = ini;
      std::string seen;
      for (const auto& section : ini) {
        seen += " [" + section.first + "] " + std::to_string(section.second.size()) + " keys";
      }
      printf("%s alone:%s\n", library.file, seen.c_str());
    }
    return parts;
  }

  // Every library's sections as it wrote them alone, the stranger's as it
  // was, and nothing else.
  void expectEveryPartKept(const std::string& folder, const std::map<std::string, Ini>& parts) {
    std::string trouble;
    Ini shared = readIni(folder + "\\plugin.ini", &trouble);
    EXPECT_EQ(trouble, "");
    Ini everything = kStranger;
    std::string problems = differences(kStranger, shared, "the stranger");
    for (const auto& part : parts) {
      for (const auto& section : part.second) {
        EXPECT_EQ(everything.count(section.first), 0u)
            << "[" << section.first << "] is written by two libraries; they cannot be told apart";
        everything[section.first] = section.second;
      }
      problems += differences(part.second, shared, part.first);
    }
    for (const auto& section : shared) {
      if (!everything.count(section.first)) problems += "[" + section.first + "] belongs to nobody\n";
    }
    EXPECT_EQ(problems, "");
  }

  Player player_;
  std::vector<std::string> folders_;
};

std::vector<const Library*> allLibraries() {
  std::vector<const Library*> all;
  for (const Library& library : kLibraries) all.push_back(&library);
  return all;
}

TEST_F(SharedSettings, OneAfterAnotherEachKeepsItsOwn) {
  const std::map<std::string, Ini>& parts = alone();
  std::string folder = folderWith(allLibraries());
  EXPECT_EQ(runGroups(folder, {allLibraries()}), "");
  expectEveryPartKept(folder, parts);
}

TEST_F(SharedSettings, InterleavedOnTwoThreadsEachKeepsItsOwn) {
  // Said rather than GTEST_SKIP, which ends the process under the emulator.
  if (!wt::emulation().empty()) {
    printf("SKIPPED: two threads driving plug-ins at once under %s\n", wt::emulation().c_str());
    return;
  }
  const std::map<std::string, Ini>& parts = alone();
  // Every other library on each thread, so that each library's reads and
  // writes meet the other thread's.
  std::vector<const Library*> first, second;
  std::vector<const Library*> all = allLibraries();
  for (size_t i = 0; i < all.size(); ++i) (i % 2 ? second : first).push_back(all[i]);
  std::string folder = folderWith(all);
  EXPECT_EQ(runGroups(folder, {first, second}), "");
  expectEveryPartKept(folder, parts);
}

}  // namespace
