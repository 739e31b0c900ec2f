// "Analog": the meter level of each channel as a bar painted with a colour
// gradient from one of four colour schemes; a left click steps the scheme.
// The scheme colours live only in plugin.ini; the gradients are drawn from
// them at set-up and after a colour is chosen, so frames only copy.
#include <stdio.h>

#include <initializer_list>

#include "colours.h"
#include "modules.h"
#include "resource.h"
#include "settings.h"

namespace {

// Declared ahead because kTraits stores its address, while its body needs the class and page
// functions defined further down.
INT_PTR CALLBACK analogPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

const SpeakerTraits kTraits = {
    "Analog",
    "Analog Speakers",
    "Displays the volume level of the lower frequencies.",
    "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown.",
    "An error was encountered trying to set a hook to capture Tunavos Messages.\n\nThe plugin will "
    "shutdown.",
    "An error was encounted trying to setting up display\n\nThe plugin will shutdown.",
    6,
    SideShape::Standard,
    false,
    IDD_ANALOG,
    analogPageProcedure,
};

// Start is the colour at the bottom of the tall gradient and at the left of the strip gradient;
// Finish is at the opposite end.
enum class Role { Start, Finish };

COLORREF colorref(Rgb c) { return RGB(c.red, c.green, c.blue); }

void fillBand(HDC dc, int left, int top, int right, int bottom, Rgb colour) {
  HBRUSH brush = CreateSolidBrush(colorref(colour));
  // FillRect leaves out the right and bottom edges, so a band can end at the coordinate where the
  // next begins without overlap.
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// `top` in the first band, moving towards `bottom` by (bottom - top) div 30.
void verticalGradient(HDC dc, Rgb top, Rgb bottom, int width, int height) {
  GradientBands bands = verticalBands(height);
  for (int k = 0; k < bands.count; ++k) {
    fillBand(dc, 0, k * bands.size, width, k * bands.size + bands.size,
             gradientBandColour(top, bottom, kVerticalSteps, k));
  }
}

void horizontalGradient(HDC dc, Rgb left, Rgb right, int width, int height) {
  GradientBands bands = horizontalBands(width);
  for (int k = 0; k < bands.count; ++k) {
    fillBand(dc, k * bands.size, 0, k * bands.size + bands.size, height,
             gradientBandColour(left, right, kHorizontalSteps, k));
  }
}

// Draws into `bitmap` through a context of its own.
template <typename Draw>
void drawInto(HBITMAP bitmap, Draw draw) {
  // A bitmap can be selected into one context at a time, so `bitmap` must not be selected
  // elsewhere during the call. If no context can be made, the bitmap keeps its old contents.
  HDC dc = CreateCompatibleDC(NULL);
  if (!dc) return;
  HGDIOBJ original = SelectObject(dc, bitmap);
  draw(dc);
  // Puts the context's own bitmap back first, which frees the drawn one to be selected or deleted
  // by its owner.
  SelectObject(dc, original);
  DeleteDC(dc);
}

// Keeps the gradients of all schemes ready in bitmaps and selects the active one into gradient_,
// so a change of scheme or shape is a reselect and a repaint. Colour changes take a longer path:
// setSchemeColour() stores the colour, then schemeChanged() redraws the bitmaps from the stored
// values.
class Analog : public Speaker {
 public:
  Analog() : Speaker(kTraits, EntriesOf<kAnalogIndex>::entries()) {}

  // Scheme colours, always from the file.
  Rgb schemeColour(int scheme, Role role);
  void setSchemeColour(int scheme, Role role, Rgb colour);
  // The tall gradient of a scheme in a 35 x 95 bitmap (the page's swatch).
  void drawSwatch(HBITMAP swatch, int scheme);
  int colourFade();
  void setColourFade(int fade);
  // A scheme's colour changed: a running module draws its gradients again.
  void schemeChanged(int scheme);

 protected:
  void readOwnSettings() override;
  void writeSettingsAfterFallOff() override;
  bool setUp() override;
  void release() override;
  void drawFrame(const VisModule& r) override;
  void paint(HWND window, HDC dc) override;
  void followedLocked() override;
  void clicked() override;

 private:
  void drawGradients(int scheme);
  void reselect();
  void reselectAndRepaint();

  // The active scheme, used as an index into the gradient arrays, so it must stay a valid scheme
  // number. It is accessed under Lock: loading and setColourFade() pass it through settingInRange,
  // and clicked() wraps it.
  int colourFade_ = 0;
  // Memory contexts that frames copy from: the empty tall picture, the empty strip picture and the
  // active gradient.
  HDC background_ = NULL, strip_ = NULL, gradient_ = NULL;
  // The bitmaps the contexts were created with, kept so that release() can deselect ours before
  // deleting them.
  HGDIOBJ backgroundOriginal_ = NULL, stripOriginal_ = NULL, gradientOriginal_ = NULL;
  // Both shapes exist for each scheme whatever the current geometry, so a switch between tall and
  // strip needs no drawing.
  HBITMAP tallGradients_[kColourSchemes] = {}, stripGradients_[kColourSchemes] = {};
  HBITMAP tallPicture_ = NULL, stripPicture_ = NULL;
};

void schemeSection(char (&section)[64], const char* description, int scheme) {
  // Scheme 2 gives the description followed by " Color 2". Reading and writing share this name, so
  // changing the format would leave stored colours unread. A long description is cut to fit the 64
  // characters, terminator included.
  snprintf(section, sizeof section, "%s Color %d", description, scheme);
}

Rgb Analog::schemeColour(int scheme, Role role) {
  char section[64];
  schemeSection(section, description(), scheme);
  // The built-in colour of this scheme and role is the default handed to readColour.
  Rgb fallback = role == Role::Start ? analogStartDefault(scheme) : analogFinishDefault(scheme);
  return colourFromValue(readColour(instance(), section, role == Role::Start ? "Start" : "Finish",
                                    colourValue(fallback)));
}

// Stores the colour without touching the bitmaps; the caller follows with drawSwatch() for the
// page and schemeChanged() for the windows.
void Analog::setSchemeColour(int scheme, Role role, Rgb colour) {
  char section[64];
  schemeSection(section, description(), scheme);
  writeColour(instance(), section, role == Role::Start ? "Start" : "Finish", colourValue(colour));
}

void Analog::drawSwatch(HBITMAP swatch, int scheme) {
  Rgb finish = schemeColour(scheme, Role::Finish), start = schemeColour(scheme, Role::Start);
  drawInto(swatch, [&](HDC dc) {
    verticalGradient(dc, finish, start, kGradientTallWidth, kGradientTallHeight);
  });
}

void Analog::readOwnSettings() {
  // The setting is read before the lock is taken, so the lock covers just the assignment.
  int fade = settingInRange(readInt("Color Fade", 0), kColourFadeMin, kColourFadeMax, 0);
  Lock lock(this);
  colourFade_ = fade;
}

void Analog::writeSettingsAfterFallOff() { writeInt("Color Fade", colourFade()); }

int Analog::colourFade() {
  Lock lock(this);
  return colourFade_;
}

void Analog::setColourFade(int fade) {
  Lock lock(this);
  colourFade_ = settingInRange(fade, kColourFadeMin, kColourFadeMax, 0);
  // Before set-up there is no gradient context to select into. The stored value is enough then,
  // because setUp() ends with reselect().
  if (drawReady_ && running()) reselectAndRepaint();
}

void Analog::schemeChanged(int scheme) {
  Lock lock(this);
  // A module that is not running needs nothing here: setUp() reads the colours again when it draws
  // the gradients.
  if (!drawReady_ || !running()) return;
  drawGradients(scheme);
  reselectAndRepaint();
}

// Redraws both shapes of one scheme from the stored colours. It needs gradient_ and the bitmaps to
// exist, and leaves the strip bitmap selected, so callers must finish with reselect().
void Analog::drawGradients(int scheme) {
  Rgb start = schemeColour(scheme, Role::Start), finish = schemeColour(scheme, Role::Finish);
  // The bitmaps are drawn through the gradient context, which therefore
  // needs the active one selected again afterwards.
  SelectObject(gradient_, tallGradients_[scheme]);
  verticalGradient(gradient_, finish, start, kGradientTallWidth, kGradientTallHeight);
  SelectObject(gradient_, stripGradients_[scheme]);
  horizontalGradient(gradient_, start, finish, kGradientStripWidth, kGradientStripHeight);
}

void Analog::reselect() {
  HBITMAP* gradients = geometry_.tall ? tallGradients_ : stripGradients_;
  SelectObject(gradient_, gradients[colourFade_]);
}

// Takes no lock itself: setColourFade(), schemeChanged() and clicked() call it with theirs held.
void Analog::reselectAndRepaint() {
  reselect();
  repaint(window(0));
  repaint(window(1));
}

bool Analog::setUp() {
  // The bitmaps are made from the screen context because a new memory context holds a monochrome
  // bitmap, and bitmaps compatible with it would be monochrome too.
  HDC screen = GetDC(NULL);
  background_ = CreateCompatibleDC(screen);
  strip_ = CreateCompatibleDC(screen);
  gradient_ = CreateCompatibleDC(screen);
  for (HBITMAP& g : tallGradients_) g = CreateCompatibleBitmap(screen, kGradientTallWidth, kGradientTallHeight);
  for (HBITMAP& g : stripGradients_) g = CreateCompatibleBitmap(screen, kGradientStripWidth, kGradientStripHeight);
  ReleaseDC(NULL, screen);
  tallPicture_ = LoadBitmapA(instance(), MAKEINTRESOURCEA(IDB_ANALOG_TALL));
  stripPicture_ = LoadBitmapA(instance(), MAKEINTRESOURCEA(IDB_STRIP));
  // The first selection returns the context's own bitmap, which must be saved before
  // drawGradients() selects others over it.
  gradientOriginal_ = SelectObject(gradient_, tallGradients_[0]);
  for (int scheme = 0; scheme < kColourSchemes; ++scheme) drawGradients(scheme);
  backgroundOriginal_ = SelectObject(background_, tallPicture_);
  stripOriginal_ = SelectObject(strip_, stripPicture_);
  // The loop above ends with the last scheme's strip selected, whatever the stored fade and
  // geometry are.
  reselect();
  return true;
}

// Undoes setUp() in the order GDI needs: deselect our bitmaps, delete the contexts, then delete
// the bitmaps, since a bitmap still selected into a context cannot be deleted. Handles are tested
// first and cleared afterwards, so a second call finds nothing to do.
void Analog::release() {
  if (gradient_) SelectObject(gradient_, gradientOriginal_);
  if (strip_) SelectObject(strip_, stripOriginal_);
  if (background_) SelectObject(background_, backgroundOriginal_);
  for (HDC* dc : {&gradient_, &strip_, &background_}) {
    if (*dc) DeleteDC(*dc);
    *dc = NULL;
  }
  for (HBITMAP* picture : {&stripPicture_, &tallPicture_}) {
    if (*picture) DeleteObject(*picture);
    *picture = NULL;
  }
  for (int scheme = kColourSchemes - 1; scheme >= 0; --scheme) {
    for (HBITMAP* g : {&stripGradients_[scheme], &tallGradients_[scheme]}) {
      if (*g) DeleteObject(*g);
      *g = NULL;
    }
  }
  gradientOriginal_ = stripOriginal_ = backgroundOriginal_ = NULL;
}

void Analog::drawFrame(const VisModule& r) {
  float levels[2];
  meterLevels(r.spectrumData, r.channelCount, amplitude_, log_, levels);
  for (int side = 0; side < 2; ++side) {
    // The falloff works from the level of the previous frame, so previous_ is both the falling
    // state and the record of what the bar showed.
    float v = applyFalloff(levels[side], previous_[side], fallOff_);
    // The plan compares the new level with the previous one and names the part to copy: from the
    // gradient, or from the empty picture to take bar away. With plan.draw false the window is
    // left as it is.
    CopyPlan plan = geometry_.tall ? analogTallPlan(v, previous_[side], geometry_.doubled)
                                   : analogStripPlan(v, previous_[side], side == 0, geometry_.doubled);
    HWND w = window(side);
    if (w && plan.draw) {
      HDC dc = GetDC(w);
      if (dc) {
        copyPlanned(dc, plan.fromGradient ? gradient_ : geometry_.tall ? background_ : strip_, plan);
        ReleaseDC(w, dc);
      }
    }
    // Stored even when nothing was copied, so the falloff continues while a window or its context
    // is unavailable.
    previous_[side] = v;
  }
}

void Analog::paint(HWND window, HDC dc) {
  (void)window;
  // The empty picture is about to cover the bar, so the next frame has to plan from level 0; an
  // old level would count as already drawn.
  previous_[0] = previous_[1] = 0.0f;
  if (geometry_.tall) copyPicture(dc, background_, kTallWidth, kTallHeight);
  else copyPicture(dc, strip_, kStripWidth, kStripHeight);
}

// Selects the bitmap for the current shape, as geometry_.tall may have changed. Unlike
// setColourFade() it takes no lock.
void Analog::followedLocked() { reselectAndRepaint(); }

void Analog::clicked() {
  {
    Lock lock(this);
    // Steps through the schemes and returns to 0 after kColourFadeMax.
    colourFade_ = colourFade_ >= kColourFadeMax ? 0 : colourFade_ + 1;
    if (drawReady_) reselectAndRepaint();
  }
  // The inner block has released the lock by now, so the settings are written without holding it.
  writeSettings();
}

Analog gAnalog;

// The cast is valid just for pages attached to this module. A null pointer stays null through it,
// which the callers test for.
Analog* analogOf(HWND page) { return static_cast<Analog*>(pageSpeaker(page)); }

// ---- the page of dialog 122

struct SchemeControls {
  // Control ids of one scheme: its gradient picture, the buttons for the Start and Finish colours,
  // and the radio button that makes it active.
  int swatch, from, to, fade;
};
// The row number is the scheme number and also the fade value, so IDC_FADE1 stands for scheme 0.
// Reordering rows would attach buttons to other colours.
const SchemeControls kSchemeControls[kColourSchemes] = {
    {IDC_SCHEME0_SWATCH, IDC_SCHEME0_FROM, IDC_SCHEME0_TO, IDC_FADE1},
    {IDC_SCHEME1_SWATCH, IDC_SCHEME1_FROM, IDC_SCHEME1_TO, IDC_FADE2},
    {IDC_SCHEME2_SWATCH, IDC_SCHEME2_FROM, IDC_SCHEME2_TO, IDC_FADE3},
    {IDC_SCHEME3_SWATCH, IDC_SCHEME3_FROM, IDC_SCHEME3_TO, IDC_FADE4},
};

INT_PTR openAnalogPage(HWND page, LPARAM pageRecord) {
  Analog* a = static_cast<Analog*>(attachPage(page, pageRecord));
  HDC screen = GetDC(NULL);
  for (int scheme = 0; scheme < kColourSchemes; ++scheme) {
    HBITMAP swatch = CreateCompatibleBitmap(screen, kGradientTallWidth, kGradientTallHeight);
    if (swatch) a->drawSwatch(swatch, scheme);
    // The bitmap stays with the control while the page is open; closeAnalogPage() deletes it.
    setControlImage(page, kSchemeControls[scheme].swatch, swatch);
  }
  ReleaseDC(NULL, screen);
  CheckRadioButton(page, IDC_FADE1, IDC_FADE4, kSchemeControls[a->colourFade()].fade);
  return TRUE;
}

// Order matters: the colour is stored first, because both drawSwatch() and schemeChanged() read it
// back from the settings.
void chooseSchemeColour(HWND page, int scheme, Role role) {
  Analog* a = analogOf(page);
  if (!a) return;
  Rgb chosen = colourFromValue(chooseColour(a, colorref(a->schemeColour(scheme, role))));
  // Cancel leaves the initial colour, which is written back unchanged.
  a->setSchemeColour(scheme, role, chosen);
  int swatchId = kSchemeControls[scheme].swatch;
  if (HBITMAP swatch = controlImage(page, swatchId)) a->drawSwatch(swatch, scheme);
  // The swatch was redrawn inside the same bitmap, so the control has to be invalidated to show
  // the new pixels.
  RedrawWindow(GetDlgItem(page, swatchId), NULL, NULL, RDW_ERASE | RDW_INVALIDATE);
  a->schemeChanged(scheme);
}

INT_PTR analogCommand(HWND page, WPARAM wParam) {
  Analog* a = analogOf(page);
  // The high word carries the notification code and the low word the control id; anything but a
  // click counts as handled without action.
  if (!a || HIWORD(wParam) != BN_CLICKED) return TRUE;
  int id = LOWORD(wParam);
  for (int scheme = 0; scheme < kColourSchemes; ++scheme) {
    const SchemeControls& c = kSchemeControls[scheme];
    if (id == c.from) chooseSchemeColour(page, scheme, Role::Start);
    if (id == c.to) chooseSchemeColour(page, scheme, Role::Finish);
    if (id == c.fade) a->setColourFade(scheme);
  }
  return TRUE;
}

INT_PTR closeAnalogPage(HWND page) {
  for (const SchemeControls& c : kSchemeControls) deleteControlImage(page, c.swatch);
  return pageDestroyed(page);
}

INT_PTR CALLBACK analogPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return openAnalogPage(page, lParam);
    case WM_NOTIFY:
      return pageNotified(page, lParam);
    case WM_COMMAND:
      return analogCommand(page, wParam);
    case WM_DESTROY:
      return closeAnalogPage(page);
    case kCloseSheetMessage:
      return pageClosesSheet(page);
  }
  // FALSE leaves the remaining messages to the dialog manager's default handling.
  return FALSE;
}

}  // namespace

// The one name here visible to other sources; the rest sits in the unnamed namespace.
Speaker& analogSpeaker() { return gAnalog; }
