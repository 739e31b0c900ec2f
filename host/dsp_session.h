// One run of one DSP module, driven as Tunavo drives it: the record filled
// in, init and reset on the calling thread (the player's window thread, which
// keeps pumping its messages), the processing entries from a processing
// thread of the host's own at the rate of real audio blocks, quit at the end.
//
// What the stand-in host puts in the records (Tunavo's own meaning lies
// outside the pack; modules of ours that touch the sound follow this):
//   hostWord1  address of the block: interleaved signed 16-bit samples,
//              which processA may change in place
//   hostWord2  frames in the block
//   hostWord3  channels, 1 or 2
//   processA   value: the sample rate in Hz; "here is a block"
//   processB   value: the playing position in ms at the block's start, once
//              a second of sound
//   processC   value: 0; the stream has ended
#pragma once

#include <windows.h>

#include <stdint.h>

#include <atomic>
#include <functional>
#include <vector>

#include "dsp.h"

enum { kDspBlockFrames = 576 };

// Frames of sound for a run: `frames` interleaved frames of `channels`
// from frame `first` on.
struct PcmSource {
  int channels = 2;
  int sampleRate = 44100;
  std::function<void(int64_t first, int16_t* out, size_t frames)> read;
};
PcmSource demoPcm();

class DspSession {
 public:
  DspSession(DspModule* module, HWND parentWindow, HINSTANCE dllInstance);

  int configure();
  int init();
  int reset();
  int quit();

  // The host words for a block, then the entry.
  void processBlock(int16_t* samples, int frames, int channels, int sampleRate);
  void processPosition(uint32_t ms);
  void processEnd();

  // `blocks` blocks of `source` through processA (and processB once a second)
  // on a thread of its own, paced like real sound unless `fast`; the calling
  // thread pumps its messages meanwhile. The processed sound is appended to
  // *out when given. Returns the blocks processed.
  int feed(const PcmSource& source, int blocks, bool fast, std::vector<int16_t>* out);

  DspModule* module() const { return module_; }
  int64_t framesFed() const { return nextFrame_; }

 private:
  DspModule* module_;
  int64_t nextFrame_ = 0;
};

// Dispatches the calling thread's pending messages.
void pumpThreadMessages();
