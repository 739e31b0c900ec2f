// songtext: the lyrics of the song that Tunavo plays, one row per line in a
// list window beside it, the row being sung selected. The song's path comes
// from Tunavo's window title, the lyrics from a text file beside the song,
// the timing from the tags in that file and Tunavo's playing position.
//
// The list window is the system list box itself, with no procedure of ours:
// the user may close it at any time, and every list operation first checks
// that it is still there. The lyrics are read by the platform-free reader
// (lyrics.h) from the file's bytes; only the list and the measuring are here.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "display_rules.h"
#include "lyrics.h"
#include "resource.h"
#include "settings.h"
#include "vis.h"
#include "vis_window.h"

namespace {

const char kSection[] = "Lyrics Displayer";
const char kLibraryName[] = "Ardo's Lyrics Displayer v0.12";
const wchar_t kWindowTitle[] = L"Ardo's Lyrics Displayer v0.12";
const wchar_t kErrorCaption[] = L"Ardo's Lyrics Displayer";
const int kListSize = 400;
const LPARAM kQueryPosition = 105;
// Tests set this to a hexadecimal language id (such as 0404) to see the
// Chinese texts on any system. Nothing else reads it, and its name is one
// that no user sets by chance.
const char kLanguageOverride[] = "TUNAVO_SONGTEXT_TEST_LANGID";

int configure(VisModule* module);
int init(VisModule* module);
int render(VisModule* module);
int quit(VisModule* module);

VisModule gModule = {
    "Lyrics Displayer",
    NULL, NULL, 0, 0,
    25, 25,   // latency, delay
    0, 2,     // spectrum rows, waveform rows (neither is read)
    {}, {},
    configure, init, render, quit,
    0,
};

VisModule* moduleAt(int32_t index) { return index == 0 ? &gModule : NULL; }

VisHeader gHeader = {TUNAVO_VIS_VERSION, kLibraryName, moduleAt};

// Settings, kept from one run to the next.
int gScreenX = songtext::kDefaultScreenPos;
int gScreenY = songtext::kDefaultScreenPos;
std::string gLyricsExtension = "TXT";
int gAutoResize = 1;
bool gChineseTexts = false;

// One run's state.
int gScreenWidth = 0, gScreenHeight = 0;
HWND gList = NULL;
DWORD gListThread = 0;
char gLastTitle[songtext::kTitleLimit + 1] = "";
int32_t gLastSecond = 0;
songtext::Lyrics gLyrics;

// ---- settings and texts ----

void decideLanguage() {
  char text[16];
  DWORD length = GetEnvironmentVariableA(kLanguageOverride, text, sizeof text);
  const char* override = length > 0 && length < sizeof text ? text : NULL;
  gChineseTexts = songtext::chineseTexts(GetSystemDefaultLangID(), override);
}

void readSettings(HINSTANCE instance) {
  gScreenX = settingsReadInt(instance, kSection, "Screen_x", gScreenX);
  gScreenY = settingsReadInt(instance, kSection, "Screen_y", gScreenY);
  char extension[5];
  settingsReadString(instance, kSection, "ExtFname", gLyricsExtension.c_str(), extension,
                     sizeof extension);
  gLyricsExtension = songtext::lyricsExtensionFrom(extension);
  gAutoResize = settingsReadInt(instance, kSection, "AutoResize", gAutoResize);
}

void writeSettings(HINSTANCE instance) {
  settingsWriteInt(instance, kSection, "Screen_x", gScreenX);
  settingsWriteInt(instance, kSection, "Screen_y", gScreenY);
  settingsWriteString(instance, kSection, "ExtFname", gLyricsExtension.c_str());
  settingsWriteInt(instance, kSection, "AutoResize", gAutoResize);
}

// The text in the language of the day, as UTF-16 so that the Chinese texts
// show right whatever the system's code page.
std::wstring text(HINSTANCE instance, UINT id) {
  const wchar_t* resource = NULL;
  int length = LoadStringW(instance, id + (gChineseTexts ? kChineseText : 0),
                           reinterpret_cast<LPWSTR>(&resource), 0);
  return length > 0 && resource ? std::wstring(resource, length) : std::wstring();
}

std::wstring widened(const char* ansi) {
  int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, NULL, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, &wide[0], length);
  wide.resize(length - 1);
  return wide;
}

// ---- the list window ----

// The list, unless the user has closed it. A closed window's handle may
// come back for some other window, so it must also be a list box of ours.
HWND liveList() {
  if (!gList || !IsWindow(gList) || GetWindowThreadProcessId(gList, NULL) != gListThread)
    return NULL;
  char name[16];
  if (!GetClassNameA(gList, name, sizeof name) || lstrcmpiA(name, "ListBox") != 0) return NULL;
  return gList;
}

void adjustWidth(HWND list, int measure) {
  if (!gAutoResize || !list) return;
  RECT window, client;
  GetWindowRect(list, &window);
  GetClientRect(list, &client);
  songtext::ListSpan span = songtext::listSpanFor(measure, window.left, window.right - window.left,
                                                  client.right, gScreenWidth);
  SetWindowPos(list, NULL, span.left, window.top, span.width, window.bottom - window.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Widths in the list's own font: the one it was given, or the system font
// that a list box draws with when it was given none.
class Measurer {
 public:
  explicit Measurer(HWND list) : list_(list), dc_(GetDC(list)) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));
    if (font) previous_ = SelectObject(dc_, font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc_, &metrics);
    charWidth_ = metrics.tmAveCharWidth;
    // An overhang would make a sum differ from the system's
    // measure (which, like the sum, leaves kerning out): such a font is
    // measured row by row.
    asciiTable_ = metrics.tmOverhang == 0 &&
                  GetCharWidth32A(dc_, 0x20, 0x7e, advance_);
  }
  ~Measurer() {
    if (previous_) SelectObject(dc_, previous_);
    ReleaseDC(list_, dc_);
  }
  int width(const char* row, int extraChars) const {
    int ascii = asciiTable_ ? songtext::asciiTextWidth(row, advance_) : -1;
    if (ascii >= 0) return ascii + extraChars * charWidth_;
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc_, row, lstrlenA(row), &size);
    return size.cx + extraChars * charWidth_;
  }
  int widthW(const std::wstring& row, int extraChars) const {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc_, row.c_str(), (int)row.size(), &size);
    return size.cx + extraChars * charWidth_;
  }

 private:
  HWND list_;
  HDC dc_;
  HGDIOBJ previous_ = NULL;
  int charWidth_ = 0;
  int advance_[95] = {};
  bool asciiTable_ = false;
};

void showCantOpen(HWND list) {
  if (!list) return;
  std::wstring row = text(gModule.dllInstance, IDS_CANT_OPEN);
  SendMessageW(list, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)row.c_str());
  int measure;
  {
    Measurer measurer(list);
    measure = measurer.widthW(row, 1);
  }
  if (measure > songtext::kMinAdjustedWidth) adjustWidth(list, measure);
}

// Reads the whole file through the reader; false when it cannot be opened.
bool readLyricsFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  static char buffer[64 * 1024];
  songtext::LyricsReader reader(gLyrics);
  DWORD got = 0;
  while (reader.wantsMore() && ReadFile(file, buffer, sizeof buffer, &got, NULL) && got > 0)
    reader.feed(buffer, got);
  reader.finish();
  CloseHandle(file);
  return true;
}

// Fills the list in one batch with drawing held back: a visible list box
// redraws for every row otherwise, which costs milliseconds a row.
void fillList(HWND list) {
  const std::size_t rows = gLyrics.rowCount();
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_INITSTORAGE, rows, gLyrics.text.size());
  int widest = 0;
  {
    Measurer measurer(list);
    for (std::size_t i = 0; i < rows; ++i) {
      SendMessageA(list, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)gLyrics.row(i));
      // The last row is taken as read and not measured.
      if (gAutoResize && i + 1 < rows) {
        int measure = measurer.width(gLyrics.row(i), 2);
        if (measure > widest) widest = measure;
      }
    }
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, NULL, TRUE);
  if (widest > songtext::kMinAdjustedWidth) adjustWidth(list, widest);
}

void loadLyrics(const std::string& path) {
  HWND list = liveList();
  if (list) SendMessageA(list, LB_RESETCONTENT, 0, 0);
  gLyrics.clear();
  if (!readLyricsFile(path)) {
    showCantOpen(list);
    return;
  }
  if (list) fillList(list);
}

void askForFilename(HWND player, const char* title) {
  HINSTANCE instance = gModule.dllInstance;
  MessageBoxW(player, text(instance, IDS_NO_FILENAME).c_str(), widened(title).c_str(), MB_OK);
}

void titleChanged(VisModule* module, const char* title, std::size_t length) {
  std::string path;
  switch (songtext::actionForTitle(title, length, gLyricsExtension, &path)) {
    case songtext::TitleAction::LoadLyrics:
      loadLyrics(path);
      break;
    case songtext::TitleAction::AskForFilename:
      askForFilename(module->parentWindow, title);
      break;
    case songtext::TitleAction::Nothing:
      break;
  }
}

void followSong(VisModule* module) {
  LRESULT position = SendMessageA(module->parentWindow, WM_USER, 0, kQueryPosition);
  int row = songtext::followPosition(static_cast<int32_t>(position), &gLastSecond,
                                     gLyrics.timeTable, gLyrics.timeCount);
  if (row < 0) return;
  HWND list = liveList();
  if (list) SendMessageA(list, LB_SETCURSEL, row, 0);
}

// ---- the configuration dialog ----

const struct {
  int control;
  UINT text;
} kDialogTexts[] = {
    {IDOK, IDS_OK},
    {IDCANCEL, IDS_CANCEL},
    {IDC_CREDITS, IDS_CREDITS},
    {IDC_FILE_GROUP, IDS_FILE_GROUP},
    {IDC_EXTENSION_LABEL, IDS_EXTENSION_LABEL},
    {IDC_USER_PATH_CHECK, IDS_USER_PATH},
    {IDC_AUTO_RESIZE, IDS_AUTO_RESIZE},
};

void initDialog(HWND dialog) {
  SetDlgItemTextA(dialog, IDC_EXTENSION, gLyricsExtension.c_str());
  CheckDlgButton(dialog, IDC_AUTO_RESIZE, gAutoResize ? BST_CHECKED : BST_UNCHECKED);
  if (!gChineseTexts) return;
  for (const auto& t : kDialogTexts)
    SetDlgItemTextW(dialog, t.control, text(gModule.dllInstance, t.text).c_str());
}

void takeDialogValues(HWND dialog) {
  gAutoResize = IsDlgButtonChecked(dialog, IDC_AUTO_RESIZE) == BST_CHECKED ? 1 : 0;
  char extension[4] = "";   // at most 3 characters are taken
  GetDlgItemTextA(dialog, IDC_EXTENSION, extension, sizeof extension);
  gLyricsExtension = songtext::lyricsExtensionFrom(extension);
}

INT_PTR CALLBACK configProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      initDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          takeDialogValues(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- the module ----

int configure(VisModule* module) {
  gModule.dllInstance = module->dllInstance;
  decideLanguage();
  readSettings(module->dllInstance);
  // The wide call keeps the dialog's Unicode texts whatever the code page.
  INT_PTR result = DialogBoxParamW(module->dllInstance, MAKEINTRESOURCEW(IDD_CONFIG),
                                   module->parentWindow, configProcedure, 0);
  writeSettings(module->dllInstance);
  return static_cast<int>(result);
}

int init(VisModule* module) {
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  gScreenWidth = desktop.right;
  gScreenHeight = desktop.bottom;
  decideLanguage();
  readSettings(module->dllInstance);
  // A new run starts from no title, so its first render loads the lyrics
  // even when the song is the one of the last run.
  gLastTitle[0] = '\0';
  gLastSecond = 0;
  gLyrics.clear();

  // A Unicode list, so that the Chinese error row shows on any system; the
  // lyrics rows go in through the ANSI calls, in the system's code page.
  gList = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW, L"LISTBOX",
                          kWindowTitle, WS_VSCROLL | WS_HSCROLL | WS_SYSMENU | WS_SIZEBOX,
                          gScreenX, gScreenY, kListSize, kListSize, module->parentWindow,
                          NULL, module->dllInstance, NULL);
  if (!gList) {
    MessageBoxW(module->parentWindow, text(module->dllInstance, IDS_ERROR_CREATING).c_str(),
                kErrorCaption, MB_OK);
    return 1;
  }
  gListThread = GetCurrentThreadId();
  visFitClientSize(gList, kListSize, kListSize);
  ShowWindow(gList, SW_SHOWNORMAL);
  return 0;
}

int render(VisModule* module) {
  char title[songtext::kTitleLimit + 1];
  LRESULT copied = SendMessageA(module->parentWindow, WM_GETTEXT, sizeof title, (LPARAM)title);
  std::size_t length = copied > 0 ? static_cast<std::size_t>(copied) : 0;
  if (length > songtext::kTitleLimit) length = songtext::kTitleLimit;
  title[length] = '\0';
  if (std::strcmp(title, gLastTitle) != 0) {
    std::memcpy(gLastTitle, title, length + 1);
    titleChanged(module, title, length);
    return 0;
  }
  followSong(module);
  return 0;
}

int quit(VisModule* module) {
  HWND list = liveList();
  if (list) {
    RECT r;
    GetWindowRect(list, &r);
    songtext::ScreenPoint saved = songtext::positionToSave(
        r.left, r.top, r.right, r.bottom, gScreenWidth, gScreenHeight, gAutoResize != 0);
    gScreenX = saved.x;
    gScreenY = saved.y;
  }
  // A list the user closed keeps the position read at init.
  writeSettings(module->dllInstance);
  if (list) DestroyWindow(list);
  gList = NULL;
  gLyrics.clear();
  std::string().swap(gLyrics.text);
  std::vector<uint32_t>().swap(gLyrics.rowStart);
  return 0;
}

}  // namespace

TUNAVO_VIS_EXPORT VisHeader* tunavoVisGetHeader(void) { return &gHeader; }
