/*
 * Puts the modules of one DSP library through repeated runs in this process and turns the outcome
 * into printed lines and an exit code. runDspValidationChild loads the library, opens a player
 * window, attaches the resource tracker and hands them to a DspValidator, which checks the header
 * once and then soaks the modules in turn. Results pass through report(), whose failure count
 * stops a module's soak and decides the exit code. The tracker is cleared before a run's init and
 * read after its quit, so runs must not overlap.
 */
#include "dsp_validate.h"

#include <windows.h>

#include <climits>
#include <cstdio>

#include "dsp_library.h"
#include "dsp_session.h"
#include "player.h"
#include "resource_tracker.h"
#include "validate.h"

namespace {

const int kDefaultBlocks = 200;

struct Feed {
  const char* name;
  int16_t (*sample)(int64_t frame, int channel);
};

int16_t silence(int64_t, int) { return 0; }
// Swings between the two ends of the 16-bit range on successive frames, alike in both channels:
// frame 0 gives 32767, frame 1 gives -32768.
int16_t fullScale(int64_t frame, int) { return frame % 2 ? -32768 : 32767; }
// The value depends on frame and channel alone, so a failing run can be repeated with the same
// sound. Frame 3 hashes 6 for channel 0 and 7 for channel 1, which keeps the channels apart.
int16_t noise(int64_t frame, int channel) {
  uint32_t x = (uint32_t)(frame * 2 + channel) * 2654435761u;
  x ^= x >> 15;
  return (int16_t)(x & 0xffff);
}
const Feed kFeeds[] = {{"silence", silence}, {"full scale", fullScale}, {"noise", noise}};

PcmSource sourceOf(const Feed& feed, int channels) {
  PcmSource source;
  source.channels = channels;
  source.sampleRate = 44100;
  auto sample = feed.sample;
  // The function pointer and channel count are captured by value, so the source does not lean on
  // locals of this call. With two channels, frame 3 of a block lands in out[6] and out[7].
  source.read = [sample, channels](int64_t first, int16_t* out, size_t frames) {
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c) out[f * channels + c] = sample(first + f, c);
  };
  return source;
}

class DspValidator {
 public:
  DspValidator(DspLibrary& library, Player& player, ResourceTracker& tracker, int blocks)
      : library_(library), player_(player), tracker_(tracker), blocks_(blocks) {}

  void checkHeader() {
    const DspHeader* header = library_.header();
    int count = (int)library_.modules().size();
    std::string why;
    // The first rule broken gives the reason. With three modules, indexes -1, 3 and INT_MAX must
    // all give null.
    if (!header->description) why = "header description is null";
    else if (count == 0) why = "moduleAt(0) is null";
    else if (header->moduleAt(-1)) why = "moduleAt(-1) is not null";
    else if (header->moduleAt(count)) why = "moduleAt(count) is not null";
    else if (header->moduleAt(INT_MAX)) why = "moduleAt(INT_MAX) is not null";
    report("DSP header and moduleAt", why);
  }

  void soakModule(int index, DspModule* module, int cycles) {
    // failures_ runs on across the whole library, so this module's own failures show as a
    // difference from the count at entry.
    const int failedBefore = failures_;
    std::string why;
    if (!module->description) why = "description is null";
    else if (!module->configure || !module->init || !module->reset || !module->processA ||
             !module->processB || !module->processC || !module->quit)
      why = "an entry is null";
    cycle_ = 1;
    report(std::string("record of ") + (module->description ? module->description : "?"), why);
    const DWORD start = GetTickCount();
    int done = 0;
    SoakProgress progress(cycles);
    // A bad record leaves why set and skips the loop, so a null entry is not called. A failure
    // ends the soak only once the cycle's six runs are through.
    for (cycle_ = 1; why.empty() && cycle_ <= cycles && failures_ == failedBefore; ++cycle_) {
      for (int channels = 1; channels <= 2; ++channels)
        for (const Feed& feed : kFeeds) run(module, channels, feed);
      // Counted before the verdict on the cycle, so a failing cycle is included: a failure in the
      // third prints "cycle 3", and 0 is left for a bad record.
      ++done;
      if (failures_ == failedBefore) {
        const std::string grew = progress.cycleEnded(done);
        if (!grew.empty()) report(std::string(module->description) + ", the soak", grew);
      }
    }
    const double seconds = (GetTickCount() - start) / 1000.0;
    const char* name = module->description ? module->description : "?";
    if (failures_ == failedBefore)
      printf("module %d \"%s\": PASSED, %d cycle(s) of 6 runs, %.2f s per cycle\n", index, name,
             done, done ? seconds / done : 0.0);
    else if (done == 0)
      printf("module %d \"%s\": FAILED, its record\n", index, name);
    else
      printf("module %d \"%s\": FAILED in cycle %d of %d, after %.1f s\n", index, name, done,
             cycles, seconds);
    fflush(stdout);
  }

  int failures() const { return failures_; }

 private:
  void run(DspModule* module, int channels, const Feed& feed) {
    std::string what = std::string(module->description) + ", " + std::to_string(channels) +
                       " channel(s), " + feed.name;
    tracker_.clear();
    DspSession session(module, player_.window(), library_.instance());
    int result = session.init();
    // A refused init ends the run here, without reset, feed or quit.
    if (result != 0) {
      report(what, "init returned " + std::to_string(result));
      return;
    }
    pumpThreadMessages();
    std::string why;
    if ((result = session.reset()) != 0) {
      why = "reset returned " + std::to_string(result);
    } else {
      PcmSource source = sourceOf(feed, channels);
      // The two halves add up to blocks_ even when it is odd: 201 gives 100, then 101. They run
      // unpaced and the processed sound is dropped.
      session.feed(source, blocks_ / 2, true, nullptr);
      // Tunavo resets a module whenever it resumes feeding it.
      if ((result = session.reset()) != 0) why = "reset returned " + std::to_string(result);
      session.feed(source, blocks_ - blocks_ / 2, true, nullptr);
      session.processEnd();
    }
    // Reached after a refused reset too, since init has succeeded and must be paired with quit
    // before the next run.
    session.quit();
    pumpThreadMessages();
    // Asked only when nothing failed earlier, so a refused reset is not hidden behind what the
    // tracker lists.
    if (why.empty()) why = tracker_.report();
    while (!why.empty() && why.back() == '\n') why.pop_back();
    report(what, why);
  }

  void report(const std::string& what, const std::string& why) {
    if (why.empty()) {
      if (cycle_ == 1) printf("  ok    %s\n", what.c_str());
    } else {
      const std::string when = cycle_ > 1 ? " (cycle " + std::to_string(cycle_) + ")" : "";
      printf("  FAIL  %s%s: %s\n", what.c_str(), when.c_str(), why.c_str());
      ++failures_;
    }
    // Flushed line by line, so that what was printed survives if a module brings the process down.
    fflush(stdout);
    validationHeartbeat();
  }

  DspLibrary& library_;
  Player& player_;
  ResourceTracker& tracker_;
  int blocks_;
  int failures_ = 0;
  int cycle_ = 1;  // past the first, only failures are printed
};

}  // namespace

bool isDspValidationTarget(const std::string& libraryPath) { return isDspLibrary(libraryPath); }

int runDspValidationChild(const std::string& libraryPath, int blocks, int cycles) {
  printf("validating %s (DSP)\n", libraryPath.c_str());
  DspLibrary library;
  std::string error;
  if (!library.load(libraryPath, &error)) {
    printf("  FAIL  %s\n", error.c_str());
    return 1;
  }
  Player player;
  if (!player.create(GetModuleHandleA(NULL))) {
    printf("  FAIL  cannot create the host window\n");
    return 1;
  }
  ResourceTracker tracker;
  tracker.attach(library.instance());
  DspValidator validator(library, player, tracker, blocks > 0 ? blocks : kDefaultBlocks);
  validator.checkHeader();
  int index = 0;
  for (DspModule* module : library.modules()) validator.soakModule(index++, module, cycles);
  // The tracker lets go while the library is still loaded; the library unloads when the locals are
  // destroyed, last of them because it was declared first.
  tracker.detach();
  player.destroy();
  printf("%s: %d failure(s)\n", validator.failures() ? "FAILED" : "PASSED", validator.failures());
  fflush(stdout);
  return validator.failures() ? 1 : 0;
}
