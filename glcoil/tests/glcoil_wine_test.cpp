// glcoil's DLL under Wine, with real WGL on Mesa: the records, the window,
// both scenes read back from the window, Space and the other keys, the
// settings, a missing and a hostile tile.bmp, statics that outlive a run,
// and init -> quit -> init. Each test loads its own copy of the DLL from a
// scratch folder (so its statics start fresh and its plugin.ini lands
// there) and makes that folder current, where the bare-name search for
// tile.bmp finds the test's own picture: the program's folder, searched
// first, holds none.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "box_driver.h"
#include "module_imports.h"
#include "resource_tracker.h"
#include "snapshot.h"
#include "vis.h"
#include "wine_test_support.h"

namespace {

// Indexed by module number. The same text is the module's description, its window title and its
// section in plugin.ini, so a change in spelling affects all three lookups.
const char* const kTitles[2] = {"OpenGL 3D Oscilliscope", "OpenGL 3D Spectrum Analyser"};

// ---- Tunavo's window: records what the plug-in forwards to it ----

struct KeyMessage {
  UINT message;
  WPARAM key;
  // The raw lParam, kept so that a test can see repeat count and scan code arrive unchanged.
  LPARAM flags;
};
// Shared by all tests, because the host window lives as long as the process. A test clears it just
// before the keys it wants to count.
std::vector<KeyMessage> gForwarded;

// Records only key-down and key-up; everything else takes the default path, so the exact counts
// the key tests ask for are not disturbed by other messages.
LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    gForwarded.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND hostWindow() {
  // The static runs the lambda once, on first use. Registering the same class a second time would
  // fail, so all tests share this one window, which is never shown.
  static HWND window = [] {
    WNDCLASSA c = {};
    c.lpfnWndProc = hostProc;
    c.hInstance = GetModuleHandleA(NULL);
    c.lpszClassName = "GlcoilTestHost";
    RegisterClassA(&c);
    return CreateWindowExA(0, "GlcoilTestHost", "Tunavo", WS_OVERLAPPED, 0, 0, 275, 116, NULL,
                           NULL, c.hInstance, NULL);
  }();
  return window;
}

// Under 32-bit Wine through qemu-user, the emulator itself dies (SIGSEGV in
// qemu, not a Windows exception) within the first frame these tests draw
// through llvmpipe, at a different call each run; drawing from a second
// thread, or with llvmpipe's own threads off (LP_NUM_THREADS=0), dies the
// same way. Said rather than GTEST_SKIP, which ends the process under the
// emulator.
bool drawingUnderEmulation() {
  // An empty name means no emulator. Callers return at once on true, before loading the DLL, so
  // under the emulator such a test counts as passed and only the printed line tells.
  const std::string emulator = wt::emulation();
  if (emulator.empty()) return false;
  printf("SKIPPED: %s dies when this test draws with llvmpipe\n", emulator.c_str());
  return true;
}

// ---- pictures for tile.bmp ----

std::vector<uint8_t> whiteTile() {
  glcoil_test::BmpLayout layout;
  layout.width = layout.height = 16;
  std::vector<uint8_t> file = glcoil_test::makeBmp(layout);
  // The pixels start after 14 bytes of file header and 40 of info header, as there is no palette.
  // With every byte 0xff each channel is 255.
  std::fill(file.begin() + 54, file.end(), 0xff);
  return file;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  // Empty content skips the write: the count stays 0, equals the size, and the empty file left by
  // CREATE_ALWAYS counts as success.
  BOOL ok = bytes.empty() || WriteFile(f, bytes.data(), (DWORD)bytes.size(), &wrote, NULL);
  CloseHandle(f);
  return ok && wrote == bytes.size();
}

// ---- one loaded copy of glcoil ----

class Glcoil {
 public:
  // A null tile means a folder without tile.bmp. The picture is written and the folder made
  // current before the DLL is loaded, so both are in place for any init that follows.
  explicit Glcoil(const std::vector<uint8_t>* tile) {
    folder_ = wt::makeScratchFolder("glcoil");
    if (tile) writeFile(folder_ + "\\tile.bmp", *tile);
    GetCurrentDirectoryA(MAX_PATH, previousDirectory_);
    SetCurrentDirectoryA(folder_.c_str());
    dll_ = LoadLibraryA(wt::copyInto(folder_, wt::dist("glcoil.dll")).c_str());
    // Leaves header_ null, which loaded() reports; tests must assert that before using any module.
    // The destructor still restores the directory and removes the folder.
    if (!dll_) return;
    auto get = (VisGetHeaderFn)(void*)GetProcAddress(dll_, TUNAVO_VIS_EXPORT_NAME);
    header_ = get ? get() : nullptr;
  }
  // The order matters: Windows will not delete the file of a loaded DLL, nor remove a folder that
  // is still the current directory. Pointers into the DLL, such as header(), are dead afterwards.
  ~Glcoil() {
    if (dll_) FreeLibrary(dll_);
    SetCurrentDirectoryA(previousDirectory_);
    wt::removeFolder(folder_);
  }
  bool loaded() const { return header_ != nullptr; }
  HMODULE dll() const { return dll_; }
  const VisHeader* header() const { return header_; }
  const std::string& folder() const { return folder_; }

  // Fills in the fields the host owns, as they must be set before init or configure is called. The
  // index has to be 0 or 1, since the record is used without a null check.
  VisModule* module(int index) {
    VisModule* m = header_->moduleAt(index);
    m->parentWindow = hostWindow();
    m->dllInstance = dll_;
    m->sampleRate = 44100;
    m->channelCount = 2;
    return m;
  }
  int init(int index) {
    // Set before the call, so render, quit, window and setting all refer to the module started
    // last.
    current_ = module(index);
    int answer = current_->init(current_);
    wt::pumpFor(0);
    return answer;
  }
  // Needs an earlier init. current_ is kept, so setting() still works after the window is gone and
  // quit may be called again.
  int quit() {
    int answer = current_->quit(current_);
    wt::pumpFor(0);  // the quit message our DestroyWindow posts
    return answer;
  }
  // One frame from a waveform of one value and a spectrum of another.
  int render(int wave, int spectrum) {
    // memset stores only the low byte of each value: -100 goes in as 0x9C and 200 as 0xC8.
    memset(current_->waveformData, wave, sizeof current_->waveformData);
    memset(current_->spectrumData, spectrum, sizeof current_->spectrumData);
    return current_->render(current_);
  }
  // Searches top-level windows by class and title. Hidden windows are found too, which the refusal
  // and bad-picture tests rely on; null means there is none.
  HWND window() const { return FindWindowA("SimpleVis", current_->description); }
  WindowPixels frame() const {
    WindowPixels pixels;
    // Lets pending messages be handled before the client area is read back.
    wt::pumpFor(20);
    readClientPixels(window(), &pixels);
    return pixels;
  }
  int setting(const char* key) const {
    // -99999 stands for a missing key, as no window would be placed there. The full path is needed
    // because a bare file name would be looked up in the Windows directory.
    return GetPrivateProfileIntA(current_->description, key, -99999,
                                 (folder_ + "\\plugin.ini").c_str());
  }

 private:
  std::string folder_;
  char previousDirectory_[MAX_PATH] = "";
  HMODULE dll_ = NULL;
  // Points into the DLL's memory, so it is valid only while dll_ is loaded.
  const VisHeader* header_ = nullptr;
  // Null until the first init.
  VisModule* current_ = nullptr;
};

std::string rgbText(COLORREF c) {
  char text[32];
  snprintf(text, sizeof text, "(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

int differingPixels(const WindowPixels& a, const WindowPixels& b) {
  // -1 fails both kinds of check made on the result, "equal to 0" and "greater than a threshold",
  // so pictures of different size never pass as still or as changed.
  if (a.rgb.size() != b.rgb.size()) return -1;
  int count = 0;
  // Steps by pixel, three bytes each; a pixel counts once however many of its channels differ.
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    count += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  return count;
}

// The flags are those of the space bar: repeat count 1 and scan code 0x39, with bits 30 and 31
// added on release. SendMessage returns only after the window procedure has handled the key.
void pressKey(HWND window, WPARAM key) {
  SendMessageA(window, WM_KEYDOWN, key, 0x00390001);
  SendMessageA(window, WM_KEYUP, key, 0xC0390001);
}

// ---- the records ----

TEST(GlcoilRecords, HeaderAndModulesAsTunavoReadsThem) {
  Glcoil glcoil(nullptr);
  ASSERT_TRUE(glcoil.loaded());
  EXPECT_EQ(glcoil.header()->version, 0x101);
  EXPECT_STREQ(glcoil.header()->description, "Corvo 3dfx OpenGL 3D Plugin v0.1");
  // -1 and 2 lie just outside the valid 0 and 1, and 1000 far outside; each must give null rather
  // than a stray record.
  for (int index : {-1, 2, 1000}) EXPECT_EQ(glcoil.header()->moduleAt(index), nullptr) << index;
  struct Expected {
    // Each module asks for one channel of the data it draws and none of the other kind: the
    // oscilloscope takes a waveform, the analyser a spectrum.
    int spectrumChannels, waveformChannels;
  } expected[2] = {{0, 1}, {1, 0}};
  for (int i = 0; i < 2; ++i) {
    const VisModule* m = glcoil.header()->moduleAt(i);
    ASSERT_NE(m, nullptr) << i;
    EXPECT_STREQ(m->description, kTitles[i]);
    EXPECT_EQ(m->latencyMs, 10);
    EXPECT_EQ(m->delayMs, 10);
    EXPECT_EQ(m->spectrumChannels, expected[i].spectrumChannels) << kTitles[i];
    EXPECT_EQ(m->waveformChannels, expected[i].waveformChannels) << kTitles[i];
    EXPECT_EQ(m->userData, 0u);
  }
}

// ---- the window and its place in the settings ----

TEST(GlcoilWindow, SizeTitleOwnerAndPositionKept) {
  if (drawingUnderEmulation()) return;
  const std::vector<uint8_t> tile = whiteTile();
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(kTitles[index]);
    Glcoil glcoil(&tile);
    ASSERT_TRUE(glcoil.loaded());
    ASSERT_EQ(glcoil.init(index), 0);
    HWND window = glcoil.window();
    ASSERT_NE(window, nullptr) << "no SimpleVis window titled " << kTitles[index];
    EXPECT_TRUE(IsWindowVisible(window));
    RECT client;
    GetClientRect(window, &client);
    // 640 x 480 is the drawing area, so the outer window has to be larger by its frame and
    // caption.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const LONG wanted = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Masked, so that extra bits such as WS_VISIBLE do not matter.
    EXPECT_EQ(style & wanted, wanted) << std::hex << style;
    EXPECT_EQ(GetWindow(window, GW_OWNER), hostWindow());
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), 0);
    EXPECT_EQ(glcoil.render(0, 0), 0);
    // The x differs per module, so a value stored for one cannot pass for the other's.
    SetWindowPos(window, NULL, 37 + index, 53, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    wt::pumpFor(20);
    RECT outer;
    // Has to be read before quit destroys the window. The settings must hold this outer corner,
    // not that of the client area.
    GetWindowRect(window, &outer);
    EXPECT_EQ(glcoil.quit(), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(glcoil.setting("Screen_x"), outer.left);
    EXPECT_EQ(glcoil.setting("Screen_y"), outer.top);
    EXPECT_EQ(outer.left, 37 + index) << "the window did not move";
  }
}

// ---- what the scenes show ----

struct Probe {
  const char* what;
  int module;
  int wave, spectrum;  // the value every sample or band gets
  int frames;
  // Inclusive bounds, wide enough for rounding and filtering. The raised surface works out at 255
  // * (1 - 62/128), about 131, inside 110 to 155. The fog lets through (400 - 270) / (400 - 150) =
  // 0.52, which turns 255 into about 133, inside 90 to 180.
  int rLow, rHigh, gLow, gHigh, bLow, bHigh;  // at the centre of the view
};

// Under a white tile the texture shows the vertex colours themselves. The
// eye looks at the origin, which lies on both scenes' ground.
const Probe kProbes[] = {
    // Flat: yellow.
    {"flat wave surface", 0, 0, 0, 3, 240, 255, 240, 255, 0, 16},
    // Every interior cell at 62: green 1 - 62/128.
    {"raised wave surface", 0, 127, 0, 1, 240, 255, 110, 155, 0, 16},
    // Flat landscape at band 25: green and full blue, halved by the fog
    // 270 units from the eye (linear from 150 to 400).
    {"flat landscape in fog", 1, 0, 0, 1, 0, 16, 90, 180, 90, 180},
};

TEST(GlcoilScenes, CentreOfTheViewShowsTheScenesColours) {
  if (drawingUnderEmulation()) return;
  const std::vector<uint8_t> tile = whiteTile();
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(p.what);
    // A fresh copy for each probe, because the spectrum history would otherwise carry over from
    // the last one.
    Glcoil glcoil(&tile);
    ASSERT_TRUE(glcoil.loaded());
    ASSERT_EQ(glcoil.init(p.module), 0);
    for (int i = 0; i < p.frames; ++i) EXPECT_EQ(glcoil.render(p.wave, p.spectrum), 0);
    WindowPixels shown = glcoil.frame();
    // The probe points below are only valid in a full-size picture.
    ASSERT_EQ(shown.width, 640);
    // The corner lies off the scene and must stay black even with fog on, since fog tints drawn
    // surfaces and not the cleared background.
    const COLORREF centre = shown.at(320, 240), corner = shown.at(3, 3);
    EXPECT_TRUE(GetRValue(centre) >= p.rLow && GetRValue(centre) <= p.rHigh &&
                GetGValue(centre) >= p.gLow && GetGValue(centre) <= p.gHigh &&
                GetBValue(centre) >= p.bLow && GetBValue(centre) <= p.bHigh)
        << "centre " << rgbText(centre);
    EXPECT_EQ(corner, RGB(0, 0, 0)) << "the clear colour is black, got " << rgbText(corner);
    glcoil.quit();
  }
}

TEST(GlcoilScenes, FramesFollowTheData) {
  if (drawingUnderEmulation()) return;
  const std::vector<uint8_t> tile = whiteTile();
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(kTitles[index]);
    Glcoil glcoil(&tile);
    ASSERT_TRUE(glcoil.loaded());
    ASSERT_EQ(glcoil.init(index), 0);
    // Two silent frames bring the scene to rest before the reference picture is taken.
    glcoil.render(0, 0);
    glcoil.render(0, 0);
    const WindowPixels quiet = glcoil.frame();
    glcoil.render(0, 0);
    const WindowPixels stillQuiet = glcoil.frame();
    // Both kinds of data are made loud, so one call serves either module; each reads only its own
    // kind.
    glcoil.render(-100, 200);
    const WindowPixels loud = glcoil.frame();
    EXPECT_EQ(differingPixels(quiet, stillQuiet), 0) << "the same data twice, yet the frame moved";
    // 5000 of the 307200 pixels is about 1.6 percent, well above a stray pixel or two.
    EXPECT_GT(differingPixels(quiet, loud), 5000) << "loud data changed too little";
    glcoil.quit();
  }
}

// ---- keys ----

TEST(GlcoilKeys, SpaceTurnsRotationOnAndOffForBothModules) {
  if (drawingUnderEmulation()) return;
  const std::vector<uint8_t> tile = whiteTile();
  Glcoil glcoil(&tile);
  ASSERT_TRUE(glcoil.loaded());
  for (int index : {0, 1}) {
    SCOPED_TRACE(kTitles[index]);
    ASSERT_EQ(glcoil.init(index), 0);
    HWND window = glcoil.window();
    // Counts the pixels that change over four silent frames. As the data stays the same, a settled
    // scene can change only by turning.
    auto moves = [&] {
      glcoil.render(0, 0);
      const WindowPixels before = glcoil.frame();
      for (int i = 0; i < 4; ++i) glcoil.render(0, 0);
      return differingPixels(before, glcoil.frame());
    };
    moves();  // the surface settles
    // Rotation is off at load; module 1 finds it as module 0 left it (off).
    EXPECT_EQ(moves(), 0) << "rotation off, yet the scene turned";
    gForwarded.clear();
    pressKey(window, VK_SPACE);
    EXPECT_GT(moves(), 1000) << "Space did not start the rotation";
    // Looked at after moves(), which pumps messages, so the keys are counted whether they were
    // sent or posted on.
    ASSERT_EQ(gForwarded.size(), 2u) << "Space goes on to Tunavo too";
    EXPECT_EQ(gForwarded[0].message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(gForwarded[0].key, (WPARAM)VK_SPACE);
    EXPECT_EQ(gForwarded[1].message, (UINT)WM_KEYUP);
    if (index == 0) {
      // Left on across quit and init: the other module turns at once.
      EXPECT_EQ(glcoil.quit(), 0);
      ASSERT_EQ(glcoil.init(1), 0);
      EXPECT_GT(moves(), 1000) << "rotation did not survive into the other module";
      // quit destroyed the first window, so the handle must be fetched again before the second
      // Space.
      window = glcoil.window();
    }
    pressKey(window, VK_SPACE);
    // The result is dropped on purpose: the frames just after the key let the scene come to rest
    // before stillness is asked for.
    moves();
    EXPECT_EQ(moves(), 0) << "a second Space did not stop the rotation";
    glcoil.quit();
    if (index == 0) break;  // module 1 had its turn above
  }
}

TEST(GlcoilKeys, OtherKeysGoToTunavoEscapeEndsTheRun) {
  const std::vector<uint8_t> tile = whiteTile();
  Glcoil glcoil(&tile);
  ASSERT_TRUE(glcoil.loaded());
  ASSERT_EQ(glcoil.init(0), 0);
  HWND window = glcoil.window();
  // Clears out messages left from the window's creation before the recording starts.
  wt::pumpFor(0);
  gForwarded.clear();
  // Escape appears here as a release only: just its key-down ends the run, and its key-up is
  // forwarded like any other. The casts are needed in 32-bit builds, where these values exceed the
  // signed LPARAM and braces forbid narrowing.
  const struct {
    UINT message;
    WPARAM key;
    LPARAM flags;
  } keys[] = {{WM_KEYDOWN, 'X', 0x002D0001}, {WM_KEYUP, 'X', (LPARAM)0xC02D0001},
              {WM_KEYDOWN, VK_F5, 0x003F0001}, {WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001}};
  for (const auto& k : keys) SendMessageA(window, k.message, k.key, k.flags);
  // pumpFor answers true once it has met the quit message, so false means the run goes on.
  EXPECT_FALSE(wt::pumpFor(20)) << "a forwarded key ended the run";
  // Stops here on a wrong count, as the loop below indexes all four entries.
  ASSERT_EQ(gForwarded.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(gForwarded[i].message, keys[i].message) << i;
    EXPECT_EQ(gForwarded[i].key, keys[i].key) << i;
    EXPECT_EQ(gForwarded[i].flags, keys[i].flags) << i;
  }
  gForwarded.clear();
  SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_TRUE(wt::pumpFor(20)) << "Escape did not post the quit message";
  EXPECT_TRUE(gForwarded.empty()) << "Escape went on to Tunavo";
  // Escape only asks for the end of the run; the host still has to call quit, and that must
  // succeed.
  EXPECT_EQ(glcoil.quit(), 0);
}

// ---- the configuration box ----

// What a message box says: its static text, read the way a user reads it.
std::string boxText(HWND box) {
  char text[512] = "";
  // 0xFFFF is the control ID Windows gives the text of a message box. Text beyond 511 characters
  // would be cut off.
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

TEST(GlcoilConfigure, BoxOwnedByTunavoSaysHowToRotate) {
  Glcoil glcoil(nullptr);
  ASSERT_TRUE(glcoil.loaded());
  for (int index : {0, 1}) {
    SCOPED_TRACE(kTitles[index]);
    // Only the host's fields are filled in and init is not called: configure must work without a
    // run.
    VisModule* module = glcoil.module(index);
    std::string text;
    HWND owner = NULL;
    // Has to exist before configure is called. The box is modal, so configure returns only after
    // the driver has pressed OK.
    BoxDriver driver({{"Configuration", [&](HWND box) {
                         text = boxText(box);
                         // Read inside the callback, because the box is gone once the button is
                         // clicked.
                         owner = GetWindow(box, GW_OWNER);
                         clickButton(box, IDOK);
                       }}});
    EXPECT_EQ(module->configure(module), IDOK);
    EXPECT_EQ(driver.done(), 1u) << "no box captioned \"Configuration\"";
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(text.rfind("Corvo's 3dfx OpenGL Plugin\nPress space to rotate objects.\n", 0), 0u)
        << "the box says \"" << text << "\"";
    EXPECT_NE(text.find("the Tunavo plug-in pack authors"), std::string::npos)
        << "the box says \"" << text << "\"";
    EXPECT_EQ(owner, hostWindow());
    EXPECT_EQ(FindWindowA("SimpleVis", NULL), nullptr) << "configure opened the drawing window";
  }
}

// ---- init refused: the class taken, the pixel format refused ----

BOOL WINAPI refusePixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*) {
  // Stands in for SetPixelFormat through the DLL's import table, so signature and calling
  // convention must match the real one. The error code is set as a failing call would leave it.
  SetLastError(ERROR_INVALID_PIXEL_FORMAT);
  return FALSE;
}

struct Refusal {
  const char* what;
  bool takeClass;          // register "SimpleVis" for the DLL first
  bool refuseFormat;       // SetPixelFormat answers FALSE
  const char* caption;
  const char* text;
  // 1 means init gave up and there is nothing to quit. 0 means the run counts as started, even
  // without a picture, so quit must follow.
  int initResult;
  bool windowLeft;         // a hidden window stays until quit
};

// The taken class stops init before a window exists. The refused pixel format is met while the
// window is being created, yet init answers 0 and leaves that window hidden for quit to remove.
const Refusal kRefusals[] = {
    {"class already registered", true, false, "blah", "Error registering window class", 1, false},
    {"pixel format refused", false, true, "GLTex", "WM_CREATE - SetPixelFormat failed", 0, true},
};

TEST(GlcoilInit, RefusalsSayWhatFailedAndLeaveNothing) {
  const std::vector<uint8_t> tile = whiteTile();
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.what);
    Glcoil glcoil(&tile);
    ASSERT_TRUE(glcoil.loaded());
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    // Window classes are registered per module, so the name must be taken under the DLL's own
    // handle to make its registration fail.
    taken.hInstance = glcoil.dll();
    taken.lpszClassName = "SimpleVis";
    if (r.takeClass) {
      ASSERT_NE(RegisterClassA(&taken), 0);
    }
    // Declared after glcoil and so destroyed before it: the patch goes while the DLL is still
    // loaded.
    std::unique_ptr<ImportPatch> swap;
    if (r.refuseFormat) {
      swap.reset(new ImportPatch(glcoil.dll(), "gdi32.dll", "SetPixelFormat",
                                (void*)refusePixelFormat));
      ASSERT_TRUE(swap->applied()) << "glcoil.dll does not import SetPixelFormat from gdi32";
    }
    ResourceTracker tracker;
    ASSERT_GT(tracker.attach(glcoil.dll()), 0);
    std::string text;
    // Set up before init, which blocks in the error box until the button is pressed.
    BoxDriver driver({{r.caption, [&](HWND box) {
                         text = boxText(box);
                         clickButton(box, IDOK);
                       }}});
    EXPECT_EQ(glcoil.init(0), r.initResult);
    EXPECT_EQ(driver.done(), 1u) << "no box captioned \"" << r.caption << "\"";
    EXPECT_EQ(text, r.text);
    HWND window = FindWindowA("SimpleVis", kTitles[0]);
    EXPECT_EQ(window != NULL, r.windowLeft);
    if (window) {
      EXPECT_FALSE(IsWindowVisible(window)) << "shown without a context";
    }
    // Frames asked for after a refusal must do nothing and still answer 0, even where init
    // answered 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(glcoil.render(50, 50), 0);
    EXPECT_EQ(tracker.created("glcontext"), 0) << "a context after a refusal";
    if (r.initResult == 0) {
      EXPECT_EQ(glcoil.quit(), 0);
    }
    EXPECT_FALSE(FindWindowA("SimpleVis", kTitles[0])) << "the window outlived quit";
    EXPECT_EQ(tracker.outstanding().size(), 0u) << tracker.report();
    // The tracker came after the import patch and goes before it, so the two come off in reverse
    // order.
    tracker.detach();
    // The test registered this class, so the test removes it. The next copy of the DLL may load at
    // the same address, and a leftover class would then count as its own.
    if (r.takeClass) UnregisterClassA("SimpleVis", glcoil.dll());
  }
}

// ---- tile.bmp missing or hostile ----

struct BadTile {
  const char* what;
  // Builds the file only when its case runs, so the table itself holds no file contents.
  std::vector<uint8_t> (*make)();
};

// Makes a 32 x 32 file and spoils it. Zero for at means no field is changed and zero for keep
// means no cut. 24-bit pixels take 3072 bytes, so keeping 54 + 500 leaves five whole rows of 96
// and part of a sixth.
std::vector<uint8_t> damaged(int bits, size_t at, uint32_t value, size_t keep = 0) {
  glcoil_test::BmpLayout layout;
  layout.bits = bits;
  layout.width = layout.height = 32;
  std::vector<uint8_t> file = glcoil_test::makeBmp(layout);
  if (at) glcoil_test::put32(file, at, value);
  if (keep) file.resize(keep);
  return file;
}

// Offsets used: 10 pixel offset, 14 header size, 18 width, 22 height, 30 compression, 46 colours
// used. Each case must end in the same quiet run, whatever the reason for the refusal.
const BadTile kBadTiles[] = {
    {"empty file", [] { return std::vector<uint8_t>(); }},
    {"cut inside the info header", [] { return damaged(24, 0, 0, 30); }},
    {"cut inside the pixels", [] { return damaged(24, 0, 0, 54 + 500); }},
    {"pixel offset past the end", [] { return damaged(24, 10, 0x7ffffff0); }},
    {"2^31 - 1 pixels wide", [] { return damaged(24, 18, 0x7fffffff); }},
    {"top-down 2^31 rows", [] { return damaged(24, 22, 0x80000000u); }},
    {"run-length compressed", [] { return damaged(8, 30, 1); }},
    {"a million colours", [] { return damaged(8, 46, 1000000); }},
    {"version 5 header", [] { return damaged(24, 14, 124); }},
};

// A run without a picture shows nothing, makes no context, and ends cleanly.
void expectQuietRun(Glcoil& glcoil, int index) {
  ResourceTracker tracker;
  // Attached before init so that whatever init creates is counted. A failed ASSERT leaves only
  // this helper, not the calling test.
  ASSERT_GT(tracker.attach(glcoil.dll()), 0);
  ASSERT_EQ(glcoil.init(index), 0) << "init fails only for the class or the window";
  HWND window = glcoil.window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  // The data changes from frame to frame, so an answer of 0 does not depend on silence.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(glcoil.render(i * 40, i * 80), 0);
  EXPECT_EQ(glcoil.quit(), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(tracker.created("glcontext"), 0) << "a context without a texture";
  EXPECT_EQ(tracker.outstanding().size(), 0u) << tracker.report();
  // The place is looked up after quit, and must be stored even though the window was never shown.
  EXPECT_NE(glcoil.setting("Screen_x"), -99999) << "the hidden window's place was not kept";
  tracker.detach();
}

TEST(GlcoilTile, MissingOrHostilePictureLeavesTheWindowHidden) {
  {
    SCOPED_TRACE("no tile.bmp");
    Glcoil glcoil(nullptr);
    ASSERT_TRUE(glcoil.loaded());
    expectQuietRun(glcoil, 0);
  }
  for (const BadTile& bad : kBadTiles) {
    SCOPED_TRACE(bad.what);
    const std::vector<uint8_t> file = bad.make();
    Glcoil glcoil(&file);
    ASSERT_TRUE(glcoil.loaded());
    // Module 1 here and module 0 for the missing file, so both go through a run without a picture.
    expectQuietRun(glcoil, 1);
  }
}

TEST(GlcoilTile, FileBeyondTheSizeCapIsNotRead) {
  // A sound header for 4000 x 3000 true colour: 36 MB, past the 32 MB cap.
  glcoil_test::BmpLayout layout;
  layout.width = 4000;
  // One row is enough to get a valid header without building 36 MB in memory; the real height is
  // patched in below.
  layout.height = 1;
  std::vector<uint8_t> header = glcoil_test::makeBmp(layout);
  header.resize(54);
  glcoil_test::put32(header, 22, 3000);
  Glcoil glcoil(&header);
  ASSERT_TRUE(glcoil.loaded());
  HANDLE f = CreateFileA((glcoil.folder() + "\\tile.bmp").c_str(), GENERIC_WRITE, 0, NULL,
                         OPEN_EXISTING, 0, NULL);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  LARGE_INTEGER end;
  // Rows of 4000 * 3 = 12000 bytes need no padding, so this is exactly the size the header
  // promises. With header and length in agreement, the size cap is the only reason left to refuse.
  end.QuadPart = 54 + 4000LL * 3 * 3000;
  SetFilePointerEx(f, end, NULL, FILE_BEGIN);
  // Extends the file to the pointer's position without writing any pixels.
  ASSERT_TRUE(SetEndOfFile(f));
  CloseHandle(f);
  expectQuietRun(glcoil, 0);
}

// ---- lifecycle and the statics that outlive a run ----

TEST(GlcoilLifecycle, InitQuitInitAgainForBothModulesLeavesNothingBehind) {
  if (drawingUnderEmulation()) return;
  const std::vector<uint8_t> tile = whiteTile();
  Glcoil glcoil(&tile);
  ASSERT_TRUE(glcoil.loaded());
  ResourceTracker tracker;
  ASSERT_GT(tracker.attach(glcoil.dll()), 0);
  // Runs the modules in the order 0, 1, 0, 1, so each is also started with the statics of earlier
  // runs in place.
  for (int cycle = 0; cycle < 4; ++cycle) {
    const int index = cycle % 2;
    SCOPED_TRACE(testing::Message() << "cycle " << cycle << ", " << kTitles[index]);
    ASSERT_EQ(glcoil.init(index), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(glcoil.render(30, 90), 0);
    const WindowPixels shown = glcoil.frame();
    ASSERT_EQ(shown.width, 640);
    EXPECT_NE(shown.at(320, 240), RGB(0, 0, 0)) << "nothing drawn";
    EXPECT_EQ(glcoil.quit(), 0);
    // Checked after each quit, so a leak shows in the cycle that caused it.
    EXPECT_EQ(tracker.outstanding().size(), 0u) << tracker.report();
  }
  // One context per run, each released again.
  EXPECT_EQ(tracker.created("glcontext"), 4);
  EXPECT_EQ(tracker.released("glcontext"), 4);
  // Nothing is left to destroy by now, and quit must still answer 0.
  EXPECT_EQ(glcoil.quit(), 0) << "a second quit";
  tracker.detach();
}

TEST(GlcoilLifecycle, WindowClosedMidRun) {
  const std::vector<uint8_t> tile = whiteTile();
  Glcoil glcoil(&tile);
  ASSERT_TRUE(glcoil.loaded());
  ASSERT_EQ(glcoil.init(1), 0);
  HWND window = glcoil.window();
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(wt::pumpFor(20)) << "closing the window did not post the quit message";
  EXPECT_FALSE(IsWindow(window));
  // With the window gone there is nothing to draw on, and the frame must still be answered with 0.
  EXPECT_EQ(glcoil.render(10, 10), 0);
  EXPECT_EQ(glcoil.quit(), 0);
  // The place has to be taken before the window is destroyed, as quit can no longer ask the window
  // for it.
  EXPECT_NE(glcoil.setting("Screen_x"), -99999) << "the closed window's place was lost";
}

// The spectrum history lives as long as the library; the wave surface is
// cleared by every init. A fresh copy of the library is the reference.
TEST(GlcoilLifecycle, HistoryOutlivesARunTheSurfaceDoesNot) {
  if (drawingUnderEmulation()) return;
  const std::vector<uint8_t> tile = whiteTile();
  struct Case {
    int module;
    bool carriesOver;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kTitles[c.module]);
    // Declared outside the two blocks, because each block unloads its copy of the DLL at its end
    // and the pictures have to outlive both.
    WindowPixels fresh, after;
    {
      Glcoil glcoil(&tile);
      ASSERT_TRUE(glcoil.loaded());
      ASSERT_EQ(glcoil.init(c.module), 0);
      glcoil.render(0, 0);
      fresh = glcoil.frame();
      glcoil.quit();
    }
    {
      Glcoil glcoil(&tile);
      ASSERT_TRUE(glcoil.loaded());
      ASSERT_EQ(glcoil.init(c.module), 0);
      // Ten loud frames leave their mark in the module's statics; the silent frame after the
      // restart shows how much of it is still there.
      for (int i = 0; i < 10; ++i) glcoil.render(120, 250);
      glcoil.quit();
      ASSERT_EQ(glcoil.init(c.module), 0);
      glcoil.render(0, 0);
      after = glcoil.frame();
      glcoil.quit();
    }
    // Module 0 must match the fresh copy to the pixel, while module 1 must still show the loud
    // bands.
    if (c.carriesOver)
      EXPECT_GT(differingPixels(fresh, after), 5000) << "the history was lost at quit";
    else
      EXPECT_EQ(differingPixels(fresh, after), 0) << "the surface was not cleared by init";
  }
}

}  // namespace
