// plexor.dll under Wine, driven through the host's DSP session as Tunavo
// drives it: its records, restoring and saving the chain, the forwarding of
// every call with its value and host words, the libraries it passes over,
// the sound through a real chain, and the end of a run in every state.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

#include "analysis.h"
#include "plexor_wine_support.h"
#include "resource_tracker.h"

namespace {

using pt::FixtureView;
using pt::PlexorRun;
using pt::Stage;

TEST(PlexorRecords, HeaderAndModuleAsTunavoFindsThem) {
  Stage stage({});
  HMODULE library = LoadLibraryA(stage.path("plexor.dll").c_str());
  ASSERT_NE(library, nullptr);
  auto getHeader = (DspGetHeaderFn)(void*)GetProcAddress(library, "tunavoDSPGetHeader");
  ASSERT_NE(getHeader, nullptr);
  DspHeader* header = getHeader();
  EXPECT_EQ(header, getHeader()) << "the header is static";
  EXPECT_EQ(header->version, 0x10);
  EXPECT_STREQ(header->description, "Plexor 0.982.3");
  DspModule* module = header->moduleAt(0);
  ASSERT_NE(module, nullptr);
  for (int index : {1, -1, 2, INT_MAX, INT_MIN})
    EXPECT_EQ(header->moduleAt(index), nullptr) << "moduleAt(" << index << ")";
  EXPECT_STREQ(module->description, "Plexor Multi DSP Module");
  EXPECT_EQ(module->parentWindow, nullptr);
  EXPECT_EQ(module->dllInstance, nullptr);
  EXPECT_EQ(module->hostWord1 | module->hostWord2 | module->hostWord3 | module->userData, 0u);
  for (void* entry : {(void*)module->configure, (void*)module->init, (void*)module->reset,
                      (void*)module->processA, (void*)module->processB, (void*)module->processC,
                      (void*)module->quit})
    EXPECT_NE(entry, nullptr);
  FreeLibrary(library);
}

TEST(PlexorRecords, ConfigureShowsItsCreditsOwnedByTheParent) {
  Stage stage({});
  PlexorRun run(stage);
  ASSERT_TRUE(run.loaded());
  // configure waits in its message box: it runs beside this thread, which
  // finds the box and answers it.
  std::thread caller([&] { run.session().configure(); });
  HWND box = pt::waitForDialog("Plexor", run.player());
  ASSERT_NE(box, nullptr) << "no box captioned \"Plexor\" owned by the player's window";
  std::string text = pt::answerMessageBox(box);
  caller.join();
  EXPECT_NE(text.find("Plexor Multi DSP Module"), std::string::npos) << text;
  EXPECT_NE(text.find("the Tunavo plug-in pack authors"), std::string::npos) << text;
}

TEST(PlexorChain, RestoresForwardsInOrderAndSaves) {
  Stage stage({"recorder.dll", "gain.dll"},
              "recorder.dll,0,1  recorder.dll,1,0 gain.dll,0");
  FixtureView recorder(stage, "recorder.dll");
  ASSERT_TRUE(recorder.loaded());
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  ASSERT_NE(run.window(), nullptr) << "the main window did not show";
  EXPECT_EQ(run.rowTexts(), (std::vector<std::string>{"Recorder A", "Recorder B", "Half Gain"}));
  EXPECT_EQ(run.rowData(0), 1);
  EXPECT_EQ(run.rowData(1), 0);
  EXPECT_EQ(run.rowData(2), 1) << "an empty value field means on";
  EXPECT_EQ(pt::lines(recorder.log()),
            (std::vector<std::string>{"Recorder A:init:0:0,0,0", "Recorder A:reset:0:0,0,0",
                                      "Recorder B:init:0:0,0,0", "Recorder B:reset:0:0,0,0"}));
  recorder.clear();

  // The host words are Tunavo's at the moment of each call.
  DspModule* plexor = run.module();
  plexor->hostWord1 = 1000;
  plexor->hostWord2 = 2000;
  plexor->hostWord3 = 3000;
  plexor->processA(plexor, 7);
  plexor->hostWord2 = 2001;
  plexor->processB(plexor, 8);
  plexor->processC(plexor, 9);
  EXPECT_EQ(plexor->reset(plexor), 0);
  EXPECT_EQ(pt::lines(recorder.log()),
            (std::vector<std::string>{"Recorder A:A:7:1000,2000,3000",
                                      "Recorder A:B:8:1000,2001,3000",
                                      "Recorder A:C:9:1000,2001,3000",
                                      "Recorder A:reset:0:1000,2001,3000",
                                      "Recorder B:reset:0:1000,2001,3000"}))
      << "a switched-off entry gets reset but no processing call";
  recorder.clear();

  run.quit();
  EXPECT_EQ(pt::lines(recorder.log()),
            (std::vector<std::string>{"Recorder A:quit:0:1000,2001,3000",
                                      "Recorder B:quit:0:1000,2001,3000"}));
  EXPECT_EQ(recorder.faults(), 0);
  EXPECT_EQ(recorder.running(), 0);
  EXPECT_EQ(stage.chain(), "recorder.dll,0,1 recorder.dll,1,0 gain.dll,0,1");
  EXPECT_EQ(GetModuleHandleA(stage.path("gain.dll").c_str()), nullptr)
      << "gain.dll is still loaded after quit";
}

TEST(PlexorChain, NoChainGivesNoRowsAndQuitWritesAnEmptyValue) {
  Stage stage({"recorder.dll"});
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  EXPECT_EQ(run.rows(), 0);
  run.quit();
  EXPECT_EQ(stage.chain(), "");
}

// Every item that must not join, each alone before one that must.
TEST(PlexorChain, PassesOverWhatItMustNotStack) {
  // A module that refused gets no further call, not even quit.
  const char* initOnly = "refuse_init:init:0:0,0,0\n";
  const char* initReset = "refuse_reset:init:0:0,0,0\nrefuse_reset:reset:0:0,0,0\n";
  struct Case {
    const char* item;
    const char* why;
    const char* refuseInitLog;
    const char* refuseResetLog;
  } cases[] = {
      {"no_export.dll,0,1", "no export", "", ""},
      {"version_11.dll,0,1", "version 0x11", "", ""},
      {"refuse_init.dll,0,1", "init refused", initOnly, ""},
      {"refuse_reset.dll,0,1", "reset refused", "", initReset},
      {"missing.dll,0,1", "no such file", "", ""},
      {"recorder.dll,5,1", "no module 5", "", ""},
      {"plexor.dll,0,1", "plexor itself", "", ""},
      {"plexor_copy.dll,0,1", "a renamed copy of plexor", "", ""},
      {"..\\recorder.dll,0,1", "a path out of the folder", "", ""},
      {"fixtures\\recorder.dll,0,1", "a sub-folder", "", ""},
      {"recorder.dll", "no comma", "", ""},
  };
  Stage stage({"recorder.dll", "no_export.dll", "version_11.dll", "refuse_init.dll",
               "refuse_reset.dll"});
  CopyFileA(stage.path("plexor.dll").c_str(), stage.path("plexor_copy.dll").c_str(), FALSE);
  FixtureView refuseInit(stage, "refuse_init.dll"), refuseReset(stage, "refuse_reset.dll");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    refuseInit.clear();
    refuseReset.clear();
    stage.setChain((std::string(c.item) + " recorder.dll,1,1").c_str());
    PlexorRun run(stage);
    ResourceTracker tracker;
    ASSERT_GE(tracker.attach(run.library()), 0);
    ASSERT_EQ(run.init(), 0);
    ASSERT_NE(run.window(), nullptr);
    EXPECT_EQ(run.rowTexts(), std::vector<std::string>{"Recorder B"});
    // The only library plexor still holds is the one entry's.
    int held = 0;
    for (const TrackedHandle& h : tracker.outstanding()) held += std::string(h.kind) == "library";
    EXPECT_EQ(held, 1) << tracker.report();
    run.quit();
    EXPECT_EQ(tracker.report(), "");
    tracker.detach();
    EXPECT_EQ(stage.chain(), "recorder.dll,1,1");
    EXPECT_EQ(refuseInit.log(), c.refuseInitLog);
    EXPECT_EQ(refuseReset.log(), c.refuseResetLog);
  }
}

TEST(PlexorChain, DuplicateItemBringsUpTheInstanceMessageWhileRestoring) {
  Stage stage({"recorder.dll"}, "recorder.dll,0,1 recorder.dll,0,0 recorder.dll,1,1");
  PlexorRun run(stage);
  ASSERT_EQ(run.session().init(), 0);
  HWND box = pt::waitForDialog("Plexor");
  ASSERT_NE(box, nullptr) << "no instance message";
  EXPECT_EQ(pt::answerMessageBox(box), "Can't load two instances of a plug-in.");
  HWND window = pt::waitForDialog("Plexor 0.982.3");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box is gone";
  char text[64];
  SendDlgItemMessageA(window, IDC_CHAIN_LIST, LB_GETTEXT, 1, (LPARAM)text);
  EXPECT_EQ(SendDlgItemMessageA(window, IDC_CHAIN_LIST, LB_GETCOUNT, 0, 0), 2);
  EXPECT_STREQ(text, "Recorder B");
  run.session().quit();
  EXPECT_EQ(stage.chain(), "recorder.dll,0,1 recorder.dll,1,1");
}

TEST(PlexorChain, OverLongChainTextLoadsNothingItShouldNot) {
  Stage stage({"recorder.dll"});
  std::string text = std::string(300, 'x') + ".dll,0,1 recorder.dll,0,1 " +
                     std::string(250, 'y') + " recorder.dll,1,1";
  stage.setChain(text.c_str());
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  // The read stops at 511 characters: the second recorder item lies beyond.
  EXPECT_EQ(run.rowTexts(), std::vector<std::string>{"Recorder A"});
}

TEST(PlexorSound, TheChainChangesTheSamplesInPlace) {
  Stage stage({"gain.dll", "echo.dll"}, "gain.dll,0,1 echo.dll,0,0");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  ASSERT_EQ(run.session().reset(), 0);
  PcmSource source = demoPcm();
  std::vector<int16_t> processed;
  ASSERT_EQ(run.session().feed(source, 20, true, &processed), 20);
  std::vector<int16_t> original(processed.size());
  source.read(0, original.data(), processed.size() / 2);
  size_t differ = 0;
  for (size_t i = 0; i < processed.size(); ++i) differ += processed[i] != original[i] / 2;
  EXPECT_EQ(differ, 0u) << "half gain alone (the echo is switched off)";
}

TEST(PlexorLifecycle, InitTwiceKeepsOneWindowAndInitAfterQuitRestoresAgain) {
  Stage stage({"recorder.dll"}, "recorder.dll,1,0");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  HWND first = run.window();
  EXPECT_EQ(run.session().init(), 0) << "a second init while running";
  wt::pumpFor(100);
  EXPECT_EQ(FindWindowExA(NULL, first, "#32770", "Plexor 0.982.3"), nullptr)
      << "a second main window";
  run.quit();
  EXPECT_FALSE(IsWindow(first));
  ASSERT_EQ(run.init(), 0);
  EXPECT_EQ(run.rowTexts(), std::vector<std::string>{"Recorder B"});
  EXPECT_EQ(run.rowData(0), 0);
  run.quit();
  EXPECT_EQ(stage.chain(), "recorder.dll,1,0");
}

// Plexor makes its main window at every init, so the banner and the panel
// that its picture statics load must go with the window: a soak of a
// thousand runs otherwise grew by about 100 KB a run.
TEST(PlexorLifecycle, QuitGivesBackTheMainWindowsPictures) {
  Stage stage({"recorder.dll"}, "recorder.dll,1,0");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("run " + std::to_string(round));
    PlexorRun run(stage);
    ASSERT_EQ(run.init(), 0);
    std::vector<HGDIOBJ> pictures;
    for (HWND child = GetWindow(run.window(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) continue;
      HGDIOBJ picture = (HGDIOBJ)SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0);
      EXPECT_EQ(GetObjectType(picture), (DWORD)OBJ_BITMAP) << "a picture static shows no bitmap";
      pictures.push_back(picture);
    }
    EXPECT_EQ(pictures.size(), 2u) << "the banner and the panel";
    run.quit();
    for (HGDIOBJ picture : pictures)
      EXPECT_EQ(GetObjectType(picture), 0u) << "bitmap " << picture << " outlived the window";
  }
}

// quit from every state the window thread can be in, in bounded time, with
// the chain saved and every library given back.
TEST(PlexorLifecycle, QuitEndsCleanlyWhateverIsOpen) {
  struct Case {
    const char* what;
    int command;           // posted to the main window first, or 0
    const char* caption;   // the dialog it opens
  } cases[] = {
      {"main window only", 0, nullptr},
      {"Add Plug-in open", IDC_ADD, "Add Plug-in"},
      {"About open", IDC_ABOUT, "About Plexor"},
      {"a module's configure open", IDC_CONFIGURE, "configure_window"},
  };
  Stage stage({"recorder.dll", "configure_window.dll"}, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage.setChain("configure_window.dll,0,1 recorder.dll,0,1");
    PlexorRun run(stage);
    ResourceTracker tracker;
    ASSERT_GE(tracker.attach(run.library()), 0);
    ASSERT_EQ(run.init(), 0);
    ASSERT_EQ(run.rows(), 2);
    HWND dialog = NULL;
    if (c.command) {
      run.select(0);
      run.postCommand(c.command);
      dialog = pt::waitForDialog(c.caption);
      ASSERT_NE(dialog, nullptr) << c.caption << " did not open";
    }
    DWORD start = GetTickCount();
    run.quit();
    DWORD took = GetTickCount() - start;
    EXPECT_LT(took, 5000u) << "quit took " << took << " ms";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(stage.chain(), "configure_window.dll,0,1 recorder.dll,0,1");
    EXPECT_EQ(tracker.report(), "");
    tracker.detach();
  }
}

// The player unloads plexor as soon as quit returns, so quit waits for the
// window thread however long a module keeps it: here a configure that holds
// it past ten seconds and reads no message meanwhile.
TEST(PlexorLifecycle, QuitWaitsForAWindowThreadHeldLong) {
  if (wt::skippedUnderEmulation("a quit that waits 10 s")) return;
  Stage stage({"slow_configure.dll"}, "slow_configure.dll,0,1");
  PlexorRun run(stage);
  ResourceTracker tracker;
  ASSERT_GE(tracker.attach(run.library()), 0);
  ASSERT_EQ(run.init(), 0);
  ASSERT_EQ(run.rows(), 1);
  run.select(0);
  run.postCommand(IDC_CONFIGURE);
  Sleep(300);  // the window thread is inside the module's configure by now
  DWORD start = GetTickCount();
  run.quit();
  DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 9000u) << "quit returned before the module's configure could have";
  EXPECT_EQ(tracker.report(), "") << "after " << took << " ms";
  EXPECT_EQ(stage.chain(), "slow_configure.dll,0,1");
  tracker.detach();
}

TEST(PlexorLifecycle, QuitDuringABurstOfProcessingCalls) {
  if (!wt::emulation().empty()) {
    // The emulator corrupts a process whose threads call Win32 at the same
    // moment, and GoogleTest's own skip would end the process: the x86_64
    // twin runs this case.
    printf("SKIPPED: %s under %s\n", "processing and window threads racing", wt::emulation().c_str());
    return;
  }
  Stage stage({"noop.dll"}, "noop.dll,0,1 noop.dll,1,1 noop.dll,2,1");
  FixtureView noop(stage, "noop.dll");
  PlexorRun run(stage);
  ASSERT_EQ(run.init(), 0);
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  DspModule* plexor = run.module();
  std::thread processing([&] {
    for (uintptr_t value = 1; !stop.load(); ++value) {
      plexor->processA(plexor, value);
      calls++;
    }
  });
  while (calls.load() < 20000) Sleep(1);
  DWORD start = GetTickCount();
  run.quit();
  DWORD took = GetTickCount() - start;
  long atQuit = calls.load();
  Sleep(20);
  stop = true;
  processing.join();
  EXPECT_LT(took, 5000u);
  EXPECT_GT(calls.load(), atQuit) << "processing went on after quit returned";
  EXPECT_EQ(noop.faults(), 0) << "a call reached a module after its quit";
  EXPECT_EQ(noop.running(), 0);
  EXPECT_EQ(stage.chain(), "noop.dll,0,1 noop.dll,1,1 noop.dll,2,1");
}

}  // namespace

namespace {

// host --validate on plexor (with a chain beside it), on a tidy fixture, and
// on one that keeps a library it loaded: the last must fail, naming it.
TEST(PlexorValidation, HostValidatesDspLibrariesAndCatchesALeakedLibrary) {
  // plexor's window thread restores its chain while the validator's
  // processing thread feeds it: under the emulator, threads calling Win32 at
  // once corrupt the process (seen as "stack smashing detected" a few runs
  // in). What is left, the fixtures' verdicts, is the host's own logic.
  if (wt::skippedUnderEmulation("validating DSP libraries")) return;
  Stage stage({"gain.dll", "echo.dll", "leaky.dll"}, "gain.dll,0,1 echo.dll,0,0");
  struct Case {
    const char* file;
    DWORD code;
    const char* mustSay;
  } cases[] = {
      {"plexor.dll", 0, "PASSED"},
      {"gain.dll", 0, "PASSED"},
      {"leaky.dll", 1, "still loaded, from LoadLibraryA"},
  };
  for (const Case& c : cases) {
    std::string output;
    DWORD code = wt::runProgram("\"" + wt::built("host/host.exe") + "\" --validate \"" +
                                    stage.path(c.file) + "\" --renders 60",
                                &output);
    EXPECT_EQ(code, c.code) << c.file << ":\n" << output;
    EXPECT_NE(output.find(c.mustSay), std::string::npos) << c.file << ":\n" << output;
    EXPECT_NE(output.find("(DSP)"), std::string::npos) << c.file << ":\n" << output;
  }
  EXPECT_EQ(stage.chain(), "gain.dll,0,1 echo.dll,0,0") << "validation changed the chain";
}

}  // namespace
