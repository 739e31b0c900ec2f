// plexor's chain: the ordered list of modules that every call of Tunavo's is
// handed on to, and the guard between the thread that changes it (plexor's
// window thread) and the thread that feeds it (Tunavo's processing thread).
// Platform-free: a library is an opaque handle that the caller's release
// function frees, so the same core runs in the DLL and in native tests.
//
// Threads: process() and reset() run on Tunavo's calling thread; every other
// call on plexor's window thread, except detachAll(), which plexor's quit
// makes on Tunavo's thread. Entries handed out by unlinkAt() and detachAll()
// are out of every walk, so their modules may be ended without the guard.
#pragma once

#include <stdint.h>

#include <atomic>
#include <string>

#include "chain_text.h"
#include "dsp.h"

struct ChainEntry {
  std::string libraryFile;           // name only, in plexor's directory
  int32_t moduleIndex = 0;
  std::atomic<int32_t> enabled{1};   // written by the window thread mid-walk
  void* library = nullptr;           // this entry's own reference
  DspModule* module = nullptr;       // inside `library`
  ChainEntry* next = nullptr;
};

// The module being prepared in the Add Plug-in dialog or by restoring,
// before it joins the chain.
struct PendingModule {
  char libraryFile[kFileNameMax + 1] = {};
  int32_t moduleIndex = -1;
  void* library = nullptr;           // none when nothing is held
  DspHeader* header = nullptr;
  DspModule* module = nullptr;
  int32_t enabled = 1;
};

enum DspEntry { kProcessA, kProcessB, kProcessC };

class Chain {
 public:
  typedef void (*ReleaseFn)(void* library);
  explicit Chain(ReleaseFn release) : release_(release) {}
  ~Chain();
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  // Tunavo's side. Each entry gets `host`'s three words just before its
  // turn; process() calls only switched-on entries, reset() all of them.
  void process(DspEntry entry, const DspModule* host, uintptr_t value);
  void reset(const DspModule* host);

  // The window thread's side. Rows are chain positions from 0.
  int count() const;
  ChainEntry* at(int row) const;
  void append(ChainEntry* entry);
  // Out of the chain, or null when there is no such row.
  ChainEntry* unlinkAt(int row);
  // Swaps rows `row` and `row + 1`; false (nothing moved) when either is missing.
  bool swapWithNext(int row);
  // The entry's new on/off value (1 when it was 0, else 0); switching on
  // calls the module's reset, whose result does not matter.
  int32_t toggle(ChainEntry* entry);
  // The instance rule: true when an entry holds a module with this
  // description from this file (both compared exactly).
  bool holds(const char* libraryFile, const char* description) const;

  // Takes the whole chain out and returns its head; `text` gets the chain
  // text of it. The chain is empty afterwards.
  ChainEntry* detachAll(std::string* text);
  // quit, then the library released, then the entry freed: for an entry
  // that no walk can reach any more.
  void end(ChainEntry* entry);
  void endAll(ChainEntry* head);

  // Changes of the chain so far (append, unlink, swap, detach); a walk sees
  // one value throughout. For tests and measurements.
  uint32_t generation() const { return generation_.load(std::memory_order_relaxed); }

 private:
  void lock() const;
  void unlock() const { chainBusy_.store(0, std::memory_order_release); }

  ReleaseFn release_;
  ChainEntry* head_ = nullptr;
  mutable std::atomic<int32_t> chainBusy_{0};
  std::atomic<uint32_t> generation_{0};
};
