// cones.dll under real Win32: the records, the side windows beside the
// player's window and the hook that keeps them there, the end of a run,
// failed starts, settings read and written, and keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>

#include "cones_wine_support.h"
#include "box_driver.h"
#include "resource_tracker.h"
#include "snapshot.h"

namespace {

using ct::ConesTest;
using ct::kModules;
using ct::rectText;
using ct::Sides;

// Checks the lookup at both ends of its range as well as inside it: indexes 0 to 3 give a record,
// and the direct neighbours 4 and -1 give null, as do the two extremes of int.
TEST_F(ConesTest, HeaderAndModuleRecords) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, ct::kLibrary);
  // The second column is the index into kModules of the record expected, with -1 standing for a
  // null answer.
  struct { int index; int module; } lookups[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {-1, -1}, {INT_MIN, -1}, {INT_MAX, -1}};
  for (auto& l : lookups) {
    VisModule* m = header->moduleAt(l.index);
    if (l.module < 0) {
      EXPECT_EQ(m, nullptr) << "moduleAt(" << l.index << ")";
      continue;
    }
    // Fatal, unlike the checks after it, because they read through m.
    ASSERT_NE(m, nullptr) << "moduleAt(" << l.index << ")";
    EXPECT_STREQ(m->description, kModules[l.module]);
    EXPECT_EQ(m->latencyMs, 15) << kModules[l.module];
    EXPECT_EQ(m->delayMs, 15) << kModules[l.module];
    EXPECT_EQ(m->spectrumChannels, 2) << kModules[l.module];
    EXPECT_EQ(m->waveformChannels, 0) << kModules[l.module];
    EXPECT_EQ(m->userData, 0u) << kModules[l.module];
  }
  EXPECT_EQ(wt::fileDescription(path_), ct::kLibrary);
}

// ---- the side windows and the hook

struct MoveCase {
  const char* what;
  int x, y, width, height;
  // Glow needs its own column because its side windows also narrow when the player is rolled up:
  // 20 instead of 51 at height 14.
  int sideWidth, glowSideWidth;  // expected for the others and for "Glow"
};

// The rows run in order within one run, each starting from the geometry the row before left. The
// widths fit 51 for every whole 275 in the player's width: 600 holds two, so 102, and 200 holds
// none, so 0.
const MoveCase kMoves[] = {
    {"at start, 275 x 116", ct::kPlayerX, ct::kPlayerY, 275, 116, 51, 51},
    {"moved", 340, 260, 275, 116, 51, 51},
    {"double size", 340, 260, 550, 232, 102, 102},
    {"rolled up", 340, 260, 275, 14, 51, 20},
    {"double and rolled up", 340, 260, 550, 28, 102, 40},
    {"an odd width", 300, 180, 600, 116, 102, 102},
    {"narrower than 275", 300, 180, 200, 116, 0, 0},
    {"back to normal", 310, 190, 275, 116, 51, 51},
};

class SideWindows : public ConesTest, public ::testing::WithParamInterface<int> {};

// The handles are fetched once, before the first move, so the same two windows have to follow
// through the whole table; windows destroyed and made anew would fail.
TEST_P(SideWindows, FollowThePlayerThroughEveryMoveAndSize) {
  ASSERT_EQ(start(GetParam()), 0);
  Sides s = sides();
  ASSERT_NE(s.left, (HWND)NULL);
  ASSERT_NE(s.right, (HWND)NULL);
  for (HWND w : {s.left, s.right}) {
    EXPECT_EQ(GetWindow(w, GW_OWNER), player_.window()) << "owned by the player";
    LONG style = GetWindowLongA(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP) << std::hex << style;
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME)) << std::hex << style;
    EXPECT_TRUE(IsWindowVisible(w));
  }
  bool glow = GetParam() == ct::kGlow;
  for (const MoveCase& m : kMoves) {
    // placePlayer also settles both threads, so the rectangles below are read after the moves have
    // been handled.
    placePlayer(m.x, m.y, m.width, m.height);
    int w = glow ? m.glowSideWidth : m.sideWidth;
    // The side windows touch the player's edges and share its top and bottom. For "double size" w
    // is 102, so the left one spans x 238 to 340 and the right one 890 to 992, both from y 260 to
    // 492.
    RECT expectLeft = {m.x - w, m.y, m.x, m.y + m.height};
    RECT expectRight = {m.x + m.width, m.y, m.x + m.width + w, m.y + m.height};
    RECT left, right;
    GetWindowRect(s.left, &left);
    GetWindowRect(s.right, &right);
    // EqualRect compares all four coordinates, so a side window of width 0 must still sit at the
    // player's edge with its height: (300,180)-(300,296) for the left one.
    EXPECT_TRUE(EqualRect(&left, &expectLeft))
        << m.what << ": left " << rectText(left) << ", expected " << rectText(expectLeft);
    EXPECT_TRUE(EqualRect(&right, &expectRight))
        << m.what << ": right " << rectText(right) << ", expected " << rectText(expectRight);
  }
  stop();
}

INSTANTIATE_TEST_SUITE_P(EveryModule, SideWindows, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may not hold spaces, as "Woofer and Tweeter" does, so the
                           // index names the case.
                           return std::string("module") + std::to_string(info.param);
                         });

// The size is set before the start and the player is not moved afterwards, so the geometry has to
// come from init itself and not from the hook.
TEST_F(ConesTest, WindowsStartAtTheGeometryOfADoubleSizePlayer) {
  player_.setSize(PlayerSize::Double);
  ASSERT_EQ(start(ct::kWooferTweeter), 0);
  Sides s = sides();
  RECT left, expected = {ct::kPlayerX - 102, ct::kPlayerY, ct::kPlayerX, ct::kPlayerY + 232};
  GetWindowRect(s.left, &left);
  EXPECT_TRUE(EqualRect(&left, &expected)) << rectText(left);
  stop();
}

// The host's snapshot of the player, as the demo takes it, holds the side
// windows glued to it.
TEST_F(ConesTest, HostSnapshotHoldsTheSideWindows) {
  // `side` is the width of one side window, so the whole picture is 275 + 102 = 377 wide for
  // Digital and 275 + 40 = 315 for the rolled-up Glow.
  struct Case { int module; PlayerSize size; int width, height, side; } cases[] = {
      {ct::kDigital, PlayerSize::Normal, 275 + 2 * 51, 116, 51},
      {ct::kGlow, PlayerSize::RolledUp, 275 + 2 * 20, 14, 20},
  };
  for (const Case& c : cases) {
    player_.setSize(c.size);
    ASSERT_EQ(start(c.module), 0);
    Sides s = sides();
    WindowPixels shot;
    ASSERT_TRUE(readAttachedPixels(player_.window(), &shot)) << kModules[c.module];
    EXPECT_EQ(shot.width, c.width) << kModules[c.module];
    EXPECT_EQ(shot.height, c.height) << kModules[c.module];
    // `offset` is where the window begins within the snapshot, while x and y count from the
    // window's own corner. Digital's right window begins at 51 + 275 = 326, so its probe reads
    // column 328.
    struct { HWND window; int offset, x, y; } probes[] = {
        {s.left, 0, c.side / 2, c.height / 2}, {s.right, c.side + 275, 2, c.height / 2},
        {player_.window(), c.side, 100, c.height / 2}};
    for (auto& p : probes) {
      EXPECT_EQ(shot.at(p.offset + p.x, p.y), pixel(p.window, p.x, p.y))
          << kModules[c.module] << " at " << p.offset + p.x << "," << p.y;
    }
    // Ends the run before the next case resizes the player, so that each module starts at its own
    // size.
    stop();
  }
}

class HookLifetime : public ConesTest, public ::testing::WithParamInterface<int> {};

// The hook goes with quit: the tracker sees it released, and moving the
// player afterwards finds nothing of ours to call.
TEST_P(HookLifetime, RemovedAtQuitSoLaterMovesReachNothing) {
  ResourceTracker tracker;
  // Attached before the start, so that the hook set during init is counted.
  ASSERT_GT(tracker.attach(library_.instance()), 0);
  ASSERT_EQ(start(GetParam()), 0);
  EXPECT_EQ(tracker.created("hook"), 1);
  EXPECT_EQ(tracker.released("hook"), 0);
  // Taken while the run lasts, as the windows can no longer be looked up once it has ended.
  Sides s = sides();
  stop();
  EXPECT_EQ(tracker.released("hook"), 1) << tracker.report();
  EXPECT_FALSE(IsWindow(s.left));
  EXPECT_FALSE(IsWindow(s.right));
  // The player's window belongs to this thread, so a hook still set on it would be called from
  // within these moves.
  placePlayer(250, 230, 550, 232);
  placePlayer(260, 240, 275, 14);
  EXPECT_TRUE(IsWindow(player_.window())) << "the player survived its own moves";
  EXPECT_EQ(tracker.outstanding().size(), 0u) << tracker.report();
  // Done while the library is still loaded; TearDown unloads it after the test body.
  tracker.detach();
}

INSTANTIATE_TEST_SUITE_P(EveryModule, HookLifetime, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string("module") + std::to_string(info.param);
                         });

// ---- runs

TEST_F(ConesTest, EveryModuleRunsAgainAfterQuitAndTheNextOneAfterIt) {
  WNDCLASSA info;
  for (int index = 0; index < 4; ++index) {
    // The second run registers the same class name again, which Windows refuses if the first run
    // left it behind.
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(start(index), 0) << kModules[index] << ", run " << run
                                 << ": a class or hook left over?";
      Sides s = sides();
      EXPECT_TRUE(s.left && s.right) << kModules[index] << ", run " << run;
      // Only channel 0 gets a level; channel 1 keeps the zeros from SetUp, so each frame has one
      // loud and one silent side.
      setBands(0, 0, 576, 200);
      EXPECT_EQ(render(), 0);
      stop();
      EXPECT_FALSE(IsWindow(s.left) || IsWindow(s.right)) << kModules[index] << ", run " << run;
      // A class cannot be unregistered while a window of it exists, so this also depends on the
      // windows being destroyed first.
      EXPECT_FALSE(GetClassInfoA(library_.instance(), kModules[index], &info))
          << kModules[index] << ": class left registered";
    }
  }
}

TEST_F(ConesTest, ExitPluginEndsTheRunAndQuitDestroysTheOtherWindow) {
  ASSERT_EQ(start(ct::kAnalog), 0);
  Sides s = sides();
  // Run on the thread that owns the windows, so the command is handled before SendMessageA
  // returns. The pump after it lets the session meet the quit message before quitPosted is asked.
  vis_.call([&] {
    SendMessageA(s.right, WM_COMMAND, 40002, 0);
    vis_.session()->pumpMessages();
  });
  EXPECT_FALSE(IsWindow(s.right));
  EXPECT_TRUE(IsWindow(s.left));
  EXPECT_TRUE(vis_.session()->quitPosted()) << "no quit message after Exit Plugin";
  // Both channels are at full level, so the frame has something to draw for the destroyed window
  // too, and render must still answer 0.
  setBands(0, 0, 576, 255);
  setBands(1, 0, 576, 255);
  EXPECT_EQ(render(), 0) << "render into the remaining window";
  // running_ is still true here, so the run ends the way a normal one does, and that has to
  // destroy the left window.
  stop();
  EXPECT_FALSE(IsWindow(s.left));
}

TEST_F(ConesTest, FailedInitLeavesNothingBehind) {
  struct Case {
    const char* what;
    int module;
    bool clashingClass;   // a class of the module's name is already there
    const char* message;
  } cases[] = {
      {"Digital, class taken", ct::kDigital, true, "Error creating windows"},
      {"Glow, class taken", ct::kGlow, true,
       "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown."},
  };
  for (const Case& c : cases) {
    // Registered under the library's instance, because window class names clash only within one
    // instance.
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = library_.instance();
    taken.lpszClassName = kModules[c.module];
    if (c.clashingClass) {
      ASSERT_TRUE(RegisterClassA(&taken));
    }
    ResourceTracker tracker;
    ASSERT_GT(tracker.attach(library_.instance()), 0);
    std::vector<std::string> told;
    module_ = c.module;
    int result = -1;
    // init on this thread, where the driver's timer runs the message box.
    VisSession session(module(c.module), player_.window(), library_.instance());
    {
      // The message box is modal and holds up init until it is closed, so the driver must exist
      // before the call. It matches the box by its title, and the text is read before the click
      // that ends the box.
      BoxDriver driver({{ct::kLibrary, [&](HWND box) {
                           char text[256] = "";
                           GetDlgItemTextA(box, 0xffff, text, sizeof text);
                           told.push_back(text);
                           clickButton(box, IDOK);
                         }}});
      result = session.init();
    }
    EXPECT_EQ(result, 1) << c.what;
    ASSERT_EQ(told.size(), 1u) << c.what;
    EXPECT_EQ(told[0], c.message) << c.what;
    EXPECT_EQ(tracker.outstanding().size(), 0u) << c.what << ":\n" << tracker.report();
    // init ran on this thread, so a quit message posted while cleaning up would wait in this
    // thread's queue and disturb later pumping here.
    EXPECT_FALSE(session.pumpMessages()) << c.what << ": the clean-up asked Tunavo to stop";
    WNDCLASSA info;
    // A failed init may unregister only what it registered itself; the class made above must still
    // be found.
    EXPECT_EQ(GetClassInfoA(library_.instance(), kModules[c.module], &info) != 0, c.clashingClass)
        << c.what << ": someone else's class must stay";
    tracker.detach();
    if (c.clashingClass) {
      UnregisterClassA(kModules[c.module], library_.instance());
    }
    // With the name free again, the module starts.
    ASSERT_EQ(start(c.module), 0) << c.what;
    stop();
  }
}

// ---- settings

struct SettingsCase {
  const char* what;
  int module;
  std::vector<std::pair<const char*, const char*>> file;      // before init
  // Only the keys listed are checked; a row may leave out others that quit writes.
  std::vector<std::pair<const char*, int>> written;           // after quit
};

// A value out of range falls back to the module's default, not to the nearest limit: FallOff 25
// becomes 10 for Woofer and Tweeter, and 0 becomes 6 for Analog. Split keeps 574 but turns 575
// into 72. Log is not limited, so 7 comes back as 7.
const SettingsCase kSettings[] = {
    {"no file: every default", ct::kDigital, {}, {{"FallOff", 9}, {"Amplitude", 50}, {"Log", 1}}},
    {"Digital in range", ct::kDigital,
     {{"FallOff", "24"}, {"Amplitude", "1"}, {"Log", "0"}},
     {{"FallOff", 24}, {"Amplitude", 1}, {"Log", 0}}},
    {"Digital out of range", ct::kDigital,
     {{"FallOff", "1000000"}, {"Amplitude", "-5"}, {"Log", "7"}},
     {{"FallOff", 9}, {"Amplitude", 50}, {"Log", 7}}},
    {"Analog out of range", ct::kAnalog,
     {{"FallOff", "0"}, {"Amplitude", "100"}, {"Color Fade", "4"}},
     {{"FallOff", 6}, {"Color Fade", 0}, {"Amplitude", 50}, {"Log", 1}}},
    {"Analog fade -1", ct::kAnalog, {{"Color Fade", "-1"}}, {{"Color Fade", 0}}},
    {"Analog fade 3", ct::kAnalog, {{"Color Fade", "3"}, {"FallOff", "1"}},
     {{"FallOff", 1}, {"Color Fade", 3}}},
    {"Woofer and Tweeter split", ct::kWooferTweeter, {{"Split", "574"}, {"FallOff", "25"}},
     {{"FallOff", 10}, {"Split", 574}, {"Amplitude", 50}, {"Log", 1}}},
    {"Woofer and Tweeter split out of range", ct::kWooferTweeter, {{"Split", "1"}}, {{"Split", 72}}},
    {"Woofer and Tweeter split 575", ct::kWooferTweeter, {{"Split", "575"}}, {{"Split", 72}}},
    {"Glow colours past 24 bits", ct::kGlow,
     {{"RedLow", "16777216"}, {"GreenLow", "7"}, {"BlueLow", "-1"}, {"RedHigh", "256"},
      {"GreenHigh", "12"}, {"BlueHigh", "255"}},
     {{"FallOff", 9}, {"Amplitude", 50}, {"Log", 1}, {"RedLow", 0}, {"GreenLow", 7},
      {"BlueLow", 0}, {"RedHigh", 255}, {"GreenHigh", 12}, {"BlueHigh", 255}}},
};

TEST_F(ConesTest, SettingsReadWithRangesAndWrittenAtQuit) {
  for (const SettingsCase& c : kSettings) {
    // Keys the row does not name must be absent, or values written by an earlier row would be read
    // in place of the defaults.
    DeleteFileA(ini().c_str());
    // Set before start() does it, because the short writeIni takes the section name from module_.
    module_ = c.module;
    for (auto& kv : c.file) writeIni(kv.first, kv.second);
    ASSERT_EQ(start(c.module), 0) << c.what;
    stop();
    for (auto& kv : c.written) {
      // readIni answers -999 for an absent key, so a key that was never written cannot pass for a
      // 0.
      EXPECT_EQ(readIni(kv.first), kv.second) << c.what << ": " << kv.first;
    }
  }
}

TEST_F(ConesTest, QuitWritesTheKeysInEachModulesOrder) {
  struct Case { int module; std::vector<std::string> keys; } cases[] = {
      {ct::kDigital, {"FallOff", "Amplitude", "Log"}},
      {ct::kAnalog, {"FallOff", "Color Fade", "Amplitude", "Log"}},
      {ct::kWooferTweeter, {"FallOff", "Split", "Amplitude", "Log"}},
      {ct::kGlow, {"FallOff", "Amplitude", "Log", "RedLow", "GreenLow", "BlueLow", "RedHigh",
                   "GreenHigh", "BlueHigh"}},
  };
  for (const auto& c : cases) {
    // Rewriting an existing key leaves it where it stands in the file, so only a fresh file shows
    // the order of writing.
    DeleteFileA(ini().c_str());
    ASSERT_EQ(start(c.module), 0);
    stop();
    std::vector<std::string> keys = iniKeys(kModules[c.module]);
    EXPECT_EQ(keys, c.keys) << kModules[c.module];
  }
}

TEST_F(ConesTest, KeysReachThePlayerUnchanged) {
  ASSERT_EQ(start(ct::kDigital), 0);
  Sides s = sides();
  // The lParam values differ in their low and high bits, so a forwarder that rebuilt or dropped
  // them would be noticed.
  struct { HWND window; UINT message; WPARAM key; LPARAM lParam; } keys[] = {
      {s.left, WM_KEYDOWN, 'Z', 0x002c0001},
      {s.left, WM_KEYUP, 'Z', (LPARAM)0xc02c0001},
      {s.right, WM_KEYDOWN, VK_ESCAPE, 0x00010001},
      {s.right, WM_KEYDOWN, VK_SPACE, 0x00390001},
  };
  // Posted, not sent, so the keys pass through the visualisation thread's queue. settle() then
  // pumps that thread and this one in turn, which carries them on to the player.
  for (auto& k : keys) PostMessageA(k.window, k.message, k.key, k.lParam);
  settle();
  EXPECT_FALSE(vis_.session()->quitPosted()) << "a key made the module ask to stop";
  std::vector<ForwardedKey> got = player_.keys();
  // Fatal, because the loop indexes keys by the number received and would run past its four
  // entries if more arrived.
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].message, keys[i].message) << "key " << i;
    EXPECT_EQ(got[i].wParam, keys[i].key) << "key " << i;
    EXPECT_EQ(got[i].lParam, keys[i].lParam) << "key " << i;
  }
  stop();
}

}  // namespace
