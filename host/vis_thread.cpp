/*
 * Runs a module's session on a thread of its own, handing it one command at a time. begin stores a
 * function and sets commandReady_, threadMain runs it and sets commandDone_, and finish waits for
 * that while pumping the caller's messages. The session is created, used and deleted inside such
 * commands, so the module's windows live on that thread.
 */
#include "vis_thread.h"

#include "player.h"

namespace {

// Dispatches what is queued for this thread. A quit message is not ours to
// consume: it goes back for the caller's own loop, and we report it.
bool dispatchPending() {
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Returns straight after reposting, since another peek here would fetch the same quit
      // message again without end.
      PostQuitMessage((int)message.wParam);
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

}  // namespace

void waitPumping(HANDLE handle) {
  while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    if (!dispatchPending()) return;
  }
}

void waitPumpingFor(DWORD ms) {
  DWORD until = GetTickCount() + ms;
  // The signed difference survives the tick counter's wrap: with until at 0x10 and the counter at
  // 0xFFFFFFF8 it is 24, so the wait goes on.
  while ((LONG)(until - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, NULL, FALSE, until - GetTickCount(), QS_ALLINPUT);
    if (!dispatchPending()) return;
  }
}

namespace {

BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> threadWindows(DWORD threadId) {
  std::vector<HWND> found;
  EnumThreadWindows(threadId, collectWindow, (LPARAM)&found);
  return found;
}

HWND visibleClientWindow(const std::vector<HWND>& windows, HWND except) {
  for (HWND window : windows) {
    RECT client;
    if (window != except && IsWindowVisible(window) && GetClientRect(window, &client) &&
        client.right > 0 && client.bottom > 0)
      return window;
  }
  return NULL;
}

VisThread::VisThread() {
  commandReady_ = CreateEventA(NULL, FALSE, FALSE, NULL);
  commandDone_ = CreateEventA(NULL, FALSE, FALSE, NULL);
}

VisThread::~VisThread() {
  if (running_) stop();
  CloseHandle(commandDone_);
  CloseHandle(commandReady_);
}

void VisThread::threadMain() {
  threadId_ = GetCurrentThreadId();
  while (!exit_) {
    DWORD result = MsgWaitForMultipleObjects(1, &commandReady_, FALSE, INFINITE, QS_ALLINPUT);
    if (result == WAIT_OBJECT_0) {
      std::function<void()> command;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        command.swap(command_);
      }
      if (command) command();
      SetEvent(commandDone_);
    } else {
      pump();
    }
  }
}

bool VisThread::pump() {
  if (session_ && session_->pumpMessages()) quitPosted_ = true;
  return quitPosted_;
}

// There is room for one command only: a second begin before the thread has taken the first would
// replace it, so pair each begin with a finish.
void VisThread::begin(const std::function<void()>& fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    command_ = fn;
  }
  SetEvent(commandReady_);
}

void VisThread::pumpNow() {
  if (running_) call([this] { pump(); });
}

void VisThread::call(const std::function<void()>& fn) {
  begin(fn);
  finish();
}

// The thread must be stopped first, as assigning to a joinable thread_ ends the process. A failed
// init leaves the session and thread in place until stop(false).
int VisThread::start(VisModule* module, HWND parentWindow, HINSTANCE dllInstance,
                     int channelCount) {
  exit_ = false;
  quitPosted_ = false;
  stopRequested_ = false;
  thread_ = std::thread(&VisThread::threadMain, this);
  running_ = true;
  int result = 1;
  call([&] {
    session_ = new VisSession(module, parentWindow, dllInstance);
    result = session_->init(channelCount);
  });
  return result;
}

int VisThread::renderFrames(BlockSource& source, int count, int blocksPerSecond,
                            Player* player) {
  int rendered = 0;
  call([&] {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    AnalysisBlock block;
    for (; rendered < count && !stopRequested_; ++rendered) {
      if (pump()) break;
      if (!source.next(block)) break;
      if (player) player->setPosition(source.positionMs());
      LARGE_INTEGER before, after;
      QueryPerformanceCounter(&before);
      session_->render(block);
      QueryPerformanceCounter(&after);
      // Bounded, so an interactive run of hours keeps a fixed amount.
      if (renderTimesUs_.size() < (1u << 20))
        renderTimesUs_.push_back(double(after.QuadPart - before.QuadPart) * 1e6 / frequency.QuadPart);
      if (blocksPerSecond <= 0) continue;
      // Keep pumping while waiting for the next block's time.
      double due = (rendered + 1.0) / blocksPerSecond;
      // Due times count from the start of this call, so one late block does not delay the later
      // ones. At 50 blocks a second the first wait ends at 0.02 s; with 0.0125 s elapsed it asks
      // for 7 + 1 = 8 ms, the extra one avoiding a spin on zero waits.
      for (;;) {
        QueryPerformanceCounter(&now);
        double elapsed = double(now.QuadPart - start.QuadPart) / frequency.QuadPart;
        if (elapsed >= due) break;
        MsgWaitForMultipleObjects(0, NULL, FALSE, DWORD((due - elapsed) * 1000) + 1, QS_ALLINPUT);
        pump();
      }
    }
    pump();
  });
  return rendered;
}

// Works in batches of about one second. An ended source or a blocksPerSecond of 0 renders nothing,
// and that zero ends the loop.
void VisThread::runFree(BlockSource& source, int blocksPerSecond, Player* player) {
  while (!quitPosted_ && !stopRequested_) {
    if (renderFrames(source, blocksPerSecond, blocksPerSecond, player) == 0) break;
  }
}

std::vector<HWND> VisThread::windows() const { return threadWindows(threadId_); }

int VisThread::stop(bool callQuit) {
  if (!running_) return 0;
  int result = 0;
  // quit runs on the session's thread because a window can only be destroyed by the thread that
  // created it. Setting exit_ in the same command makes threadMain leave its loop afterwards, so
  // join can return.
  call([&] {
    if (callQuit) result = session_->quit();
    delete session_;
    session_ = nullptr;
    exit_ = true;
  });
  thread_.join();
  running_ = false;
  return result;
}
