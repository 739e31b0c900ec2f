/*
 * Drives a module by filling in its record and calling its function pointers on the calling
 * thread. init starts a run and clears the quit flag, render copies one block into the record
 * before calling the module, and quit ends the run. pumpMessages latches a quit message in that
 * flag, so later calls keep reporting it.
 */
#include "vis_session.h"

#include <string.h>

void fillVisData(VisModule* module, const AnalysisBlock& block) {
  // The cap of 2 holds even if the record declares more rows.
  for (int row = 0; row < module->spectrumChannels && row < 2; ++row) {
    memcpy(module->spectrumData[row], block.spectrum[row], kVisBands);
  }
  for (int row = 0; row < module->waveformChannels && row < 2; ++row) {
    memcpy(module->waveformData[row], block.waveform[row], kVisBands);
  }
}

void VisSession::fillHostFields() {
  module_->parentWindow = parentWindow_;
  module_->dllInstance = dllInstance_;
}

int VisSession::configure() {
  fillHostFields();
  return module_->configure(module_);
}

int VisSession::init(int channelCount, int sampleRate) {
  fillHostFields();
  module_->sampleRate = sampleRate;
  module_->channelCount = channelCount;
  quitPosted_ = false;
  return module_->init(module_);
}

int VisSession::render(const AnalysisBlock& block) {
  fillVisData(module_, block);
  return module_->render(module_);
}

int VisSession::quit() {
  int result = module_->quit(module_);
  // Destroying its window in quit posts the quit message once more; it
  // belongs to the run that just ended, not to the next one.
  MSG message;
  while (PeekMessageA(&message, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  return result;
}

bool VisSession::pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitPosted_ = true;
      // Keeps draining, so that window messages still pending are dispatched as well.
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return quitPosted_;
}
