// The stand-in player's main window: the services that plug-ins rely on.
#include <windows.h>

#include <gtest/gtest.h>

#include "player.h"

namespace {

// Each test gets a Player of its own, with its window created before the test body and destroyed
// after it.
class PlayerWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(player_.create(GetModuleHandleA(NULL))); }
  void TearDown() override { player_.destroy(); }

  std::string text() {
    char buffer[512] = {};
    GetWindowTextA(player_.window(), buffer, sizeof buffer);
    return buffer;
  }
  // SendMessageA returns only once the window has answered; lParam selects the question.
  LRESULT query(LPARAM what) { return SendMessageA(player_.window(), WM_USER, 0, what); }

  Player player_;
};

// A state change alone rewrites the suffix, without the title being set again. With showPath the
// path replaces both number and track, and the Playing state carried in the title drops
// "[Stopped]".
TEST_F(PlayerWindow, TextNamesTheTrackAndItsState) {
  PlayerTitle title;
  title.playlistNumber = 3;
  title.track = "Demo Band - Beat Study";
  title.path = "C:\\Music\\beat.wav";
  player_.setTitle(title);
  EXPECT_EQ(text(), "3. Demo Band - Beat Study - Tunavo");
  player_.setPlayState(PlayState::Stopped);
  EXPECT_EQ(text(), "3. Demo Band - Beat Study - Tunavo [Stopped]");
  title.showPath = true;
  title.state = PlayState::Playing;
  player_.setTitle(title);
  EXPECT_EQ(text(), "C:\\Music\\beat.wav - Tunavo");
}

// The position is set once, before the loop: pausing keeps it at 83250, while stopping makes the
// answer -1.
TEST_F(PlayerWindow, AnswersPlayingAndPositionQueries) {
  struct { PlayState state; LRESULT playing, position; } cases[] = {
      {PlayState::Playing, 1, 83250}, {PlayState::Paused, 0, 83250}, {PlayState::Stopped, 0, -1}};
  player_.setPosition(83250);
  for (auto& c : cases) {
    player_.setPlayState(c.state);
    EXPECT_EQ(query(104), c.playing) << "state " << int(c.state);
    EXPECT_EQ(query(105), c.position) << "state " << int(c.state);
  }
}

// Double is 275 x 116 doubled both ways; rolled up keeps the width and only the height shrinks to
// 14. Normal comes last, so the window must also grow back.
TEST_F(PlayerWindow, SizesAsTheFaceShowsThem) {
  struct { PlayerSize size; LONG width, height; } cases[] = {
      {PlayerSize::Double, 550, 232}, {PlayerSize::RolledUp, 275, 14}, {PlayerSize::Normal, 275, 116}};
  for (auto& c : cases) {
    player_.setSize(c.size);
    RECT r;
    GetWindowRect(player_.window(), &r);
    EXPECT_EQ(r.right - r.left, c.width) << "size " << int(c.size);
    EXPECT_EQ(r.bottom - r.top, c.height) << "size " << int(c.size);
  }
  // With this style the window's own painting leaves its child windows' areas alone.
  EXPECT_TRUE(GetWindowLongA(player_.window(), GWL_STYLE) & WS_CLIPCHILDREN);
}

TEST_F(PlayerWindow, RecordsKeysPostedToIt) {
  PostMessageA(player_.window(), WM_KEYDOWN, 'X', 0x2d0001);
  PostMessageA(player_.window(), WM_KEYUP, 'X', (LPARAM)0xc02d0001);
  PostMessageA(player_.window(), WM_CHAR, 'x', 0x2d0001);  // not a forwarded key
  // Posted messages wait in this thread's queue until dispatched here. TranslateMessage is left
  // out, so the WM_KEYDOWN makes no further WM_CHAR, and the two key messages are the ones
  // expected in the record.
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  auto keys = player_.keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].message, (UINT)WM_KEYDOWN);
  EXPECT_EQ(keys[1].lParam, (LPARAM)0xc02d0001);
}

}  // namespace
