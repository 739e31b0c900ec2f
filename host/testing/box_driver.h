// Drives the modal boxes of the calling thread from a thread timer, which
// every modal loop on the thread dispatches, so no second thread touches the
// windows (under qemu-user, Win32 calls from two threads at once can corrupt
// the process). Each step waits for a visible dialog with its caption, then
// acts on it. Header-only; include from test files only.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <vector>

class BoxDriver {
 public:
  struct Step {
    const char* caption;
    std::function<void(HWND)> act;
  };
  explicit BoxDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
    current() = this;
    timer_ = SetTimer(NULL, 0, 40, tick);
  }
  ~BoxDriver() {
    KillTimer(NULL, timer_);
    current() = nullptr;
  }
  BoxDriver(const BoxDriver&) = delete;
  BoxDriver& operator=(const BoxDriver&) = delete;
  // How many steps have acted.
  size_t done() const { return next_; }

 private:
  static BoxDriver*& current() {
    static BoxDriver* driver = nullptr;
    return driver;
  }
  static BOOL CALLBACK collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    BoxDriver* d = current();
    if (!d || d->next_ >= d->steps_.size()) return;
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collect, (LPARAM)&windows);
    for (HWND w : windows) {
      char name[32] = "", caption[128] = "";
      GetClassNameA(w, name, sizeof name);
      GetWindowTextA(w, caption, sizeof caption);
      if (strcmp(name, "#32770") == 0 && IsWindowVisible(w) &&
          strcmp(caption, d->steps_[d->next_].caption) == 0) {
        Step& step = d->steps_[d->next_++];  // first: the act may open the next box
        step.act(w);
        return;
      }
    }
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  UINT_PTR timer_ = 0;
};

// Clicks a button of a dialog the way the user does, through its owner's queue.
inline void clickButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}
