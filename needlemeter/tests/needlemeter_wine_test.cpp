// needlemeter.dll under real Win32, inside the stand-in player's window: the
// records, the meter window in the player's face and following it, needle
// pixels in every skin, the menu commands, the Set Needle window on its own
// thread, the Chinese texts, settings, and a second run.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_driver.h"
#include "meter.h"
#include "player.h"
#include "snapshot.h"
#include "vis_library.h"
#include "vis_session.h"
#include "vis_thread.h"
#include "wine_test_support.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const char kLanguageOverride[] = "TUNAVO_NEEDLEMETER_TEST_LANGID";

// Spreads `sum` over the first 288 values of a row.
void setRowSum(AnalysisBlock& block, int row, int sum) {
  // Fills bands from the first, up to 255 each: 1536 becomes six bands of 255 and one of 6, the
  // rest 0. What does not fit into all the bands is dropped.
  for (int i = 0; i < needle::kSummedBands; ++i) {
    int v = sum > 255 ? 255 : sum;
    block.spectrum[row][i] = (uint8_t)v;
    sum -= v;
  }
}

// Gives an empty string when the file has no version resource or lacks the queried entry. The text
// found points into `info`; returning it as std::string copies it before that buffer goes.
std::string versionValue(const std::string& path, const char* query) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "";
  std::string info(size, '\0');
  if (!GetFileVersionInfoA(path.c_str(), 0, size, &info[0])) return "";
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(&info[0], query, (void**)&text, &length) || !text) return "";
  return text;
}

// The threads of this process, by id.
std::vector<DWORD> processThreads() {
  std::vector<DWORD> ids;
  // The thread snapshot covers the whole system whatever process id is passed, hence the owner
  // test in the loop. Thread32First fails unless dwSize is set beforehand.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
  CloseHandle(snapshot);
  return ids;
}

bool contains(const std::vector<DWORD>& ids, DWORD id) {
  for (DWORD i : ids)
    if (i == id) return true;
  return false;
}

// A dialog of this process on another thread, by its wide caption, once it
// shows: it is made visible only after its controls exist.
HWND findForeignDialog(const wchar_t* caption) {
  HWND box = NULL;
  // Passing the last hit back as the window to search after moves on to the next match, so a
  // dialog that is hidden or belongs to another process does not end the search.
  while ((box = FindWindowExW(NULL, box, L"#32770", caption)) != NULL) {
    DWORD process = 0;
    DWORD thread = GetWindowThreadProcessId(box, &process);
    if (process == GetCurrentProcessId() && thread != GetCurrentThreadId() && IsWindowVisible(box))
      return box;
  }
  return NULL;
}

std::wstring dialogText(HWND dialog, int id) {
  wchar_t text[128] = {};
  GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

std::wstring windowText(HWND window) {
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

std::string narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    char hex[8];
    if (c < 128) {
      out += (char)c;
    } else {
      snprintf(hex, sizeof hex, "\\u%04x", (unsigned)c);
      out += hex;
    }
  }
  return out;
}

// Each test gets its own copy of the DLL in a scratch folder, a player window and a session on the
// library's one module. plugin.ini lies beside that copy and goes with the folder, so settings do
// not carry over. Tests call init and quit themselves, since several must write settings before
// init.
class Needlemeter : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableA(kLanguageOverride, NULL);
    folder_ = wt::makeScratchFolder("needlemeter");
    path_ = wt::copyInto(folder_, wt::dist("needlemeter.dll"));
    ASSERT_FALSE(path_.empty()) << "cannot copy " << wt::dist("needlemeter.dll");
    ASSERT_TRUE(player_.create(GetModuleHandleA(NULL)));
    std::string error;
    ASSERT_TRUE(library_.load(path_, &error)) << error;
    ASSERT_EQ(library_.modules().size(), 1u);
    session_ = new VisSession(library_.modules()[0], player_.window(), library_.instance());
    memset(&block_, 0, sizeof block_);
  }

  void TearDown() override {
    SetEnvironmentVariableA(kLanguageOverride, NULL);
    // Order matters: the session refers to a module inside the DLL, so it goes before the unload,
    // and a loaded DLL's file cannot be deleted, so the folder goes last. session_ is still null
    // if SetUp failed early, which delete accepts.
    delete session_;
    library_.unload();
    player_.destroy();
    wt::removeFolder(folder_);
  }

  // Looked up anew on each call, because the window comes and goes with init, quit and the exit
  // command. NULL means there is none.
  HWND meter() const { return FindWindowExA(player_.window(), NULL, "Dalmar", NULL); }

  // The meter window's rectangle in the player's client area.
  RECT meterRect() const {
    RECT r = {};
    GetWindowRect(meter(), &r);
    // A RECT is laid out as two POINTs, so one call converts both corners from screen to client
    // coordinates.
    MapWindowPoints(NULL, player_.window(), (POINT*)&r, 2);
    return r;
  }

  void writeIni(const char* key, const char* value) {
    // The full path matters: the profile functions look for a bare file name in the Windows
    // folder.
    WritePrivateProfileStringA("Volume am-Meter", key, value, (folder_ + "\\plugin.ini").c_str());
  }

  int readIni(const char* key) {
    // -999 marks a missing key, so that it cannot pass for a saved 0.
    return GetPrivateProfileIntA("Volume am-Meter", key, -999, (folder_ + "\\plugin.ini").c_str());
  }

  void renderSums(int sum0, int sum1) {
    memset(&block_, 0, sizeof block_);
    setRowSum(block_, 0, sum0);
    setRowSum(block_, 1, sum1);
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    ASSERT_EQ(session_->render(block_), 0);
  }

  bool read(WindowPixels* pixels) { return readClientPixels(meter(), pixels); }

  // Whether `colour` shows within one pixel of (x, y): a line's pixels may
  // fall either side of the exact one.
  static bool showsNear(const WindowPixels& p, int x, int y, COLORREF colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < p.width && py < p.height && p.at(px, py) == colour)
          return true;
      }
    return false;
  }

  // Checks that the needle shows along pivot -> tip, leaving the pivot and
  // the tip's last pixels aside where the picture's cap and scale lie.
  void expectNeedle(const WindowPixels& p, const needle::Needle& n, COLORREF colour,
                    const char* what) {
    // Samples six points from 20 to 70 percent of the way, and each must show the colour. A needle
    // at a slightly wrong angle may pass near the pivot within the one-pixel tolerance, but misses
    // further out.
    for (int step = 2; step <= 7; ++step) {
      double t = step / 10.0;
      int x = (int)(n.points[0].x + t * (n.points[1].x - n.points[0].x) + 0.5);
      int y = (int)(n.points[0].y + t * (n.points[1].y - n.points[0].y) + 0.5);
      EXPECT_TRUE(showsNear(p, x, y, colour))
          << what << ": no needle colour 0x" << std::hex << colour << std::dec << " near " << x
          << "," << y << " (got 0x" << std::hex << p.at(x, y) << ")";
    }
  }

  std::string folder_, path_;
  Player player_;
  VisLibrary library_;
  VisSession* session_ = nullptr;
  AnalysisBlock block_;
};

TEST_F(Needlemeter, HeaderModuleRecordAndVersionInformation) {
  const VisHeader* header = library_.header();
  EXPECT_EQ(header->version, 0x101);
  EXPECT_STREQ(header->description, "Dalmark Volume Ammeter v2.2");
  struct { int index; bool found; } lookups[] = {{-1, false}, {0, true}, {1, false}};
  for (auto& l : lookups)
    EXPECT_EQ(header->moduleAt(l.index) != nullptr, l.found) << "moduleAt(" << l.index << ")";
  VisModule* module = header->moduleAt(0);
  EXPECT_STREQ(module->description, "Volume am-Meter");
  EXPECT_EQ(module->latencyMs, 25);
  EXPECT_EQ(module->delayMs, 25);
  EXPECT_EQ(module->spectrumChannels, 2);
  EXPECT_EQ(module->waveformChannels, 0);
  EXPECT_EQ(module->userData, 0u);
  EXPECT_EQ(wt::fileDescription(path_), "Dalmark Volume Ammeter v2.2");
  // The string table is keyed by language and code page in hex: 0404, then 04b0, which is 1200 for
  // Unicode. The About box test expects the same value on screen.
  EXPECT_EQ(versionValue(path_, "\\StringFileInfo\\040404b0\\FileVersion"), "2, 2, 0, 5");
}

TEST_F(Needlemeter, MeterWindowSitsInThePlayersFace) {
  ASSERT_EQ(session_->init(), 0);
  HWND w = meter();
  ASSERT_NE(w, (HWND)NULL) << "no Dalmar child in the player's window";
  char title[64] = "";
  GetWindowTextA(w, title, sizeof title);
  EXPECT_STREQ(title, "Volume am-Meter");
  LONG style = GetWindowLongA(w, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS),
            (LONG)(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)) << std::hex << style;
  EXPECT_TRUE(GetWindowLongA(player_.window(), GWL_STYLE) & WS_CLIPCHILDREN);
  EXPECT_EQ((void*)GetWindowLongPtrA(w, GWLP_USERDATA), (void*)session_->module());
  RECT r = meterRect();
  EXPECT_EQ(r.left, 22);
  EXPECT_EQ(r.top, 42);
  EXPECT_EQ(r.right - r.left, 81);
  EXPECT_EQ(r.bottom - r.top, 22);
  session_->quit();
}

TEST_F(Needlemeter, FollowsThePlayerAtTheNextTick) {
  ASSERT_EQ(session_->init(), 0);
  // Double size doubles every number: 22,42 and 81x22 become 44,84 and 162x44. Rolled up keeps the
  // normal place, and is entered from double and left for double, so place and size change both
  // ways.
  struct Case { PlayerSize size; const char* name; RECT expected; } cases[] = {
      {PlayerSize::Double, "double", {44, 84, 44 + 162, 84 + 44}},
      {PlayerSize::RolledUp, "rolled up", {22, 42, 22 + 81, 42 + 22}},
      {PlayerSize::Double, "double again", {44, 84, 44 + 162, 84 + 44}},
      {PlayerSize::Normal, "normal", {22, 42, 22 + 81, 42 + 22}},
  };
  for (const auto& c : cases) {
    RECT before = meterRect();
    player_.setSize(c.size);
    // Read again before any message is pumped: the resize alone must leave the meter where it was,
    // and the move has to come during the wait below.
    RECT now = meterRect();
    EXPECT_TRUE(EqualRect(&before, &now)) << c.name << ": moved before any tick";
    wt::pumpFor(250);
    RECT r = meterRect();
    EXPECT_TRUE(EqualRect(&r, &c.expected))
        << c.name << ": at " << r.left << "," << r.top << " " << r.right - r.left << "x"
        << r.bottom - r.top;
  }
  session_->quit();
}

TEST_F(Needlemeter, NeedlePixelsForCraftedLevelsInEverySkin) {
  // Skin "0" names no skin and is expected to fall back to 101. Each case writes its settings
  // before init and quits at the end, so every round starts afresh.
  struct Case { const char* skin; int skinId; COLORREF colour; PlayerSize size; } cases[] = {
      {"100", 100, kBlack, PlayerSize::Normal}, {"101", 101, kWhite, PlayerSize::Normal},
      {"102", 102, kBlack, PlayerSize::Normal}, {"0", 101, kWhite, PlayerSize::Normal},
      {"100", 100, kBlack, PlayerSize::Double}, {"101", 101, kWhite, PlayerSize::Double},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Bitmap ID " << c.skin
                                    << (c.size == PlayerSize::Double ? ", double size" : ""));
    player_.setSize(c.size);
    writeIni("Bitmap ID", c.skin);
    writeIni("nVULimit", "0");   // reads as 3072
    ASSERT_EQ(session_->init(), 0);
    wt::pumpFor(150);
    RECT client;
    GetClientRect(player_.window(), &client);
    needle::Geometry g = needle::meterGeometry(client.right, c.skinId);
    // A: half the full scale stands upright; B: nothing lies at the left stop.
    renderSums(1536, 0);
    WindowPixels p;
    ASSERT_TRUE(read(&p));
    ASSERT_EQ(p.width, g.width);
    // The scale runs evenly from 160 degrees at 0 to 20 at the full scale, 140 in all. 1536 of
    // 3072 gives 160 - 70 = 90, upright, and 2304 gives 160 - 105 = 55.
    expectNeedle(p, needle::needleFor(g, true, 1536, 3072), c.colour, "A upright");
    expectNeedle(p, needle::needleFor(g, false, 0, 3072), c.colour, "B at 160 degrees");
    // Guards the checks above: if the skin's picture held the needle colour all over, they would
    // pass without a needle.
    int besideA = g.pivotA.x + g.width / 8, besideY = g.height / 3;
    EXPECT_FALSE(showsNear(p, besideA, besideY, c.colour)) << "needle colour right of upright A";
    // A loud block pins A at the right stop; B rises to three quarters.
    renderSums(5000, 2304);
    ASSERT_TRUE(read(&p));
    // 5000 is above the limit, so the needle is expected at 3072 and not past the stop. One render
    // is enough for both needles: they rise at once, and only falling is gradual.
    expectNeedle(p, needle::needleFor(g, true, 3072, 3072), c.colour, "A at 20 degrees");
    expectNeedle(p, needle::needleFor(g, false, 2304, 3072), c.colour, "B at 55 degrees");
    // A point seven tenths of the way up the old upright needle, which must have been erased when
    // the new one was drawn.
    int upperA = g.pivotA.y - g.needleLength * 7 / 10;
    EXPECT_FALSE(showsNear(p, g.pivotA.x, upperA, c.colour)) << "A still upright";
    session_->quit();
    // Drains what quit left in the message queue before the next round's init.
    session_->pumpMessages();
  }
}

TEST_F(Needlemeter, NeedlesSinkToRestWhenRendersStop) {
  ASSERT_EQ(session_->init(), 0);
  renderSums(3072, 3072);
  needle::Geometry g = needle::meterGeometry(275, 101);
  wt::pumpFor(3000);   // 3072 falls 189 a tick: 18 ticks to rest
  WindowPixels p;
  ASSERT_TRUE(read(&p));
  expectNeedle(p, needle::needleFor(g, true, -63, 3072), kWhite, "A at rest");
  expectNeedle(p, needle::needleFor(g, false, -63, 3072), kWhite, "B at rest");
  // Halfway along the needle's full-scale position, where the render above had put it.
  needle::Needle pinned = needle::needleFor(g, true, 3072, 3072);
  EXPECT_FALSE(showsNear(p, (pinned.points[0].x + pinned.points[1].x) / 2,
                    (pinned.points[0].y + pinned.points[1].y) / 2, kWhite))
      << "A still at the right stop";
  session_->quit();
}

TEST_F(Needlemeter, ChangeModelCyclesAndSavesDoNothingAndExit) {
  ASSERT_EQ(session_->init(), 0);
  // The run starts on the default skin 101, so the first change leads to 102, then round through
  // 100 back to 101. Each choice has to be in the file straight after its command, not just after
  // quit.
  const int expected[] = {102, 100, 101};
  for (int skin : expected) {
    PostMessageA(meter(), WM_COMMAND, 1000, 0);
    wt::pumpFor(30);
    EXPECT_EQ(readIni("Bitmap ID"), skin);
  }
  renderSums(1536, 0);
  WindowPixels p;
  ASSERT_TRUE(read(&p));
  expectNeedle(p, needle::needleFor(needle::meterGeometry(275, 101), true, 1536, 3072), kWhite,
               "back on skin 101");
  PostMessageA(meter(), WM_COMMAND, 1002, 0);
  EXPECT_FALSE(wt::pumpFor(50)) << "Do Nothing ended the run";
  ASSERT_NE(meter(), (HWND)NULL);
  PostMessageA(meter(), WM_COMMAND, 1001, 0);
  wt::pumpFor(50);
  EXPECT_EQ(meter(), (HWND)NULL) << "Exit PlugIn left the window";
  // Rendering may go on after the user has closed the window, so render has to cope without one,
  // and so does the quit that follows.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(session_->render(block_), 0);
  session_->quit();
}

TEST_F(Needlemeter, AboutShowsTheFileVersion) {
  ASSERT_EQ(session_->init(), 0);
  std::string version;
  // The driver must exist before the command is pumped, since the box opens inside pumpFor and
  // needs its OK pressed there.
  BoxDriver driver({{"About...", [&](HWND box) {
                       char text[64] = "";
                       GetDlgItemTextA(box, 1006, text, sizeof text);
                       version = text;
                       clickButton(box, IDOK);
                     }}});
  PostMessageA(meter(), WM_COMMAND, 1004, 0);
  wt::pumpFor(600);
  EXPECT_EQ(driver.done(), 1u) << "no About box";
  EXPECT_EQ(version, "2, 2, 0, 5");
  session_->quit();
}

TEST_F(Needlemeter, MenusCarryTheirCommandsInBothLanguages) {
  // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu, hence those ids
  // in the table.
  struct Item { int position; UINT id; const wchar_t* english; const wchar_t* chinese; } items[] = {
      {0, 40002, L"Set Needle", L"\u8abf\u6574\u6307\u91dd"},
      {1, 1000, L"Change Model", L"\u5207\u63db\u6a5f\u578b"},
      {2, 0, L"", L""},
      {3, 1001, L"Exit PlugIn", L"\u96e2\u958b"},
      {4, 1002, L"Do Nothing", L"\u53d6\u6d88"},
      {5, 0, L"", L""},
      {6, (UINT)-1, L"Help", L"\u8aaa\u660e"},
  };
  for (int chinese = 0; chinese < 2; ++chinese) {
    HMENU menu = LoadMenuA(library_.instance(), MAKEINTRESOURCEA(2000 + chinese));
    ASSERT_NE(menu, (HMENU)NULL) << "menu " << 2000 + chinese;
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(popup), 7);
    for (const auto& i : items) {
      wchar_t text[64] = L"";
      GetMenuStringW(popup, i.position, text, 64, MF_BYPOSITION);
      EXPECT_EQ(GetMenuItemID(popup, i.position), i.id) << "menu " << 2000 + chinese << " item " << i.position;
      EXPECT_EQ(std::wstring(text), chinese ? i.chinese : i.english)
          << "menu " << 2000 + chinese << " item " << i.position << ": " << narrow(text);
    }
    HMENU help = GetSubMenu(popup, 6);
    EXPECT_EQ(GetMenuItemID(help, 0), 1003u);
    EXPECT_EQ(GetMenuItemID(help, 1), 1004u);
    DestroyMenu(menu);
  }
}

TEST_F(Needlemeter, SetNeedleDrivenWhileRenderingAndGoneAfterQuit) {
  std::vector<DWORD> before = processThreads();
  ASSERT_EQ(session_->init(), 0);
  PostMessageA(meter(), WM_COMMAND, 40002, 0);
  HWND dialog = NULL;
  // Waits up to two seconds, 100 rounds of 20 ms. Pumping instead of sleeping keeps this thread
  // answering, should the dialog's thread send messages to its windows.
  for (int i = 0; i < 100 && !dialog; ++i) {
    wt::pumpFor(20);
    dialog = findForeignDialog(L"Set Needle");
  }
  ASSERT_NE(dialog, (HWND)NULL) << "no Set Needle window on a thread of its own";
  DWORD dialogThread = GetWindowThreadProcessId(dialog, NULL);
  EXPECT_TRUE(contains(processThreads(), dialogThread));
  RECT player, box;
  GetWindowRect(player_.window(), &player);
  GetWindowRect(dialog, &box);
  EXPECT_EQ(box.left, player.left + 83);
  EXPECT_EQ(box.top, player.top);
  EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetDlgItemInt(dialog, 1018, NULL, FALSE), 3072u);
  EXPECT_EQ(GetDlgItemInt(dialog, 1016, NULL, FALSE), 20u);

  needle::Geometry g = needle::meterGeometry(275, 101);
  // One table, three ways to act: a text is set in the control, a nonzero slider value is dragged
  // to, and otherwise the control is clicked. The order counts: the refused 99999 has to leave the
  // 2048 typed just before.
  struct Step { const char* what; int control; const char* text; int slider; int fullScale; } steps[] = {
      {"L<<", 1013, nullptr, 0, 1024},
      {"slider 2 to 6000", 1010, nullptr, 6000, 6000},
      {"typing 2048", 1018, "2048", 0, 2048},
      {"typing 99999 (refused)", 1018, "99999", 0, 2048},
      {"|", 1015, nullptr, 0, 3072},
  };
  for (const auto& s : steps) {
    if (s.text) {
      SetDlgItemTextA(dialog, s.control, s.text);
    } else if (s.slider) {
      HWND slider = GetDlgItem(dialog, s.control);
      SendMessageA(slider, TBM_SETPOS, TRUE, s.slider);
      // TBM_SETPOS moves the thumb without telling the dialog, so the WM_HSCROLL a drag would
      // cause is posted by hand, with the position in the high word.
      PostMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, s.slider), (LPARAM)slider);
    } else {
      clickButton(dialog, s.control);
    }
    wt::pumpFor(60);
    // Silence until the needle rests (it falls only fallStep a render), then
    // half the full scale stands it upright.
    for (int i = 0; i < 150; ++i) renderSums(0, 0);
    // Half of the step's own full scale proves the new limit is in use. After "L<<", 512 of 1024
    // stands upright, while at the old 3072 it would lie at 160 - 140 / 6, about 137 degrees.
    renderSums(s.fullScale / 2, 0);
    WindowPixels p;
    ASSERT_TRUE(read(&p));
    expectNeedle(p, needle::needleFor(g, true, s.fullScale / 2, s.fullScale), kWhite, s.what);
    // The slider must follow the limit whichever control set it: after 2048 is typed it stands at
    // 2048.
    EXPECT_EQ((int)SendDlgItemMessageA(dialog, 1010, TBM_GETPOS, 0, 0), s.fullScale) << s.what;
  }
  // "auto" disables the seven tuning controls.
  SendDlgItemMessageA(dialog, 1028, BM_SETCHECK, BST_CHECKED, 0);
  // BM_SETCHECK sets the mark but notifies nobody, so the click follows to make the dialog act on
  // it.
  clickButton(dialog, 1028);
  wt::pumpFor(60);
  for (int id : {1013, 1014, 1015, 1009, 1010, 1016, 1018})
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << "control " << id << " with auto on";

  // Closing it saves the settings and ends its thread.
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  for (int i = 0; i < 50 && IsWindow(dialog); ++i) wt::pumpFor(20);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(readIni("AutoSet"), 1);
  EXPECT_EQ(readIni("nVULimit"), 3072);

  // Opened again, then the module quits with it open.
  PostMessageA(meter(), WM_COMMAND, 40002, 0);
  dialog = NULL;
  for (int i = 0; i < 100 && !dialog; ++i) {
    wt::pumpFor(20);
    dialog = findForeignDialog(L"Set Needle");
  }
  ASSERT_NE(dialog, (HWND)NULL) << "Set Needle did not open again";
  dialogThread = GetWindowThreadProcessId(dialog, NULL);
  // Nothing is pumped after this: window and thread have to be gone when quit returns, so quit
  // itself must wait for them. TearDown soon unloads the DLL, and a thread still running its code
  // would crash.
  session_->quit();
  EXPECT_FALSE(IsWindow(dialog)) << "the Set Needle window outlived quit";
  std::vector<DWORD> after = processThreads();
  EXPECT_FALSE(contains(after, dialogThread)) << "the Set Needle thread outlived quit";
  EXPECT_LE(after.size(), before.size()) << "threads before " << before.size() << ", after " << after.size();
}

TEST_F(Needlemeter, QuitRightAfterOpeningSetNeedleEndsItsThread) {
  std::vector<DWORD> before = processThreads();
  ASSERT_EQ(session_->init(), 0);
  // No time for the dialog to show: quit meets the thread on its way up.
  SendMessageA(meter(), WM_COMMAND, 40002, 0);
  // The sent command has been handled by now, but its dialog may not exist yet, so quit cannot
  // rely on finding a window to close. The thread's id is not known here, which is why counts are
  // compared.
  session_->quit();
  std::vector<DWORD> after = processThreads();
  EXPECT_LE(after.size(), before.size()) << "threads before " << before.size() << ", after " << after.size();
  EXPECT_EQ(findForeignDialog(L"Set Needle"), (HWND)NULL);
}

// Closes the first dialog of this thread that shows, after noting its texts.
struct ChineseAbout {
  // A timer procedure gets no pointer to an object, so the results live in function statics that
  // outlast a run. Clear caption() before starting the timer: tick() acts only while it is empty.
  static std::wstring& caption() { static std::wstring c; return c; }
  static std::wstring& button() { static std::wstring b; return b; }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    // Looks at this thread's windows alone, so the Set Needle dialog is not taken for the box. The
    // box's own message loop dispatches the timer too, so this runs while the box is open.
    std::vector<HWND> windows = threadWindows(GetCurrentThreadId());
    for (HWND w : windows) {
      char name[32] = "";
      GetClassNameA(w, name, sizeof name);
      if (strcmp(name, "#32770") == 0 && IsWindowVisible(w) && caption().empty()) {
        caption() = windowText(w);
        button() = dialogText(w, IDOK);
        clickButton(w, IDOK);
      }
    }
  }
};

TEST_F(Needlemeter, ChineseTextsThroughTheLanguageOverride) {
  // A hexadecimal language id, 0404 being Chinese (Taiwan). It is set before init so that the
  // whole run sees it.
  SetEnvironmentVariableA(kLanguageOverride, "0404");
  ASSERT_EQ(session_->init(), 0);
  ChineseAbout::caption().clear();
  UINT_PTR timer = SetTimer(NULL, 0, 40, ChineseAbout::tick);
  PostMessageA(meter(), WM_COMMAND, 1004, 0);
  wt::pumpFor(600);
  KillTimer(NULL, timer);
  EXPECT_EQ(ChineseAbout::caption(), L"\u95dc\u65bc...") << narrow(ChineseAbout::caption());
  EXPECT_EQ(ChineseAbout::button(), L"\u6211\u660e\u767d\u4e86(&U)") << narrow(ChineseAbout::button());

  PostMessageA(meter(), WM_COMMAND, 40002, 0);
  HWND dialog = NULL;
  for (int i = 0; i < 100 && !dialog; ++i) {
    wt::pumpFor(20);
    dialog = findForeignDialog(L"\u8abf\u6574\u6307\u91dd");
  }
  ASSERT_NE(dialog, (HWND)NULL) << "no Chinese Set Needle window";
  struct { int id; const wchar_t* text; } controls[] = {
      {1028, L"\u81ea\u52d5"}, {1013, L"\u4f4e<<"}, {1014, L">>\u9ad8"}, {1015, L"|"}};
  for (const auto& c : controls)
    EXPECT_EQ(dialogText(dialog, c.id), c.text) << "control " << c.id << ": " << narrow(dialogText(dialog, c.id));
  session_->quit();

  // Without the override this system is not Chinese: the English box.
  SetEnvironmentVariableA(kLanguageOverride, NULL);
  // The same loaded DLL starts again, so the language has to be worked out anew and not kept from
  // the first run.
  ASSERT_EQ(session_->init(), 0);
  ChineseAbout::caption().clear();
  timer = SetTimer(NULL, 0, 40, ChineseAbout::tick);
  PostMessageA(meter(), WM_COMMAND, 1004, 0);
  wt::pumpFor(600);
  KillTimer(NULL, timer);
  EXPECT_EQ(ChineseAbout::caption(), L"About...") << narrow(ChineseAbout::caption());
  session_->quit();
}

TEST_F(Needlemeter, ConfigureChoosesTheSkin) {
  writeIni("Bitmap ID", "101");
  bool startedOn101 = false;
  BoxDriver driver({{"Select PrePower Amplifier", [&](HWND box) {
                       // Controls 1100 to 1102 stand for skins 100 to 102: the box must open on
                       // 1101 for the saved 101, and picking 1102 yields 102.
                       startedOn101 = IsDlgButtonChecked(box, 1101) == BST_CHECKED;
                       CheckRadioButton(box, 1100, 1102, 1102);
                       clickButton(box, IDOK);
                     }}});
  // No init comes first, as configure has to work without a meter window. The result is the chosen
  // skin's id, the same number that is saved.
  int chosen = session_->configure();
  EXPECT_EQ(driver.done(), 1u);
  EXPECT_TRUE(startedOn101);
  EXPECT_EQ(chosen, 102);
  EXPECT_EQ(readIni("Bitmap ID"), 102);
}

TEST_F(Needlemeter, AutoRangingLearnsAndQuitKeepsIt) {
  writeIni("AutoSet", "1");
  writeIni("nVULimit", "3072");
  ASSERT_EQ(session_->init(), 0);
  for (int i = 0; i < 20; ++i) renderSums(2000, 100);   // asks for 7000
  session_->quit();
  // The limit creeps: twenty blocks raise it by 200 in all, far short of the 7000 asked for.
  EXPECT_EQ(readIni("nVULimit"), 3072 + 200);
  // The fall step keeps its ratio to the limit, 63 to 3072: 206136 / 3072 is 67 in whole numbers.
  EXPECT_EQ(readIni("nDelay"), 3272 * 63 / 3072);
}

TEST_F(Needlemeter, InitQuitInitRunsAgain) {
  ASSERT_EQ(session_->init(), 0);
  renderSums(3000, 3000);
  session_->quit();
  EXPECT_EQ(meter(), (HWND)NULL);
  WNDCLASSA info;
  // A class left behind would make the next registration under this name fail, and its window
  // procedure would point into the DLL even after an unload.
  EXPECT_FALSE(GetClassInfoA(library_.instance(), "Dalmar", &info)) << "class left registered";
  ASSERT_EQ(session_->init(), 0) << "init after quit failed";
  ASSERT_NE(meter(), (HWND)NULL);
  renderSums(1536, 0);
  WindowPixels p;
  ASSERT_TRUE(read(&p));
  expectNeedle(p, needle::needleFor(needle::meterGeometry(275, 101), true, 1536, 3072), kWhite,
               "second run");
  session_->quit();
}

}  // namespace
