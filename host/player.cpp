/*
 * Runs the window that plug-ins see as the player and holds the state they can ask for. The
 * setters store a title, play state or position and then refresh the caption or request a repaint;
 * plug-ins read the state back from the caption or through WM_USER. The window procedure reaches
 * its object through the pointer that create passes to CreateWindowExA. A mutex guards the title
 * and the recorded keys, while the position and the playing flag are atomics.
 */
#include "player.h"

namespace {
const char kClassName[] = "TunavoHostMain";
const int kWidth = 275, kHeight = 116, kRolledHeight = 14;
}  // namespace

bool Player::create(HINSTANCE instance, int x, int y) {
  instance_ = instance;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
  RegisterClassA(&windowClass);
  // Tunavo draws its own face: a borderless window. Clip-children keeps that
  // face from painting over plug-ins that live inside it.
  window_ = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y,
                            kWidth, kHeight, NULL, NULL, instance, this);
  if (!window_) return false;
  // The window starts with an empty caption, and updateText does nothing until window_ is set, so
  // the first title is written here.
  updateText();
  return true;
}

void Player::destroy() {
  // The window goes first: Windows refuses to unregister a class that still has one.
  if (window_) DestroyWindow(window_);
  window_ = NULL;
  UnregisterClassA(kClassName, instance_);
}

void Player::setTitle(const PlayerTitle& title) {
  {
    // The lock must end before updateText, which takes the same non-recursive mutex through
    // title() and would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    title_ = title;
  }
  updateText();
}

PlayerTitle Player::title() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return title_;
}

void Player::setPlayState(PlayState state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    title_.state = state;
  }
  playing_ = state == PlayState::Playing;
  updateText();
}

void Player::setPosition(int ms) {
  // Going from 1999 to 2000 repaints, from 2000 to 2900 does not.
  int previous = positionMs_.exchange(ms);
  // The face shows whole seconds: repaint only when that changes.
  if (window_ && previous / 1000 != ms / 1000) InvalidateRect(window_, NULL, FALSE);
}

void Player::updateText() {
  if (window_) SetWindowTextA(window_, playerWindowText(title()).c_str());
  if (window_) InvalidateRect(window_, NULL, FALSE);
}

void Player::setSize(PlayerSize size) {
  int width = size == PlayerSize::Double ? 2 * kWidth : kWidth;
  int height = size == PlayerSize::Double ? 2 * kHeight
               : size == PlayerSize::RolledUp ? kRolledHeight : kHeight;
  SetWindowPos(window_, NULL, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<ForwardedKey> Player::keys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_;
}

void Player::clearKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.clear();
}

void Player::recordKey(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_.push_back(ForwardedKey{message, wParam, lParam});
}

// A paused player still reports its position; only a stopped one answers -1. Unknown queries get
// 0.
LRESULT Player::answerQuery(LPARAM query) const {
  switch (query) {
    case kPlayerQueryPlaying:
      return playing_ ? 1 : 0;
    case kPlayerQueryPosition:
      return title().state == PlayState::Stopped ? -1 : positionMs_.load();
  }
  return 0;
}

void Player::paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH face = CreateSolidBrush(RGB(36, 38, 52));
  FillRect(dc, &client, face);
  DeleteObject(face);
  char text[512];
  GetWindowTextA(window, text, sizeof text);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 226, 0));
  RECT line = {6, 4, client.right - 6, 20};
  DrawTextA(dc, text, -1, &line, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  int ms = positionMs_;
  // 125000 ms shows as 2:05, since 125 seconds leave 5 after two full minutes.
  snprintf(text, sizeof text, "%d:%02d", ms / 60000, ms / 1000 % 60);
  RECT time = {6, 24, client.right - 6, 60};
  DrawTextA(dc, text, -1, &time, DT_SINGLELINE | DT_NOPREFIX);
  EndPaint(window, &ps);
}

LRESULT CALLBACK Player::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores the object before the cases below need it. The message still goes on to DefWindowProcA,
  // whose result lets the creation continue.
  if (message == WM_NCCREATE) {
    auto create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)create->lpCreateParams);
  }
  Player* player = reinterpret_cast<Player*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_USER:
      return player->answerQuery(lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
      player->recordKey(message, wParam, lParam);
      return 0;
    case WM_PAINT:
      player->paint(window);
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased, because paint fills the whole client area itself.
      return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
