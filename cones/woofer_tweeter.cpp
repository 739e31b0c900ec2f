// "Woofer and Tweeter": the spectrum split at a chosen band ("Split", the
// crossover), the lower part as a big disc and the upper part as a small one
// on the picture of a loudspeaker cabinet. The two colours live only in
// plugin.ini and are read from there by every use.
#include "colours.h"
#include "modules.h"
#include "resource.h"

namespace {

// Shows the low and the high part of the spectrum as two discs in each side window, and runs the
// settings page for their colours and the split. For each frame, drawFrame turns the spectrum into
// levels, applies the falloff against previous_, and has drawCone repaint the discs that changed.
// The brushes, pens and cabinet picture it draws with exist from setUp until release. The page
// reaches the same object through setSplit and setConeColour, which take the lock before they
// touch the split or the paints.
INT_PTR CALLBACK wooferTweeterPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The values are positional and must keep the order of the members of SpeakerTraits. It is defined
// ahead of gWooferTweeter, whose constructor takes it.
const SpeakerTraits kTraits = {
    "Woofer and Tweeter",
    "Woofer and Tweeter",
    "Displays the lower frequencies in the big circle (Woofer), and the higher frequencies in "
    "the small circle (Tweeter).",
    "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown.",
    "An error was encountered trying to set a hook to capture Tunavos Messages.\n\nThe plugin will "
    "shutdown.",
    "An error was encounted trying to setting up display\n\nThe plugin will shutdown.",
    10,
    SideShape::Standard,
    true,
    IDD_WOOFER_TWEETER,
    wooferTweeterPageProcedure,
};

const COLORREF kBlack = RGB(0, 0, 0);

// Names the colour when it is saved and when it is read back; a changed word would no longer find
// colours that are already stored.
const char* roleOf(Cone cone) { return cone == Cone::Woofer ? "Low" : "High"; }

class WooferTweeter : public Speaker {
 public:
  WooferTweeter() : Speaker(kTraits, EntriesOf<kWooferTweeterIndex>::entries()) {}

  COLORREF coneColour(Cone cone);
  void setConeColour(Cone cone, COLORREF colour);
  int split();
  void setSplit(int split);

 protected:
  void readOwnSettings() override;
  void writeSettingsAfterFallOff() override;
  bool setUp() override;
  void release() override;
  void drawFrame(const VisModule& r) override;
  void paint(HWND window, HDC dc) override;

 private:
  // Ellipse fills with the brush and outlines with the pen, so both carry the same colour. NULL
  // means not created, which deletePaint accepts.
  struct Paint {
    HBRUSH brush = NULL;
    HPEN pen = NULL;
  };
  void makePaint(Paint& paint, COLORREF colour);
  void deletePaint(Paint& paint);
  void select(HDC dc, const Paint& paint);
  void drawCone(HDC dc, Cone cone, bool rightWindow, float v, float p);

  // The first band that counts for the tweeter; the bands below it belong to the woofer.
  int split_ = kSplitDefault;
  HDC cabinet_ = NULL;
  HBITMAP cabinetPicture_ = NULL;
  // The bitmap cabinet_ was created with, kept so that release can put it back.
  HGDIOBJ cabinetOriginal_ = NULL;
  Paint woofer_, tweeter_, black_;
};

COLORREF WooferTweeter::coneColour(Cone cone) {
  Rgb fallback = cone == Cone::Woofer ? kWooferDefault : kTweeterDefault;
  return readColour(instance(), description(), roleOf(cone), colourValue(fallback));
}

void WooferTweeter::setConeColour(Cone cone, COLORREF colour) {
  // Saved before the running check, so a colour chosen while nothing runs is still picked up by
  // the next setUp.
  writeColour(instance(), description(), roleOf(cone), colour);
  Lock lock(this);
  if (!drawReady_ || !running()) return;
  Paint& paint = cone == Cone::Woofer ? woofer_ : tweeter_;
  // The old handles must go first, because makePaint overwrites them without deleting.
  deletePaint(paint);
  makePaint(paint, colour);
}

int WooferTweeter::split() {
  Lock lock(this);
  return split_;
}

void WooferTweeter::setSplit(int split) {
  Lock lock(this);
  split_ = split;
}

void WooferTweeter::readOwnSettings() {
  // A stored value out of range becomes the default, not the nearest limit. Reading happens before
  // the lock, which then covers just the assignment.
  int split = settingInRange(readInt("Split", kSplitDefault), kSplitMin, kSplitMax, kSplitDefault);
  Lock lock(this);
  split_ = split;
}

void WooferTweeter::writeSettingsAfterFallOff() { writeInt("Split", split()); }

void WooferTweeter::makePaint(Paint& paint, COLORREF colour) {
  paint.brush = CreateSolidBrush(colour);
  // Width 0 gives a pen one pixel wide whatever the mapping mode.
  paint.pen = CreatePen(PS_SOLID, 0, colour);
}

void WooferTweeter::deletePaint(Paint& paint) {
  if (paint.pen) DeleteObject(paint.pen);
  if (paint.brush) DeleteObject(paint.brush);
  // Back to NULL handles, so a second call deletes nothing.
  paint = Paint();
}

// Drops the handles that were selected before, so the caller must have saved the original ones, as
// drawFrame does.
void WooferTweeter::select(HDC dc, const Paint& paint) {
  SelectObject(dc, paint.brush);
  SelectObject(dc, paint.pen);
}

bool WooferTweeter::setUp() {
  // The screen DC serves only as the model for the memory DC and is given back at once.
  HDC screen = GetDC(NULL);
  cabinet_ = CreateCompatibleDC(screen);
  ReleaseDC(NULL, screen);
  cabinetPicture_ = LoadBitmapA(instance(), MAKEINTRESOURCEA(IDB_CABINET));
  cabinetOriginal_ = SelectObject(cabinet_, cabinetPicture_);
  makePaint(woofer_, coneColour(Cone::Woofer));
  makePaint(tweeter_, coneColour(Cone::Tweeter));
  makePaint(black_, kBlack);
  return true;
}

void WooferTweeter::release() {
  deletePaint(black_);
  deletePaint(tweeter_);
  deletePaint(woofer_);
  // A bitmap must not be deleted while a DC holds it, so the original goes back in before the
  // picture and then the DC are deleted.
  if (cabinet_) SelectObject(cabinet_, cabinetOriginal_);
  if (cabinetPicture_) DeleteObject(cabinetPicture_);
  if (cabinet_) DeleteDC(cabinet_);
  cabinet_ = NULL;
  cabinetPicture_ = NULL;
  cabinetOriginal_ = NULL;
}

void WooferTweeter::drawCone(HDC dc, Cone cone, bool rightWindow, float v, float p) {
  CirclePlan plan = circlePlan(circleSpot(cone, geometry_.tall, rightWindow), v, p, geometry_.doubled);
  if (!plan.draw) return;
  // A shrinking disc leaves a ring of its old colour unless the old area is blacked out first. The
  // order matters: black drawn afterwards would cover the new disc.
  if (plan.blackOut) {
    select(dc, black_);
    Ellipse(dc, plan.old.left, plan.old.top, plan.old.right, plan.old.bottom);
  }
  select(dc, cone == Cone::Woofer ? woofer_ : tweeter_);
  Ellipse(dc, plan.now.left, plan.now.top, plan.now.right, plan.now.bottom);
}

void WooferTweeter::drawFrame(const VisModule& r) {
  float woofer[2], tweeter[2];
  twoBandLevels(r.spectrumData, r.channelCount, split_, amplitude_, log_, woofer, tweeter);
  for (int side = 0; side < 2; ++side) {
    // previous_ holds left woofer, left tweeter, right woofer, right tweeter; side 1, the right
    // window, starts at index 2.
    float* p = &previous_[2 * side];  // woofer, then tweeter
    float vw = applyFalloff(woofer[side], p[0], fallOff_);
    float vt = applyFalloff(tweeter[side], p[1], fallOff_);
    HWND w = window(side);
    // Without a window or DC the drawing is skipped, but the levels below are still stored, so the
    // falloff keeps running.
    HDC dc = w ? GetDC(w) : NULL;
    if (dc) {
      // Selecting black here serves to get hold of the DC's original brush and pen, as drawCone
      // selects its own.
      HGDIOBJ brush = SelectObject(dc, black_.brush);
      HGDIOBJ pen = SelectObject(dc, black_.pen);
      drawCone(dc, Cone::Woofer, side == 1, vw, p[0]);
      drawCone(dc, Cone::Tweeter, side == 1, vt, p[1]);
      // Our brush and pen have to leave the DC before it is released, since setConeColour and
      // release delete them later.
      SelectObject(dc, pen);
      SelectObject(dc, brush);
      ReleaseDC(w, dc);
    }
    // Stored only after drawing, because drawCone needs the old level to find the disc it
    // replaces.
    p[0] = vw;
    p[1] = vt;
  }
}

void WooferTweeter::paint(HWND window, HDC dc) {
  (void)window;
  // The levels stay: a disc comes back at the next change of its level.
  copyPicture(dc, cabinet_, kTallWidth, geometry_.tall ? kTallHeight : kStripHeight);
}

WooferTweeter gWooferTweeter;

// ---- the page of dialog 107

WooferTweeter* wooferTweeterOf(HWND page) { return static_cast<WooferTweeter*>(pageSpeaker(page)); }

// Ties each cone to its swatch and its button, so that opening, choosing and closing work from one
// table.
struct ConeControls {
  Cone cone;
  int swatch, choose;
};
const ConeControls kConeControls[] = {
    {Cone::Woofer, IDC_WOOFER_SWATCH, IDC_WOOFER_CHOOSE},
    {Cone::Tweeter, IDC_TWEETER_SWATCH, IDC_TWEETER_CHOOSE},
};

INT_PTR openWooferTweeterPage(HWND page, LPARAM pageRecord) {
  WooferTweeter* s = static_cast<WooferTweeter*>(attachPage(page, pageRecord));
  // The range comes before the position, because a trackbar holds the position to its current
  // range. Both ends are valid: 0 leaves the woofer without bands, kMeterBands the tweeter.
  SendDlgItemMessageA(page, IDC_SPLIT, TBM_SETRANGE, TRUE, MAKELPARAM(0, kMeterBands));
  SendDlgItemMessageA(page, IDC_SPLIT, TBM_SETPOS, TRUE, s->split());
  SendDlgItemMessageA(page, IDC_SPLIT, TBM_SETTICFREQ, 25, 0);
  for (const ConeControls& c : kConeControls) {
    setControlImage(page, c.swatch, makeSwatch(s->coneColour(c.cone)));
  }
  // TRUE lets the dialog manager set the initial focus.
  return TRUE;
}

INT_PTR wooferTweeterScrolled(HWND page) {
  // A running module splits at the new band from its next frame.
  if (WooferTweeter* s = wooferTweeterOf(page)) {
    // Asks the control for its position, since WM_HSCROLL carries one only for thumb movements and
    // not for keys or clicks on the channel.
    s->setSplit((int)SendDlgItemMessageA(page, IDC_SPLIT, TBM_GETPOS, 0, 0));
  }
  return TRUE;
}

void chooseConeColour(HWND page, const ConeControls& c) {
  WooferTweeter* s = wooferTweeterOf(page);
  if (!s) return;
  COLORREF chosen = chooseColour(s, s->coneColour(c.cone));
  s->setConeColour(c.cone, chosen);
  // Recolours the bitmap the control already has, so each swatch keeps a single bitmap, which
  // closeWooferTweeterPage deletes.
  HBITMAP swatch = controlImage(page, c.swatch);
  if (swatch) fillSwatch(swatch, chosen);
  setControlImage(page, c.swatch, swatch);
}

INT_PTR wooferTweeterCommand(HWND page, WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED) return TRUE;
  for (const ConeControls& c : kConeControls) {
    if (LOWORD(wParam) == c.choose) chooseConeColour(page, c);
  }
  return TRUE;
}

INT_PTR closeWooferTweeterPage(HWND page) {
  for (const ConeControls& c : kConeControls) deleteControlImage(page, c.swatch);
  return pageDestroyed(page);
}

INT_PTR CALLBACK wooferTweeterPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return openWooferTweeterPage(page, lParam);
    case WM_NOTIFY:
      return pageNotified(page, lParam);
    case WM_HSCROLL:
      return wooferTweeterScrolled(page);
    case WM_COMMAND:
      return wooferTweeterCommand(page, wParam);
    case WM_DESTROY:
      return closeWooferTweeterPage(page);
    case kCloseSheetMessage:
      return pageClosesSheet(page);
  }
  // FALSE leaves the message to the dialog manager's default handling.
  return FALSE;
}

}  // namespace

// The class is local to this file, so the rest of the program sees its single object only as a
// Speaker.
Speaker& wooferTweeterSpeaker() { return gWooferTweeter; }
