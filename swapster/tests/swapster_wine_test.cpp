// swapster.exe under real Win32, started in a folder of fake pictures and
// driven from this process through its windows: the start-up reset, each
// choice through the button and the menu, typed text, failures that must
// lose nothing, the About window and "Details", and the ways it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "swapster_driver.h"
#include "texture_sets.h"
#include "wine_test_support.h"

namespace {

using sd::Listing;
using Route = sd::Swapster::Route;

// The figures of this run, printed once at the end.
struct Timings {
  // Both are in milliseconds. startMs gets an entry when the fixture's start succeeds, applyMs
  // when applyTimed comes back in time; the applies posted by the failure tests are not measured.
  std::vector<double> startMs, applyMs;
};
// The fixture is built anew for each test, so the figures live in a function-local static, made on
// the first call and shared until PrintTimings reads it after the last test.
Timings& timings() {
  static Timings t;
  return t;
}

// Takes a copy, since sorting would reorder the caller's figures. With an even count it gives the
// upper of the two middle values: {1, 2, 3, 4} gives index 2, so 3. The check for empty keeps v[0]
// from being read where there is none.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What starting a program that only shows an empty window costs here, the
// floor under swapster's start-up figure, timed the same way.
std::vector<double> startFloorMs() {
  // Takes up to five samples. A program that cannot be started ends the loop, so the result can be
  // shorter or empty, and the caller must allow for that.
  std::vector<double> floor;
  const std::string program = wt::built("swapster/swapster_bare_window.exe");
  for (int i = 0; i < 5; ++i) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string commandLine = "bare_window";
    const double started = sd::nowMs();
    if (!CreateProcessA(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
      break;
    }
    HWND window = NULL;
    // The 1 ms wait is both the pause between looks and the check that the program still runs.
    // Testing the window first ends the loop as soon as it is found, without one more wait counted
    // in the figure.
    while (!window && WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT && sd::nowMs() < started + 60000) {
      HWND w = FindWindowA("BareWindow", NULL);
      // Another process may have a window of the same class, so the owner must match. With no
      // window found, owner stays 0, which is not the id of the started process, and
      // IsWindowVisible is not asked about NULL.
      DWORD owner = 0;
      if (w) GetWindowThreadProcessId(w, &owner);
      if (owner == process.dwProcessId && IsWindowVisible(w)) window = w;
    }
    if (window) {
      // The time is taken before the window is told to close, so the ending is not part of it.
      floor.push_back(sd::nowMs() - started);
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
    // A program that showed its window ends by itself after WM_CLOSE. One that does not end within
    // 30 seconds is terminated, so that it cannot linger into the next round.
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return floor;
}

// GoogleTest calls an environment's TearDown once after the tests have run, which is when the
// collected figures are complete.
class PrintTimings : public ::testing::Environment {
 public:
  void TearDown() override {
    const Timings& t = timings();
    // A filtered run may start swapster not once. Leaving here also keeps max_element below from
    // being dereferenced on an empty startMs.
    if (t.startMs.empty()) return;
    // Under emulation the floor says nothing of the program, and costs seconds.
    const std::vector<double> floor = wt::emulation().empty() ? startFloorMs() : std::vector<double>();
    // Stays empty when no floor was measured, so the line below prints the same way with or
    // without the comparison.
    char against[96] = "";
    if (!floor.empty()) {
      std::snprintf(against, sizeof against, ", against %.1f ms for a program that only shows an empty window",
                    median(floor));
    }
    // applyMs can be empty even though startMs is not, hence its own check. The 0 there is
    // converted to double by the other arm of the conditional, which the %.2f needs.
    std::printf("swapster: start to window shown, median %.1f ms (max %.1f, %zu starts)%s; "
                "Apply, median %.2f ms (max %.2f, %zu applies)%s\n",
                median(t.startMs), *std::max_element(t.startMs.begin(), t.startMs.end()), t.startMs.size(), against,
                median(t.applyMs), t.applyMs.empty() ? 0 : *std::max_element(t.applyMs.begin(), t.applyMs.end()),
                t.applyMs.size(), wt::emulation().empty() ? "" : " [emulated]");
  }
};
// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest owns the object from then on and deletes it, so nothing here may.
const auto* const kPrintTimings = ::testing::AddGlobalTestEnvironment(new PrintTimings);

// Shows the first 30 characters of a file, enough for the name inside a fake picture. The
// read-only mark sits at the end of the content and would be cut off with the rest, so it is
// looked for in the whole and added again.
std::string describe(const Listing& listing) {
  std::string text;
  for (const auto& [name, content] : listing) {
    text += "  " + name + ": \"" + content.substr(0, 30) + (content.size() > 30 ? "...\"" : "\"") +
            (content.find("(read-only)") != std::string::npos ? " (read-only)" : "") + "\n";
  }
  return text;
}

// The index is not checked: it must be from 0 to kSetCount - 1, so the -1 that some cases use for
// "no set" must be dealt with first.
std::string choice(int set) { return swapster::kTextureSets[set].choice; }

// Gives each test a freshly staged folder and a program not yet started. Starting is left to the
// test, because several must change the folder before the start-up reset meets it.
class Swapster : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = wt::makeScratchFolder("swapster");
    ASSERT_TRUE(sd::stageAddOnFolder(folder_)) << "cannot stage " << folder_;
  }

  void TearDown() override {
    // The order matters. A running program keeps its current folder from being removed, and a file
    // held without sharing cannot be deleted, so both are let go before the folder is cleared.
    // stop does nothing if the program was not started.
    app_.stop();
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    sd::removeFolder(folder_);
  }

  // The ASSERT macros return without a value, so the helpers that use them must return void;
  // closeMessageBox, which returns text, reports with ADD_FAILURE instead.
  void start() {
    std::string error;
    ASSERT_TRUE(app_.start(wt::dist("swapster.exe"), folder_, &error)) << error;
    timings().startMs.push_back(app_.shownAfterMs);
  }

  std::string path(const std::string& name) const { return folder_ + "\\" + name; }
  Listing listing() const { return sd::listFolder(folder_); }

  // `before` with set `set` copied over the two targets.
  Listing withSet(Listing before, int set) const {
    // The listing is the caller's copy, changed and handed back. Reading the sources with at makes
    // a missing picture throw instead of quietly becoming an expected empty file.
    before[swapster::kLabelTarget] = before.at(swapster::kTextureSets[set].label);
    before[swapster::kBackTarget] = before.at(swapster::kTextureSets[set].back);
    for (const char* target : {swapster::kLabelTarget, swapster::kBackTarget}) {
      // A read-only source brings its mark along in the copied text. With Pepsi.pcx read-only, its
      // own entry keeps " (read-only)", while the expected Coke.pcx has the same bytes without it.
      std::string& content = before[target];
      const size_t mark = content.find(" (read-only)");
      if (mark != std::string::npos) content.erase(mark);  // copies are writable
    }
    return before;
  }

  // Compares the whole folder, not just the two targets: a leftover temporary file, a changed
  // source or a changed read-only attribute fails too.
  void expectListing(const Listing& expected, const std::string& when) const {
    const Listing got = listing();
    EXPECT_EQ(got, expected) << when << ", the folder holds:\n" << describe(got) << "expected:\n"
                             << describe(expected);
  }

  // The click or menu command is sent, not posted, so the time runs until the program has finished
  // handling it. An apply that timed out leaves no figure behind.
  void applyTimed(Route route) {
    const double started = sd::nowMs();
    ASSERT_TRUE(app_.apply(route)) << "Apply did not come back: a message box?";
    timings().applyMs.push_back(sd::nowMs() - started);
  }

  void setReadOnly(const std::string& name) {
    ASSERT_TRUE(SetFileAttributesA(path(name).c_str(), FILE_ATTRIBUTE_READONLY)) << name;
  }

  // The add-on holding a file open, sharing it with nobody.
  void hold(const std::string& name) {
    // Share mode 0 makes other opens of the file fail while the handle lives, those of listFolder
    // in this process included. The file's entry is then the error text from readFile, the same
    // before and after, so whole listings can still be compared.
    held_ = CreateFileA(path(name).c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(held_, INVALID_HANDLE_VALUE) << "cannot open " << name;
  }

  // The message box that must show: its text, after it has been closed
  // with OK; the folder must be as it was while it shows.
  std::string closeMessageBox(const Listing& unchanged, const std::string& when) {
    HWND box = app_.waitForMessageBox(30000);
    if (!box) {
      ADD_FAILURE() << when << ": no message box";
      return "";
    }
    // The text must be fetched while the box exists, before OK takes it away.
    const std::string text = sd::Swapster::textOf(GetDlgItem(box, 0xFFFF));
    expectListing(unchanged, when + ", with the message box up");
    // Posted, so the test does not wait inside the program. The loop then gives the box 600 waits
    // of 5 ms, about three seconds, to go.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 600 && IsWindow(box); ++i) Sleep(5);
    EXPECT_FALSE(IsWindow(box)) << "the message box stays after OK";
    // The program goes on with its interrupted work once the box is gone. Waiting for it here lets
    // the caller look at the folder and the title straight away.
    EXPECT_TRUE(app_.sync());
    return text;
  }

  std::string folder_;
  sd::Swapster app_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
};

// ---- start-up ----

TEST_F(Swapster, StartUpResetsTheAddOnToTheFirstSet) {
  // Must be read before the start, since the reset rewrites the targets. They are staged with the
  // Duff pictures, so a program that did nothing would fail the comparison with set 0.
  const Listing before = listing();
  ASSERT_EQ(before.at("Coke.pcx"), before.at("Duff.pcx")) << "staged with another set";
  start();
  EXPECT_EQ(app_.title(), "Swapster - Coca Cola");
  EXPECT_EQ(app_.choiceText(), "Coca Cola");
  expectListing(withSet(before, 0), "after the start");
  EXPECT_EQ(app_.waitForMessageBox(0), (HWND)NULL);
}

TEST_F(Swapster, MainWindowSizePlaceStyleAndControls) {
  start();
  HWND main = app_.main();
  RECT r;
  GetWindowRect(main, &r);
  HDC screen = GetDC(NULL);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(NULL, screen);
  // A twip is 1/1440 inch, so 96 dpi gives 1440 / 96 = 15 twips to the pixel: 4110 / 15 = 274 wide
  // and 1680 / 15 = 112 high. Another resolution would give other pixels, so the test stops here.
  ASSERT_EQ(dpi, 96) << "the sizes below are for 96 dpi";
  // 4110 x 1680 twips at (1110, 1830), 15 twips to the pixel.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
            (std::vector<LONG>{74, 122, 274, 112}));
  const LONG style = GetWindowLongA(main, GWL_STYLE);
  // WS_CAPTION is made of two bits, so the masked value is compared with the full mask; a test for
  // non-zero would pass with just one of them set.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)
      << std::hex << style;
  EXPECT_FALSE(style & WS_MAXIMIZEBOX) << std::hex << style;
  EXPECT_FALSE(style & WS_THICKFRAME) << "not a fixed border: " << std::hex << style;
  EXPECT_NE(GetMenu(main), (HMENU)NULL);

  struct Control {
    int id;
    const char* className;
    const char* text;  // NULL: not checked here
  };
  // The combo box has no text to check in this table; its list is checked row by row further down.
  // Class names are compared without regard to case, as Windows treats them.
  for (const Control& c : {Control{IDC_FRAME, "Button", "Select A Copyright Infringement "},
                           Control{IDC_CHOICES, "ComboBox", nullptr}, Control{IDC_APPLY, "Button", "Apply"},
                           Control{IDC_QUIT, "Button", "Quit"}}) {
    HWND w = app_.control(c.id);
    ASSERT_NE(w, (HWND)NULL) << "no control " << c.id;
    char name[32] = "";
    GetClassNameA(w, name, sizeof name);
    EXPECT_STRCASEEQ(name, c.className) << "control " << c.id;
    if (c.text) {
      EXPECT_EQ(sd::Swapster::textOf(w), c.text) << "control " << c.id;
    }
    EXPECT_TRUE(IsWindowVisible(w)) << "control " << c.id;
  }
  // The kind of a button is a number in the low bits of its style, not a flag, so it is masked out
  // and compared.
  EXPECT_EQ(GetWindowLongA(app_.control(IDC_FRAME), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  // The low two bits hold the kind of combo box: 2 is CBS_DROPDOWN and 3 is CBS_DROPDOWNLIST,
  // which cannot be typed in. Testing the bit alone would accept both.
  EXPECT_EQ(GetWindowLongA(app_.control(IDC_CHOICES), GWL_STYLE) & 3, CBS_DROPDOWN) << "an editable combo box";

  // GetWindowRect gives screen coordinates for the controls as for the main window, so the
  // rectangles can be compared directly. Right and bottom lie just outside a window, so Apply's
  // top may equal the frame's bottom.
  RECT frame, choices, apply, quit;
  GetWindowRect(app_.control(IDC_FRAME), &frame);
  GetWindowRect(app_.control(IDC_CHOICES), &choices);
  GetWindowRect(app_.control(IDC_APPLY), &apply);
  GetWindowRect(app_.control(IDC_QUIT), &quit);
  EXPECT_TRUE(choices.left > frame.left && choices.right < frame.right && choices.top > frame.top &&
              choices.bottom < frame.bottom)
      << "the combo box is not inside the frame";
  EXPECT_GE(apply.top, frame.bottom) << "Apply is not below the frame";
  EXPECT_EQ(apply.top, quit.top);
  EXPECT_LT(apply.right, quit.left) << "Apply is not left of Quit";
  EXPECT_LE(std::max(apply.bottom, quit.bottom), r.bottom) << "the buttons are cut off";

  // The list: the four choices in table order.
  HWND list = app_.control(IDC_CHOICES);
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), swapster::kSetCount);
  for (int i = 0; i < swapster::kSetCount; ++i) {
    // Starts empty, so a row that cannot be read compares as "" and fails by name.
    wchar_t row[64] = L"";
    // The wide form: another process's list answers the ANSI one with one character.
    SendMessageW(list, CB_GETLBTEXT, i, (LPARAM)row);
    char text[64] = "";
    WideCharToMultiByte(CP_ACP, 0, row, -1, text, sizeof text, NULL, NULL);
    EXPECT_EQ(std::string(text), choice(i)) << "row " << i;
  }
}

// Another process's menu cannot be read, so the program's menu resource is.
TEST(SwapsterResources, MenuBarItems) {
  // Loaded as data, the program file gives access to its resources without any of its code
  // running.
  HMODULE exe = LoadLibraryExA(wt::dist("swapster.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, (HMODULE)NULL);
  HMENU bar = LoadMenuA(exe, MAKEINTRESOURCEA(IDR_MENU));
  ASSERT_NE(bar, (HMENU)NULL);
  struct Item {
    int menu, position;
    const char* text;  // "" for a separator
    UINT id;
  };
  const Item items[] = {{0, 0, "&Apply", IDM_APPLY}, {0, 1, "", 0}, {0, 2, "&Quit", IDM_QUIT},
                        {1, 0, "&About", IDM_ABOUT}};
  char text[64];
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Help");
  // The counts are exact, so an item added to a menu fails here even though the table below, with
  // its 3 + 1 rows, would not notice it.
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 3);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 1)), 1);
  for (const Item& item : items) {
    HMENU menu = GetSubMenu(bar, item.menu);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    // The text goes into the buffer shared by the rows, and the call replaces cch with the length
    // it found. That is why the structure is filled in anew for each item and the buffer cleared.
    info.dwTypeData = text;
    info.cch = sizeof text;
    text[0] = 0;
    ASSERT_TRUE(GetMenuItemInfoA(menu, item.position, TRUE, &info)) << item.menu << "/" << item.position;
    if (!*item.text) {
      EXPECT_TRUE(info.fType & MFT_SEPARATOR) << "menu " << item.menu << " item " << item.position;
    } else {
      EXPECT_STREQ(text, item.text) << "menu " << item.menu << " item " << item.position;
      EXPECT_EQ(info.wID, item.id) << item.text;
    }
  }
  DestroyMenu(bar);
  FreeLibrary(exe);
}

// The icon in the program file: both sizes, the can's red in the middle,
// the desktop showing through the corners.
TEST(SwapsterResources, IconShowsTheCanOnAClearGround) {
  HMODULE exe = LoadLibraryExA(wt::dist("swapster.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, (HMODULE)NULL);
  for (int size : {32, 16}) {
    // Loaded without LR_SHARED, so each icon belongs to the test and is destroyed at the end of
    // its round.
    HICON icon = (HICON)LoadImageA(exe, MAKEINTRESOURCEA(IDI_SWAPSTER), IMAGE_ICON, size, size, 0);
    ASSERT_NE(icon, (HICON)NULL) << size;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
    // compatible with that would lose the colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ previous = SelectObject(memory, canvas);
    // The ground must be a colour the icon would not show by itself: the corner stays magenta only
    // where the icon is transparent.
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    RECT all = {0, 0, size, size};
    FillRect(memory, &all, magenta);
    DrawIconEx(memory, 0, 0, icon, size, size, 0, NULL, DI_NORMAL);
    const COLORREF corner = GetPixel(memory, 0, 0);
    // The probe scales with the icon: (13, 12) at 32 pixels and (6, 6) at 16, after integer
    // division. The bounds below leave room for shades of red, while bare magenta fails on its
    // blue of 255.
    const COLORREF label = GetPixel(memory, size * 42 / 100, size * 40 / 100);
    EXPECT_EQ(corner, RGB(255, 0, 255)) << size << " px: corner 0x" << std::hex << corner;
    EXPECT_TRUE(GetRValue(label) > 120 && GetGValue(label) < 80 && GetBValue(label) < 80)
        << size << " px: label 0x" << std::hex << label;
    // A bitmap cannot be deleted while it is selected into a context, so the former one goes back
    // first.
    SelectObject(memory, previous);
    DeleteObject(magenta);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

// ---- choosing and applying ----

TEST_F(Swapster, EachChoiceAppliedThroughButtonAndMenuAlike) {
  // The start leaves set 0 in place, so beginning with 1 changes something at once. Ending with 0
  // brings the second route to the same starting point, which is what lets the two lists of
  // results be compared.
  const int order[] = {1, 2, 3, 0};  // each one changes the pictures
  std::vector<Listing> results[2];
  start();
  for (Route route : {Route::Button, Route::Menu}) {
    const char* through = route == Route::Button ? "the button" : "the menu";
    for (int set : order) {
      SCOPED_TRACE(::testing::Message() << choice(set) << " through " << through);
      const Listing before = listing();
      app_.pick(set);
      EXPECT_EQ(app_.title(), "Swapster - " + choice(set));
      EXPECT_EQ(app_.choiceText(), choice(set));
      // Picking changes the title and the shown text but must leave the files alone until Apply.
      expectListing(before, "after picking only");
      applyTimed(route);
      expectListing(withSet(before, set), "after Apply");
      EXPECT_EQ(app_.title(), "Swapster - " + choice(set));
      // The comparison serves as the index: 0 for the button, 1 for the menu.
      results[route == Route::Menu].push_back(listing());
    }
  }
  EXPECT_EQ(results[0], results[1]) << "the button and the menu differ";
}

struct TypedCase {
  const char* text;
  int set;  // the set it applies, or -1
};

TEST_F(Swapster, TypedTextAppliesOnlyAnExactName) {
  // The near misses differ from a name by case, by a space before or after, by a missing dot, by
  // being cut short, or by being a file's name instead of the choice. The two exact names come
  // last to show that typing can apply a set.
  const TypedCase cases[] = {{"pepsi", -1},        {"Pepsi ", -1},      {" Pepsi", -1}, {"", -1},
                             {"coca cola", -1},    {"Dr Pepper", -1},   {"Duff", -1},   {"Coke", -1},
                             {"Duff Beer", 2},     {"Dr. Pepper", 3}};
  start();
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "typed \"" << c.text << "\"");
    // Targets that no set holds, so any copy at all shows.
    ASSERT_TRUE(sd::writeFile(path("Coke.pcx"), "label of nothing"));
    ASSERT_TRUE(sd::writeFile(path("CokeBack.pcx"), "back of nothing"));
    // Read again for each case, so the check on typing does not depend on what an earlier Apply
    // did to the title.
    const std::string title = app_.title();
    const Listing before = listing();
    app_.type(c.text);
    EXPECT_EQ(app_.choiceText(), c.text);
    EXPECT_EQ(app_.title(), title) << "typing changed the title";
    applyTimed(Route::Button);
    expectListing(c.set < 0 ? before : withSet(before, c.set), "after Apply");
    EXPECT_EQ(app_.waitForMessageBox(0), (HWND)NULL);
  }
}

TEST_F(Swapster, ReadOnlySourcesLeaveWritableTargets) {
  setReadOnly("Pepsi.pcx");
  setReadOnly("Pepsiback.pcx");
  start();
  const Listing before = listing();
  app_.pick(1);
  applyTimed(Route::Button);
  expectListing(withSet(before, 1), "after applying the read-only set");
  // The second Apply shows that the targets left by the first can be replaced. Had they taken over
  // the read-only attribute, it would meet the same obstacle as the LabelTargetReadOnly case.
  app_.pick(2);
  applyTimed(Route::Button);
  expectListing(withSet(before, 2), "after applying the next set");
}

// ---- failures lose nothing ----

enum class Harm { Missing, ReadOnly, HeldOpen };

struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique in the list and made of letters
  // and digits.
  const char* name;
  Harm harm;
  const char* file;  // the file harmed, which the message must name
  int set;           // the set applied; -1: the start-up reset meets the harm
};

// Adds the damage to the common fixture; the folder, the held handle and the clean-up come from
// Swapster.
class SwapsterFailure : public Swapster, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void harm(const FailureCase& c) {
    switch (c.harm) {
      case Harm::Missing:
        ASSERT_TRUE(DeleteFileA(path(c.file).c_str())) << c.file;
        break;
      case Harm::ReadOnly:
        setReadOnly(c.file);
        break;
      case Harm::HeldOpen:
        hold(c.file);
        break;
    }
  }
};

TEST_P(SwapsterFailure, MessageNamesTheFileAndThePicturesStay) {
  const FailureCase& c = GetParam();
  // For a set to be applied, the reset must succeed first, so the harm comes after the start. For
  // -1 the order is turned round, so that the reset itself runs into the harm.
  if (c.set >= 0) start();
  harm(c);
  // Taken after the harm, so the missing file or the read-only mark is part of what must stay
  // unchanged.
  const Listing before = listing();
  std::string text;
  if (c.set < 0) {
    // This returns although a message box is up: it needs the main window to be visible, and a
    // message box goes on answering messages sent to the program's windows.
    start();
    text = closeMessageBox(before, "at the start");
  } else {
    app_.pick(c.set);
    // A sent click would not return until the box is closed, and closing it is the next step here,
    // so it is posted.
    app_.postApply();
    text = closeMessageBox(before, "after Apply");
  }
  EXPECT_NE(text.find(std::string("\"") + c.file + "\""), std::string::npos) << "the message:\n" << text;
  EXPECT_NE(text.find("left as they were"), std::string::npos) << "the message:\n" << text;
  expectListing(before, "after the message");
  EXPECT_TRUE(IsWindowVisible(app_.main())) << "the program did not stay open";
  // The title follows the pick even though the copy failed. At start-up c.set is -1, and the
  // larger of -1 and 0 gives the first set.
  EXPECT_EQ(app_.title(), "Swapster - " + choice(std::max(c.set, 0)));
}

// After a good start the targets hold set 0, so the cases with a set apply another one and a stray
// copy would show. The two start-up cases find the staged Duff pictures, which must survive the
// failed reset.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwapsterFailure,
    ::testing::Values(FailureCase{"LabelPictureMissing", Harm::Missing, "Pepsi.pcx", 1},
                      FailureCase{"BackPictureMissing", Harm::Missing, "Drpepperback.pcx", 3},
                      FailureCase{"LabelTargetReadOnly", Harm::ReadOnly, "Coke.pcx", 2},
                      FailureCase{"BackTargetReadOnly", Harm::ReadOnly, "CokeBack.pcx", 1},
                      // The label is replaced before the back is found held:
                      // it must go back.
                      FailureCase{"BackTargetHeldOpen", Harm::HeldOpen, "CokeBack.pcx", 2},
                      FailureCase{"StartUpLabelPictureMissing", Harm::Missing, "CocaCola.pcx", -1},
                      FailureCase{"StartUpBackTargetReadOnly", Harm::ReadOnly, "CokeBack.pcx", -1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- the About window ----

TEST_F(Swapster, AboutShowsItsPictureAndTextsAndOkHidesIt) {
  start();
  EXPECT_EQ(app_.about(true), (HWND)NULL) << "About shows before it is asked for";
  app_.showAbout();
  HWND about = app_.about(true);
  ASSERT_NE(about, (HWND)NULL) << "no visible About window after Help > About";
  EXPECT_EQ(GetWindow(about, GW_OWNER), app_.main());
  const LONG style = GetWindowLongA(about, GWL_STYLE);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << std::hex << style;

  struct Text {
    int id;
    const char* mustSay;
  };
  // One control can appear in several rows, since each row asks only for a phrase somewhere within
  // its text.
  for (const Text& t : {Text{IDC_VERSION, "Version : 1.0"}, Text{IDOK, "Ok"}, Text{IDC_DETAILS, "Details"},
                        Text{IDC_ABOUT_TEXT, "Tunavo 1.6x"}, Text{IDC_ABOUT_TEXT, "dancing-can add-on"},
                        Text{IDC_ABOUT_TEXT, "Tunavo plug-in pack authors"}}) {
    const std::string text = sd::Swapster::textOf(GetDlgItem(about, t.id));
    EXPECT_NE(text.find(t.mustSay), std::string::npos) << "control " << t.id << " says \"" << text << "\"";
  }

  // The picture at the top left, on screen as the program file holds it.
  HWND picture = GetDlgItem(about, IDC_PICTURE);
  ASSERT_NE(picture, (HWND)NULL);
  EXPECT_EQ(GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
  RECT shown, client;
  GetWindowRect(picture, &shown);
  GetClientRect(about, &client);
  // The picture's rectangle is in screen coordinates, the client rectangle starts at (0, 0).
  // Taking off the client origin brings both to the same base.
  POINT origin = {0, 0};
  ClientToScreen(about, &origin);
  EXPECT_LT(shown.left - origin.x, client.right / 4) << "not at the left";
  EXPECT_LT(shown.top - origin.y, client.bottom / 4) << "not at the top";

  HMODULE exe = LoadLibraryExA(wt::dist("swapster.exe").c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  HBITMAP bitmap = (HBITMAP)LoadImageA(exe, MAKEINTRESOURCEA(IDB_ABOUT), IMAGE_BITMAP, 0, 0, 0);
  ASSERT_NE(bitmap, (HBITMAP)NULL);
  BITMAP size;
  GetObjectA(bitmap, sizeof size, &size);
  EXPECT_EQ(shown.right - shown.left, size.bmWidth);
  EXPECT_EQ(shown.bottom - shown.top, size.bmHeight);
  HDC memory = CreateCompatibleDC(NULL);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  sd::ScreenPixels screen;
  // Other tests share this screen and may open windows in the middle of
  // it: the About window goes above them while it is read.
  SetWindowPos(about, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  app_.sync();
  const POINT middle = {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
  HWND onTop = WindowFromPoint(middle);
  char onTopClass[64] = "";
  GetClassNameA(onTop, onTopClass, sizeof onTopClass);
  // readScreen copies whatever the screen shows at that place, so with another window on top the
  // comparison would be about that window's pixels.
  ASSERT_EQ(onTop, picture) << "the picture is under a window of class " << onTopClass;
  // Two equal reads are not enough on a loaded machine: the picture may
  // not have been painted yet when they are taken, and black is settled
  // too. So it is read until it matches, for three seconds at most.
  // Counts the probes that differ; with `say`, names the first five.
  const auto mismatchesIn = [&](const sd::ScreenPixels& read, bool say) {
    // Every third pixel in both directions is probed, about one in nine, and just where bitmap and
    // read overlap. The count goes up before say is tested, so it is complete with or without
    // messages.
    int count = 0;
    for (int y = 0; y < size.bmHeight && y < read.height; y += 3) {
      for (int x = 0; x < size.bmWidth && x < read.width; x += 3) {
        const COLORREF want = GetPixel(memory, x, y), got = read.at(x, y);
        if (want != got && ++count <= 5 && say) {
          ADD_FAILURE() << "picture (" << x << ", " << y << "): got 0x" << std::hex << got << ", expected 0x" << want;
        }
      }
    }
    return count;
  };
  // -1 means nothing has been compared yet, so the loop runs at least once; 0 ends it. The
  // unsigned difference of tick counts stays right when the counter wraps round.
  int mismatches = -1;
  for (DWORD start = GetTickCount(); mismatches != 0 && GetTickCount() - start < 3000; Sleep(50)) {
    ASSERT_TRUE(sd::readSettledScreen(picture, &screen));
    mismatches = mismatchesIn(screen, false);
  }
  SetWindowPos(about, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The retries are silent, because a failure recorded on an early read would stand even if a
  // later one matched. Only the last read is named in detail.
  if (mismatches != 0) mismatchesIn(screen, true);
  EXPECT_EQ(mismatches, 0);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  FreeLibrary(exe);

  DWORD_PTR ignored;
  SendMessageTimeoutA(GetDlgItem(about, IDOK), BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &ignored);
  EXPECT_FALSE(IsWindowVisible(about)) << "Ok did not hide the About window";
  EXPECT_TRUE(IsWindowVisible(app_.main()));
  // Ok has only hidden the window, so asking again must bring it back.
  app_.showAbout();
  EXPECT_NE(app_.about(true), (HWND)NULL) << "About does not show a second time";
}

// "Details" runs "notepad readme.nfo". The stand-in notepad.exe in the
// current folder is found before the system's (the platform searches the
// program's folder, then the current one), so no editor opens here; it
// writes down its command line, folder and window state.
TEST_F(Swapster, DetailsStartsNotepadOnTheNotesInTheCurrentFolder) {
  ASSERT_TRUE(CopyFileA(wt::built("swapster/swapster_fake_notepad.exe").c_str(), path("notepad.exe").c_str(), FALSE));
  start();
  app_.showAbout();
  HWND about = app_.about(true);
  ASSERT_NE(about, (HWND)NULL);
  PostMessageA(GetDlgItem(about, IDC_DETAILS), BM_CLICK, 0, 0);
  std::string record;
  for (const double until = sd::nowMs() + 60000; sd::nowMs() < until; Sleep(20)) {
    record = sd::readFile(path("notepad-ran.txt"));
    if (record.find("show=") != std::string::npos) break;
  }
  char folder[MAX_PATH];
  GetFullPathNameA(folder_.c_str(), sizeof folder, folder, NULL);
  for (const std::string& line : {std::string("command=notepad readme.nfo\n"), "folder=" + std::string(folder) + "\n",
                                  std::string("show=given 1\n")}) {
    EXPECT_NE(record.find(line), std::string::npos) << "no \"" << line << "\" in the record:\n" << record;
  }
  EXPECT_TRUE(IsWindowVisible(about)) << "Details closed the About window";
}

// ---- the end ----

struct EndCase {
  // Used as the test's name, as in FailureCase; act asks the running program to end and need not
  // wait for it.
  const char* name;
  std::function<void(sd::Swapster&)> act;
};

class SwapsterEnd : public Swapster, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SwapsterEnd, EndsWithExitCodeZero) {
  start();
  // Taken after the start, so the reset is already in it and the ending must change nothing more.
  const Listing before = listing();
  GetParam().act(app_);
  // waitForExit gives STILL_ACTIVE, 259, when the time runs out. The message names that number, so
  // a program that hangs can be told from one that ended with an error.
  EXPECT_EQ(app_.waitForExit(30000), 0u) << "STILL_ACTIVE is " << STILL_ACTIVE;
  expectListing(before, "after the end");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwapsterEnd,
    ::testing::Values(
        EndCase{"QuitButton", [](sd::Swapster& a) { PostMessageA(a.control(IDC_QUIT), BM_CLICK, 0, 0); }},
        EndCase{"FileQuit", [](sd::Swapster& a) { PostMessageA(a.main(), WM_COMMAND, MAKEWPARAM(IDM_QUIT, 0), 0); }},
        EndCase{"CloseBox", [](sd::Swapster& a) { PostMessageA(a.main(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        EndCase{"QuitWithAboutShowing",
                [](sd::Swapster& a) {
                  // This is sent and has been handled when it returns, so the click on Quit
                  // arrives with the About window open.
                  a.showAbout();
                  PostMessageA(a.control(IDC_QUIT), BM_CLICK, 0, 0);
                }}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
