// The chain guard through the real DLL: Tunavo's processing thread makes
// 100,000 calls while plexor's own window thread carries out over a thousand
// chain edits asked for through its window (moves, switches, removals).
// Two entries are never switched or removed: each must get every call, once
// and in rising order; no call may reach a module after its quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plexor_wine_support.h"

namespace {

using pt::FixtureView;
using pt::PlexorRun;
using pt::Stage;

const long kCalls = 100000;
const int kMinEdits = 1000;

int rowOf(const PlexorRun& run, const std::string& text) {
  std::vector<std::string> rows = run.rowTexts();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == text) return (int)i;
  return -1;
}

TEST(PlexorRace, ProcessingCallsAgainstChainEditsOnTheWindowThread) {
  if (!wt::emulation().empty()) {
    // The emulator corrupts a process whose threads call Win32 at the same
    // moment, and GoogleTest's own skip would end the process: the x86_64
    // twin runs this case.
    printf("SKIPPED: %s under %s\n", "processing and window threads racing", wt::emulation().c_str());
    return;
  }
  std::string chain;
  for (int i = 0; i < 10; ++i) chain += "noop.dll," + std::to_string(i) + ",1 ";
  Stage stage({"noop.dll"}, chain.c_str());
  FixtureView noop(stage, "noop.dll");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  ASSERT_EQ(run.rows(), 10);
  noop.clear();

  std::atomic<bool> finished{false};
  DspModule* plexor = run.module();
  std::thread processing([&] {
    for (long value = 1; value <= kCalls; ++value) {
      plexor->hostWord1 = (uintptr_t)value;
      plexor->processA(plexor, (uintptr_t)value);
    }
    finished = true;
  });

  // Edits go on for as long as the calls do, and at least kMinEdits times.
  int edits = 0;
  unsigned seed = 1;
  while (!finished.load() || edits < kMinEdits) {
    seed = seed * 1103515245u + 12345u;
    int rows = run.rows();
    int row = (int)((seed >> 16) % rows);
    run.select(row);
    std::string text = run.rowTexts()[row];
    bool steady = text == "No-op 0" || text == "No-op 1";
    switch ((seed >> 8) % 8) {
      case 0:
        if (!steady && rows > 4) run.command(IDC_REMOVE);
        break;
      case 1:
      case 2:
        if (!steady) {
          SendMessageA(run.list(), WM_KEYDOWN, VK_SPACE, 0x00390001);
          SendMessageA(run.list(), WM_KEYUP, VK_SPACE, 0xc0390001);
        }
        break;
      default:
        run.scroll((seed >> 4) % 2 ? SB_LINEUP : SB_LINEDOWN);
        break;
    }
    ++edits;
  }
  processing.join();
  printf("%ld processing calls against %d chain edits, %d rows left\n", kCalls, edits,
         run.rows());
  EXPECT_GE(edits, kMinEdits);
  EXPECT_GE(rowOf(run, "No-op 0"), 0);
  EXPECT_EQ(noop.processed(0), kCalls) << "calls lost or made twice";
  EXPECT_EQ(noop.processed(1), kCalls) << "calls lost or made twice";
  run.quit();
  EXPECT_EQ(noop.faults(), 0) << "calls to ended modules, or values out of order";
  EXPECT_EQ(noop.running(), 0);
}

}  // namespace
