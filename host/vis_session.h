// One run of one visualisation module, driven on the calling thread exactly
// as Tunavo's visualisation thread drives it: fields filled in, init, render
// once per block, quit. The caller's thread must pump messages between calls
// (pumpMessages) because the module's windows live on it.
#pragma once

#include <windows.h>

#include "analysis.h"
#include "vis.h"

class VisSession {
 public:
  VisSession(VisModule* module, HWND parentWindow, HINSTANCE dllInstance)
      : module_(module), parentWindow_(parentWindow), dllInstance_(dllInstance) {}

  int configure();
  int init(int channelCount = 2, int sampleRate = 44100);
  // Fills the rows that the module asked for from `block`, then renders.
  int render(const AnalysisBlock& block);
  int quit();

  // Dispatches the thread's pending messages. Returns true once the module
  // has posted the quit message (it stays true until clearQuit).
  bool pumpMessages();
  bool quitPosted() const { return quitPosted_; }
  void clearQuit() { quitPosted_ = false; }

  VisModule* module() const { return module_; }

 private:
  void fillHostFields();

  VisModule* module_;
  HWND parentWindow_;
  HINSTANCE dllInstance_;
  bool quitPosted_ = false;
};

// Copies into the record the rows that it declares it reads, and only those.
void fillVisData(VisModule* module, const AnalysisBlock& block);
