// The stand-in for Tunavo's main window: the owner of the plug-ins' windows
// and the receiver of their forwarded keys, with the services they use: its
// window text, WM_USER queries 104 (playing?) and 105 (position in ms), and
// its geometry (275 x 116, double size 550 x 232, rolled up 275 x 14).
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "player_title.h"

enum class PlayerSize { Normal, Double, RolledUp };

struct ForwardedKey {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

enum {
  kPlayerQueryPlaying = 104,
  kPlayerQueryPosition = 105,
};

class Player {
 public:
  // Creates the window on the calling thread, which must pump its messages.
  bool create(HINSTANCE instance, int x = 200, int y = 200);
  void destroy();
  HWND window() const { return window_; }

  void setTitle(const PlayerTitle& title);
  PlayerTitle title() const;
  void setPlayState(PlayState state);
  void setPosition(int ms);
  void setSize(PlayerSize size);

  std::vector<ForwardedKey> keys() const;
  void clearKeys();

 private:
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT answerQuery(LPARAM query) const;
  void recordKey(UINT message, WPARAM wParam, LPARAM lParam);
  void paint(HWND window);
  void updateText();

  HWND window_ = NULL;
  HINSTANCE instance_ = NULL;
  mutable std::mutex mutex_;
  PlayerTitle title_;
  std::vector<ForwardedKey> keys_;
  std::atomic<int> positionMs_{0};
  std::atomic<bool> playing_{true};
};
