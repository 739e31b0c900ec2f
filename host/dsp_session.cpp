/*
 * Passes calls on to a module's record and plays blocks of sound through it. feed runs the
 * processing entries on a thread it starts and joins itself, while the calling thread dispatches
 * window messages until that thread has finished. The position in the sound is kept in the
 * session, so successive feeds continue where the last one stopped.
 */
#include "dsp_session.h"

#include <thread>

#include "analysis.h"

PcmSource demoPcm() {
  PcmSource source;
  source.channels = 2;
  source.sampleRate = kDemoSampleRate;
  source.read = [](int64_t first, int16_t* out, size_t frames) { renderDemo(first, out, frames); };
  return source;
}

DspSession::DspSession(DspModule* module, HWND parentWindow, HINSTANCE dllInstance)
    : module_(module) {
  module_->parentWindow = (HWND__*)parentWindow;
  module_->dllInstance = (HINSTANCE__*)dllInstance;
  module_->hostWord1 = module_->hostWord2 = module_->hostWord3 = 0;
}

int DspSession::configure() { return module_->configure(module_); }
int DspSession::init() { return module_->init(module_); }
int DspSession::reset() { return module_->reset(module_); }
int DspSession::quit() { return module_->quit(module_); }

void DspSession::processBlock(int16_t* samples, int frames, int channels, int sampleRate) {
  module_->hostWord1 = (uintptr_t)samples;
  module_->hostWord2 = (uintptr_t)frames;
  module_->hostWord3 = (uintptr_t)channels;
  module_->processA(module_, (uintptr_t)sampleRate);
}

void DspSession::processPosition(uint32_t ms) { module_->processB(module_, ms); }

void DspSession::processEnd() { module_->processC(module_, 0); }

void pumpThreadMessages() {
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

int DspSession::feed(const PcmSource& source, int blocks, bool fast, std::vector<int16_t>* out) {
  std::atomic<int> done{0};
  std::atomic<bool> finished{false};
  // Sized once: the processing thread allocates nothing per block.
  std::vector<int16_t> block((size_t)kDspBlockFrames * source.channels);
  if (out) out->reserve(out->size() + block.size() * blocks);
  std::thread processing([&] {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    // Due times count from this one reading, not from the previous block, so small delays do not
    // add up: at 44100 Hz block 100 is due at 1.306 s.
    QueryPerformanceCounter(&start);
    int64_t framesPerSecondMark = source.sampleRate;
    for (int i = 0; i < blocks; ++i) {
      if (!fast) {
        // Block i is due once the sound before it would have played.
        double due = (double)i * kDspBlockFrames / source.sampleRate;
        for (;;) {
          QueryPerformanceCounter(&now);
          double elapsed = (double)(now.QuadPart - start.QuadPart) / frequency.QuadPart;
          if (elapsed >= due) break;
          // With 2 ms or more left this sleeps for 1 ms; nearer than that it only gives up its
          // time slice, to start the block close to its due time.
          Sleep((DWORD)((due - elapsed) * 1000) > 1 ? 1 : 0);
        }
      }
      // True for a block that starts within the first 576 frames of a second: at 44100 Hz block 77
      // starts at frame 44352, 252 past the mark, and reports 1005 ms.
      if (nextFrame_ % framesPerSecondMark < kDspBlockFrames)
        processPosition((uint32_t)(nextFrame_ * 1000 / source.sampleRate));
      source.read(nextFrame_, block.data(), kDspBlockFrames);
      processBlock(block.data(), kDspBlockFrames, source.channels, source.sampleRate);
      if (out) out->insert(out->end(), block.begin(), block.end());
      nextFrame_ += kDspBlockFrames;
      done.store(i + 1);
    }
    finished.store(true);
  });
  // Joining at once would deadlock a module that sends a message from the processing thread to a
  // window of this thread.
  while (!finished.load()) {
    pumpThreadMessages();
    MsgWaitForMultipleObjects(0, NULL, FALSE, 5, QS_ALLINPUT);
  }
  processing.join();
  pumpThreadMessages();
  return done.load();
}
