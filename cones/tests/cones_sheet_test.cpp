// cones' menu, About box and property sheets under real Win32: the pages
// driven by their control ids, the settings they write, the colour chooser,
// and the modeless sheet of a running module closed by OK, Cancel or quit.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "box_driver.h"
#include "cones_wine_support.h"

namespace {

using ct::ConesTest;
using ct::hex;
using ct::kModules;
using ct::Sides;

// Wine's wording of a sheet title made with PSH_PROPTITLE.
const char kSheetCaption[] = "Properties for Vexil Speakers v1.0";
// The common colour chooser's edit boxes for red, green and blue.
const int kChooserRed = 706, kChooserGreen = 707, kChooserBlue = 708;

// Asked for again in each step, because every tab has a page window of its own and the controls
// are children of the page, not of the sheet.
HWND currentPage(HWND sheet) {
  return (HWND)SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
}

// As the user drags a trackbar: the position, then the page hears of it.
void moveTrackbar(HWND page, int id, int position) {
  // TBM_SETPOS moves the slider without telling its parent, so the page would keep its old value
  // without the WM_HSCROLL that follows. That message carries the position in its high word and
  // the trackbar's handle, which lets a page with several sliders tell them apart.
  SendDlgItemMessageA(page, id, TBM_SETPOS, TRUE, position);
  SendMessageA(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
               (LPARAM)GetDlgItem(page, id));
}

int trackbar(HWND page, int id, UINT message) {
  return (int)SendDlgItemMessageA(page, id, message, 0, 0);
}

// Posted, not sent, so the call returns before the button acts and a driver step can finish while
// its sheet still exists. Where the sheet runs on another thread, the tests call settle() before
// they look at the result.
void pressButton(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }

// Picks a colour in the chooser and confirms it.
std::function<void(HWND)> pickColour(int red, int green, int blue) {
  // The numbers are captured by value because the returned function runs long after this call has
  // ended.
  return [=](HWND chooser) {
    SetDlgItemTextA(chooser, kChooserRed, std::to_string(red).c_str());
    SetDlgItemTextA(chooser, kChooserGreen, std::to_string(green).c_str());
    SetDlgItemTextA(chooser, kChooserBlue, std::to_string(blue).c_str());
    clickButton(chooser, IDOK);
  };
}

// A pixel of a picture control's image, relative to the control.
COLORREF controlPixel(HWND page, int id, int x, int y) {
  HWND control = GetDlgItem(page, id);
  // A changed image may still be waiting for its WM_PAINT. Painting now makes GetPixel read the
  // new picture and not the old one.
  UpdateWindow(control);
  HDC dc = GetDC(control);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(control, dc);
  return c;
}

std::string tabTitle(HWND sheet, int index) {
  HWND tabs = (HWND)SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0);
  char text[64] = "";
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tabs, TCM_GETITEMA, index, (LPARAM)&item);
  return text;
}

std::string controlText(HWND page, int id) {
  char text[256] = "";
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

// A stopped module's sheet is modal: configure() returns only once it is closed, so a BoxDriver
// has to be in place beforehand to work it. A running module's sheet is modeless and, when opened
// from the menu, lives on the visualisation thread, so the test can find it there and go on
// rendering beside it.
class Sheets : public ConesTest {
 protected:
  // The modeless sheet of the running module, if one is open on the
  // visualisation thread.
  HWND runningSheet() const {
    for (HWND w : vis_.windows()) {
      char name[32] = "";
      GetClassNameA(w, name, sizeof name);
      // Dialogs of every kind share the class "#32770", message boxes and the colour chooser
      // included. The tab control among its children is what marks a property sheet.
      if (strcmp(name, "#32770") == 0 && FindWindowExA(w, NULL, "SysTabControl32", NULL)) return w;
    }
    return NULL;
  }
  int sheetsOpen() const {
    int count = 0;
    for (HWND w : vis_.windows()) {
      char name[32] = "";
      GetClassNameA(w, name, sizeof name);
      // Counts live dialogs of any kind, with or without tabs, which is enough where nothing but a
      // sheet can be open.
      count += strcmp(name, "#32770") == 0 && IsWindow(w);
    }
    return count;
  }
  // A menu command on a side window, handled on the visualisation thread.
  void menuCommand(int id) {
    // The command is sent from within the visualisation thread, which owns the side window, as it
    // would be after a real menu choice. A sheet opened by it therefore belongs to that thread.
    HWND side = sides().left;
    vis_.call([&] { SendMessageA(side, WM_COMMAND, id, 0); });
    settle();
  }
  // Tunavo's preferences: the fields written, then configure on this thread.
  int configureStopped(int index) {
    module_ = index;
    // The session is not started, so the module counts as stopped. It shows its modal sheet, and
    // its pages read the settings on opening and write them on closing.
    VisSession session(module(index), player_.window(), library_.instance());
    return session.configure();
  }
};

// ---- the modal sheet of a stopped module

TEST_F(Sheets, GeneralPageShowsTheFileAndWritesOnOk) {
  module_ = ct::kDigital;
  writeIni("FallOff", 12);
  writeIni("Amplitude", 30);
  writeIni("Log", 7);
  std::vector<std::string> seen;
  int range[6] = {};
  int checked[2] = {};
  // The step only records what it sees and works the controls. The comparisons come after
  // configure() has returned, when the sheet has closed and the file has been written.
  BoxDriver driver({{kSheetCaption, [&](HWND sheet) {
                       HWND page = currentPage(sheet);
                       seen.push_back(tabTitle(sheet, 0));
                       seen.push_back(controlText(page, 1024));
                       seen.push_back(controlText(page, 1025));
                       range[0] = trackbar(page, 1014, TBM_GETRANGEMIN);
                       range[1] = trackbar(page, 1014, TBM_GETRANGEMAX);
                       range[2] = trackbar(page, 1014, TBM_GETPOS);
                       range[3] = trackbar(page, 1001, TBM_GETRANGEMIN);
                       range[4] = trackbar(page, 1001, TBM_GETRANGEMAX);
                       range[5] = trackbar(page, 1001, TBM_GETPOS);
                       checked[0] = IsDlgButtonChecked(page, 1024);
                       checked[1] = IsDlgButtonChecked(page, 1025);
                       moveTrackbar(page, 1014, 20);
                       moveTrackbar(page, 1001, 80);
                       // Clicking "Linear" must replace the file's 7 by 0, the one value that
                       // means the linear method.
                       SendDlgItemMessageA(page, 1024, BM_CLICK, 0, 0);
                       pressButton(sheet, PSBTN_OK);
                     }}});
  configureStopped(ct::kDigital);
  ASSERT_EQ(driver.done(), 1u) << "the sheet never showed";
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "General VU Meter");
  EXPECT_EQ(seen[1], "Linear\n(Achieves higher amplitude more often)");
  EXPECT_EQ(seen[2], "Logarithmic\n(More realistic)");
  // The order is that of the recording above: minimum, maximum and position, first for the FallOff
  // trackbar (1014), then for Amplitude (1001).
  const int expected[6] = {0, 25, 12, 0, 100, 30};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(range[i], expected[i]) << "trackbar value " << i;
  EXPECT_EQ(checked[0], BST_UNCHECKED) << "Log 7 is logarithmic";
  EXPECT_EQ(checked[1], BST_CHECKED);
  EXPECT_EQ(readIni("FallOff"), 20);
  EXPECT_EQ(readIni("Amplitude"), 80);
  EXPECT_EQ(readIni("Log"), 0);
}

TEST_F(Sheets, AnalogPageChoosesSchemesAndColours) {
  module_ = ct::kAnalog;
  writeIni("Color Fade", 1);
  std::vector<std::string> tabs;
  int fadeChecked = 0;
  COLORREF top = CLR_INVALID, bottom = CLR_INVALID, other = CLR_INVALID;
  int writtenBeforeClosing = -1;
  // The sheet has two steps because the chooser comes between them: the first ends by opening it,
  // the second runs once it is gone and the sheet can be used again.
  BoxDriver driver({
      {kSheetCaption, [&](HWND sheet) {
         HWND page = currentPage(sheet);
         tabs = {tabTitle(sheet, 0), tabTitle(sheet, 1)};
         // Control ids hold for one page only: 1014 is a scheme button here, but the FallOff
         // trackbar on the General page.
         fadeChecked = IsDlgButtonChecked(page, 1014);
         // The buttons count from 1 and the setting from 0, so the 1 in the file checks Fade 2,
         // and choosing Fade 4 is written as 3.
         SendDlgItemMessageA(page, 1016, BM_CLICK, 0, 0);  // Fade 4
         clickButton(page, 1005);                          // scheme 1, "To"
       }},
      {"Color", pickColour(12, 34, 56)},
      {kSheetCaption, [&](HWND sheet) {
         HWND page = currentPage(sheet);
         top = controlPixel(page, 1010, 10, 1);      // scheme 1: Finish on top
         bottom = controlPixel(page, 1010, 10, 93);  // Start (100, 100, 0) at the bottom
         other = controlPixel(page, 1002, 10, 1);    // scheme 0 untouched
         writtenBeforeClosing = readIni("Analog Color 1", "RedFinish");
         pressButton(sheet, PSBTN_CANCEL);
       }},
  });
  configureStopped(ct::kAnalog);
  ASSERT_EQ(driver.done(), 3u);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Analog", "General VU Meter"}));
  EXPECT_EQ(fadeChecked, BST_CHECKED) << "Fade 2 from the file";
  EXPECT_EQ(top, RGB(12, 34, 56)) << hex(top);
  // Row 93 is in band 31, one past the 30 steps, so the bottom is near Start but not equal to it.
  // The steps are (100 - 12) div 30 = 2, (100 - 34) div 30 = 2 and (0 - 56) div 30 = -1, which
  // gives (74, 96, 25).
  EXPECT_EQ(bottom, RGB(12 + 31 * 2, 34 + 31 * 2, 56 - 31 * 1)) << hex(bottom);
  EXPECT_EQ(other, RGB(255, 0, 0)) << hex(other);
  EXPECT_EQ(writtenBeforeClosing, 12) << "a chosen colour is written at once";
  EXPECT_EQ(readIni("Analog Color 1", "GreenFinish"), 34);
  EXPECT_EQ(readIni("Analog Color 1", "BlueFinish"), 56);
  EXPECT_EQ(readIni("Color Fade"), 3) << "Cancel keeps the scheme chosen too";
}

TEST_F(Sheets, CancelledColourIsWrittenBackUnchanged) {
  module_ = ct::kAnalog;
  // Only red is in the file; the green of 0 and blue of 100 expected below are scheme 2's
  // defaults. On Cancel chooseColour returns the colour it started with and the page writes that
  // like any other choice, so all three keys exist afterwards.
  writeIni("Analog Color 2", "RedStart", "7");
  BoxDriver driver({
      {kSheetCaption, [&](HWND sheet) { clickButton(currentPage(sheet), 1006); }},  // scheme 2, "From"
      {"Color", [](HWND chooser) { clickButton(chooser, IDCANCEL); }},
      {kSheetCaption, [&](HWND sheet) { pressButton(sheet, PSBTN_OK); }},
  });
  configureStopped(ct::kAnalog);
  ASSERT_EQ(driver.done(), 3u);
  EXPECT_EQ(readIni("Analog Color 2", "RedStart"), 7);
  EXPECT_EQ(readIni("Analog Color 2", "GreenStart"), 0);
  EXPECT_EQ(readIni("Analog Color 2", "BlueStart"), 100);
}

TEST_F(Sheets, WooferAndTweeterPageSetsTheCrossoverAndColours) {
  module_ = ct::kWooferTweeter;
  writeIni("Split", 300);
  int range[3] = {};
  COLORREF woofer = CLR_INVALID, tweeter = CLR_INVALID;
  int lowWritten = -1;
  BoxDriver driver({
      {kSheetCaption, [&](HWND sheet) {
         HWND page = currentPage(sheet);
         range[0] = trackbar(page, 1002, TBM_GETRANGEMIN);
         range[1] = trackbar(page, 1002, TBM_GETRANGEMAX);
         range[2] = trackbar(page, 1002, TBM_GETPOS);
         moveTrackbar(page, 1002, 100);
         clickButton(page, 1017);  // woofer's "Choose"
       }},
      {"Color", pickColour(12, 34, 56)},
      {kSheetCaption, [&](HWND sheet) {
         HWND page = currentPage(sheet);
         // (15, 10) is the middle of the 30 x 20 swatch, clear of its edges.
         woofer = controlPixel(page, 1015, 15, 10);
         tweeter = controlPixel(page, 1016, 15, 10);
         // The woofer's colour is kept under the keys ending in "Low". It is read while the sheet
         // is still open, to tell a write made at once from one made on closing.
         lowWritten = readIni("GreenLow");
         pressButton(sheet, PSBTN_OK);
       }},
  });
  configureStopped(ct::kWooferTweeter);
  ASSERT_EQ(driver.done(), 3u);
  EXPECT_EQ(range[0], 0);
  EXPECT_EQ(range[1], 576);
  EXPECT_EQ(range[2], 300) << "Split from the file";
  EXPECT_EQ(woofer, RGB(12, 34, 56)) << hex(woofer);
  EXPECT_EQ(tweeter, RGB(255, 0, 0)) << hex(tweeter);
  EXPECT_EQ(lowWritten, 34) << "a chosen colour is written at once";
  // Unlike the colour, the crossover is a setting of the page and reaches the file when the page
  // closes.
  EXPECT_EQ(readIni("Split"), 100);
}

TEST_F(Sheets, GlowPageKeepsItsColoursUntilThePageCloses) {
  module_ = ct::kGlow;
  COLORREF low = CLR_INVALID, high = CLR_INVALID;
  // Starts at 0 so that the -999 expected below, readIni's answer for a key that is not there,
  // proves that the step did read the file.
  int lowWritten = 0;
  BoxDriver driver({
      {kSheetCaption, [&](HWND sheet) { clickButton(currentPage(sheet), 1021); }},
      {"Color", pickColour(12, 34, 56)},
      {kSheetCaption, [&](HWND sheet) {
         HWND page = currentPage(sheet);
         low = controlPixel(page, 1018, 15, 10);
         high = controlPixel(page, 1020, 15, 10);
         lowWritten = readIni("RedLow");
         // The General tab opens later and must keep the colour just chosen.
         SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
         // OK is pressed with the General page in front, so both pages are open when the sheet
         // ends, and the settings written must be those they share in the module.
         pressButton(sheet, PSBTN_OK);
       }},
  });
  configureStopped(ct::kGlow);
  ASSERT_EQ(driver.done(), 3u);
  EXPECT_EQ(low, RGB(12, 34, 56)) << hex(low);
  EXPECT_EQ(high, RGB(255, 255, 0)) << hex(high);
  EXPECT_EQ(lowWritten, -999) << "not written while the page is open";
  // Had the General page read the file when its tab was opened, Low would have gone back to its
  // default black, because the new colour was not yet written, and this would be 0.
  EXPECT_EQ(readIni("RedLow"), 12);
  EXPECT_EQ(readIni("GreenLow"), 34);
  EXPECT_EQ(readIni("BlueLow"), 56);
  // High was never touched, but closing writes every setting of the module, so its default is now
  // in the file as well.
  EXPECT_EQ(readIni("RedHigh"), 255);
}

// ---- the modeless sheet of a running module

TEST_F(Sheets, RunningSheetActsAtOnceAndClosesAfterOk) {
  module_ = ct::kDigital;
  writeIni("Log", 0);
  ASSERT_EQ(start(ct::kDigital), 0);
  menuCommand(40003);
  HWND sheet = runningSheet();
  ASSERT_NE(sheet, (HWND)NULL) << "Properties opened no sheet";
  EXPECT_TRUE(IsWindowVisible(sheet));
  // Being owned by the player's window keeps the modeless sheet above it.
  EXPECT_EQ(GetWindow(sheet, GW_OWNER), player_.window());
  menuCommand(40003);
  EXPECT_EQ(sheetsOpen(), 1) << "a second Properties opened another sheet";

  // Amplitude 99: a mean of 3 is full scale at once.
  vis_.call([&] { moveTrackbar(currentPage(sheet), 1001, 99); });
  // At Amplitude 99 the level is the mean divided by 0.01 x 255, so 3 / 2.55 = 1.18 is already
  // full scale. At the default of 50 it would be 0.024 and light no segment, so the lit top one
  // shows that the slider acted without OK.
  setBands(0, 0, 288, 3);
  EXPECT_EQ(render(), 0);
  Sides s = sides();
  EXPECT_EQ(pixel(s.left, 10, 96 - 14 * 6 + 1), RGB(120, 0, 0)) << "the top segment lit";
  EXPECT_EQ(readIni("Amplitude"), -999) << "a running module's page writes nothing";

  pressButton(sheet, PSBTN_OK);
  // A modeless sheet cannot be destroyed within its own OK notification. The page posts itself
  // kCloseSheetMessage and the sheet goes when that is handled, so the check has to wait for it.
  settle();
  EXPECT_FALSE(IsWindow(sheet)) << "OK left the modeless sheet open";
  EXPECT_TRUE(IsWindow(s.left)) << "closing the sheet ended the module";
  EXPECT_EQ(render(), 0);
  stop();
  EXPECT_EQ(readIni("Amplitude"), 99) << "quit writes what the page set";
}

TEST_F(Sheets, RunningSheetClosesOnCancelAndMovesDoNotTouchIt) {
  ASSERT_EQ(start(ct::kGlow), 0);
  menuCommand(40003);
  HWND sheet = runningSheet();
  ASSERT_NE(sheet, (HWND)NULL);
  // The two moves pass through the doubled and the rolled-up layout, so "Glow" rebuilds its window
  // shapes while the sheet is open.
  placePlayer(320, 210, 550, 232);
  placePlayer(330, 220, 275, 14);
  EXPECT_TRUE(IsWindow(sheet));
  pressButton(sheet, PSBTN_CANCEL);
  settle();
  EXPECT_FALSE(IsWindow(sheet));
  placePlayer(340, 230, 275, 116);
  RECT left;
  GetWindowRect(sides().left, &left);
  // At normal size the left window is 51 pixels wide and ends where the player begins.
  EXPECT_EQ(left.left, 340 - 51) << "the windows still follow";
  stop();
}

// A window can be destroyed only by the thread that created it, and quit runs on the visualisation
// thread. A sheet opened from the menu belongs to that thread, while one opened from the player
// has to be closed by a message to its own thread. Both ways are run here.
TEST_F(Sheets, QuitClosesASheetLeftOpen) {
  struct Case {
    const char* what;
    bool fromPlayerThread;  // opened from Tunavo's preferences, not the menu
  } cases[] = {{"opened from the menu", false}, {"opened from the player", true}};
  for (const Case& c : cases) {
    ASSERT_EQ(start(ct::kWooferTweeter), 0) << c.what;
    HWND sheet = NULL;
    if (c.fromPlayerThread) {
      // Called directly on the test's thread, which also makes the sheet belong to it. The module
      // is running, so the sheet is modeless and the call returns with it open.
      module(ct::kWooferTweeter)->configure(module(ct::kWooferTweeter));
      // runningSheet() looks only among the visualisation thread's windows, so this sheet is found
      // by its caption.
      sheet = FindWindowA("#32770", kSheetCaption);
      EXPECT_EQ(GetWindowThreadProcessId(sheet, NULL), GetCurrentThreadId()) << c.what;
    } else {
      menuCommand(40003);
      sheet = runningSheet();
    }
    ASSERT_TRUE(IsWindow(sheet)) << c.what;
    stop();
    EXPECT_FALSE(IsWindow(sheet)) << c.what << ": the sheet outlived quit";
    // Nothing changed Split, so the file gets its default of 72, which shows that closing the
    // sheet did not keep quit from writing.
    EXPECT_EQ(readIni("Split"), 72) << c.what << ": quit still wrote the settings";
  }
}

TEST_F(Sheets, RunningColourChoiceRepaintsTheDisc) {
  module_ = ct::kWooferTweeter;
  writeIni("Log", 0);
  writeIni("Amplitude", 99);
  ASSERT_EQ(start(ct::kWooferTweeter), 0);
  menuCommand(40003);
  HWND sheet = runningSheet();
  ASSERT_NE(sheet, (HWND)NULL);
  // The chooser is modal on the visualisation thread: drive it from there.
  vis_.call([&] {
    // The driver is created inside the call, on the thread that will show the chooser. The
    // SendMessage below returns only after the chooser has closed, so the driver outlives it.
    BoxDriver driver({{"Color", pickColour(12, 34, 56)}});
    SendMessageA(currentPage(sheet), WM_COMMAND, MAKEWPARAM(1017, BN_CLICKED),
                 (LPARAM)GetDlgItem(currentPage(sheet), 1017));
  });
  // A chosen colour goes to the file at once even while the module runs, whereas the trackbar
  // values wait for quit.
  EXPECT_EQ(readIni("RedLow"), 12);
  setBands(0, 0, 8, 255);
  EXPECT_EQ(render(), 0);
  // (26, 87) is the woofer's centre and the full disc has radius 20, so a pixel 10 to the right is
  // well inside it.
  EXPECT_EQ(pixel(sides().left, 26 + 10, 87), RGB(12, 34, 56)) << "the woofer in its new colour";
  pressButton(sheet, PSBTN_OK);
  settle();
  stop();
}

// ---- the menu, the About box and the left click

TEST_F(Sheets, MenuResourceListsItsThreeCommands) {
  HMENU menu = LoadMenuA(library_.instance(), MAKEINTRESOURCEA(124));
  ASSERT_NE(menu, (HMENU)NULL);
  // The commands are in the first submenu because the top level of a menu resource is a menu bar,
  // which cannot be shown as a popup.
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, (HMENU)NULL);
  struct { UINT id; const char* text; } items[] = {
      {40002, "Exit Plugin"}, {40004, "About"}, {40003, "Properties"}};
  ASSERT_EQ(GetMenuItemCount(popup), 3);
  for (int i = 0; i < 3; ++i) {
    char text[64] = "";
    GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(GetMenuItemID(popup, i), items[i].id) << "item " << i;
    EXPECT_STREQ(text, items[i].text) << "item " << i;
  }
  // This destroys the submenu too, so `popup` needs no call of its own.
  DestroyMenu(menu);
}

TEST_F(Sheets, AboutBoxOfEveryModule) {
  const char* lines[4][2] = {
      {"Digital Speakers", "Displays the volume level of the lower frequencies."},
      {"Analog Speakers", "Displays the volume level of the lower frequencies."},
      {"Woofer and Tweeter",
       "Displays the lower frequencies in the big circle (Woofer), and the higher frequencies in "
       "the small circle (Tweeter)."},
      {"Glow", "Displays the lower half of the frequencies.  Uses color to represent the volume level."},
  };
  for (int index = 0; index < 4; ++index) {
    ASSERT_EQ(start(index), 0);
    HWND side = sides().right;
    std::string text;
    vis_.call([&] {
      BoxDriver driver({{ct::kLibrary, [&](HWND box) {
                           char t[512] = "";
                           // 0xffff is the control id of the text in a message box.
                           GetDlgItemTextA(box, 0xffff, t, sizeof t);
                           text = t;
                           clickButton(box, IDOK);
                         }}});
      SendMessageA(side, WM_COMMAND, 40004, 0);
    });
    std::string expected = std::string(lines[index][0]) + "\n\n" + lines[index][1];
    EXPECT_EQ(text.substr(0, expected.size()), expected) << kModules[index];
    // The search starts after the title and the description, so the authors' line has to follow
    // them.
    EXPECT_NE(text.find("the Tunavo plug-in pack authors", expected.size()), std::string::npos)
        << kModules[index] << ": " << text;
    EXPECT_TRUE(IsWindow(side)) << kModules[index] << ": About ended the module";
    stop();
  }
}

// Each click moves to the next scheme and wraps after the last: from 2 to 3, then 0, then 1. The
// new number is in the file after each click, without waiting for quit.
TEST_F(Sheets, LeftClickStepsTheAnalogSchemeAndWritesIt) {
  module_ = ct::kAnalog;
  writeIni("Color Fade", 2);
  writeIni("Log", 0);
  ASSERT_EQ(start(ct::kAnalog), 0);
  HWND left = sides().left;
  struct { int fade; COLORREF top; } steps[] = {
      {3, RGB(0, 255, 0)}, {0, RGB(255, 0, 0)}, {1, RGB(255, 255, 0)}};
  for (auto& step : steps) {
    PostMessageA(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageA(left, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    settle();
    EXPECT_EQ(readIni("Color Fade"), step.fade);
    // Row 11 is the bar's top row and is lit only at full scale, so the level has to be at its
    // maximum for the Finish colour to show there.
    setBands(0, 0, 288, 128);
    EXPECT_EQ(render(), 0);
    COLORREF got = pixel(left, 10, 11);
    EXPECT_EQ(got, step.top) << "scheme " << step.fade << "'s Finish colour on top: " << hex(got);
  }
  stop();
}

}  // namespace
