// What plexor adds to a processing call: chains of 1, 4 and 16 no-op
// modules, each call timed through plexor against the same modules called
// directly, so the difference is plexor's own (the walk, the guard, the
// host words). Then the longest wait of a processing call while plexor's
// window thread edits the chain, beside the longest chain edit.
//   plexor_bench [calls]
#include <windows.h>

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dsp_library.h"
#include "dsp_session.h"
#include "player.h"
#include "wine_test_support.h"

#include "../resource.h"

namespace {

double nowUs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart * 1e6 / frequency.QuadPart;
}

std::string fixture(const char* name) {
  return wt::windowsPath(std::string(PLEXOR_FIXTURES_DIR) + "/" + name);
}

HWND waitForMainWindow() {
  for (int i = 0; i < 500; ++i) {
    HWND window = FindWindowA("#32770", "Plexor 0.982.3");
    if (window && IsWindowVisible(window)) return window;
    wt::pumpFor(10);
  }
  return NULL;
}

// Median nanoseconds of one call of `call`, over rounds of `calls` calls.
template <typename Fn>
double medianNs(long calls, Fn call) {
  std::vector<double> rounds;
  for (int round = 0; round < 9; ++round) {
    double start = nowUs();
    for (long i = 0; i < calls; ++i) call((uintptr_t)i);
    rounds.push_back((nowUs() - start) * 1000.0 / calls);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  long calls = argc > 1 ? atol(argv[1]) : 200000;
  std::string folder = wt::makeScratchFolder("plexor-bench");
  wt::copyInto(folder, wt::dist("plexor.dll"));
  wt::copyInto(folder, fixture("noop.dll"));
  std::string ini = folder + "\\plugin.ini";
  Player player;
  player.create(GetModuleHandleA(NULL));
  DspLibrary noop;
  std::string error;
  if (!noop.load(folder + "\\noop.dll", &error)) {
    fprintf(stderr, "plexor_bench: %s\n", error.c_str());
    return 1;
  }
  printf("plexor: cost per processing call (x86_64 twin under Wine), no-op modules\n");
  printf("  %-8s %12s %12s %16s\n", "entries", "direct ns", "plexor ns", "added/entry ns");
  int failures = 0;
  for (int entries : {1, 4, 16}) {
    std::string chain;
    for (int i = 0; i < entries; ++i) chain += "noop.dll," + std::to_string(i) + ",1 ";
    WritePrivateProfileStringA("Plexor", "Plugins", chain.c_str(), ini.c_str());
    DspLibrary plexor;
    if (!plexor.load(folder + "\\plexor.dll", &error)) {
      fprintf(stderr, "plexor_bench: %s\n", error.c_str());
      return 1;
    }
    DspSession session(plexor.modules()[0], player.window(), plexor.instance());
    session.init();
    HWND window = waitForMainWindow();
    int rows = window ? (int)SendDlgItemMessageA(window, IDC_CHAIN_LIST, LB_GETCOUNT, 0, 0) : 0;
    if (rows != entries) {
      fprintf(stderr, "plexor_bench: %d entries restored, %d wanted\n", rows, entries);
      ++failures;
    }
    DspModule* plexorModule = plexor.modules()[0];
    std::vector<DspModule*> modules(noop.modules().begin(), noop.modules().begin() + entries);
    double direct = medianNs(calls, [&](uintptr_t v) {
      for (DspModule* m : modules) {
        m->hostWord1 = plexorModule->hostWord1;
        m->hostWord2 = plexorModule->hostWord2;
        m->hostWord3 = plexorModule->hostWord3;
        m->processA(m, v);
      }
    });
    double through = medianNs(calls, [&](uintptr_t v) { plexorModule->processA(plexorModule, v); });
    double added = (through - direct) / entries;
    printf("  %-8d %12.1f %12.1f %16.1f%s\n", entries, direct, through, added,
           added <= 100.0 ? "" : "  (over the 100 ns goal)");

    if (entries == 4 && window) {
      // The longest processing call while the window thread moves and
      // switches entries, beside the longest edit as the window sees it.
      std::atomic<bool> stop{false};
      double longestCall = 0;
      std::thread processing([&] {
        while (!stop.load()) {
          double start = nowUs();
          plexorModule->processA(plexorModule, 1);
          longestCall = std::max(longestCall, nowUs() - start);
        }
      });
      double longestEdit = 0;
      HWND list = GetDlgItem(window, IDC_CHAIN_LIST);
      HWND bar = GetDlgItem(window, IDC_MOVE);
      for (int edit = 0; edit < 2000; ++edit) {
        SendMessageA(list, LB_SETCURSEL, edit % 4, 0);
        double start = nowUs();
        SendMessageA(window, WM_VSCROLL, MAKEWPARAM(edit % 2 ? SB_LINEUP : SB_LINEDOWN, 0),
                     (LPARAM)bar);
        longestEdit = std::max(longestEdit, nowUs() - start);
      }
      stop = true;
      processing.join();
      printf("  during 2000 moves of a 4-entry chain: longest processing call %.1f us, "
             "longest move %.1f us\n", longestCall, longestEdit);
    }
    session.quit();
  }
  player.destroy();
  wt::removeFolder(folder);
  return failures ? 1 : 0;
}
