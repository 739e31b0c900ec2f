// "Glow": each side window shaped as half an ellipse whose flat side faces
// Tunavo's window, with an inner half-ellipse filled every frame in a colour
// blended between "Low Volume" and "High Volume" by the meter level.
#include "colours.h"
#include "modules.h"
#include "resource.h"

namespace {

INT_PTR CALLBACK glowPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

const SpeakerTraits kTraits = {
    "Glow",
    "Glow",
    "Displays the lower half of the frequencies.  Uses color to represent the volume level.",
    "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown.",
    "An error was encountered trying to set a hook to capture Tunavos Messages.\n\nThe plugin will "
    "shutdown.",
    // Glow's set-up never reports failure; the text is the family's.
    "An error was encounted trying to setting up display\n\nThe plugin will shutdown.",
    9,
    SideShape::Glow,
    false,
    IDD_GLOW,
    glowPageProcedure,
};

enum class Volume { Low, High };

// Half of the ellipse whose box is (x, y)-(x + 2W, y + H): the left half has
// its flat side on the right, the right half (moved left by W) on the left;
// both lie in (x, y)-(x + W, y + H).
HRGN halfEllipse(const HalfEllipse& h, bool leftHalf) {
  HRGN ellipse = CreateEllipticRgn(h.x, h.y, h.x + 2 * h.width, h.y + h.height);
  HRGN box = CreateRectRgn(h.x, h.y, h.x + h.width, h.y + h.height);
  HRGN half = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(half, ellipse, box, leftHalf ? RGN_AND : RGN_DIFF);
  if (!leftHalf) OffsetRgn(half, -h.width, 0);
  DeleteObject(box);
  DeleteObject(ellipse);
  return half;
}

class Glow : public Speaker {
 public:
  Glow() : Speaker(kTraits, EntriesOf<kGlowIndex>::entries()) {}

  COLORREF colour(Volume volume);
  void setColour(Volume volume, COLORREF colour);

 protected:
  void readOwnSettings() override;
  void writeSettingsAfterLog() override;
  void shapeWindows() override;
  bool setUp() override;
  void release() override;
  void drawFrame(const VisModule& r) override;
  void paint(HWND window, HDC dc) override;
  void afterMove() override;

 private:
  void forgetGlowAreas();

  COLORREF low_ = 0, high_ = 0;
  HDC pictures_[2] = {};
  HBITMAP pictureBitmaps_[2] = {};
  HGDIOBJ originals_[2] = {};
  HRGN glowAreas_[2] = {};
};

COLORREF Glow::colour(Volume volume) {
  Lock lock(this);
  return volume == Volume::Low ? low_ : high_;
}

void Glow::setColour(Volume volume, COLORREF colour) {
  // In memory only: a running module shows it from the next frame, and it
  // is saved with the other settings.
  Lock lock(this);
  (volume == Volume::Low ? low_ : high_) = colour;
}

void Glow::readOwnSettings() {
  COLORREF low = readColour(instance(), description(), "Low", colourValue(kGlowLowDefault));
  COLORREF high = readColour(instance(), description(), "High", colourValue(kGlowHighDefault));
  Lock lock(this);
  low_ = low;
  high_ = high;
}

void Glow::writeSettingsAfterLog() {
  writeColour(instance(), description(), "Low", colour(Volume::Low));
  writeColour(instance(), description(), "High", colour(Volume::High));
}

void Glow::shapeWindows() {
  SideGeometry g;
  HWND windows[2];
  {
    Lock lock(this);
    g = geometry_;
    windows[0] = window(0);
    windows[1] = window(1);
  }
  HRGN areas[2] = {};
  for (int side = 0; side < 2; ++side) {
    bool leftHalf = side == 0;
    areas[side] = halfEllipse(glowArea(g.tall, g.doubled), leftHalf);
    HRGN shape = halfEllipse(glowWindowShape(g.tall, g.doubled), leftHalf);
    // Shaping may wait for the windows' thread: no lock here. The window
    // owns the shape once it took it.
    if (!windows[side] || !SetWindowRgn(windows[side], shape, TRUE)) DeleteObject(shape);
  }
  Lock lock(this);
  for (int side = 0; side < 2; ++side) {
    // A run that ended while the shapes were made keeps none.
    if (!host_) {
      DeleteObject(areas[side]);
      continue;
    }
    if (glowAreas_[side]) DeleteObject(glowAreas_[side]);
    glowAreas_[side] = areas[side];
  }
}

void Glow::afterMove() {
  shapeWindows();
  Lock lock(this);
  if (!drawReady_) return;
  repaint(window(0));
  repaint(window(1));
}

bool Glow::setUp() {
  HDC screen = GetDC(NULL);
  for (int side = 0; side < 2; ++side) pictures_[side] = CreateCompatibleDC(screen);
  ReleaseDC(NULL, screen);
  const int ids[2] = {IDB_GLOW_LEFT, IDB_GLOW_RIGHT};
  for (int side = 0; side < 2; ++side) {
    pictureBitmaps_[side] = LoadBitmapA(instance(), MAKEINTRESOURCEA(ids[side]));
    originals_[side] = SelectObject(pictures_[side], pictureBitmaps_[side]);
  }
  return true;
}

void Glow::forgetGlowAreas() {
  for (HRGN& area : glowAreas_) {
    if (area) DeleteObject(area);
    area = NULL;
  }
}

void Glow::release() {
  for (int side = 1; side >= 0; --side) {
    if (pictures_[side]) SelectObject(pictures_[side], originals_[side]);
    if (pictureBitmaps_[side]) DeleteObject(pictureBitmaps_[side]);
    if (pictures_[side]) DeleteDC(pictures_[side]);
    pictures_[side] = NULL;
    pictureBitmaps_[side] = NULL;
    originals_[side] = NULL;
  }
  // The next init starts without any.
  forgetGlowAreas();
}

void Glow::drawFrame(const VisModule& r) {
  float levels[2];
  meterLevels(r.spectrumData, r.channelCount, amplitude_, log_, levels);
  SpeakerRect fill = glowFillRect(geometry_.doubled);
  RECT area = {fill.left, fill.top, fill.right, fill.bottom};
  Rgb low = colourFromValue(low_), high = colourFromValue(high_);
  for (int side = 0; side < 2; ++side) {
    float v = applyFalloff(levels[side], previous_[side], fallOff_);
    HWND w = window(side);
    if (w) {
      // Drawn every frame, also when the level has not changed.
      Rgb c = glowColour(low, high, v);
      HBRUSH brush = CreateSolidBrush(RGB(c.red, c.green, c.blue));
      HDC dc = GetDC(w);
      if (dc) {
        SelectClipRgn(dc, glowAreas_[side]);
        FillRect(dc, &area, brush);
        SelectClipRgn(dc, NULL);
        ReleaseDC(w, dc);
      }
      DeleteObject(brush);
    }
    previous_[side] = v;
  }
}

void Glow::paint(HWND window, HDC dc) {
  if (!geometry_.tall) {
    RECT all = {0, 0, geometry_.width, geometry_.height};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    return;
  }
  copyPicture(dc, pictures_[isLeft(window) ? 0 : 1], kTallWidth, kTallHeight);
}

Glow gGlow;

// ---- the page of dialog 126

Glow* glowOf(HWND page) { return static_cast<Glow*>(pageSpeaker(page)); }

struct VolumeControls {
  Volume volume;
  int swatch, choose;
};
const VolumeControls kVolumeControls[] = {
    {Volume::Low, IDC_LOW_SWATCH, IDC_LOW_CHOOSE},
    {Volume::High, IDC_HIGH_SWATCH, IDC_HIGH_CHOOSE},
};

INT_PTR openGlowPage(HWND page, LPARAM pageRecord) {
  Glow* g = static_cast<Glow*>(attachPage(page, pageRecord));
  for (const VolumeControls& c : kVolumeControls) {
    setControlImage(page, c.swatch, makeSwatch(g->colour(c.volume)));
  }
  return TRUE;
}

void chooseVolumeColour(HWND page, const VolumeControls& c) {
  Glow* g = glowOf(page);
  if (!g) return;
  COLORREF chosen = chooseColour(g, g->colour(c.volume));
  HBITMAP swatch = controlImage(page, c.swatch);
  if (swatch) fillSwatch(swatch, chosen);
  setControlImage(page, c.swatch, swatch);
  g->setColour(c.volume, chosen);
}

INT_PTR glowCommand(HWND page, WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED) return TRUE;
  for (const VolumeControls& c : kVolumeControls) {
    if (LOWORD(wParam) == c.choose) chooseVolumeColour(page, c);
  }
  return TRUE;
}

INT_PTR closeGlowPage(HWND page) {
  for (const VolumeControls& c : kVolumeControls) deleteControlImage(page, c.swatch);
  return pageDestroyed(page);
}

INT_PTR CALLBACK glowPageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return openGlowPage(page, lParam);
    case WM_NOTIFY:
      return pageNotified(page, lParam);
    case WM_COMMAND:
      return glowCommand(page, wParam);
    case WM_DESTROY:
      return closeGlowPage(page);
    case kCloseSheetMessage:
      return pageClosesSheet(page);
  }
  return FALSE;
}

}  // namespace

Speaker& glowSpeaker() { return gGlow; }
