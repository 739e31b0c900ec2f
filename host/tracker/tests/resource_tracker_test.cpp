// The tracker under real Win32: the fixture plug-ins driven as Tunavo would,
// and single calls made by this program with the tracker attached to itself.
#define OEMRESOURCE  // OBM_CHECK: a bitmap every system has, for LoadBitmap and LoadImage
#include "resource_tracker.h"

#include <gtest/gtest.h>
#include <process.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "module_imports.h"
#include "tracker_test_support.h"
#include "vis.h"
#include "wine_test_support.h"

namespace {

// Undoes what a fixture left behind, untracked, so later cases start clean.
void releaseLeftovers(const std::vector<TrackedHandle>& handles) {
  // The atom goes in through MAKEINTATOM where a class name would stand, together with the
  // instance kept in owner, so the ANSI call removes the class without knowing its name. Kinds
  // other than these two are passed over. The fixture must still be loaded here, since the
  // instance is the DLL itself.
  for (const TrackedHandle& h : handles) {
    if (!strcmp(h.kind, "gdiobj")) DeleteObject((HGDIOBJ)h.handle);
    if (!strcmp(h.kind, "class")) UnregisterClassA(MAKEINTATOM(h.handle), (HINSTANCE)h.owner);
  }
}

// The DLL's whole USER32 and GDI32 import address table, read straight from it.
std::vector<void*> userAndGdiImports(HMODULE dll) {
  // A copy of what the slots hold at the moment of the call, so snapshots taken before, during and
  // after an attachment can be compared slot by slot.
  return importSlots(dll, {"user32.dll", "gdi32.dll"});
}

// ---- the fixtures ----

struct ImportCase {
  const char* file;
  // Counts the USER32 and GDI32 imports alone. The KERNEL32 ones come on top in what attach()
  // returns, and the test measures those instead of expecting a fixed number.
  int redirected;  // tracked functions it imports
};

class ImportTest : public ::testing::TestWithParam<ImportCase> {};

// Three snapshots of the same table: before attach, while attached and after detach. The first two
// must differ in exactly the expected number of slots, the first and last in none. For
// tidy_vis.dll with k redirected KERNEL32 slots, attach() has to answer 10 + k.
TEST_P(ImportTest, RedirectsEveryTrackedImportAndPutsThemBack) {
  // tidy: RegisterClassA UnregisterClassA CreateWindowExA GetDC ReleaseDC
  // CreateCompatibleDC CreateCompatibleBitmap CreateSolidBrush DeleteObject
  // DeleteDC; leaky never calls UnregisterClassA.
  Plugin plugin(GetParam().file);
  ASSERT_TRUE(plugin.loaded()) << "could not load " << GetParam().file;
  std::vector<void*> before = userAndGdiImports(plugin.dll());
  // The C runtime's own imports of tracked KERNEL32 calls (LoadLibrary,
  // FreeLibrary) differ between the two builds: counted, not expected.
  std::vector<void*> kernelBefore = importSlots(plugin.dll(), {"kernel32.dll"});

  // Declared after the plug-in, so it is destroyed first: should an ASSERT leave the test early,
  // the tracker detaches while the Plugin object still exists.
  ResourceTracker tracker;
  int redirected = tracker.attach(plugin.dll());
  std::vector<void*> during = userAndGdiImports(plugin.dll());
  std::vector<void*> kernelDuring = importSlots(plugin.dll(), {"kernel32.dll"});
  EXPECT_EQ(differences(before, during), GetParam().redirected) << "USER32 and GDI32 slots redirected";
  EXPECT_EQ(redirected, differences(before, during) + differences(kernelBefore, kernelDuring))
      << "redirections the tracker reports against the slots that changed";

  tracker.detach();
  EXPECT_FALSE(tracker.attached());
  std::vector<void*> after = userAndGdiImports(plugin.dll());
  // The lengths are settled first, because a difference count between tables of unequal size would
  // say nothing about whether each slot got its old value back.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(differences(before, after), 0) << "slots not put back";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImportTest,
                         ::testing::Values(ImportCase{"tidy_vis.dll", 10},
                                           ImportCase{"leaky_vis.dll", 9}),
                         [](const ::testing::TestParamInfo<ImportCase>& info) {
                           // Test names may hold letters, digits and underscores but no dot, so
                           // the file name is cut before its extension. "tidy_vis.dll" gives
                           // "tidy_" and "leaky_vis.dll" gives "leaky"; a new fixture needs five
                           // first characters of its own, or two cases would share a name.
                           return std::string(info.param.file).substr(0, 5);
                         });

// The totals follow from the fixture's habits: gdiObjects and dcs are each cycles * (2 + renders),
// so 2 cycles of 10 renders give 24. The leaky fixture loses a brush per render and a bitmap per
// init, but one class however many cycles run.
struct RunCase {
  const char* file;
  int cycles;          // init, renders, quit, as many times as this
  int renders;         // per cycle
  int gdiObjects;      // created in all: a bitmap and a brush per init, a brush per render
  int dcs;             // created in all: GetDC and a memory DC per init, GetDC per render
  int leakedBrushes;
  int leakedBitmaps;
  int leakedClasses;
};

class RunTest : public ::testing::TestWithParam<RunCase> {};

// Drives a fixture through whole cycles with one tracker attached throughout, so leaks add up over
// the cycles, then checks totals made, leftovers by kind and creator, and the report. The tracker
// is not cleared between cycles; the expected numbers are sums over the whole run.
TEST_P(RunTest, LeavesExactlyTheFixturesLeaksOutstanding) {
  const RunCase& c = GetParam();
  Plugin plugin(c.file);
  ASSERT_TRUE(plugin.loaded()) << "could not load " << c.file;
  ResourceTracker tracker;
  // Both bad answers fail here: -1 for a refused attachment, and 0 for a DLL with nothing to
  // redirect, which would make all the counts below meaningless zeros.
  ASSERT_GT(tracker.attach(plugin.dll()), 0);

  for (int cycle = 0; cycle < c.cycles; ++cycle) {
    // A failed init ends the test, since renders without it would add misleading failures. A
    // failed render or quit is noted and the run goes on.
    ASSERT_EQ(plugin.init(), 0) << "init of cycle " << cycle;
    for (int frame = 0; frame < c.renders; ++frame)
      EXPECT_EQ(plugin.render(), 0) << "render " << frame << " of cycle " << cycle;
    EXPECT_EQ(plugin.quit(), 0) << "quit of cycle " << cycle;
  }

  std::vector<TrackedHandle> left = tracker.outstanding();
  EXPECT_EQ(tracker.created("gdiobj"), c.gdiObjects);
  EXPECT_EQ(tracker.created("dc"), c.dcs);
  // One window per cycle holds for the leaky fixture too: in its second cycle the class
  // registration fails, but the class left from the first cycle is still there to make the window
  // from.
  EXPECT_EQ(tracker.created("window"), c.cycles);
  // The failed registration adds no record, so two leaky cycles still count 1. The tidy fixture
  // unregisters at quit, and two cycles count 2.
  EXPECT_EQ(tracker.created("class"), c.leakedClasses ? 1 : c.cycles)
      << "a class left registered makes every later RegisterClassA fail";
  EXPECT_EQ(countOf(left, "gdiobj", "CreateSolidBrush"), c.leakedBrushes);
  EXPECT_EQ(countOf(left, "gdiobj", "CreateCompatibleBitmap"), c.leakedBitmaps);
  EXPECT_EQ(countOf(left, "class"), c.leakedClasses);
  // Compares the size of the whole list, so a leftover of a kind not looked at above, such as a
  // thread or a library, is caught as well. For the leaky fixture at 2 cycles of 10 renders it is
  // 20 + 2 + 1 = 23.
  EXPECT_EQ((int)left.size(), c.leakedBrushes + c.leakedBitmaps + c.leakedClasses)
      << tracker.report();
  for (const char* kind : {"dc", "gdiobj", "window", "class"})
    EXPECT_EQ(tracker.created(kind) - tracker.released(kind), countOf(left, kind))
        << kind << ": created less released should be what is outstanding";
  for (const TrackedHandle& h : left) {
    // strcmp answers nonzero for a different kind, so this skips all but the class records. The
    // tidy runs leave none and check nothing here.
    if (strcmp(h.kind, "class")) continue;
    EXPECT_EQ(h.name, "LeakyVisWindow");
    EXPECT_EQ(h.owner, (uintptr_t)plugin.dll()) << "the class's instance";
  }
  EXPECT_EQ(lineCount(tracker.report()), (int)left.size()) << tracker.report();

  // The list was copied out earlier and does not depend on the tracker, so the cleanup can use it
  // after the detach.
  tracker.detach();
  releaseLeftovers(left);
}

// Zero renders shows what init and quit do alone, one render adds the per-frame part, 30 shows
// that it grows in step, and two cycles show what a second init adds. The leaky brushes go 0, 1,
// 30, 20 accordingly.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RunTest,
    ::testing::Values(
        //      file            cycles renders gdi  dcs brushes bitmaps classes
        RunCase{"tidy_vis.dll",   1,    0,      2,   2,   0,     0,      0},
        RunCase{"tidy_vis.dll",   1,    1,      3,   3,   0,     0,      0},
        RunCase{"tidy_vis.dll",   1,    30,     32,  32,  0,     0,      0},
        RunCase{"tidy_vis.dll",   2,    10,     24,  24,  0,     0,      0},
        RunCase{"leaky_vis.dll",  1,    0,      2,   2,   0,     1,      1},
        RunCase{"leaky_vis.dll",  1,    1,      3,   3,   1,     1,      1},
        RunCase{"leaky_vis.dll",  1,    30,     32,  32,  30,    1,      1},
        RunCase{"leaky_vis.dll",  2,    10,     24,  24,  20,    2,      1}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
      // The cycle and render counts make the name unique among runs of the same fixture:
      // tidy_vis.dll at 1 cycle and 30 renders becomes "tidy__1x30".
      return std::string(info.param.file).substr(0, 5) + "_" +
             std::to_string(info.param.cycles) + "x" + std::to_string(info.param.renders);
    });

struct CloseCase {
  const char* file;
  int rendersBefore;
  int renderAnswerAfter;  // the contract wants 0; leaky answers 1
  int leftAfterQuit;
};

class CloseTest : public ::testing::TestWithParam<CloseCase> {};

// The window vanishes between two renders without the DLL destroying it. The tracker must then
// count it released, the fixture must draw nothing more, and quit must still succeed and leave
// just the fixture's usual leaks.
TEST_P(CloseTest, WindowClosedMidRunCountsAsReleased) {
  const CloseCase& c = GetParam();
  Plugin plugin(c.file);
  ASSERT_TRUE(plugin.loaded()) << "could not load " << c.file;
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(plugin.dll()), 0);
  ASSERT_EQ(plugin.init(), 0);
  for (int frame = 0; frame < c.rendersBefore; ++frame) EXPECT_EQ(plugin.render(), 0);

  // The handle is taken from the tracker's own record, as the fixture is not asked for its window.
  // Exactly one is required first, so the loop below is sure to find it and `window` does not stay
  // null.
  std::vector<TrackedHandle> left = tracker.outstanding();
  ASSERT_EQ(countOf(left, "window"), 1) << tracker.report();
  HWND window = nullptr;
  for (const TrackedHandle& h : left)
    if (!strcmp(h.kind, "window")) window = (HWND)h.handle;
  // As the user's close box does: DefWindowProc destroys it, not the DLL.
  SendMessageA(window, WM_CLOSE, 0, 0);
  // SendMessageA returns once the window procedure has dealt with WM_CLOSE, but messages posted
  // along the way still wait in this thread's queue.
  pumpMessages();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(countOf(tracker.outstanding(), "window"), 0) << tracker.report();
  EXPECT_EQ(tracker.released("window"), 1);

  // After init and three renders this stands at 2 + 3 = 5, and it has to be the same after the
  // next render. Comparing the created count, not the outstanding one, also catches a brush that
  // was made and deleted again.
  int gdiBefore = tracker.created("gdiobj");
  EXPECT_EQ(plugin.render(), c.renderAnswerAfter);
  EXPECT_EQ(tracker.created("gdiobj"), gdiBefore) << "drew without a window";
  // Quit has to cope with a window that is already gone: it answers 0 and still gives back what
  // the fixture normally gives back.
  EXPECT_EQ(plugin.quit(), 0);
  left = tracker.outstanding();
  EXPECT_EQ((int)left.size(), c.leftAfterQuit) << tracker.report();

  tracker.detach();
  releaseLeftovers(left);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CloseTest,
    ::testing::Values(CloseCase{"tidy_vis.dll", 3, 0, 0},
                      // three brushes, the bitmap and the class
                      CloseCase{"leaky_vis.dll", 3, 1, 5}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
      return std::string(info.param.file).substr(0, 5);
    });

// A thread that a plug-in leaves running after quit is reported; one that
// quit ended is not.
TEST(ResourceTracker, ThreadLeftRunningAfterQuitIsOutstanding) {
  // `running` serves as the number of threads both made and left: the tidy fixture starts none at
  // all, the other starts one that outlives quit.
  struct Case { const char* file; int running; } cases[] = {{"tidy_vis.dll", 0}, {"runaway_vis.dll", 1}};
  for (const auto& c : cases) {
    Plugin plugin(c.file);
    ASSERT_TRUE(plugin.loaded()) << "could not load " << c.file;
    ResourceTracker tracker;
    ASSERT_GT(tracker.attach(plugin.dll()), 0);
    ASSERT_EQ(plugin.init(), 0);
    EXPECT_EQ(plugin.render(), 0);
    EXPECT_EQ(plugin.quit(), 0);
    // Asked straight after quit with no waiting in between, because that is the moment at which a
    // library may be unloaded.
    EXPECT_EQ(countOf(tracker.outstanding(), "thread", "CreateThread"), c.running) << c.file;
    EXPECT_EQ(tracker.created("thread"), c.running) << c.file;
    std::string report = tracker.report();
    // Both sides are truth values, so this demands the phrase when a thread runs and its absence
    // when none does.
    EXPECT_EQ(report.find("thread still running") != std::string::npos, c.running > 0)
        << c.file << ":\n" << report;
    // Let the fixture's thread end, so none is left when this program ends.
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, "tunavo-runaway-vis-stop");
    // OpenEventA answers null when no event of that name exists, and there is then no thread to
    // stop. The event is signalled through this program's own handle, which is closed at once; the
    // fixture's handle is unaffected.
    if (stop) {
      SetEvent(stop);
      CloseHandle(stop);
    }
    // Waits at most 100 * 20 ms = 2 seconds, asking again each time, since a thread counts as
    // released only once it is found to have ended. With no thread expected the condition 0 < 0 is
    // false and nothing is waited for. The wait also keeps the fixture loaded until the code its
    // thread runs is finished.
    for (int i = 0; i < 100 && tracker.released("thread") < c.running; ++i) Sleep(20);
    EXPECT_EQ(tracker.released("thread"), c.running) << c.file << ": the thread did not end";
    tracker.detach();
  }
}

TEST(ResourceTracker, StopsCountingOnceDetached) {
  Plugin plugin("tidy_vis.dll");
  ASSERT_TRUE(plugin.loaded());
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(plugin.dll()), 0);
  ASSERT_EQ(plugin.init(), 0);
  EXPECT_EQ(plugin.render(), 0);
  EXPECT_EQ(plugin.render(), 0);
  // A bitmap and a brush from init plus one brush for each of two renders make 4; the two render
  // brushes are already deleted, which makes 2 released. The pair from init is still held.
  EXPECT_EQ(tracker.created("gdiobj"), 4);
  EXPECT_EQ(tracker.released("gdiobj"), 2);

  tracker.detach();
  // The fixture must go on working through the restored entries. It makes three more brushes here
  // and quit deletes the pair from init, so any wrapper still in place would move one of the two
  // counts, which stay readable after the detach.
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(plugin.render(), 0);
  EXPECT_EQ(plugin.quit(), 0);
  EXPECT_EQ(tracker.created("gdiobj"), 4) << "brushes made after detach were counted";
  EXPECT_EQ(tracker.released("gdiobj"), 2) << "deletes made after detach were counted";
}

TEST(ResourceTracker, RefusesASecondAttachment) {
  Plugin plugin("tidy_vis.dll");
  ASSERT_TRUE(plugin.loaded());
  ResourceTracker first, second;
  // As many imports as the DLL has of the tracked calls: its C runtime's
  // differ between the two builds.
  int patched = first.attach(plugin.dll());
  ASSERT_GT(patched, 0);
  EXPECT_EQ(second.attach(plugin.dll()), -1) << "another tracker is attached";
  // Refusing the tracker's own second attachment must leave the first one untouched, which the
  // count of 3 below confirms: two objects from init and one from the render.
  EXPECT_EQ(first.attach(plugin.dll()), -1) << "this tracker is attached";
  EXPECT_FALSE(second.attached());

  ASSERT_EQ(plugin.init(), 0);
  EXPECT_EQ(plugin.render(), 0);
  EXPECT_EQ(first.created("gdiobj"), 3);
  EXPECT_EQ(second.created("gdiobj"), 0) << "a refused tracker counted";

  first.detach();
  // Getting the same number again means that the first detach freed every tracked import for
  // redirection and released the claim that one tracker at a time holds.
  EXPECT_EQ(second.attach(plugin.dll()), patched) << "free again after detach";
  EXPECT_EQ(plugin.render(), 0);
  // This tracker joined midway, after init, so it knows nothing of the bitmap and brush made
  // earlier. It sees just the one brush that the render creates and deletes.
  EXPECT_EQ(second.created("gdiobj"), 1) << "the brush of one render";
  EXPECT_EQ(second.released("gdiobj"), 1) << "the brush of one render";
  EXPECT_EQ(plugin.quit(), 0);
}

// ---- what a module imports ----

TEST(ModuleImports, NamesTheLibrariesOfTheFixtures) {
  struct {
    const char* file;
    const char* library;
    bool imported;
  } cases[] = {
      {"tidy_vis.dll", "user32.dll", true},
      {"tidy_vis.dll", "GDI32.DLL", true},  // the loader ignores case, and so must we
      {"tidy_vis.dll", "ddraw.dll", false},
      {"tidy_ddraw_vis.dll", "ddraw.dll", true},
      {"tidy_ddraw_vis.dll", "DDraw.dll", true},
      {"tidy_ddraw_vis.dll", "ddraw", false},  // a name, not a prefix
      {"tidy_ddraw_vis.dll", "glide2x.dll", false},
      {"no_such_file.dll", "user32.dll", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fileImportsLibrary(besideThisProgram(c.file), c.library), c.imported)
        << c.file << " importing " << c.library;
  }
  HMODULE program = GetModuleHandleA(NULL);
  std::vector<std::string> names = importedLibraries(program);
  std::string all;
  for (const std::string& name : names) all += name + " ";
  EXPECT_TRUE(importsLibrary(program, "kernel32.dll")) << all;
  // This ties the test to how the program is linked: the executable must not import ddraw.dll.
  // Tests that call DirectDrawCreate directly therefore have to live in another program.
  EXPECT_FALSE(importsLibrary(program, "ddraw.dll")) << all;
  EXPECT_TRUE(importedLibraries(nullptr).empty());
}

// A module handle is the address at which the module starts. The three cases are null, readable
// memory that belongs to no module, and an address 0x1000 bytes into a real one; attach() has to
// turn each down and stay unattached.
TEST(ResourceTracker, RefusesWhatIsNotALoadedModule) {
  int onTheStack = 0;
  BYTE* program = reinterpret_cast<BYTE*>(GetModuleHandleA(NULL));
  struct {
    const char* what;
    HMODULE module;
  } cases[] = {
      {"null", nullptr},
      {"a stack address", reinterpret_cast<HMODULE>(&onTheStack)},
      {"inside a module but not its start", reinterpret_cast<HMODULE>(program + 0x1000)},
  };
  for (const auto& c : cases) {
    // A new tracker for each case, so that one refusal cannot influence the next.
    ResourceTracker tracker;
    EXPECT_EQ(tracker.attach(c.module), -1) << c.what;
    EXPECT_FALSE(tracker.attached()) << c.what;
  }
}

// ---- single calls, with the tracker attached to this program itself ----

using Afterwards = std::vector<std::function<void()>>;

// created and released concern `kind` alone. A case may make other things as well: the timer cases
// open a window, which is counted under its own kind and does not enter the comparison.
struct CallCase {
  const char* name;
  const char* kind;
  int created;
  int released;
  const char* wrongRelease;  // noted on the one handle left, or null
  // Cleanup callbacks must capture handles by value, as the locals of act are gone by the time
  // they run.
  std::function<void(Afterwards&)> act;  // puts its untracked cleanup in Afterwards
};

// Lets GoogleTest name the case in its messages; without it the struct would be printed as raw
// bytes.
void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

// Shared by most class cases, which run in one process, so each case has to end with the class
// unregistered. Otherwise the next registration under this name fails and its counts are off by
// one.
const char kCaseClass[] = "TrackerCaseClass";

// DefWindowProcA as the window procedure gives windows the system's defaults. A null `instance`
// stands for this program, and the result is 0 when the registration fails. A brush passed as
// background belongs to the class from then on and must not be deleted by the caller.
ATOM registerCaseClass(HBRUSH background = NULL, UINT style = 0, HINSTANCE instance = NULL) {
  WNDCLASSA windowClass = {};
  windowClass.style = style;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance ? instance : GetModuleHandleA(NULL);
  windowClass.lpszClassName = kCaseClass;
  windowClass.hbrBackground = background;
  return RegisterClassA(&windowClass);
}

void unregisterCaseClassLater(Afterwards& later) {
  // A class cannot be unregistered while one of its windows exists, so where a case has a window,
  // its DestroyWindow has to be queued before this.
  later.push_back([] { UnregisterClassA(kCaseClass, GetModuleHandleA(NULL)); });
}

// Reached through GetProcAddress, as another module would call it: not seen.
void unregisterCaseClassUnseen() {
  // GetProcAddress gives the function's real address, so the call does not pass through this
  // program's import table, where the wrapper sits. The step through void* keeps GCC from warning
  // about a cast between unlike function types.
  auto unregister = reinterpret_cast<decltype(&UnregisterClassA)>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "UnregisterClassA")));
  EXPECT_TRUE(unregister(kCaseClass, GetModuleHandleA(NULL)));
}

INT_PTR CALLBACK dialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND makeDialog() {
  // The system reads the three words right behind the header as menu, window class and title;
  // zeros mean no menu, the standard dialog class and an empty title. A template must start on a
  // DWORD boundary, hence alignas(4).
  struct alignas(4) {
    DLGTEMPLATE header;
    WORD menu, windowClass, title;
  } dialog = {};
  // WS_VISIBLE is left out, so the dialog exists without appearing, and the zero item count in the
  // header means that no control descriptions need to follow.
  dialog.header.style = WS_POPUP | WS_CAPTION;
  dialog.header.cx = 100;
  dialog.header.cy = 50;
  return CreateDialogIndirectParamA(GetModuleHandleA(NULL), &dialog.header, NULL, dialogProc, 0);
}

LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(NULL, code, wParam, lParam);
}

const CallCase kCallCases[] = {
    {"GetDcReleased", "dc", 1, 1, nullptr,
     [](Afterwards&) { ReleaseDC(NULL, GetDC(NULL)); }},
    {"GetDcPassedToDeleteDc", "dc", 1, 0, "DeleteDC",
     [](Afterwards& later) {
       // The record must survive the wrong call and remember it. The cleanup then makes the right
       // call for a DC from GetDC, after the tracker is gone.
       HDC dc = GetDC(NULL);
       DeleteDC(dc);
       later.push_back([dc] { ReleaseDC(NULL, dc); });
     }},
    {"MemoryDcPassedToReleaseDc", "dc", 1, 0, "ReleaseDC",
     [](Afterwards& later) {
       // The mirror image: a DC from CreateCompatibleDC handed to ReleaseDC stays on the books,
       // and DeleteDC is what finally frees it.
       HDC dc = CreateCompatibleDC(NULL);
       ReleaseDC(NULL, dc);
       later.push_back([dc] { DeleteDC(dc); });
     }},
    {"MemoryDcDeleted", "dc", 1, 1, nullptr,
     [](Afterwards&) { DeleteDC(CreateCompatibleDC(NULL)); }},
    {"WindowDcAndDcExReleased", "dc", 2, 2, nullptr,
     [](Afterwards&) {
       // The desktop window was not created here, so it adds nothing; what is counted are the two
       // DCs. The first is back before the second is fetched, so both may well have the same
       // handle value.
       HWND desktop = GetDesktopWindow();
       ReleaseDC(desktop, GetWindowDC(desktop));
       ReleaseDC(desktop, GetDCEx(desktop, NULL, DCX_WINDOW));
     }},
    // A CS_OWNDC window hands out the same DC each time: two GetDC calls owe
    // two ReleaseDC calls even though the handle is the same.
    {"OwnDcFetchedTwiceReleasedOnce", "dc", 2, 1, nullptr,
     [](Afterwards& later) {
       registerCaseClass(NULL, CS_OWNDC);
       HWND window = makeWindow(kCaseClass);
       HDC first = GetDC(window), second = GetDC(window);
       EXPECT_EQ(first, second) << "an own DC is expected to come back unchanged";
       // Two records now carry one handle value, and this call may settle just one of them: 2
       // created, 1 released. Removing all records that match the handle would give 2 and hide the
       // DC still owed.
       ReleaseDC(window, first);
       later.push_back([=] {
         ReleaseDC(window, second);
         DestroyWindow(window);
         UnregisterClassA(kCaseClass, GetModuleHandleA(NULL));
       });
     }},

    {"ClassUnregisteredByNameInOtherCase", "class", 1, 1, nullptr,
     [](Afterwards&) {
       // Window class names ignore case, so the system accepts this unregistration. The tracker
       // has to match its record the same way, or the class would seem left behind.
       registerCaseClass();
       UnregisterClassA("TRACKERCASECLASS", GetModuleHandleA(NULL));
     }},
    {"ClassUnregisteredByAtom", "class", 1, 1, nullptr,
     [](Afterwards&) {
       ATOM atom = registerCaseClass();
       EXPECT_NE(atom, 0);
       // The same parameter takes a name or an atom, so a release has to be matched by either.
       // Here the class was registered by name and leaves by atom.
       UnregisterClassA(MAKEINTATOM(atom), GetModuleHandleA(NULL));
     }},
    {"WideClassUnregistered", "class", 1, 1, nullptr,
     [](Afterwards&) {
       WNDCLASSEXW windowClass = {};
       windowClass.cbSize = sizeof windowClass;
       windowClass.lpfnWndProc = DefWindowProcW;
       windowClass.hInstance = GetModuleHandleA(NULL);
       windowClass.lpszClassName = L"TrackerWideClass";
       RegisterClassExW(&windowClass);
       UnregisterClassW(L"TrackerWideClass", GetModuleHandleA(NULL));
     }},
    {"ClassOfTheNullInstance", "class", 1, 1, nullptr,
     [](Afterwards&) {
       // hInstance stays null in the registration and is null again in the unregistration, so the
       // record has to be found under that pair as well.
       WNDCLASSA windowClass = {};
       windowClass.lpfnWndProc = DefWindowProcA;
       windowClass.lpszClassName = kCaseClass;
       RegisterClassA(&windowClass);
       UnregisterClassA(kCaseClass, NULL);
     }},
    {"ClassLeftRegistered", "class", 1, 0, nullptr,
     [](Afterwards& later) {
       registerCaseClass();
       unregisterCaseClassLater(later);
     }},
    {"UnregisterRefusedWhileAWindowUsesTheClass", "class", 1, 0, nullptr,
     [](Afterwards& later) {
       registerCaseClass();
       HWND window = makeWindow(kCaseClass);
       // The call fails because the window still uses the class, and a failed release must leave
       // the count at 0. Cleanup destroys the window first for the same reason.
       EXPECT_FALSE(UnregisterClassA(kCaseClass, GetModuleHandleA(NULL)));
       later.push_back([window] { DestroyWindow(window); });
       unregisterCaseClassLater(later);
     }},
    // The same atom again means the old class is gone, however it went.
    {"ClassRegisteredAgainAfterAnUnseenUnregister", "class", 2, 1, nullptr,
     [](Afterwards& later) {
       registerCaseClass();
       unregisterCaseClassUnseen();
       registerCaseClass();
       unregisterCaseClassLater(later);
     }},
    {"BrushGoesWithAClassUnregisteredUnseen", "gdiobj", 1, 1, nullptr,
     [](Afterwards& later) {
       // The class owns the brush, and its end goes unseen. The second registration reveals it,
       // and the brush has to be written off together with the old class. No cleanup deletes the
       // brush, as the system has done so already.
       registerCaseClass(CreateSolidBrush(RGB(9, 9, 9)));
       unregisterCaseClassUnseen();
       registerCaseClass();
       unregisterCaseClassLater(later);
     }},
    {"ClassTakesItsBackgroundBrushAlong", "gdiobj", 1, 1, nullptr,
     [](Afterwards&) {
       HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
       registerCaseClass(brush);
       UnregisterClassA(kCaseClass, GetModuleHandleA(NULL));
       // GetObjectType answers 0 for a handle that is no longer a GDI object, which proves that
       // the brush really went with the class and was not merely struck from the records.
       EXPECT_EQ(GetObjectType(brush), 0u) << "the system was expected to delete the brush";
     }},

    {"WindowDestroyed", "window", 1, 1, nullptr,
     [](Afterwards&) { DestroyWindow(makeWindow()); }},
    {"WindowLeftOpen", "window", 1, 0, nullptr,
     [](Afterwards& later) {
       HWND window = makeWindow();
       later.push_back([window] { DestroyWindow(window); });
     }},
    {"WindowClosedByWmClose", "window", 1, 1, nullptr,
     [](Afterwards&) { SendMessageA(makeWindow(), WM_CLOSE, 0, 0); }},
    {"WideWindowDestroyed", "window", 1, 1, nullptr,
     [](Afterwards&) {
       DestroyWindow(CreateWindowExW(0, L"STATIC", L"wide", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                     NULL, NULL, GetModuleHandleA(NULL), NULL));
     }},
    {"ChildGoesWithItsParent", "window", 2, 2, nullptr,
     [](Afterwards&) {
       // Destroying the parent destroys the child too, though just one DestroyWindow call is made.
       // A count kept by calls would stop at 1; asking whether each window still exists gives 2.
       HWND parent = makeWindow();
       makeWindow("STATIC", parent);
       DestroyWindow(parent);
     }},
    {"DialogDestroyed", "dialog", 1, 1, nullptr,
     [](Afterwards&) { DestroyWindow(makeDialog()); }},
    {"DialogLeftOpen", "dialog", 1, 0, nullptr,
     [](Afterwards& later) {
       HWND dialog = makeDialog();
       later.push_back([dialog] { DestroyWindow(dialog); });
     }},

    {"WindowTimerKilled", "timer", 1, 1, nullptr,
     [](Afterwards& later) {
       HWND window = makeWindow();
       SetTimer(window, 7, 10000, NULL);
       KillTimer(window, 7);
       later.push_back([window] { DestroyWindow(window); });
     }},
    {"KillTimerOfAnotherIdCountsNothing", "timer", 1, 0, nullptr,
     [](Afterwards& later) {
       HWND window = makeWindow();
       // The 10000 ms period is far longer than the case runs, so the timer does not fire
       // meanwhile. Identifier 8 names no timer of this window, and the record for 7 has to stay.
       SetTimer(window, 7, 10000, NULL);
       KillTimer(window, 8);
       later.push_back([window] { DestroyWindow(window); });
     }},
    {"TimerEndsWithItsWindow", "timer", 1, 1, nullptr,
     [](Afterwards&) {
       HWND window = makeWindow();
       SetTimer(window, 7, 10000, NULL);
       DestroyWindow(window);
     }},
    {"WindowTimerOfIdZeroKilled", "timer", 1, 1, nullptr,
     [](Afterwards& later) {
       HWND window = makeWindow();
       // With a window given, 0 is a valid identifier, while the nonzero return value only reports
       // success. The timer must be recorded under the 0 that was passed in, or KillTimer(window,
       // 0) would find no match.
       EXPECT_NE(SetTimer(window, 0, 10000, NULL), 0u);
       EXPECT_TRUE(KillTimer(window, 0));
       later.push_back([window] { DestroyWindow(window); });
     }},
    {"ThreadTimerKillRefusedOnAnotherThread", "timer", 1, 0, nullptr,
     [](Afterwards& later) {
       // Without a window the system picks the identifier and returns it, so here the return value
       // is the key. `killed` starts as TRUE so that the check below depends on the call having
       // answered FALSE, and join() makes sure it has been written before it is read.
       UINT_PTR id = SetTimer(NULL, 0, 10000, NULL);
       BOOL killed = TRUE;
       std::thread([&] { killed = KillTimer(NULL, id); }).join();
       EXPECT_FALSE(killed) << "a thread timer belongs to its thread";
       later.push_back([id] { KillTimer(NULL, id); });
     }},
    {"ThreadTimerKilled", "timer", 1, 1, nullptr,
     [](Afterwards&) { KillTimer(NULL, SetTimer(NULL, 0, 10000, NULL)); }},
    {"ThreadTimerLeft", "timer", 1, 0, nullptr,
     [](Afterwards& later) {
       UINT_PTR id = SetTimer(NULL, 0, 10000, NULL);
       later.push_back([id] { KillTimer(NULL, id); });
     }},

    {"HookRemoved", "hook", 1, 1, nullptr,
     [](Afterwards&) {
       // The hook covers this thread alone and its procedure is inside this process, which is why
       // no module handle is passed.
       UnhookWindowsHookEx(SetWindowsHookExA(WH_GETMESSAGE, hookProc, NULL, GetCurrentThreadId()));
     }},
    {"HookLeft", "hook", 1, 0, nullptr,
     [](Afterwards& later) {
       HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, hookProc, NULL, GetCurrentThreadId());
       later.push_back([hook] { UnhookWindowsHookEx(hook); });
     }},

    {"LoadedIconIsNoGdiObject", "gdiobj", 0, 0, nullptr,
     [](Afterwards&) {
       // The same loading function makes bitmaps, icons and cursors; an icon is no GDI object, so
       // nothing may be counted. The icon is shared, and so there is nothing to clean up either.
       EXPECT_NE(LoadImageA(NULL, MAKEINTRESOURCEA(32512), IMAGE_ICON, 0, 0, LR_SHARED), nullptr)
           << "IDI_APPLICATION";
     }},
    {"BrushLeft", "gdiobj", 1, 0, nullptr,
     [](Afterwards& later) {
       HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
       later.push_back([brush] { DeleteObject(brush); });
     }},
    {"WindowRegionTakesTheRegion", "gdiobj", 1, 1, nullptr,
     [](Afterwards& later) {
       HWND window = makeWindow();
       // On success the window owns the region, and that counts as its release. The cleanup
       // destroys the window and leaves the region alone, since the program may no longer delete
       // it.
       EXPECT_NE(SetWindowRgn(window, CreateRectRgn(0, 0, 20, 20), FALSE), 0);
       later.push_back([window] { DestroyWindow(window); });
     }},
    {"SecondDeleteOfABrushCountsOnce", "gdiobj", 1, 1, nullptr,
     [](Afterwards&) {
       HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
       DeleteObject(brush);
       // The first call has removed the record, so this one finds nothing to settle, and released
       // stays at 1 instead of passing created.
       DeleteObject(brush);
     }},
    {"EndedThreadIsReleasedThoughItsHandleIsOpen", "thread", 1, 1, nullptr,
     [](Afterwards& later) {
       HANDLE thread = CreateThread(NULL, 0, [](void*) WINAPI -> DWORD { return 0; }, NULL, 0, NULL);
       // ASSERT_NE returns from this lambda alone; the test body carries on and compares the
       // counts, which then fail too.
       ASSERT_NE(thread, (HANDLE)NULL);
       // A thread handle becomes signalled when the thread ends, so after this wait the thread is
       // over while its handle is still open. The expected release therefore comes from the
       // thread's end, not from CloseHandle.
       WaitForSingleObject(thread, 5000);
       later.push_back([thread] { CloseHandle(thread); });
     }},
    {"RunningThreadStaysOutstandingThoughItsHandleIsClosed", "thread", 1, 0, nullptr,
     [](Afterwards& later) {
       // The thread sleeps on this event for up to 10 seconds, which keeps it running while the
       // counts are compared.
       HANDLE stop = CreateEventA(NULL, TRUE, FALSE, NULL);
       HANDLE thread = CreateThread(
           NULL, 0, [](void* event) WINAPI -> DWORD { return WaitForSingleObject(event, 10000); },
           stop, 0, NULL);
       ASSERT_NE(thread, (HANDLE)NULL);
       HANDLE mine;
       // A second handle is needed before the first is closed, or the cleanup could not wait for
       // the thread. SYNCHRONIZE is the one right that such a wait takes. The tracker must
       // likewise not depend on the handle that the caller closes next.
       DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &mine, SYNCHRONIZE,
                       FALSE, 0);
       CloseHandle(thread);
       later.push_back([stop, mine] {
         // The order matters: wake the thread, wait for its end, and close the event last, since
         // closing a handle that another thread is waiting on has undefined results.
         SetEvent(stop);
         WaitForSingleObject(mine, 5000);
         CloseHandle(mine);
         CloseHandle(stop);
       });
     }},
    {"RuntimeThreadStartIsSeen", "thread", 1, 1, nullptr,
     [](Afterwards& later) {
       // The runtime builds this function on CreateThread, yet the start must count once, not
       // twice. It returns 0 on failure, and unlike with _beginthread the caller has to close the
       // handle.
       uintptr_t thread = _beginthreadex(
           NULL, 0, [](void*) WINAPI -> unsigned { return 0; }, NULL, 0, NULL);
       ASSERT_NE(thread, 0u);
       WaitForSingleObject((HANDLE)thread, 5000);
       later.push_back([thread] { CloseHandle((HANDLE)thread); });
     }},
};

class CallTest : public ::testing::TestWithParam<CallCase> {};

// The inner block sets the lifetime of the tracker: the case acts while it is attached, the counts
// are read, and the closing brace detaches it. Only then do the queued cleanups run, so their
// releases cannot reach the counts.
TEST_P(CallTest, CountsCreatesAndReleases) {
  const CallCase& c = GetParam();
  Afterwards later;
  {
    ResourceTracker tracker;
    ASSERT_GT(tracker.attach(GetModuleHandleA(NULL)), 0);
    c.act(later);
    pumpMessages();
    EXPECT_EQ(tracker.created(c.kind), c.created) << c.kind << " created";
    EXPECT_EQ(tracker.released(c.kind), c.released) << c.kind << " released";
    std::vector<TrackedHandle> left;
    // Records of other kinds are dropped, as a case may leave, say, a window open while it is
    // about a timer.
    for (const TrackedHandle& h : tracker.outstanding())
      if (!strcmp(h.kind, c.kind)) left.push_back(h);
    EXPECT_EQ((int)left.size(), c.created - c.released) << tracker.report();
    for (const TrackedHandle& h : left) {
      // EXPECT_STREQ accepts null pointers and treats null as equal to null alone, so a case that
      // expects no wrong release also fails if one was noted.
      EXPECT_STREQ(h.wrongRelease, c.wrongRelease) << h.creator;
      if (c.wrongRelease) {
        EXPECT_NE(tracker.report().find(std::string(", wrongly passed to ") + c.wrongRelease),
                  std::string::npos)
            << tracker.report();
      }
    }
  }
  // Cleanups run in the order in which they were queued, which is what lets a case queue its
  // window ahead of that window's class.
  for (auto& undo : later) undo();
  pumpMessages();
}

INSTANTIATE_TEST_SUITE_P(Calls, CallTest, ::testing::ValuesIn(kCallCases),
                         [](const ::testing::TestParamInfo<CallCase>& info) {
                           return std::string(info.param.name);
                         });

// What a GDI object is, readably, so that the same call made with and without
// the tracker in between can be compared.
std::string describe(HGDIOBJ object) {
  // Holds one piece of text at a time. Regions and palettes can have many parts and are gathered
  // in a std::string instead. The plain returns below copy the buffer into the result, so nothing
  // points into it afterwards.
  char text[200];
  switch (GetObjectType(object)) {
    case OBJ_BRUSH: {
      LOGBRUSH b = {};
      GetObjectA(object, sizeof b, &b);
      // A DIB pattern brush's hatch field points at its own copy of the DIB.
      bool pointer = b.lbStyle == BS_DIBPATTERN || b.lbStyle == BS_DIBPATTERNPT;
      snprintf(text, sizeof text, "brush style %u colour %06lx hatch %llu", b.lbStyle,
               (unsigned long)b.lbColor, pointer ? 0ull : (unsigned long long)b.lbHatch);
      return text;
    }
    case OBJ_PEN: {
      LOGPEN p = {};
      GetObjectA(object, sizeof p, &p);
      snprintf(text, sizeof text, "pen style %u width %ld colour %06lx", p.lopnStyle,
               p.lopnWidth.x, (unsigned long)p.lopnColor);
      return text;
    }
    case OBJ_EXTPEN: {
      // The structure has room for a single custom dash entry. That is enough here, because the
      // extended pen in the test is made with no custom dashes.
      EXTLOGPEN p = {};
      GetObjectA(object, sizeof p, &p);
      snprintf(text, sizeof text, "extpen style %lx width %lu brush %u colour %06lx",
               (unsigned long)p.elpPenStyle, (unsigned long)p.elpWidth, p.elpBrushStyle,
               (unsigned long)p.elpColor);
      return text;
    }
    case OBJ_BITMAP: {
      BITMAP b = {};
      GetObjectA(object, sizeof b, &b);
      // Compares shape, not pixels: the 16 x 4 one-bit bitmap reads as 2 bytes a row, 1 plane, 1
      // bit. Swapped width and height or a wrong depth would show.
      snprintf(text, sizeof text, "bitmap %ldx%ld, %ld bytes a row, %u planes, %u bits",
               b.bmWidth, b.bmHeight, b.bmWidthBytes, b.bmPlanes, b.bmBitsPixel);
      return text;
    }
    case OBJ_FONT: {
      // Fonts made by the wide functions are read back through the ANSI structure as well, so all
      // fonts are described in one form.
      LOGFONTA f = {};
      GetObjectA(object, sizeof f, &f);
      snprintf(text, sizeof text, "font height %ld weight %ld face \"%s\"", f.lfHeight,
               f.lfWeight, f.lfFaceName);
      return text;
    }
    case OBJ_REGION: {
      // The first call, without a buffer, returns the number of bytes needed and so sizes the
      // vector; the second fills it. The region comes back as a list of rectangles:
      // CreateRectRgn(0, 1, 10, 11) gives "region (0,1,10,11)", while round shapes give many.
      std::vector<BYTE> data(GetRegionData((HRGN)object, 0, NULL));
      GetRegionData((HRGN)object, (DWORD)data.size(), reinterpret_cast<RGNDATA*>(data.data()));
      std::string out = "region";
      const RGNDATA* region = reinterpret_cast<const RGNDATA*>(data.data());
      const RECT* rects = reinterpret_cast<const RECT*>(region->Buffer);
      for (DWORD i = 0; i < region->rdh.nCount; ++i) {
        snprintf(text, sizeof text, " (%ld,%ld,%ld,%ld)", rects[i].left, rects[i].top,
                 rects[i].right, rects[i].bottom);
        out += text;
      }
      return out;
    }
    case OBJ_PAL: {
      PALETTEENTRY entries[256];
      // Answers how many entries were actually read, and the loop goes no further, as the rest of
      // the array is not set. The test's two-entry palette gives "palette 010203 040506".
      UINT count = GetPaletteEntries((HPALETTE)object, 0, 256, entries);
      std::string out = "palette";
      for (UINT i = 0; i < count; ++i) {
        snprintf(text, sizeof text, " %02x%02x%02x", entries[i].peRed, entries[i].peGreen,
                 entries[i].peBlue);
        out += text;
      }
      return out;
    }
    default:
      // A null or deleted object has type 0 and ends up here, so a creator that failed gives a
      // text unlike that of any real object.
      return "object of type " + std::to_string(GetObjectType(object));
  }
}

// GCC takes an import's table entry for constant: a function that calls
// DeleteObject both before and after attach() may keep the address it read
// first in a register and reach the system directly the second time. A
// function of its own reads the entry at the moment of the call.
__attribute__((noinline)) BOOL deleteThroughTable(HGDIOBJ object) { return DeleteObject(object); }

// Each creator once, checked one at a time: an unpatched creator, a wrapper
// that names the wrong creator, or one that hands the real function other
// arguments than it was given (the object differs from one made untracked)
// shows up here.
TEST(ResourceTracker, CountsEveryGdiCreator) {
  // Taken before the attachment and given back after it, so this DC does not appear in the
  // tracker's list, which has to be empty at the end.
  HDC screen = GetDC(NULL);
  static const WORD kPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
    DWORD rows[8];
  } packed = {};
  // A packed DIB must lie in memory as header, colour table and rows with no gaps. One-bit rows of
  // 8 pixels take 1 byte but are padded to 4, so each is a DWORD; the 2 in the header matches the
  // two colours.
  packed.header = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  LOGBRUSH solid = {BS_SOLID, RGB(1, 2, 3), 0};
  LOGBRUSH hatched = {BS_HATCHED, RGB(4, 5, 6), HS_DIAGCROSS};
  LOGPEN pen = {PS_DOT, {1, 0}, RGB(1, 2, 3)};
  // Each row of 16 one-bit pixels takes 2 bytes, so the 8 rows use exactly the 8 words of
  // kPattern. The cast is needed because bmBits is not a pointer to const.
  BITMAP bitmap = {0, 16, 8, 2, 1, 1, const_cast<WORD*>(kPattern)};
  LOGFONTA fontA = {};
  fontA.lfHeight = 12;
  fontA.lfWeight = FW_LIGHT;
  LOGFONTW fontW = {};
  fontW.lfHeight = 13;
  fontW.lfWeight = FW_HEAVY;
  RECT rect = {1, 2, 11, 12};
  POINT triangle[3] = {{0, 0}, {10, 0}, {5, 8}};
  INT corners[1] = {3};
  // LOGPALETTE declares room for one entry, and `more` supplies the second directly behind it. The
  // entry count of 2 relies on the two members being adjacent.
  struct {
    LOGPALETTE header;
    PALETTEENTRY more[1];
  } palette = {{0x300, 2, {{1, 2, 3, 0}}}, {{4, 5, 6, 0}}};
  HBITMAP patternBitmap = CreateBitmap(8, 8, 1, 1, kPattern);  // before attach: not counted
  HRGN sample = CreateRectRgn(0, 0, 5, 7);
  // Asks for the size first and then fetches the data, so that ExtCreateRegion can later rebuild
  // the same 5 x 7 rectangle from it.
  std::vector<BYTE> regionData(GetRegionData(sample, 0, NULL));
  GetRegionData(sample, (DWORD)regionData.size(), reinterpret_cast<RGNDATA*>(regionData.data()));
  void* bits = nullptr;

  // Each call is wrapped in a function so that it can be made again later with the same arguments.
  // The [&] ones refer to locals of this test and must not outlive it.
  struct Creator {
    const char* name;
    std::function<HGDIOBJ()> make;
  } creators[] = {
      {"CreateSolidBrush", [] { return CreateSolidBrush(RGB(1, 2, 3)); }},
      {"CreateBrushIndirect", [&] { return CreateBrushIndirect(&hatched); }},
      {"CreateHatchBrush", [] { return CreateHatchBrush(HS_CROSS, RGB(1, 2, 3)); }},
      {"CreatePatternBrush", [&] { return CreatePatternBrush(patternBitmap); }},
      {"CreateDIBPatternBrushPt", [&] { return CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS); }},
      {"CreatePen", [] { return CreatePen(PS_DASH, 2, RGB(1, 2, 3)); }},
      {"CreatePenIndirect", [&] { return CreatePenIndirect(&pen); }},
      {"ExtCreatePen", [&] { return ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &solid, 0, NULL); }},
      {"CreateCompatibleBitmap", [&] { return CreateCompatibleBitmap(screen, 4, 3); }},
      {"CreateBitmap", [] { return CreateBitmap(16, 4, 1, 1, kPattern); }},
      {"CreateBitmapIndirect", [&] { return CreateBitmapIndirect(&bitmap); }},
      {"CreateDIBSection",
       [&] { return CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0); }},
      {"CreateDIBitmap", [&] { return CreateDIBitmap(screen, &info.bmiHeader, 0, NULL, NULL, 0); }},
      {"CreateFontA",
       [] { return CreateFontA(16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"); }},
      {"CreateFontW",
       [] { return CreateFontW(17, 0, 0, 0, FW_THIN, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"); }},
      {"CreateFontIndirectA", [&] { return CreateFontIndirectA(&fontA); }},
      {"CreateFontIndirectW", [&] { return CreateFontIndirectW(&fontW); }},
      {"CreateRectRgn", [] { return CreateRectRgn(0, 1, 10, 11); }},
      {"CreateRectRgnIndirect", [&] { return CreateRectRgnIndirect(&rect); }},
      {"CreateEllipticRgn", [] { return CreateEllipticRgn(0, 0, 10, 14); }},
      {"CreateEllipticRgnIndirect", [&] { return CreateEllipticRgnIndirect(&rect); }},
      {"CreatePolygonRgn", [&] { return CreatePolygonRgn(triangle, 3, ALTERNATE); }},
      {"CreatePolyPolygonRgn", [&] { return CreatePolyPolygonRgn(triangle, corners, 1, WINDING); }},
      {"CreateRoundRectRgn", [] { return CreateRoundRectRgn(0, 0, 20, 10, 6, 3); }},
      {"ExtCreateRegion",
       [&] {
         return ExtCreateRegion(NULL, (DWORD)regionData.size(),
                                reinterpret_cast<RGNDATA*>(regionData.data()));
       }},
      {"CreatePalette", [&] { return CreatePalette(&palette.header); }},
      {"CreateHalftonePalette", [&] { return CreateHalftonePalette(screen); }},
      {"LoadBitmapA", [] { return LoadBitmapA(NULL, MAKEINTRESOURCEA(OBM_CHECK)); }},
      {"LoadBitmapW", [] { return LoadBitmapW(NULL, MAKEINTRESOURCEW(OBM_COMBO)); }},
      {"LoadImageA",
       [] { return (HGDIOBJ)LoadImageA(NULL, MAKEINTRESOURCEA(OBM_CHECK), IMAGE_BITMAP, 0, 0, 0); }},
      {"LoadImageW",
       [] { return (HGDIOBJ)LoadImageW(NULL, MAKEINTRESOURCEW(OBM_CLOSE), IMAGE_BITMAP, 0, 0, 0); }},
  };

  // Made before attaching, the calls go straight to the system.
  std::vector<std::string> untracked;
  // Results are stored in the order of the creators, so untracked[i] belongs to creators[i] in the
  // second pass. Each object is deleted at once, leaving nothing behind that predates the tracker.
  for (const Creator& creator : creators) {
    HGDIOBJ object = creator.make();
    untracked.push_back(describe(object));
    DeleteObject(object);
  }

  std::vector<HGDIOBJ> made;
  {
    ResourceTracker tracker;
    ASSERT_GT(tracker.attach(GetModuleHandleA(NULL)), 0);
    int expected = 0;
    for (size_t i = 0; i < sizeof creators / sizeof creators[0]; ++i) {
      const Creator& creator = creators[i];
      HGDIOBJ object = creator.make();
      EXPECT_NE(object, nullptr) << creator.name << " failed";
      // A failed creator is skipped before `expected` goes up, so one failure does not make all
      // the later counts look wrong.
      if (!object) continue;
      made.push_back(object);
      EXPECT_EQ(describe(object), untracked[i]) << creator.name;
      // Checked after each creator, so a wrapper that counts nothing, or counts one object twice,
      // is named on the spot: the third success has to read 3.
      EXPECT_EQ(tracker.created("gdiobj"), ++expected) << "after " << creator.name;
      std::vector<TrackedHandle> left = tracker.outstanding();
      ASSERT_FALSE(left.empty()) << creator.name;
      // The list runs from oldest to newest, so back() is the object just made.
      EXPECT_STREQ(left.back().creator, creator.name);
      EXPECT_EQ(left.back().handle, (uintptr_t)object) << creator.name;
    }
    for (size_t i = 0; i < made.size(); ++i) {
      // DeleteObject has already been called in this function before the attachment, so the
      // deletions that should be counted go through the separate function. They follow the order
      // of creation, and after index 0 the count has to be 1.
      EXPECT_TRUE(deleteThroughTable(made[i])) << i;
      EXPECT_EQ(tracker.released("gdiobj"), (int)i + 1) << "after deleting " << i;
    }
    EXPECT_TRUE(tracker.outstanding().empty()) << tracker.report();
    tracker.detach();
  }
  // Every creator must have succeeded; those that were skipped after a failure are missing from
  // `made`.
  EXPECT_EQ(made.size(), sizeof creators / sizeof creators[0]);
  DeleteObject(patternBitmap);
  DeleteObject(sample);
  ReleaseDC(NULL, screen);
}

// Four threads create and release through the same wrappers and records at once. A lost update
// shows in the totals, and a release matched to the wrong record shows in what is left over.
TEST(ResourceTracker, CountsCallsFromManyThreadsAtOnce) {
  const std::string emulator = wt::emulation();
  if (!emulator.empty()) {
    // GTEST_SKIP itself brings such a process down under the emulator (any
    // result but success does), so the skip is said here and the body left.
    printf("SKIPPED: threads calling GDI at once crash the process under %s\n",
           emulator.c_str());
    return;
  }
  const int kThreads = 4, kEach = 2000;
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(GetModuleHandleA(NULL)), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kEach; ++i) {
        // The mask keeps the red value within one byte, so i = 256 starts again at 0.
        HBRUSH brush = CreateSolidBrush(RGB(i & 255, 0, 0));
        HDC dc = GetDC(NULL);
        // A handle freed by one thread may be handed to another straight away, so the records have
        // to cope with the same value being given back and issued again at nearly the same moment.
        ReleaseDC(NULL, dc);
        DeleteObject(brush);
      }
    });
  // The totals are final once all threads have been joined: 4 * 2000 = 8000 created and as many
  // released, for each of the two kinds.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(tracker.created("gdiobj"), kThreads * kEach);
  EXPECT_EQ(tracker.released("gdiobj"), kThreads * kEach);
  EXPECT_EQ(tracker.created("dc"), kThreads * kEach);
  EXPECT_EQ(tracker.released("dc"), kThreads * kEach);
  EXPECT_TRUE(tracker.outstanding().empty()) << tracker.report();
}

TEST(ResourceTracker, ClearForgetsRecordsButStaysAttached) {
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(GetModuleHandleA(NULL)), 0);
  // Made while attached but forgotten by clear(), so it is neither created nor outstanding
  // afterwards, although the brush itself still exists and has to be deleted at the end.
  HBRUSH kept = CreateSolidBrush(RGB(7, 7, 7));
  tracker.clear();
  EXPECT_EQ(tracker.created("gdiobj"), 0);
  EXPECT_TRUE(tracker.outstanding().empty()) << tracker.report();
  EXPECT_EQ(tracker.report(), "");
  HBRUSH counted = CreateSolidBrush(RGB(8, 8, 8));
  // A count of 1 shows two things: the wrappers are still in place, and counting restarted from
  // zero, since otherwise it would read 2.
  EXPECT_EQ(tracker.created("gdiobj"), 1);
  // An unknown kind is answered with 0 and is no error, so a misspelt kind in a test looks the
  // same as nothing created.
  EXPECT_EQ(tracker.created("no such kind"), 0);
  tracker.detach();
  DeleteObject(kept);
  DeleteObject(counted);
}

}  // namespace
