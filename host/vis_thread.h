// Tunavo's visualisation thread: one module's init, renders and quit run on
// it, and its message loop serves the windows that the module creates there.
// Callers on other threads hand it work with call(), which waits while still
// pumping the caller's own messages (the module's windows are owned by the
// player window, so the two threads send each other messages).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis.h"
#include "vis_session.h"

class Player;

// Waits for `handle` while dispatching the calling thread's messages.
void waitPumping(HANDLE handle);

// Lets the calling thread's messages run for `ms`.
void waitPumpingFor(DWORD ms);

// The top-level windows that live on the thread.
std::vector<HWND> threadWindows(DWORD threadId);

// The first of `windows`, other than `except`, that is visible and has a
// client area: a module's main window.
HWND visibleClientWindow(const std::vector<HWND>& windows, HWND except = NULL);

class VisThread {
 public:
  VisThread();
  ~VisThread();

  // Starts the thread and calls init there; returns init's result.
  int start(VisModule* module, HWND parentWindow, HINSTANCE dllInstance, int channelCount);

  // Runs fn on the visualisation thread and returns when it has finished.
  void call(const std::function<void()>& fn);
  // Starts fn there and returns at once; finish() waits for it. For calls
  // that open a modal box, which the caller then closes.
  void begin(const std::function<void()>& fn);
  void finish() { waitPumping(commandDone_); }
  // Lets the visualisation thread dispatch what is queued for it now.
  void pumpNow();
  VisSession* session() const { return session_; }

  // Renders `count` blocks, at `blocksPerSecond` (0: as fast as possible),
  // keeping the player's position in step. Stops early once the module has
  // asked to stop; returns how many blocks were rendered.
  int renderFrames(BlockSource& source, int count, int blocksPerSecond, Player* player);

  // Renders until the module asks to stop or stop() is called from elsewhere.
  void runFree(BlockSource& source, int blocksPerSecond, Player* player);
  void requestStop() { stopRequested_ = true; }

  // Wall time of every render call so far, in microseconds, in order.
  const std::vector<double>& renderTimesUs() const { return renderTimesUs_; }

  bool quitPosted() const { return quitPosted_; }
  bool running() const { return running_; }
  DWORD threadId() const { return threadId_; }
  // The top-level windows that live on the visualisation thread.
  std::vector<HWND> windows() const;

  // Calls quit (unless init failed, when Tunavo makes no further call) and
  // ends the thread.
  int stop(bool callQuit = true);

 private:
  void threadMain();
  bool pump();

  std::thread thread_;
  VisSession* session_ = nullptr;
  HANDLE commandReady_, commandDone_;
  std::mutex mutex_;
  std::function<void()> command_;
  std::atomic<bool> exit_{false}, quitPosted_{false}, running_{false}, stopRequested_{false};
  std::atomic<DWORD> threadId_{0};
  std::vector<double> renderTimesUs_;  // written on the visualisation thread only
};
