// swapster: switches the texture set of the dancing-can add-on. The main
// window holds the choice list and the Apply and Quit buttons; the About
// window is modeless and only hidden by "Ok". All file work goes through
// apply_plan, which never leaves the add-on without its pictures.
#include <windows.h>

#include <string>

#include "apply_plan.h"
#include "main_layout.h"
#include "resource.h"
#include "texture_sets.h"
#include "win32_files.h"

namespace {

const char kClassName[] = "Swapster";
const char kStartTitle[] = "Swapster ";
const char kTitlePrefix[] = "Swapster - ";
const char kFrameCaption[] = "Select A Copyright Infringement ";
const char kMessageCaption[] = "Swapster";
// The editor opens the notes from the current folder. Tests put a stand-in
// notepad.exe there, which the platform's search finds before the system's.
const char kDetailsCommand[] = "notepad readme.nfo";

// Everything the program creates, in the order startUp creates it; shutDown
// releases it in reverse.
struct Program {
  HINSTANCE instance = NULL;
  ATOM windowClass = 0;
  HWND main = NULL;
  HWND frame = NULL, choices = NULL, applyButton = NULL, quitButton = NULL;
  HWND about = NULL;  // made at the first Help > About, destroyed with the main window
} g;

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK aboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

std::string windowText(HWND window) {
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, &text[0], (int)text.size()));
  return text;
}

void setTitle(const std::string& choice) {
  SetWindowTextA(g.main, (kTitlePrefix + choice).c_str());
}

// ---- applying a set ----

void reportFailure(const swapster::ApplyResult& result, const std::string& choice) {
  const std::string text = swapster::failureMessage(result, choice, swapster::errorText(result.error),
                                                    swapster::currentFolder());
  MessageBoxA(g.main, text.c_str(), kMessageCaption, MB_OK | MB_ICONEXCLAMATION);
}

void applyCopies(const std::vector<swapster::FileCopy>& copies, const std::string& choice) {
  if (copies.empty()) return;  // text that names no set does nothing
  swapster::Win32Files files;
  const swapster::ApplyResult result = swapster::carryOut(copies, files);
  if (!result.ok()) reportFailure(result, choice);
}

// The Apply button and File > Apply.
void onApply() {
  const std::string text = windowText(g.choices);
  applyCopies(swapster::planApply(text), text);
}

void resetToFirstSet() {
  applyCopies(swapster::planSet(0), swapster::kTextureSets[0].choice);
}

// A choice picked from the list: only the title follows it. The edit field
// still shows the previous text at this point, so the list gives the text.
void onChoicePicked() {
  const LRESULT picked = SendMessageA(g.choices, CB_GETCURSEL, 0, 0);
  if (picked == CB_ERR) return;
  std::string text(SendMessageA(g.choices, CB_GETLBTEXTLEN, picked, 0) + 1, '\0');
  const LRESULT length = SendMessageA(g.choices, CB_GETLBTEXT, picked, (LPARAM)&text[0]);
  if (length == CB_ERR) return;
  text.resize(length);
  setTitle(text);
}

// ---- the About window ----

void showAbout() {
  if (!g.about) g.about = CreateDialogParamA(g.instance, MAKEINTRESOURCEA(IDD_ABOUT), g.main, aboutProcedure, 0);
  if (!g.about) return;
  ShowWindow(g.about, SW_SHOW);
  SetForegroundWindow(g.about);
}

void hideAbout() { ShowWindow(g.about, SW_HIDE); }

void startDetails() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;  // a normal window that takes the focus
  PROCESS_INFORMATION process = {};
  char commandLine[sizeof kDetailsCommand];
  lstrcpyA(commandLine, kDetailsCommand);  // CreateProcess may write into it
  // No application name: the platform looks "notepad" up as a user's
  // command would be. The editor's fate is not ours to follow.
  if (CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

INT_PTR onAboutCommand(WORD id) {
  switch (id) {
    case IDOK:
    case IDCANCEL:  // Escape and the close box hide it as "Ok" does
      hideAbout();
      return TRUE;
    case IDC_DETAILS:
      startDetails();
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK aboutProcedure(HWND, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;  // focus to "Ok"
    case WM_COMMAND:
      return onAboutCommand(LOWORD(wParam));
  }
  return FALSE;
}

// ---- the main window ----

HWND createControl(HWND parent, const char* className, const char* text, DWORD style, const swapster::Box& box,
                   int height, int id) {
  HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, box.x, box.y, box.w, height,
                                 parent, (HMENU)(INT_PTR)id, g.instance, NULL);
  SendMessageA(control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
  return control;
}

// The controls, in tab order after the frame, and the list's four choices.
BOOL onCreate(HWND window) {
  g.main = window;
  RECT client;
  GetClientRect(window, &client);
  const swapster::MainLayout l = swapster::layoutMain(client.right, client.bottom);
  g.frame = createControl(window, "BUTTON", kFrameCaption, BS_GROUPBOX, l.frame, l.frame.h, IDC_FRAME);
  g.choices = createControl(window, "COMBOBOX", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP,
                            l.choices, l.choicesDrop, IDC_CHOICES);
  g.applyButton = createControl(window, "BUTTON", "Apply", BS_PUSHBUTTON | WS_TABSTOP, l.apply, l.apply.h, IDC_APPLY);
  g.quitButton = createControl(window, "BUTTON", "Quit", BS_PUSHBUTTON | WS_TABSTOP, l.quit, l.quit.h, IDC_QUIT);
  if (!g.choices || !g.applyButton || !g.quitButton || !g.frame) return FALSE;

  for (const swapster::TextureSet& set : swapster::kTextureSets) {
    SendMessageA(g.choices, CB_ADDSTRING, 0, (LPARAM)set.choice);
  }
  SetWindowTextA(g.choices, swapster::kTextureSets[0].choice);
  return TRUE;
}

void onCommand(WORD id, WORD code) {
  switch (id) {
    case IDC_APPLY:  // BN_CLICKED and a menu's code are both 0
    case IDM_APPLY:
      if (code == 0) onApply();
      break;
    case IDC_QUIT:
    case IDM_QUIT:
      if (code == 0) DestroyWindow(g.main);  // ends the program at once
      break;
    case IDM_ABOUT:
      showAbout();
      break;
    case IDC_CHOICES:
      if (code == CBN_SELCHANGE) onChoicePicked();
      break;
  }
}

void onDestroy() {
  // Owned by the main window, the About window would go with it anyway;
  // destroyed here so that nothing refers to it afterwards.
  if (g.about) DestroyWindow(g.about);
  g.about = NULL;
  g.frame = g.choices = g.applyButton = g.quitButton = NULL;
  g.main = NULL;
  PostQuitMessage(0);
}

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(window) ? 0 : -1;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- start and end ----

bool startUp(HINSTANCE instance, int show) {
  g.instance = instance;
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = mainProcedure;
  windowClass.hInstance = instance;
  // Shared resource handles: the system frees them with the program.
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SWAPSTER));
  windowClass.hIconSm = (HICON)LoadImageA(instance, MAKEINTRESOURCEA(IDI_SWAPSTER), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MENU);  // destroyed with the window
  windowClass.lpszClassName = kClassName;
  g.windowClass = RegisterClassExA(&windowClass);
  if (!g.windowClass) return false;

  HDC screen = GetDC(NULL);
  const swapster::Box place = swapster::mainWindowBox(GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(NULL, screen);
  // A fixed single border with a minimise box and no maximise box.
  CreateWindowExA(0, kClassName, kStartTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, place.x,
                  place.y, place.w, place.h, NULL, NULL, instance, NULL);
  if (!g.main) return false;

  setTitle(windowText(g.choices));
  ShowWindow(g.main, show);
  UpdateWindow(g.main);
  // After the window shows, so that a message about a missing picture has
  // its owner on screen.
  resetToFirstSet();
  return true;
}

int runMessageLoop() {
  MSG message;
  BOOL got;
  while ((got = GetMessageA(&message, NULL, 0, 0)) != 0 && got != -1) {
    if (g.about && IsDialogMessageA(g.about, &message)) continue;
    if (g.main && IsDialogMessageA(g.main, &message)) continue;  // Tab between the controls
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return got == -1 ? 1 : (int)message.wParam;
}

void shutDown() {
  if (g.main) DestroyWindow(g.main);
  if (g.windowClass) UnregisterClassA(kClassName, g.instance);
  g.windowClass = 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const int code = startUp(instance, show) ? runMessageLoop() : 1;
  shutDown();
  return code;
}
