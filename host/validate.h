// The validation mode: puts one of our DLLs through its lifecycle the hard
// way and fails on any crash, any result the contract forbids, any GDI, USER
// or DirectDraw object that the DLL created and did not release, or a display
// mode left other than the one it found.
#pragma once

#include <string>

struct ValidationSettings {
  int renders = 0;   // per run; 0 for the default
  // Each module goes through its whole set of runs this many times, in one
  // loaded library, and stops at its first failing cycle.
  int cycles = 1;
  // Only this module of the library (its moduleAt index), or every module
  // when negative: a soak can then spread one library's modules over as
  // many processes as the machine has room for.
  int module = -1;
  // The longest one run may take (init, renders, quit) before the library
  // counts as hung and its process is ended.
  int runLimitSeconds = 180;
  // The child's end of the heartbeat: an event it sets after every run.
  unsigned long long heartbeat = 0;
};

// Runs the checks in a child process (so a crash cannot take the validator
// down), ending it when a run outlasts the limit, and relays its report. Each
// module ends in a line "module N \"description\": PASSED ..." or "... FAILED
// ...". Returns 0 when it passed.
int runValidation(const std::string& libraryPath, const ValidationSettings& settings);

// The checks themselves, in this process.
int runValidationChild(const std::string& libraryPath, const ValidationSettings& settings);

// Tells the parent that one more run has ended (nothing without a parent).
void validationHeartbeat();

// A long soak's progress: from 10 cycles up, after every tenth of them, a line
// "  cycle N of M: S s per cycle, K KB private" (the pace since the last such
// line, and the process's private memory then), so that a slowdown or a heap
// that grows cycle by cycle shows long before the module's verdict. From
// kLeakCheckCycles up, a heap that grew by more than kLeakPerCycleKb a cycle
// between the first such line and the last is a leak: memory a module takes
// through the heap, or through a system call the object trackers do not see.
class SoakProgress {
 public:
  static constexpr int kLeakCheckCycles = 100;
  static constexpr double kLeakPerCycleKb = 8.0;

  explicit SoakProgress(int cycles);
  // After cycle `done`: empty, or why the soak fails (the heap grew).
  std::string cycleEnded(int done);

 private:
  int cycles_;
  int every_;
  int lastDone_ = 0;
  unsigned long lastTick_;
  int firstDone_ = 0;  // the cycle of the first progress line, and its memory
  unsigned long firstKb_ = 0;
};
