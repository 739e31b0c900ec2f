// The chain guard under ThreadSanitizer: one processing thread makes a
// million calls while the window side makes ten thousand edits (add, remove,
// move, toggle). Every walk sees exactly one chain generation; afterwards
// each call is checked against the chain as it stood in that generation: no
// call lost or duplicated, none to a module that was removed or had ended,
// none out of chain order. Plain main(): the TSan build has no GoogleTest.
//   chain_race [calls] [edits]
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "chain.h"

namespace {

const int kPool = 64;     // module records, reused once ended
const int kMaxLength = 8;

struct FakeModule {
  DspModule record = {};
  std::atomic<int> running{0};
};
FakeModule gModules[kPool];
Chain* gChain = nullptr;
std::atomic<long> gFaults{0};

// The processing thread's log: per call, its generation and the ids it reached.
struct CallRecord {
  uint32_t generation;
  uint32_t first, count;  // into gReached
};
std::vector<CallRecord> gCallsLog;
std::vector<uint8_t> gReached;
std::atomic<uint32_t> gWalkGeneration{0};

int32_t process(DspModule* m, uintptr_t value) {
  int id = (int)m->userData;
  if (gModules[id].running.load(std::memory_order_relaxed) != 1) gFaults++;
  if (m->hostWord1 != value || m->hostWord2 != value * 2) gFaults++;
  gReached.push_back((uint8_t)id);
  // Changes wait for the walk, so every module of one walk sees the same value.
  gWalkGeneration.store(gChain->generation(), std::memory_order_relaxed);
  return 0;
}
int32_t reset(DspModule* m) {
  if (gModules[m->userData].running.load() != 1) gFaults++;
  return 0;
}
int32_t quit(DspModule* m) {
  if (gModules[m->userData].running.exchange(2) != 1) gFaults++;
  return 0;
}
void release(void* library) {
  if (gModules[(uintptr_t)library].running.load() != 2) gFaults++;
  gModules[(uintptr_t)library].running.store(0);
}

// The window side's record of the chain in each generation.
struct Snapshot {
  std::vector<uint8_t> ids;
  std::vector<uint8_t> enabledAtStart;
  std::vector<uint8_t> toggled;  // ids switched while this generation stood
};
std::mutex gSnapshotLock;
std::vector<Snapshot> gSnapshots;  // by generation

void recordSnapshot(const std::vector<ChainEntry*>& mirror) {
  Snapshot s;
  for (ChainEntry* e : mirror) {
    s.ids.push_back((uint8_t)e->module->userData);
    s.enabledAtStart.push_back(e->enabled.load() != 0);
  }
  std::lock_guard<std::mutex> lock(gSnapshotLock);
  gSnapshots.resize(gChain->generation() + 1);
  gSnapshots[gChain->generation()] = s;
}

void editor(int edits, std::atomic<bool>* done) {
  std::mt19937 random(7);
  std::vector<ChainEntry*> mirror;
  recordSnapshot(mirror);
  for (int edit = 0; edit < edits; ++edit) {
    int op = random() % 4;
    if (op == 0 && (int)mirror.size() < kMaxLength) {
      int id = -1;
      for (int i = 0; i < kPool && id < 0; ++i)
        if (gModules[i].running.load() == 0) id = i;
      if (id < 0) continue;
      gModules[id].running.store(1);  // init and reset happen before joining
      auto* e = new ChainEntry;
      e->module = &gModules[id].record;
      e->library = (void*)(uintptr_t)id;
      e->enabled = random() % 2;
      gChain->append(e);
      mirror.push_back(e);
      recordSnapshot(mirror);
    } else if (op == 1 && !mirror.empty()) {
      int row = random() % mirror.size();
      ChainEntry* e = gChain->unlinkAt(row);
      if (e != mirror[row]) gFaults++;
      mirror.erase(mirror.begin() + row);
      recordSnapshot(mirror);
      gChain->end(e);
    } else if (op == 2 && mirror.size() >= 2) {
      int row = random() % (mirror.size() - 1);
      if (!gChain->swapWithNext(row)) gFaults++;
      std::swap(mirror[row], mirror[row + 1]);
      recordSnapshot(mirror);
    } else if (op == 3 && !mirror.empty()) {
      ChainEntry* e = mirror[random() % mirror.size()];
      {
        std::lock_guard<std::mutex> lock(gSnapshotLock);
        gSnapshots[gChain->generation()].toggled.push_back((uint8_t)e->module->userData);
      }
      gChain->toggle(e);
    }
  }
  done->store(true);
}


bool checkCall(const CallRecord& call) {
  const Snapshot& s = gSnapshots[call.generation];
  size_t position = 0;
  for (uint32_t k = 0; k < call.count; ++k) {
    uint8_t id = gReached[call.first + k];
    while (position < s.ids.size() && s.ids[position] != id) {
      bool toggled = false;
      for (uint8_t t : s.toggled) toggled |= t == s.ids[position];
      if (s.enabledAtStart[position] && !toggled) return false;  // lost
      ++position;
    }
    if (position == s.ids.size()) return false;  // removed, duplicated or out of order
    ++position;
  }
  for (; position < s.ids.size(); ++position) {
    bool toggled = false;
    for (uint8_t t : s.toggled) toggled |= t == s.ids[position];
    if (s.enabledAtStart[position] && !toggled) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long calls = argc > 1 ? atol(argv[1]) : 1000000;
  int edits = argc > 2 ? atoi(argv[2]) : 10000;
  Chain chain(release);
  gChain = &chain;
  for (int i = 0; i < kPool; ++i) {
    DspModule& m = gModules[i].record;
    m.description = "fake";
    m.userData = (uintptr_t)i;
    m.processA = m.processB = m.processC = process;
    m.reset = reset;
    m.quit = quit;
  }
  gCallsLog.reserve(calls);
  gReached.reserve(calls * 4);
  std::atomic<bool> done{false};
  std::thread window(editor, edits, &done);
  DspModule host = {};
  long made = 0;
  // The calls go on past the last edit only to reach their number.
  for (; made < calls; ++made) {
    host.hostWord1 = (uintptr_t)made;
    host.hostWord2 = (uintptr_t)made * 2;
    uint32_t first = (uint32_t)gReached.size();
    uint32_t before = chain.generation();
    chain.process((DspEntry)(made % 3), &host, (uintptr_t)made);
    uint32_t after = chain.generation();
    uint32_t reached = (uint32_t)gReached.size() - first;
    if (reached > 0) {
      gCallsLog.push_back({gWalkGeneration.load(std::memory_order_relaxed), first, reached});
      continue;
    }
    // A walk that reached nothing: its generation is known only when no
    // change came between the two reads.
    if (before != after) {
      gCallsLog.push_back({UINT32_MAX, first, 0});
      continue;
    }
    gCallsLog.push_back({before, first, (uint32_t)gReached.size() - first});
  }
  window.join();
  long checked = 0, bad = 0;
  for (const CallRecord& call : gCallsLog) {
    if (call.generation == UINT32_MAX) continue;
    ++checked;
    if (!checkCall(call)) {
      if (bad < 5) fprintf(stderr, "call in generation %u reached a wrong set of modules\n",
                           call.generation);
      ++bad;
    }
  }
  chain.endAll(chain.detachAll(nullptr));
  printf("%ld calls (%ld checked against their generation), %u chain changes, "
         "%ld faults, %ld wrong calls\n",
         made, checked, chain.generation(), gFaults.load(), bad);
  bool enough = checked > calls / 2;
  if (!enough) fprintf(stderr, "too few calls could be checked\n");
  return gFaults.load() == 0 && bad == 0 && enough ? 0 : 1;
}
