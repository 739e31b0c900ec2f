// What plexor's Wine tests share: a scratch folder with plexor.dll and the
// chosen fixture libraries beside it, plexor driven through the host's DSP
// session as Tunavo drives it, a fixture's own log read through a reference
// of the test's own, and finding and driving the windows of plexor's thread.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dsp_library.h"
#include "dsp_session.h"
#include "player.h"
#include "wine_test_support.h"

#include "../resource.h"

namespace pt {

inline std::string fixture(const char* name) {
  return wt::windowsPath(std::string(PLEXOR_FIXTURES_DIR) + "/" + name);
}

// plexor.dll and fixture libraries in a fresh folder, with an optional
// chain text in its plugin.ini.
class Stage {
 public:
  Stage(const std::vector<std::string>& fixtures, const char* chainText = nullptr) {
    folder_ = wt::makeScratchFolder("plexor");
    wt::copyInto(folder_, wt::dist("plexor.dll"));
    for (const std::string& f : fixtures) wt::copyInto(folder_, fixture(f.c_str()));
    if (chainText) setChain(chainText);
  }
  ~Stage() { wt::removeFolder(folder_); }
  std::string path(const std::string& file) const { return folder_ + "\\" + file; }
  std::string ini() const { return path("plugin.ini"); }
  void setChain(const char* text) const {
    WritePrivateProfileStringA("Plexor", "Plugins", text, ini().c_str());
  }
  // The stored chain text, or "<none>" when the key is missing.
  std::string chain() const {
    char text[1024];
    GetPrivateProfileStringA("Plexor", "Plugins", "<none>", text, sizeof text, ini().c_str());
    return text;
  }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// A fixture library of the stage, held by the test so that its statics
// outlive plexor's references.
class FixtureView {
 public:
  FixtureView(const Stage& stage, const char* file) {
    library_ = LoadLibraryA(stage.path(file).c_str());
  }
  ~FixtureView() {
    if (library_) FreeLibrary(library_);
  }
  bool loaded() const { return library_ != NULL; }
  std::string log() const {
    auto fn = (int (*)(char*, int))(void*)GetProcAddress(library_, "fixtureLog");
    std::vector<char> text(1 << 16);
    if (fn) fn(text.data(), (int)text.size());
    return text.data();
  }
  void clear() const { call<void (*)()>("fixtureClear")(); }
  int faults() const { return call<int (*)()>("fixtureFaults")(); }
  int running() const { return call<int (*)()>("fixtureRunning")(); }
  long processed(int module) const { return call<long (*)(int)>("fixtureProcessed")(module); }

 private:
  template <typename Fn>
  Fn call(const char* name) const {
    return (Fn)(void*)GetProcAddress(library_, name);
  }
  HMODULE library_ = NULL;
};

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A top-level dialog of this process with this caption (owned by `owner`
// when given), waited for up to `ms`.
inline HWND waitForDialog(const char* caption, HWND owner = NULL, DWORD ms = 5000) {
  DWORD start = GetTickCount();
  do {
    HWND found = NULL;
    while ((found = FindWindowExA(NULL, found, "#32770", caption)) != NULL) {
      DWORD process = 0;
      GetWindowThreadProcessId(found, &process);
      if (process == GetCurrentProcessId() && IsWindowVisible(found) &&
          (!owner || GetWindow(found, GW_OWNER) == owner))
        return found;
    }
    wt::pumpFor(10);
  } while (GetTickCount() - start < ms);
  return NULL;
}

inline bool waitUntilGone(HWND window, DWORD ms = 5000) {
  DWORD start = GetTickCount();
  while (IsWindow(window) && GetTickCount() - start < ms) wt::pumpFor(10);
  return !IsWindow(window);
}

// The text of a message box (its static control), then OK pressed.
inline std::string answerMessageBox(HWND box) {
  char text[256] = {};
  GetDlgItemTextA(box, 0xffff, text, sizeof text);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  waitUntilGone(box);
  return text;
}

// plexor loaded from a stage and driven like Tunavo: this thread is the
// player's, whose window owns plexor's configure box.
class PlexorRun {
 public:
  explicit PlexorRun(const Stage& stage) {
    player_.create(GetModuleHandleA(NULL));
    std::string error;
    loaded_ = library_.load(stage.path("plexor.dll"), &error);
    if (loaded_) {
      session_.reset(new DspSession(library_.modules()[0], player_.window(), library_.instance()));
    }
  }
  ~PlexorRun() {
    if (started_) quit();
    session_.reset();
    library_.unload();
    player_.destroy();
  }
  bool loaded() const { return loaded_; }
  DspModule* module() const { return library_.modules()[0]; }
  HMODULE library() const { return library_.instance(); }
  const DspHeader* header() const { return library_.header(); }
  DspSession& session() { return *session_; }
  HWND player() const { return player_.window(); }

  // init, then the main window once it shows (the chain restored by then).
  int init() {
    int result = session_->init();
    started_ = result == 0;
    window_ = started_ ? waitForDialog("Plexor 0.982.3") : NULL;
    return result;
  }
  void quit() {
    session_->quit();
    started_ = false;
    window_ = NULL;
  }
  HWND window() const { return window_; }
  HWND list() const { return GetDlgItem(window_, IDC_CHAIN_LIST); }

  int rows() const { return (int)SendMessageA(list(), LB_GETCOUNT, 0, 0); }
  std::vector<std::string> rowTexts() const {
    std::vector<std::string> out;
    for (int i = 0; i < rows(); ++i) {
      char text[300] = {};
      SendMessageA(list(), LB_GETTEXT, i, (LPARAM)text);
      out.push_back(text);
    }
    return out;
  }
  LRESULT rowData(int row) const { return SendMessageA(list(), LB_GETITEMDATA, row, 0); }
  int selected() const { return (int)SendMessageA(list(), LB_GETCURSEL, 0, 0); }
  void select(int row) const { SendMessageA(list(), LB_SETCURSEL, row, 0); }

  // A command of the main window, as its button would send it.
  void command(int id) const { SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // The same, without waiting: for commands that open a modal dialog.
  void postCommand(int id) const {
    PostMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 (LPARAM)GetDlgItem(window_, id));
  }
  void scroll(int code) const {
    SendMessageA(window_, WM_VSCROLL, MAKEWPARAM(code, 0), (LPARAM)GetDlgItem(window_, IDC_MOVE));
  }

 private:
  Player player_;
  DspLibrary library_;
  std::unique_ptr<DspSession> session_;
  bool loaded_ = false, started_ = false;
  HWND window_ = NULL;
};

}  // namespace pt
