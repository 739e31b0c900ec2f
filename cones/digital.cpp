// "Digital": the meter level of each channel as a column of seven LED
// segments (three green, two yellow, two red), or, rolled up, as a row of
// eight small LEDs growing away from Tunavo's window.
#include <initializer_list>

#include "modules.h"
#include "resource.h"

namespace {

// The strip's four LED colours as brushes and pens, selected one after the
// other into the strip image's context while it is attached to it.
class LedPalette {
 public:
  // No GDI object exists until create(); the arrays start as NULL, so destroying an unused palette
  // deletes nothing.
  LedPalette() = default;
  virtual ~LedPalette() { release(); }
  LedPalette(const LedPalette&) = delete;
  LedPalette& operator=(const LedPalette&) = delete;

  // Must run before attach(), which selects the first brush and pen, and needs a release() before
  // it is repeated, since the old handles are overwritten.
  void create() {
    for (int i = 0; i < kColours; ++i) {
      brushes_[i] = CreateSolidBrush(kRgb[i]);
      // Pen and brush share the colour, so Rectangle draws outline and inside as one solid block;
      // width 0 means a one-pixel pen.
      pens_[i] = CreatePen(PS_SOLID, 0, kRgb[i]);
    }
  }

  // Keeps the context's own brush and pen so that detach() can put them back. The context stays
  // the caller's and must outlive the attachment.
  void attach(HDC dc) {
    detach();
    if (!dc) return;
    attached_ = dc;
    rememberedBrush_ = SelectObject(dc, brushes_[0]);
    rememberedPen_ = SelectObject(dc, pens_[0]);
  }

  void select(LedColour colour) {
    if (!attached_) return;
    SelectObject(attached_, brushes_[(int)colour]);
    SelectObject(attached_, pens_[(int)colour]);
  }

  // Detaches first because GDI objects must not be deleted while selected into a context. The
  // handles are cleared afterwards, so the destructor can run this again after Digital::release()
  // without deleting anything twice.
  void release() {
    detach();
    for (int i = kColours - 1; i >= 0; --i) {
      if (pens_[i]) DeleteObject(pens_[i]);
      if (brushes_[i]) DeleteObject(brushes_[i]);
      pens_[i] = NULL;
      brushes_[i] = NULL;
    }
  }

 private:
  static const int kColours = 4;
  // In LedColour's order: off, green, yellow, red.
  static constexpr COLORREF kRgb[kColours] = {RGB(64, 64, 64), RGB(0, 160, 0), RGB(200, 200, 0),
                                              RGB(160, 0, 0)};

  void detach() {
    if (!attached_) return;
    SelectObject(attached_, rememberedPen_);
    SelectObject(attached_, rememberedBrush_);
    attached_ = NULL;
  }

  HBRUSH brushes_[kColours] = {};
  HPEN pens_[kColours] = {};
  // NULL means no context is attached; select() and detach() then do nothing.
  HDC attached_ = NULL;
  HGDIOBJ rememberedBrush_ = NULL, rememberedPen_ = NULL;
};

// Indexing the array with a run-time value needs a real definition of it; before C++17 the
// declaration inside the class is not one.
constexpr COLORREF LedPalette::kRgb[];

// The last two entries, where "Glow" names its dialog and page procedure, are empty here.
const SpeakerTraits kTraits = {
    "Digital",
    "Digital Speakers",
    "Displays the volume level of the lower frequencies.",
    "Error creating windows",
    "Unable to set hook",
    "Error setting up display",
    9,
    SideShape::Standard,
    false,
    0,
    NULL,
};

// Two ways of drawing share one object. The tall layout changes only the cells whose state differs
// from the previous level, straight in the window; the strip layout redraws all its LEDs in memory
// and copies the whole image.
class Digital : public Speaker {
 public:
  Digital() : Speaker(kTraits, EntriesOf<kDigitalIndex>::entries()) {}

 protected:
  bool setUp() override;
  void release() override;
  void drawFrame(const VisModule& r) override;
  void paint(HWND window, HDC dc) override;

 private:
  // The returned bitmap still belongs to this object. A bitmap can be selected into only one
  // context at a time, and for the segments that is segment_.
  HBITMAP segmentPicture(LedColour colour) const;
  void drawColumn(HWND window, float v, float p);
  void drawStrip(HWND window, int lit, bool leftWindow);

  LedPalette palette_;
  // Memory contexts: background_ holds the tall picture, strip_ the image the LEDs are drawn into,
  // and segment_ whichever segment picture was used last.
  HDC background_ = NULL, strip_ = NULL, segment_ = NULL;
  HGDIOBJ backgroundOriginal_ = NULL, stripOriginal_ = NULL, segmentOriginal_ = NULL;
  HBITMAP tall_ = NULL, red_ = NULL, green_ = NULL, yellow_ = NULL, unlit_ = NULL,
          stripPicture_ = NULL;
};

HBITMAP loadPicture(HINSTANCE instance, int id) {
  return LoadBitmapA(instance, MAKEINTRESOURCEA(id));
}

// The order matters: the palette's objects must exist before attach() selects them, and strip_
// must exist to be attached to.
bool Digital::setUp() {
  palette_.create();
  HDC screen = GetDC(NULL);
  background_ = CreateCompatibleDC(screen);
  strip_ = CreateCompatibleDC(screen);
  segment_ = CreateCompatibleDC(screen);
  ReleaseDC(NULL, screen);
  palette_.attach(strip_);
  tall_ = loadPicture(instance(), IDB_DIGITAL_TALL);
  red_ = loadPicture(instance(), IDB_SEGMENT_RED);
  green_ = loadPicture(instance(), IDB_SEGMENT_GREEN);
  yellow_ = loadPicture(instance(), IDB_SEGMENT_YELLOW);
  unlit_ = loadPicture(instance(), IDB_SEGMENT_UNLIT);
  stripPicture_ = loadPicture(instance(), IDB_STRIP);
  stripOriginal_ = SelectObject(strip_, stripPicture_);
  backgroundOriginal_ = SelectObject(background_, tall_);
  segmentOriginal_ = SelectObject(segment_, unlit_);
  // Like the pictures' own loading, a missing object only leaves its copies
  // without effect.
  return true;
}

// The palette goes first, while strip_ still exists, because it has to select the old brush and
// pen back into it. The original bitmaps are then reselected so that the pictures are free to be
// deleted.
void Digital::release() {
  palette_.release();
  if (segment_) SelectObject(segment_, segmentOriginal_);
  if (background_) SelectObject(background_, backgroundOriginal_);
  if (strip_) SelectObject(strip_, stripOriginal_);
  for (HDC* dc : {&segment_, &strip_, &background_}) {
    if (*dc) DeleteDC(*dc);
    *dc = NULL;
  }
  for (HBITMAP* picture : {&stripPicture_, &unlit_, &yellow_, &green_, &red_, &tall_}) {
    if (*picture) DeleteObject(*picture);
    *picture = NULL;
  }
  segmentOriginal_ = backgroundOriginal_ = stripOriginal_ = NULL;
}

HBITMAP Digital::segmentPicture(LedColour colour) const {
  switch (colour) {
    case LedColour::Green: return green_;
    case LedColour::Yellow: return yellow_;
    case LedColour::Red: return red_;
    case LedColour::Off: break;
  }
  return unlit_;
}

// Repaints only the cells between the two counts. A rise from 3 to 5 colours cells 3 and 4; a fall
// from 5 to 3 covers the same two with the unlit picture. Equal counts leave the window untouched,
// even when the levels differ slightly.
void Digital::drawColumn(HWND window, float v, float p) {
  int lit = digitalSegmentsLit(v), was = digitalSegmentsLit(p);
  if (lit == was) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  bool rising = lit > was;
  for (int k = rising ? was : lit; k < (rising ? lit : was); ++k) {
    SelectObject(segment_, rising ? segmentPicture(digitalSegmentColour(k)) : unlit_);
    SpeakerRect r = digitalSegmentRect(k, geometry_.doubled);
    StretchBlt(dc, r.left, r.top, r.width(), r.height(), segment_, 0, 0, 34, 10, SRCCOPY);
  }
  ReleaseDC(window, dc);
}

void Digital::drawStrip(HWND window, int lit, bool leftWindow) {
  // Both windows share the one strip image, drawn again for each.
  for (int led = 1; led <= kDigitalLeds; ++led) {
    // Every LED is redrawn, dark ones too, since the image may still show the other window's row
    // or an earlier level.
    palette_.select(digitalLedColour(led, lit));
    SpeakerRect r = digitalLedRect(led, leftWindow);
    Rectangle(strip_, r.left, r.top, r.right, r.bottom);
  }
  HDC dc = GetDC(window);
  if (!dc) return;
  copyPicture(dc, strip_, kStripWidth, kStripHeight);
  ReleaseDC(window, dc);
}

// Side 0 is the left window. The previous level serves both the fall-off and drawColumn()'s
// comparison, so it is replaced only after drawing; it also advances when a side has no window.
void Digital::drawFrame(const VisModule& r) {
  float levels[2];
  meterLevels(r.spectrumData, r.channelCount, amplitude_, log_, levels);
  for (int side = 0; side < 2; ++side) {
    float v = applyFalloff(levels[side], previous_[side], fallOff_);
    if (HWND w = window(side)) {
      if (geometry_.tall) drawColumn(w, v, previous_[side]);
      else drawStrip(w, digitalLedsLit(v), side == 0);
    }
    previous_[side] = v;
  }
}

void Digital::paint(HWND window, HDC dc) {
  // The picture shows no lit segment: the next frame draws from the bottom.
  previous_[0] = previous_[1] = 0.0f;
  if (geometry_.tall) {
    copyPicture(dc, background_, kTallWidth, kTallHeight);
    return;
  }
  // This leaves the dark row, in this window's direction, in strip_, so it has to come before the
  // copy into the paint context.
  drawStrip(window, 0, isLeft(window));
  copyPicture(dc, strip_, kStripWidth, kStripHeight);
}

Digital gDigital;

}  // namespace

Speaker& digitalSpeaker() { return gDigital; }
