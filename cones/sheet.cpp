// The property sheet of every module, the pattern its pages follow, the
// General VU Meter page, and the swatches and colour chooser of the module
// pages.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "colours.h"
#include "resource.h"
#include "settings.h"
#include "speaker.h"

namespace {

const int kSwatchWidth = 30, kSwatchHeight = 20;

PROPSHEETPAGEA pageRecord(HINSTANCE instance, int id, DLGPROC procedure, Speaker* speaker) {
  PROPSHEETPAGEA page = {};
  page.dwSize = sizeof page;  // not the 32-bit number: the x86_64 twin's is larger
  page.dwFlags = 0;
  page.hInstance = instance;
  page.pszTemplate = MAKEINTRESOURCEA(id);
  page.pfnDlgProc = procedure;
  page.lParam = reinterpret_cast<LPARAM>(speaker);
  return page;
}

int trackbarPosition(HWND page, int id) {
  return (int)SendDlgItemMessageA(page, id, TBM_GETPOS, 0, 0);
}

void setTrackbar(HWND page, int id, int low, int high, int position) {
  SendDlgItemMessageA(page, id, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  SendDlgItemMessageA(page, id, TBM_SETPOS, TRUE, position);
}

INT_PTR openGeneralPage(HWND page, LPARAM pageRecord) {
  Speaker* s = attachPage(page, pageRecord);
  setTrackbar(page, IDC_FALLOFF, 0, 25, s->fallOff());
  setTrackbar(page, IDC_AMPLITUDE, 0, 100, s->amplitude());
  SendDlgItemMessageA(page, IDC_AMPLITUDE, TBM_SETTICFREQ, 4, 0);
  CheckRadioButton(page, IDC_LINEAR, IDC_LOGARITHMIC, s->log() == 0 ? IDC_LINEAR : IDC_LOGARITHMIC);
  return TRUE;
}

INT_PTR generalScrolled(HWND page) {
  // Either trackbar moved: both are read, and a running module draws with
  // them from its next frame.
  if (Speaker* s = pageSpeaker(page)) {
    s->setMeter(trackbarPosition(page, IDC_FALLOFF), trackbarPosition(page, IDC_AMPLITUDE));
  }
  return TRUE;
}

INT_PTR generalCommand(HWND page, WPARAM wParam) {
  Speaker* s = pageSpeaker(page);
  if (!s || HIWORD(wParam) != BN_CLICKED) return TRUE;
  if (LOWORD(wParam) == IDC_LINEAR) s->setLog(0);
  if (LOWORD(wParam) == IDC_LOGARITHMIC) s->setLog(1);
  return TRUE;
}

}  // namespace

int Speaker::configure(VisModule* r) {
  (void)r;  // always this module's own record
  InitCommonControls();
  HWND open = sheet_;
  if (IsWindow(open)) {
    SetForegroundWindow(open);
    return 0;
  }
  bool modeless = running_ != 0;
  PROPSHEETPAGEA pages[2];
  UINT count = 0;
  if (traits_.ownPage) {
    pages[count++] = pageRecord(record_.dllInstance, traits_.ownPage, traits_.ownPageProcedure, this);
  }
  pages[count++] = pageRecord(record_.dllInstance, IDD_GENERAL, generalPageProcedure, this);

  PROPSHEETHEADERA header = {};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPTITLE | PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | (modeless ? PSH_MODELESS : 0);
  {
    Lock lock(this);
    header.hwndParent = modeless && host_ ? host_ : record_.parentWindow;
  }
  header.hInstance = record_.dllInstance;
  header.pszCaption = kConesLibrary;
  header.nPages = count;
  header.nStartPage = 0;
  header.ppsp = pages;
  sheetModeless_ = modeless;
  // Modal while the module is stopped: returns once the sheet has closed.
  // Modeless while it runs: returns the new sheet at once.
  INT_PTR result = PropertySheetA(&header);
  if (modeless && result > 0) {
    sheet_ = reinterpret_cast<HWND>(result);
    ShowWindow(sheet_, SW_SHOW);
  }
  return (int)result;
}

// ---- the page pattern

Speaker* pageSpeaker(HWND page) {
  return reinterpret_cast<Speaker*>(GetWindowLongPtrA(page, DWLP_USER));
}

Speaker* attachPage(HWND page, LPARAM pageRecord) {
  Speaker* s = reinterpret_cast<Speaker*>(reinterpret_cast<PROPSHEETPAGEA*>(pageRecord)->lParam);
  SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
  // A stopped module's sheet reads the file once, when its first page opens:
  // a page opened later would otherwise take back what the first one set.
  if (s->pageOpened(page) && !s->running()) s->readSettings();
  return s;
}

INT_PTR pageNotified(HWND page, LPARAM header) {
  UINT code = reinterpret_cast<const NMHDR*>(header)->code;
  if (code != (UINT)PSN_APPLY && code != (UINT)PSN_RESET) return FALSE;
  // OK or Cancel. A running module's sheet is modeless and closed by us, but
  // not from inside the notification: the sheet goes on using itself after
  // it returns.
  Speaker* s = pageSpeaker(page);
  if (s && s->running()) PostMessageA(page, kCloseSheetMessage, 0, 0);
  SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

INT_PTR pageDestroyed(HWND page) {
  if (Speaker* s = pageSpeaker(page)) s->pageClosed();
  return TRUE;
}

INT_PTR pageClosesSheet(HWND page) {
  if (Speaker* s = pageSpeaker(page)) s->closeSheetFrom(page);
  return TRUE;
}

INT_PTR CALLBACK generalPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return openGeneralPage(page, lParam);
    case WM_NOTIFY:
      return pageNotified(page, lParam);
    case WM_HSCROLL:
      return generalScrolled(page);
    case WM_COMMAND:
      return generalCommand(page, wParam);
    case WM_DESTROY:
      return pageDestroyed(page);
    case kCloseSheetMessage:
      return pageClosesSheet(page);
  }
  return FALSE;
}

// ---- swatches and colours

void fillSwatch(HBITMAP swatch, COLORREF colour) {
  HDC dc = CreateCompatibleDC(NULL);
  if (!dc) return;
  HGDIOBJ oldBitmap = SelectObject(dc, swatch);
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 0, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Rectangle(dc, 0, 0, kSwatchWidth, kSwatchHeight);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
}

HBITMAP makeSwatch(COLORREF colour) {
  HDC screen = GetDC(NULL);
  HBITMAP swatch = CreateCompatibleBitmap(screen, kSwatchWidth, kSwatchHeight);
  ReleaseDC(NULL, screen);
  if (swatch) fillSwatch(swatch, colour);
  return swatch;
}

void setControlImage(HWND page, int id, HBITMAP bitmap) {
  HBITMAP previous = reinterpret_cast<HBITMAP>(
      SendDlgItemMessageA(page, id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  if (previous && previous != bitmap) DeleteObject(previous);
}

HBITMAP controlImage(HWND page, int id) {
  return reinterpret_cast<HBITMAP>(SendDlgItemMessageA(page, id, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

void deleteControlImage(HWND page, int id) {
  HBITMAP image = controlImage(page, id);
  SendDlgItemMessageA(page, id, STM_SETIMAGE, IMAGE_BITMAP, 0);
  if (image) DeleteObject(image);
}

COLORREF chooseColour(Speaker* speaker, COLORREF initial) {
  CHOOSECOLORA choice = {};
  choice.lStructSize = sizeof choice;  // not the 32-bit 36: the x86_64 twin's is larger
  choice.hwndOwner = NULL;
  choice.rgbResult = initial;
  choice.lpCustColors = speaker->customColours();
  choice.Flags = CC_RGBINIT | CC_FULLOPEN;
  return ChooseColorA(&choice) ? choice.rgbResult : initial;
}

COLORREF readColour(HINSTANCE library, const char* section, const char* role, COLORREF fallback) {
  Rgb d = colourFromValue(fallback);
  const int defaults[3] = {d.red, d.green, d.blue};
  int values[3];
  for (int c = 0; c < 3; ++c) {
    char key[32];
    colourKey(key, sizeof key, c, role);
    values[c] = settingsReadInt(library, section, key, defaults[c]);
  }
  return colourValue(colourFromComponents(values[0], values[1], values[2], d));
}

void writeColour(HINSTANCE library, const char* section, const char* role, COLORREF colour) {
  Rgb c = colourFromValue(colour);
  const int values[3] = {c.red, c.green, c.blue};
  for (int i = 0; i < 3; ++i) {
    char key[32];
    colourKey(key, sizeof key, i, role);
    settingsWriteInt(library, section, key, values[i]);
  }
}
