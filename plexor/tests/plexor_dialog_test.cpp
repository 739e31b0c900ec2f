// plexor's main window, Add Plug-in and About dialogs, driven by their
// control numbers from the test's thread while they run on plexor's own:
// layout, adding, the instance rule, removing, moving, switching with the
// check box and the space key (with pixels read back), configuring.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "plexor_wine_support.h"

namespace {

using pt::FixtureView;
using pt::PlexorRun;
using pt::Stage;

// CB_GETLBTEXT takes no buffer size and copies the whole line, so text must stay larger than the
// longest line a combo box can hold.
std::vector<std::string> comboLines(HWND dialog, int id) {
  std::vector<std::string> out;
  int count = (int)SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    char text[300] = {};
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, i, (LPARAM)text);
    out.push_back(text);
  }
  return out;
}

// CB_SETCURSEL sends no notification, so CBN_SELCHANGE is sent by hand; without it the dialog
// would not learn of the choice. It goes out even when index was already selected, which lets a
// test have the same module prepared again.
void chooseInCombo(HWND dialog, int id, int index) {
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
               (LPARAM)GetDlgItem(dialog, id));
}

// Gives the first line that starts with prefix, or -1. CB_SETCURSEL takes -1 as "clear the
// selection", so addThroughDialog checks the result before using it.
int comboIndexOf(HWND dialog, int id, const std::string& prefix) {
  std::vector<std::string> lines = comboLines(dialog, id);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return (int)i;
  return -1;
}

// Opens Add Plug-in, picks the library line starting with `library` and the
// module `module`, and presses OK (or Cancel).
void addThroughDialog(PlexorRun& run, const char* library, int module, bool ok = true) {
  run.postCommand(IDC_ADD);
  HWND dialog = pt::waitForDialog("Add Plug-in", run.window());
  // A failed ASSERT leaves only this helper, not the calling test, so callers check the rows
  // afterwards.
  ASSERT_NE(dialog, nullptr);
  int line = comboIndexOf(dialog, IDC_LIBRARIES, library);
  ASSERT_GE(line, 0) << library << " is not listed";
  chooseInCombo(dialog, IDC_LIBRARIES, line);
  chooseInCombo(dialog, IDC_MODULES, module);
  // In this dialog IDC_CONFIGURE is the OK button, while in the main window the same number is
  // Configure. The dialog's own configure button is IDC_CONFIGURE_PENDING.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ok ? IDC_CONFIGURE : IDC_CANCEL, BN_CLICKED),
               (LPARAM)GetDlgItem(dialog, ok ? IDC_CONFIGURE : IDC_CANCEL));
  ASSERT_TRUE(pt::waitUntilGone(dialog));
}

TEST(PlexorDialogs, MainWindowLayoutAndSystemMenu) {
  Stage stage({});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  HWND window = run.window();
  char caption[64];
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Plexor 0.982.3");
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  struct {
    int id;
    RECT units;  // left, top, width, height in dialog units
    const char* text;
  } controls[] = {
      {IDC_CHAIN_LIST, {0, 34, 183, 43}, ""},  {IDC_MOVE, {8, 83, 39, 14}, ""},
      {IDC_ADD, {56, 83, 39, 14}, "&Add..."},  {IDC_CONFIGURE, {96, 83, 39, 14}, "&Configure.."},
      {IDC_REMOVE, {136, 83, 39, 14}, "&Remove"}, {IDC_ABOUT, {152, 24, 25, 9}, "About"},
  };
  for (const auto& c : controls) {
    HWND control = GetDlgItem(window, c.id);
    ASSERT_NE(control, nullptr) << "control " << c.id;
    // MapDialogRect works on edges, so width and height are first turned into right and bottom:
    // About's {152, 24, 25, 9} becomes 152, 24, 177, 33. The mapping follows the dialog's font, so
    // no pixel numbers are fixed here.
    RECT expected = {c.units.left, c.units.top, c.units.left + c.units.right,
                     c.units.top + c.units.bottom};
    MapDialogRect(window, &expected);
    RECT got;
    GetWindowRect(control, &got);
    // GetWindowRect gives screen coordinates. The rectangle is mapped to the window's client area
    // as two points, hence the 2.
    MapWindowPoints(NULL, window, (POINT*)&got, 2);
    EXPECT_EQ(got.left, expected.left) << "control " << c.id;
    EXPECT_EQ(got.top, expected.top) << "control " << c.id;
    EXPECT_EQ(got.right, expected.right) << "control " << c.id;
    EXPECT_EQ(got.bottom, expected.bottom) << "control " << c.id;
    char text[64] = {};
    GetWindowTextA(control, text, sizeof text);
    EXPECT_STREQ(text, c.text) << "control " << c.id;
  }
  // Wine's list box takes its border and scroll bar styles over and drops
  // the bits, so only the list's own are read back.
  LONG style = GetWindowLongA(GetDlgItem(window, IDC_CHAIN_LIST), GWL_STYLE);
  // LBS_HASSTRINGS matters to the other tests too: an owner-drawn list without it keeps no
  // strings, and rowTexts could not read the rows with LB_GETTEXT.
  for (LONG bit : {LBS_OWNERDRAWFIXED, LBS_HASSTRINGS, LBS_NOTIFY, LBS_WANTKEYBOARDINPUT,
                   LBS_NOINTEGRALHEIGHT})
    EXPECT_EQ(style & bit, bit) << "list style bit 0x" << std::hex << bit;
  // FALSE asks for the window's own changed menu; TRUE would reset it to the default one and undo
  // what is checked here.
  HMENU menu = GetSystemMenu(window, FALSE);
  // Wine appends "About Wine" (0xf141) behind a separator of its own; what
  // the window leaves besides is Move and Minimize.
  const UINT kAboutWine = 0xf141;
  std::string items;
  int kept = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    UINT id = GetMenuItemID(menu, i);
    items += std::to_string(id) + ":" + text + " ";
    // A separator has the id 0 and is left out of the count only when About Wine comes right after
    // it. Move, Minimize, separator, About Wine thus count as 2, while a separator left anywhere
    // else would make it 3.
    bool winesOwn = id == kAboutWine ||
                    (id == 0 && i + 1 < GetMenuItemCount(menu) &&
                     GetMenuItemID(menu, i + 1) == kAboutWine);
    kept += !winesOwn;
  }
  EXPECT_EQ(kept, 2) << items;
  // GetMenuState gives -1 for a command the menu lacks. The count alone would also accept two
  // wrong items, so the commands are looked up by number.
  EXPECT_NE(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), (UINT)-1);
  EXPECT_NE(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), (UINT)-1);
  for (UINT gone : {SC_CLOSE, SC_RESTORE, SC_SIZE, SC_MAXIMIZE})
    EXPECT_EQ(GetMenuState(menu, gone, MF_BYCOMMAND), (UINT)-1) << "command 0x" << std::hex << gone;
}

TEST(PlexorDialogs, AddListsDspLibrariesAndTheirModules) {
  Stage stage({"recorder.dll", "gain.dll", "no_export.dll", "version_11.dll"});
  // The copy has another file name, so a list that left plexor out by its name alone would show it
  // and fail the comparison below.
  CopyFileA(stage.path("plexor.dll").c_str(), stage.path("plexor_copy.dll").c_str(), FALSE);
  FixtureView recorder(stage, "recorder.dll");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  run.postCommand(IDC_ADD);
  HWND dialog = pt::waitForDialog("Add Plug-in", run.window());
  ASSERT_NE(dialog, nullptr);
  std::vector<std::string> lines = comboLines(dialog, IDC_LIBRARIES);
  // Sorted so that the check does not depend on the order in which the libraries were listed.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Gain demo 1.0 (gain.dll)",
                                             "Recorder fixture (recorder.dll)"}));
  // The first library and its first module are chosen as the dialog opens. Later tests rely on
  // this when they press a button without choosing a library.
  EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LIBRARIES, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_MODULES, CB_GETCURSEL, 0, 0), 0);
  chooseInCombo(dialog, IDC_LIBRARIES, comboIndexOf(dialog, IDC_LIBRARIES, "Recorder"));
  EXPECT_EQ(comboLines(dialog, IDC_MODULES),
            (std::vector<std::string>{"Recorder A", "Recorder B"}));
  chooseInCombo(dialog, IDC_MODULES, 1);
  DspModule* plexor = run.module();
  // The words change after Recorder B was already chosen once, so the log shows whether the second
  // choice passed on the new ones.
  plexor->hostWord1 = 5;
  plexor->hostWord2 = 6;
  plexor->hostWord3 = 7;
  chooseInCombo(dialog, IDC_MODULES, 1);  // prepared again, with these words
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONFIGURE, BN_CLICKED), 0);
  ASSERT_TRUE(pt::waitUntilGone(dialog));
  EXPECT_EQ(run.rowTexts(), std::vector<std::string>{"Recorder B"});
  EXPECT_EQ(run.rowData(0), 1);
  EXPECT_EQ(run.selected(), 0);
  // A log line holds the module's name, the call, its value and the three host words. The whole
  // log is compared, so choosing modules in the dialog must log nothing, and the accepted one gets
  // init and then reset, once each.
  EXPECT_EQ(pt::lines(recorder.log()),
            (std::vector<std::string>{"Recorder B:init:0:5,6,7", "Recorder B:reset:0:5,6,7"}));
  run.quit();
  EXPECT_EQ(stage.chain(), "recorder.dll,1,1");
}

TEST(PlexorDialogs, AddWithNoLibrariesAddsNothing) {
  Stage stage({"no_export.dll"});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  run.postCommand(IDC_ADD);
  HWND dialog = pt::waitForDialog("Add Plug-in", run.window());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_LIBRARIES, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_MODULES, CB_GETCOUNT, 0, 0), 0);
  // OK with both boxes empty must still close the dialog, and without adding a row.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONFIGURE, BN_CLICKED), 0);
  ASSERT_TRUE(pt::waitUntilGone(dialog));
  EXPECT_EQ(run.rows(), 0);
}

TEST(PlexorDialogs, CancelReleasesThePendingLibrary) {
  Stage stage({"gain.dll"});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  addThroughDialog(run, "Gain", 0, false);
  EXPECT_EQ(run.rows(), 0);
  // GetModuleHandle finds the library for as long as anyone in the process holds it. This test
  // must therefore keep no FixtureView of gain.dll, or the check would fail even after plexor let
  // go.
  EXPECT_EQ(GetModuleHandleA(stage.path("gain.dll").c_str()), nullptr);
}

TEST(PlexorDialogs, TheSameModuleTwiceBringsUpTheInstanceMessage) {
  Stage stage({"recorder.dll"});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  addThroughDialog(run, "Recorder", 0);
  addThroughDialog(run, "Recorder", 1);  // another module of the same file is fine
  ASSERT_EQ(run.rows(), 2);
  run.postCommand(IDC_ADD);
  HWND dialog = pt::waitForDialog("Add Plug-in", run.window());
  ASSERT_NE(dialog, nullptr);
  chooseInCombo(dialog, IDC_MODULES, 0);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONFIGURE, BN_CLICKED), 0);
  // The message must belong to the main window, not to the Add Plug-in dialog; waitForDialog
  // passes over a box with another owner.
  HWND box = pt::waitForDialog("Plexor", run.window());
  ASSERT_NE(box, nullptr) << "no instance message owned by the main window";
  EXPECT_EQ(pt::answerMessageBox(box), "Can't load two instances of a plug-in.");
  EXPECT_EQ(run.rowTexts(), (std::vector<std::string>{"Recorder A", "Recorder B"}));
}

TEST(PlexorDialogs, ConfigureFromAddIsOwnedByTheDialogAndFromTheChainByTheWindow) {
  Stage stage({"configure_window.dll"});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  run.postCommand(IDC_ADD);
  HWND dialog = pt::waitForDialog("Add Plug-in", run.window());
  ASSERT_NE(dialog, nullptr);
  // No module has been added yet: this configures the one the dialog has preselected.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONFIGURE_PENDING, BN_CLICKED), 0);
  HWND box = pt::waitForDialog("configure_window", dialog);
  ASSERT_NE(box, nullptr) << "configure's box is not owned by the Add Plug-in dialog";
  pt::answerMessageBox(box);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONFIGURE, BN_CLICKED), 0);
  ASSERT_TRUE(pt::waitUntilGone(dialog));
  ASSERT_EQ(run.rows(), 1);
  // Double-clicking the row's text configures it, owned by the main window.
  RECT row;
  SendMessageA(run.list(), LB_GETITEMRECT, 0, (LPARAM)&row);
  // 60 pixels in lies on the text, well past the check box, whose middle is 11 pixels in.
  LPARAM text = MAKELPARAM(row.left + 60, row.top + 5);
  // A double-click reaches a window as down, up, double-click, up. The messages are posted because
  // the box that configure opens would hold up a sent one until it was answered.
  PostMessageA(run.list(), WM_LBUTTONDOWN, MK_LBUTTON, text);
  PostMessageA(run.list(), WM_LBUTTONUP, 0, text);
  PostMessageA(run.list(), WM_LBUTTONDBLCLK, MK_LBUTTON, text);
  PostMessageA(run.list(), WM_LBUTTONUP, 0, text);
  box = pt::waitForDialog("configure_window", run.window());
  ASSERT_NE(box, nullptr) << "configure's box is not owned by the main window";
  pt::answerMessageBox(box);
  EXPECT_EQ(run.rowData(0), 1) << "a double-click on the text switches nothing";
}

TEST(PlexorDialogs, MovingAndRemovingKeepListAndChainInStep) {
  Stage stage({"recorder.dll", "gain.dll"}, "recorder.dll,0,1 recorder.dll,1,1 gain.dll,0,1");
  FixtureView recorder(stage, "recorder.dll");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  // The steps build on each other: each starts from the rows the one before left. The selection
  // follows a moved row. After a removal it stays at the same index, or goes to the new last row
  // if the last one was removed.
  struct Step {
    const char* what;
    int select;
    int code;        // scroll code, or -1 for Remove
    std::vector<std::string> rows;
    int selected;
  } steps[] = {
      {"B up", 1, SB_LINEUP, {"Recorder B", "Recorder A", "Half Gain"}, 0},
      {"up on the first row", 0, SB_LINEUP, {"Recorder B", "Recorder A", "Half Gain"}, 0},
      {"down on the last row", 2, SB_LINEDOWN, {"Recorder B", "Recorder A", "Half Gain"}, 2},
      {"B down", 0, SB_LINEDOWN, {"Recorder A", "Recorder B", "Half Gain"}, 1},
      {"page down is not handled", 0, SB_PAGEDOWN, {"Recorder A", "Recorder B", "Half Gain"}, 0},
      {"remove the middle row", 1, -1, {"Recorder A", "Half Gain"}, 1},
      {"remove the last row", 1, -1, {"Recorder A"}, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    run.select(s.select);
    // SB_LINEUP is 0, so the test for a scroll code has to include zero. Both calls send their
    // message and return once the window has handled it, so the rows can be read at once.
    if (s.code >= 0) run.scroll(s.code);
    else run.command(IDC_REMOVE);
    EXPECT_EQ(run.rowTexts(), s.rows);
    EXPECT_EQ(run.selected(), s.selected);
    // The chain walks in the list's order.
    recorder.clear();
    run.module()->processA(run.module(), 1);
    std::string expected;
    // Half Gain writes nothing to the recorder's log and is left out. The rows Recorder B,
    // Recorder A, Half Gain expect "Recorder B:A:1:0,0,0" and then "Recorder A:A:1:0,0,0"; the
    // words are 0 because this test never sets them.
    for (const std::string& row : s.rows)
      if (row.compare(0, 8, "Recorder") == 0) expected += row + ":A:1:0,0,0\n";
    EXPECT_EQ(recorder.log(), expected);
  }
  // Makes sure the last comparison was not one of two empty texts.
  EXPECT_NE(recorder.log().find("Recorder A"), std::string::npos);
  run.quit();
  EXPECT_EQ(stage.chain(), "recorder.dll,0,1");
}

// The middle pixel of a row's check box: black with the tick, white without.
COLORREF boxPixel(HWND list, int row) {
  // RDW_UPDATENOW has the list painted before the call returns, so the pixel read below shows the
  // present state.
  RedrawWindow(list, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT rect;
  SendMessageA(list, LB_GETITEMRECT, row, (LPARAM)&rect);
  HDC dc = GetDC(list);
  // The box starts 6 pixels from the row's left and 1 from its top, and 5 more lead to its middle.
  // A pixel outside the visible part gives CLR_INVALID, which matches neither colour.
  COLORREF colour = GetPixel(dc, rect.left + 6 + 5, rect.top + 1 + 5);
  ReleaseDC(list, dc);
  return colour;
}

TEST(PlexorDialogs, SwitchingWithTheBoxAndTheSpaceKey) {
  Stage stage({"recorder.dll"}, "recorder.dll,0,1 recorder.dll,1,1");
  FixtureView recorder(stage, "recorder.dll");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  HWND list = run.list();
  enum How { ClickBox, ClickText, Space, SpaceCharacterOnly };
  // The cases run in order on one chain that starts as {1, 1}, and dataAfter holds the on values
  // of both rows after each. Taking out or moving a case changes what the later ones must expect.
  struct Case {
    const char* what;
    int selectedBefore;
    int row;   // the row clicked, or the selected row for keys
    How how;
    LRESULT dataAfter[2];
  } cases[] = {
      {"box of the selected row", 0, 0, ClickBox, {0, 1}},
      {"box of the other row selects and switches it", 0, 1, ClickBox, {0, 0}},
      {"text of a row only selects it", 1, 0, ClickText, {0, 0}},
      {"space switches the selected row", 0, 0, Space, {1, 0}},
      {"space as a character message alone", 1, 1, SpaceCharacterOnly, {1, 1}},
      {"space again", 1, 1, Space, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.select(c.selectedBefore);
    recorder.clear();
    RECT rect;
    SendMessageA(list, LB_GETITEMRECT, c.row, (LPARAM)&rect);
    LPARAM point = MAKELPARAM(rect.left + (c.how == ClickBox ? 10 : 60), rect.top + 6);
    switch (c.how) {
      case ClickBox:
      case ClickText:
        PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageA(list, WM_LBUTTONUP, 0, point);
        break;
      case Space:
        // A space character alone also switches a row, as the next case shows. One key press must
        // still switch only once, even if the message loop turns the key into a character message
        // as well.
        PostMessageA(list, WM_KEYDOWN, VK_SPACE, 0x00390001);
        PostMessageA(list, WM_KEYUP, VK_SPACE, 0xc0390001);
        break;
      case SpaceCharacterOnly:
        PostMessageA(list, WM_CHAR, ' ', 0x00390001);
        break;
    }
    // Posted messages return at once, so plexor's thread is given time to handle them before
    // anything is read.
    wt::pumpFor(150);
    EXPECT_EQ(run.selected(), c.row);
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(run.rowData(row), c.dataAfter[row]) << "row " << row;
      COLORREF expected = c.dataAfter[row] ? RGB(0, 0, 0) : RGB(255, 255, 255);
      EXPECT_EQ(boxPixel(list, row), expected) << "row " << row << "'s box";
    }
    // Switching on resets the module at once; processing follows the boxes.
    run.module()->processA(run.module(), 3);
    std::string log = recorder.log();
    for (int row = 0; row < 2; ++row) {
      std::string name = row == 0 ? "Recorder A" : "Recorder B";
      // Searched for rather than compared whole, because switching a module on adds its reset to
      // the log. The value 3 marks the call made just above.
      EXPECT_EQ(log.find(name + ":A:3") != std::string::npos, c.dataAfter[row] != 0) << log;
    }
  }
  run.quit();
  EXPECT_EQ(stage.chain(), "recorder.dll,0,1 recorder.dll,1,0");
}

TEST(PlexorDialogs, AboutShowsItsTextsAndCloses) {
  Stage stage({});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  // Escape in a dialog arrives as IDCANCEL, so it has to close the box just as OK does. The second
  // round also shows that the dialog can be opened again.
  for (int closeWith : {IDC_ABOUT_OK, IDCANCEL}) {
    run.postCommand(IDC_ABOUT);
    HWND about = pt::waitForDialog("About Plexor", run.window());
    ASSERT_NE(about, nullptr);
    std::string texts;
    for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char text[128] = {};
      GetWindowTextA(child, text, sizeof text);
      // The bar closes each control's text, so "Help|" is found only where a text ends in Help,
      // not where one merely contains it.
      texts += std::string(text) + "|";
    }
    for (const char* expected : {"Legal stuff|", "Help|", "News|", "Contact me|", "OK|",
                                 "This plug-in allows to stack several plug-ins.|",
                                 "Added plug-in on/off checkboxes!|"})
      EXPECT_NE(texts.find(expected), std::string::npos) << expected << " in " << texts;
    PostMessageA(about, WM_COMMAND, MAKEWPARAM(closeWith, BN_CLICKED), 0);
    EXPECT_TRUE(pt::waitUntilGone(about)) << "closing with " << closeWith;
  }
}

}  // namespace
