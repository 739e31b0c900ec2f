// plexor's main window (the chain list with its on/off boxes), the Add
// Plug-in dialog and the About dialog, all on plexor's window thread.
#include <windowsx.h>

#include "plexor.h"
#include "resource.h"

namespace {

const int kRowHeight = 13;
// The box is drawn from 6 to 16 pixels in, and the text starts where this zone ends.
const int kBoxZone = 22;   // a click this far into a row switches it
const int kBoxSize = 11;

// The row whose box the last left-button press hit, switched once the list
// has handled the press (and so selected the row); -1 when none.
int gClickedBox = -1;
// The space key arrives as a key-to-item message, as a character-to-item
// message, or as both; it switches the row once per press.
bool gSpaceTaken;
// The cells lie side by side, kBoxSize wide: empty first, ticked second. NULL when the bitmap did
// not load; rows are then drawn without a box.
HBITMAP gBoxes;

int selectedRow() { return (int)SendMessageA(gChainList, LB_GETCURSEL, 0, 0); }

// ---- the Add Plug-in dialog ------------------------------------------------

void showModulesOf(HWND dialog, int line) {
  HWND modules = GetDlgItem(dialog, IDC_MODULES);
  SendMessageA(modules, CB_RESETCONTENT, 0, 0);
  char text[kFileNameMax + 1] = {};
  HWND libraries = GetDlgItem(dialog, IDC_LIBRARIES);
  // A line of 255 characters still fits with its NUL. CB_ERR is negative and passes here, but the
  // next call then fails and returns.
  if (SendMessageA(libraries, CB_GETLBTEXTLEN, line, 0) >= (LRESULT)sizeof text) return;
  if (SendMessageA(libraries, CB_GETLBTEXT, line, (LPARAM)text) == CB_ERR) return;
  for (const std::string& name : listModules(text))
    SendMessageA(modules, CB_ADDSTRING, 0, (LPARAM)name.c_str());
  SendMessageA(modules, CB_SETCURSEL, 0, 0);
  // Setting the selection by message sends no CBN_SELCHANGE, so the module is prepared here. With
  // an empty list the index passed is CB_ERR, -1.
  preparePending((int)SendMessageA(modules, CB_GETCURSEL, 0, 0));
}

void initAddDialog(HWND dialog) {
  releasePending();
  HWND libraries = GetDlgItem(dialog, IDC_LIBRARIES);
  std::vector<std::string> lines = listLibraries();
  for (const std::string& line : lines) SendMessageA(libraries, CB_ADDSTRING, 0, (LPARAM)line.c_str());
  if (lines.empty()) return;
  SendMessageA(libraries, CB_SETCURSEL, 0, 0);
  showModulesOf(dialog, 0);
}

void configurePending(HWND dialog) {
  DspModule* module = gPending.module;
  if (!module || !module->configure) return;
  // The dialog is the parent only during this call, so that the module's own window opens over it;
  // afterwards the main window is the parent again, as this dialog will be gone.
  module->parentWindow = dialog;
  module->configure(module);
  module->parentWindow = gMainWindow;
}

void addDialogCommand(HWND dialog, int id, int code) {
  if (id == IDC_LIBRARIES && code == CBN_SELCHANGE) {
    showModulesOf(dialog, (int)SendDlgItemMessageA(dialog, IDC_LIBRARIES, CB_GETCURSEL, 0, 0));
  } else if (id == IDC_MODULES && code == CBN_SELCHANGE) {
    preparePending((int)SendDlgItemMessageA(dialog, IDC_MODULES, CB_GETCURSEL, 0, 0));
  } else if (id == IDC_CONFIGURE_PENDING) {
    configurePending(dialog);
  } else if (id == IDC_CONFIGURE) {
    // The accepting button. The pending module stays held, and the result 1 tells openAddDialog()
    // to add it.
    gPending.enabled = 1;
    EndDialog(dialog, 1);
  } else if (id == IDC_CANCEL || id == IDCANCEL) {
    releasePending();
    EndDialog(dialog, 0);
  }
}

INT_PTR CALLBACK addDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      initAddDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      addDialogCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDC_ABOUT_OK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// ---- the main window -------------------------------------------------------

void initMainWindow(HWND window) {
  gMainWindow = window;
  gChainList = GetDlgItem(window, IDC_CHAIN_LIST);
  HMENU menu = GetSystemMenu(window, FALSE);
  // Deleted by position, so it must come before the deletions below, which would shift the
  // positions. Move and Minimize stay in the menu.
  DeleteMenu(menu, 5, MF_BYPOSITION);  // the separator above Close
  for (UINT command : {SC_RESTORE, SC_SIZE, SC_MAXIMIZE, SC_CLOSE})
    DeleteMenu(menu, command, MF_BYCOMMAND);
  gClickedBox = -1;
  gSpaceTaken = false;
  gBoxes = LoadBitmapA(gPlexorInstance, MAKEINTRESOURCEA(IDB_CHECKBOXES));
  SendMessageA(gChainList, LB_RESETCONTENT, 0, 0);
  // Comes last, when the window globals are set and the list is empty.
  restoreChain();
}

// The window's picture statics load their bitmaps from the template
// themselves, and not every system frees them with the control: taken back
// here, they go with the window that plexor makes at every init.
void releasePictures(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[16];
    if (!GetClassNameA(child, name, sizeof name) || lstrcmpiA(name, "Static") != 0) continue;
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) continue;
    HGDIOBJ picture = (HGDIOBJ)SendMessageA(child, STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (picture) DeleteObject(picture);
  }
}

void destroyMainWindow(HWND window) {
  releasePictures(window);
  if (gBoxes) DeleteObject(gBoxes);
  gBoxes = NULL;
}

void openAddDialog(HWND window) {
  INT_PTR ended = DialogBoxParamA(gPlexorInstance, MAKEINTRESOURCEA(IDD_ADD), window,
                                  addDialogProc, 0);
  // A dialog ended by plexor's quit adds nothing: the chain is being saved.
  if (ended == 1 && !gQuitting) addPending();
  else releasePending();
}

void mainCommand(HWND window, int id, int code) {
  switch (id) {
    case IDC_ADD:
      openAddDialog(window);
      break;
    case IDC_CONFIGURE:
      configureRow(selectedRow());
      break;
    case IDC_CHAIN_LIST:
      if (code == LBN_DBLCLK) configureRow(selectedRow());
      break;
    case IDC_REMOVE:
      removeRow(selectedRow());
      break;
    case IDC_ABOUT:
      DialogBoxParamA(gPlexorInstance, MAKEINTRESOURCEA(IDD_ABOUT), window, aboutDialogProc, 0);
      break;
  }
}

// Other scroll codes, such as the SB_ENDSCROLL that ends a click, are ignored, so they cannot move
// the row again.
void moveCommand(int code) {
  if (code == SB_LINEUP) moveRow(selectedRow(), -1);
  else if (code == SB_LINEDOWN) moveRow(selectedRow(), +1);
}

// Windows asks for the height of a fixed-height owner-drawn list before WM_INITDIALOG, so this
// must not rely on anything initMainWindow() sets.
void measureRow(MEASUREITEMSTRUCT* measure) { measure->itemHeight = kRowHeight; }

// Drawing only shows the row: switching happens where the key or the click
// is taken, so a platform that redraws rows at other moments cannot switch one.
void drawRow(const DRAWITEMSTRUCT* draw) {
  // An empty list sends item -1. Changes of focus alone are skipped, as no focus frame is drawn.
  if (draw->itemID == (UINT)-1 || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  bool selected = (draw->itemState & ODS_SELECTED) != 0;
  COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  HDC dc = draw->hDC;
  RECT row = draw->rcItem;
  COLORREF oldBack = SetBkColor(dc, back);
  COLORREF oldText = SetTextColor(dc, fore);
  // Draws no text: ETO_OPAQUE fills the whole row with the background colour, wiping what was
  // there before.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &row, NULL, 0, NULL);
  if (gBoxes) {
    HDC boxes = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(boxes, gBoxes);
    // The item data is the row's on/off value, so it has to follow the entry's for the right cell
    // to show.
    int cell = draw->itemData ? kBoxSize : 0;
    BitBlt(dc, row.left + 6, row.top + 1, kBoxSize, kBoxSize, boxes, cell, 0, SRCCOPY);
    SelectObject(boxes, old);
    DeleteDC(boxes);
  }
  char text[kFileNameMax + 1] = {};
  if (SendMessageA(draw->hwndItem, LB_GETTEXTLEN, draw->itemID, 0) < (LRESULT)sizeof text)
    SendMessageA(draw->hwndItem, LB_GETTEXT, draw->itemID, (LPARAM)text);
  RECT textRect = row;
  textRect.left += kBoxZone;
  // DT_NOPREFIX shows an "&" in a description as it is instead of underlining the next letter.
  DrawTextA(dc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The device context is the list's, so its colours are put back.
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

// -2: the key is taken and the list does nothing more; -1: default handling.
LRESULT keyToItem(bool isSpace, bool fromCharacter) {
  if (!isSpace) {
    gSpaceTaken = false;
    return -1;
  }
  if (fromCharacter && gSpaceTaken) {
    gSpaceTaken = false;
    return -2;
  }
  gSpaceTaken = !fromCharacter;
  toggleRow(selectedRow());
  return -2;
}

}  // namespace

// Has to see the press before the list does, and afterListClick() the same message after it. Each
// new message first forgets the last hit.
void noteListClick(const MSG& message) {
  gClickedBox = -1;
  if (message.message != WM_LBUTTONDOWN || message.hwnd != gChainList) return;
  int x = (int)(unsigned short)LOWORD(message.lParam);
  int y = (int)(unsigned short)HIWORD(message.lParam);
  // The list answers with the nearest row even for a point outside, hence the test of the high
  // word.
  LRESULT hit = SendMessageA(gChainList, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
  int row = (int)LOWORD(hit);
  if (HIWORD(hit) != 0) return;  // below the last row
  RECT rect;
  if (SendMessageA(gChainList, LB_GETITEMRECT, row, (LPARAM)&rect) == LB_ERR) return;
  // Narrows the row to its box zone. PtInRect leaves out the right edge, so with the row starting
  // at 0, x from 0 to 21 hits and 22 does not.
  rect.right = rect.left + kBoxZone;
  POINT point = {x, y};
  if (PtInRect(&rect, point)) gClickedBox = row;
}

void afterListClick(const MSG& message) {
  if (message.message != WM_LBUTTONDOWN || gClickedBox < 0) return;
  int row = gClickedBox;
  gClickedBox = -1;
  // A press that did not end with this row selected switches nothing. A double-click's second
  // press arrives as another message, so it does not switch the row back.
  if (selectedRow() == row) toggleRow(row);
}

INT_PTR CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initMainWindow(window);
      return TRUE;
    case WM_DESTROY:
      destroyMainWindow(window);
      return FALSE;
    case WM_COMMAND:
      mainCommand(window, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_VSCROLL:
      moveCommand(LOWORD(wParam));
      return TRUE;
    case WM_MEASUREITEM:
      measureRow((MEASUREITEMSTRUCT*)lParam);
      return TRUE;
    case WM_DRAWITEM:
      drawRow((const DRAWITEMSTRUCT*)lParam);
      return TRUE;
    case WM_VKEYTOITEM:
      return (INT_PTR)keyToItem(LOWORD(wParam) == VK_SPACE, false);
    case WM_CHARTOITEM:
      return (INT_PTR)keyToItem(LOWORD(wParam) == ' ', true);
  }
  return FALSE;
}
