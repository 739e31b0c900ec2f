// What each module draws for crafted spectra, read back from the side
// windows: lit LEDs and segments, bar heights and their gradient colours,
// disc sizes, glow colours and shapes, in both layouts and both scales.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "cones_wine_support.h"

namespace {

using ct::ConesTest;
using ct::hex;
using ct::Sides;

// Coordinates are window pixels, so at double size they are twice those of the 1:1 picture.
struct Probe {
  int side;  // 0 left window, 1 right window
  int x, y;
  COLORREF expected;
  const char* what;
};

const COLORREF kBlack = RGB(0, 0, 0);

// The tests share one course: settings and player size first, then crafted bands, a frame, and
// pixels read back. A second, silent frame shows how far the levels drop in one step. The linear
// method is used because its levels can be worked out by hand.
class Drawing : public ConesTest {
 protected:
  // Starts `index` with the linear method (and any further settings), on a
  // player of the given size, with both windows painted.
  void startLinear(int index, PlayerSize size,
                   std::vector<std::pair<const char*, int>> settings = {}) {
    // module_ is set first because the short form of writeIni below is not told which module it
    // writes for. The settings and the player's size are in place before start, so that the first
    // frame already uses them.
    module_ = index;
    writeIni("Log", 0);
    for (auto& kv : settings) writeIni(kv.first, kv.second);
    player_.setSize(size);
    ASSERT_EQ(start(index), 0);
    sides_ = sides();
    ASSERT_TRUE(sides_.left && sides_.right);
  }

  // The mean of bands 0..287 of a channel: at Amplitude 50 the linear level
  // is 2 x mean / 255.
  void setMean(int channel, int mean) { setBands(channel, 0, 288, mean); }

  // With both channels empty, what the next frame shows is the previous level less one step of
  // FallOff.
  void silence() { memset(&block_, 0, sizeof block_); }

  void check(const char* stage, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
      COLORREF got = pixel(sides_.at(p.side), p.x, p.y);
      EXPECT_EQ(got, p.expected) << stage << ", " << (p.side ? "right" : "left") << " window, "
                                 << p.what << " at " << p.x << "," << p.y << ": got " << hex(got)
                                 << ", expected " << hex(p.expected);
    }
  }

  Sides sides_;
};

// ---- "Digital"

const COLORREF kGreenBase = RGB(0, 120, 0), kGreenDot = RGB(0, 208, 0);
const COLORREF kYellowBase = RGB(160, 160, 0), kRedBase = RGB(120, 0, 0);

// The base pixel (offset 1,1) of segment k's cell.
Probe segment(int side, int k, COLORREF expected, bool doubled = false) {
  // Segment 0 is the lowest and each further one lies 14 pixels higher: segment 3's cell starts at
  // (9, 54), so its probe is (10, 55), or (20, 110) doubled. The cell's corner itself holds a dot
  // of a brighter colour, which is why the base is probed one picture pixel inside.
  int x = doubled ? 18 + 2 : 9 + 1, y = doubled ? 192 - 28 * k + 2 : 96 - 14 * k + 1;
  return {side, x, y, expected, k == 0 ? "segment 0" : k < 3 ? "segment 1-2" : "segment 3-6"};
}

// The lit segments are the whole part of 7 x level: 7 x 0.502 = 3.5 lights three, and after the
// fall 7 x 0.412 = 2.9 lights two. A mean of 128 gives 1.004, which is held at 1.0, so the fall
// takes it to 0.91 and 7 x 0.91 = 6.4 lights six. FallOff is not written here, so the module's
// default of 9 applies, 0.09 of the scale per frame.
TEST_F(Drawing, DigitalLightsSegmentsAndLetsThemFall) {
  startLinear(ct::kDigital, PlayerSize::Normal);
  setMean(0, 64);   // 0.502: three segments
  setMean(1, 128);  // full scale: seven
  EXPECT_EQ(render(), 0);
  check("rise", {segment(0, 0, kGreenBase), segment(0, 2, kGreenBase), segment(0, 3, kBlack),
                 {0, 9, 96, kGreenDot, "segment 0's dot"},
                 segment(1, 2, kGreenBase), segment(1, 3, kYellowBase), segment(1, 4, kYellowBase),
                 segment(1, 5, kRedBase), segment(1, 6, kRedBase)});
  silence();
  EXPECT_EQ(render(), 0);  // FallOff 9: 0.412 (two) and 0.91 (six)
  check("fall", {segment(0, 1, kGreenBase), segment(0, 2, kBlack), segment(1, 5, kRedBase),
                 segment(1, 6, kBlack)});
  stop();
}

TEST_F(Drawing, DigitalAtDoubleSizeStretchesTheSegments) {
  startLinear(ct::kDigital, PlayerSize::Double);
  setMean(0, 128);
  setMean(1, 30);  // 0.235: one segment
  EXPECT_EQ(render(), 0);
  // Picture pixel (9, 96) covers window pixels 18..19 by 192..193. Finding the pure dot colour at
  // both ends of that square shows that pixels are repeated, not blended with their neighbours.
  check("double", {segment(0, 6, kRedBase, true), segment(0, 0, kGreenBase, true),
                   segment(1, 0, kGreenBase, true), segment(1, 1, kBlack, true),
                   {0, 18, 192, kGreenDot, "segment 0's stretched dot"},
                   {0, 19, 193, kGreenDot, "segment 0's stretched dot, second pixel"}});
  stop();
}

TEST_F(Drawing, DigitalRolledUpLightsLedsAwayFromThePlayer) {
  startLinear(ct::kDigital, PlayerSize::RolledUp);
  // 8 x 0.502 = 4.02, so four LEDs light where the tall layout lights three segments.
  setMean(0, 64);   // four LEDs
  setMean(1, 128);  // all eight
  EXPECT_EQ(render(), 0);
  const COLORREF off = RGB(64, 64, 64), green = RGB(0, 160, 0), yellow = RGB(200, 200, 0),
                 red = RGB(160, 0, 0);
  std::vector<Probe> probes;
  const COLORREF left[8] = {green, green, green, yellow, off, off, off, off};
  const COLORREF right[8] = {green, green, green, yellow, yellow, yellow, red, red};
  for (int led = 1; led <= 8; ++led) {
    // LED 1 is the one next to the player: x 47 in the left window and x 5 in the right. LED 8 is
    // at the far end, x 5 and x 47, so the two strips mirror each other.
    probes.push_back({0, 53 - 6 * led, 7, left[led - 1], "an LED"});
    probes.push_back({1, 6 * led - 1, 7, right[led - 1], "an LED"});
  }
  check("strip", probes);
  stop();
}

TEST_F(Drawing, OneChannelShowsTheFirstInBothWindows) {
  writeIni("Digital", "Log", "0");
  module_ = ct::kDigital;
  ASSERT_EQ(start(ct::kDigital, 1), 0);
  sides_ = sides();
  setMean(0, 128);
  // The second channel is silent on purpose: a right window that read it would stay dark, so its
  // lit top segment can only come from the first channel.
  setMean(1, 0);
  EXPECT_EQ(render(), 0);
  check("one channel", {segment(0, 6, kRedBase), segment(1, 6, kRedBase)});
  stop();
}

// ---- "Analog"

// Column 10 of the tall bar: the odd columns of the unlit cell are black.
Probe barRow(int side, int y, COLORREF expected, const char* what) { return {side, 10, y, expected, what}; }

// The bar's height is the whole part of 95 x level, counted up from row 105, so 47 rows begin at
// 106 - 47 = 59. A row's colour depends on its place, not on the bar's height: its band is (y -
// 11) div 3, and each band takes 5 from the red of 255. Row 59 is in band 16 and has 255 - 80 =
// 175; row 65 is in band 18 and has 165.
TEST_F(Drawing, AnalogBarHeightsAndGradientBands) {
  startLinear(ct::kAnalog, PlayerSize::Normal);
  setMean(0, 64);   // 0.502: 47 rows, 59..105
  setMean(1, 128);  // 95 rows, 11..105
  EXPECT_EQ(render(), 0);
  check("rise", {barRow(0, 105, RGB(100, 0, 0), "bottom row, band 31"),
                 barRow(0, 59, RGB(175, 0, 0), "top lit row, band 16"),
                 barRow(0, 58, kBlack, "first unlit row"),
                 barRow(1, 11, RGB(255, 0, 0), "top row, band 0"),
                 barRow(1, 105, RGB(100, 0, 0), "bottom row")});
  silence();
  EXPECT_EQ(render(), 0);  // FallOff 6: 0.442, 41 rows
  check("fall", {barRow(0, 64, kBlack, "restored row"), barRow(0, 65, RGB(165, 0, 0), "band 18"),
                 barRow(1, 11, kBlack, "restored top row")});
  stop();
}

TEST_F(Drawing, AnalogRolledUpGrowsAwayFromThePlayer) {
  startLinear(ct::kAnalog, PlayerSize::RolledUp);
  setMean(0, 64);   // 23 columns
  setMean(1, 128);  // all 47
  EXPECT_EQ(render(), 0);
  const COLORREF field = RGB(64, 64, 64);
  // Level column c is at x = 3 + c in the right window and x = 47 - c in the left. Its red is 100
  // plus 10 for each whole group of three columns: column 22 is in band 7 and has 170, column 46
  // is in band 15 and has 250. On the left, 23 columns therefore cover x 25..47.
  check("strip", {{1, 3, 7, RGB(100, 0, 0), "level column 0"},
                  {1, 49, 7, RGB(250, 0, 0), "level column 46"},
                  {0, 47, 7, RGB(100, 0, 0), "level column 0, mirrored"},
                  {0, 25, 7, RGB(170, 0, 0), "level column 22, mirrored"},
                  {0, 24, 7, field, "past the bar"},
                  {0, 48, 7, field, "the field's column next to the player"},
                  {0, 47, 3, RGB(100, 0, 0), "the bar's top row"},
                  {0, 47, 12, field, "below the bar"}});
  stop();
}

TEST_F(Drawing, AnalogAtDoubleSize) {
  startLinear(ct::kAnalog, PlayerSize::Double);
  setMean(0, 64);  // 47 rows: window rows 118..211
  EXPECT_EQ(render(), 0);
  // A window row shows the picture row of half its number: 210 is row 105, 118 is row 59, the top
  // lit one, and 116 is row 58, just above the bar. Column 20 is likewise picture column 10.
  check("double", {{0, 20, 210, RGB(100, 0, 0), "bottom band"},
                   {0, 20, 118, RGB(175, 0, 0), "top lit row"},
                   {0, 20, 116, kBlack, "above the bar"}});
  stop();
}

TEST_F(Drawing, AnalogSchemeColoursComeFromTheFile) {
  // Start is (10, 20, 70), yet the bottom band does not reach it exactly. Red and green are less
  // than 30 from Finish, so they never step and stay 0, while blue ends at 255 - 186 = 69. Finish
  // is not written, so it keeps scheme 2's default.
  writeIni("Analog Color 2", "RedStart", "10");
  writeIni("Analog Color 2", "GreenStart", "20");
  writeIni("Analog Color 2", "BlueStart", "70");
  startLinear(ct::kAnalog, PlayerSize::Normal, {{"Color Fade", 2}});
  setMean(0, 128);
  EXPECT_EQ(render(), 0);
  // Scheme 2: Finish (0,0,255) on top, Start (10,20,70) at the bottom;
  // steps (10-0) div 30 = 0, (20-0) div 30 = 0, (70-255) div 30 = -6.
  check("scheme 2", {barRow(0, 11, RGB(0, 0, 255), "top band"),
                     barRow(0, 105, RGB(0, 0, 255 - 6 * 31), "bottom band")});
  stop();
}

// ---- "Woofer and Tweeter"

const COLORREF kCyan = RGB(0, 255, 255), kRed = RGB(255, 0, 0);

TEST_F(Drawing, WooferAndTweeterDiscsGrowAndShrink) {
  // Amplitude 99: the widths' factor is 0.01, so small sums reach the discs.
  startLinear(ct::kWooferTweeter, PlayerSize::Normal, {{"Amplitude", 99}});
  // The range excludes its end, so this fills bands 0..7 and the next line bands 72..79. With
  // Split at its default of 72 the first group feeds only the woofer and the second only the
  // tweeter, which lets each disc be set alone.
  setBands(0, 0, 8, 84);    // woofer 672 / 5.04 / 255 = 0.523: radius 10
  setBands(0, 72, 80, 30);  // tweeter 240 / 0.72: full, radius 15
  setBands(1, 0, 8, 255);   // woofer full, radius 20; no tweeter
  EXPECT_EQ(render(), 0);
  check("rise", {{0, 26 + 7, 87, kCyan, "woofer, inside radius 10"},
                 {0, 26 + 12, 87, kBlack, "woofer, outside: the opening"},
                 {0, 25 + 12, 31, kRed, "tweeter, inside radius 15"},
                 {1, 26 + 18, 87, kCyan, "woofer, inside radius 20"},
                 {1, 25, 31, kBlack, "no tweeter"}});
  silence();
  EXPECT_EQ(render(), 0);  // FallOff 10: radius 8 and 13, the old discs blacked out
  // The blacked-out probes lie between the old and the new radius: 9 is inside the woofer's old 10
  // but outside its new 8, and 14 is inside the tweeter's old 15 but outside its new 13. They
  // would keep their colour if the old disc were not erased before the smaller one is drawn.
  check("fall", {{0, 26 + 9, 87, kBlack, "woofer, blacked out"},
                 {0, 26 + 7, 87, kCyan, "woofer, radius 8"},
                 {0, 25 + 14, 31, kBlack, "tweeter, blacked out"},
                 {0, 25 + 12, 31, kRed, "tweeter, radius 13"}});
  stop();
}

TEST_F(Drawing, WooferAndTweeterAtDoubleSizeAndRolledUp) {
  startLinear(ct::kWooferTweeter, PlayerSize::Double, {{"Amplitude", 99}});
  setBands(0, 0, 8, 255);
  EXPECT_EQ(render(), 0);
  // Level 1.0: the ellipse (12, 134)-(92, 214).
  check("double", {{0, 90, 174, kCyan, "inside the doubled disc"},
                   {0, 93, 174, kBlack, "just outside it"},
                   {0, 13, 174, kCyan, "its left edge"}});
  // The player is rolled up while the module runs, so the discs must take their new places and
  // sizes from the changed layout without a restart.
  placePlayer(ct::kPlayerX, ct::kPlayerY, 275, 14);
  // The left woofer stands at 1.0 from the doubled frame. Another full frame straight away would
  // leave its level unchanged and give no reason to draw it, so a silent one lowers it first.
  silence();
  EXPECT_EQ(render(), 0);  // all levels fall: drawn only on change
  setBands(0, 0, 8, 255);
  setBands(1, 72, 80, 30);
  EXPECT_EQ(render(), 0);  // strip: radius 5 at (38, 7) left and (13, 7) right
  const COLORREF cabinet = RGB(64, 64, 64);
  // The woofer is next to the player on both sides, at x 38 in the left window and x 13 in the
  // right, with the tweeter in the other place. Each channel feeds just one disc, so a swapped
  // order would show at once.
  check("strip", {{0, 38 + 3, 7, kCyan, "left woofer, next to the player"},
                  {0, 13, 7, cabinet, "left tweeter: none"},
                  {1, 38 + 3, 7, kRed, "right tweeter, away from the player"},
                  {1, 13, 7, cabinet, "right woofer: none"}});
  stop();
}

// ---- "Glow"

TEST_F(Drawing, GlowBlendsTheColoursInsideItsShapes) {
  // The Low colour is left at its default black, so the glow is simply the level times the High
  // colour, without the fraction: 0.392 x 200 = 78.4 gives 78, and after one fall 0.302 x 200 =
  // 60.4 gives 60.
  startLinear(ct::kGlow, PlayerSize::Normal, {{"RedHigh", 200}, {"GreenHigh", 100}, {"BlueHigh", 0}});
  setMean(0, 50);   // 100 / 255: (78, 39, 0)
  setMean(1, 128);  // full: the High colour
  EXPECT_EQ(render(), 0);
  const COLORREF outline = RGB(128, 128, 128);
  check("glow", {{0, 30, 58, RGB(78, 39, 0), "inside the glow area"},
                 {0, 3, 58, kBlack, "between glow and outline"},
                 {0, 1, 58, outline, "the outline"},
                 {1, 20, 58, RGB(200, 100, 0), "inside the glow area"},
                 {1, 47, 58, kBlack, "between glow and outline"},
                 {1, 49, 58, outline, "the outline"}});
  silence();
  EXPECT_EQ(render(), 0);  // FallOff 9: 0.302
  check("fall", {{0, 30, 58, RGB(60, 30, 0), "after one fall"}});

  // The shape is cut away at the corners far from the player and reaches the edge that touches it:
  // x 50 is the left window's last column and x 0 the right window's first.
  struct { int side, x, y; bool inside; } shape[] = {
      {0, 1, 1, false}, {0, 25, 58, true}, {0, 50, 58, true}, {0, 0, 115, false},
      {1, 49, 1, false}, {1, 25, 58, true}, {1, 0, 58, true}, {1, 50, 115, false},
  };
  // GetWindowRgn copies the shape into a region that must already exist, hence the empty one made
  // here. The copy belongs to the test, is relative to the window's corner and can be filled again
  // for another window.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (auto& p : shape) {
    ASSERT_NE(GetWindowRgn(sides_.at(p.side), region), ERROR) << "no window shape";
    EXPECT_EQ(PtInRegion(region, p.x, p.y) != 0, p.inside)
        << (p.side ? "right" : "left") << " window shape at " << p.x << "," << p.y;
  }
  DeleteObject(region);
  stop();
}

// The shapes depend on the layout and the scale, so a running module has to replace them when the
// player changes size. Both means stay at 128 throughout, so the glow is the default High colour
// in every frame.
TEST_F(Drawing, GlowRolledUpAndDoubledRebuildsItsShapes) {
  startLinear(ct::kGlow, PlayerSize::RolledUp);
  setMean(0, 128);
  setMean(1, 128);
  EXPECT_EQ(render(), 0);
  check("strip", {{0, 10, 7, RGB(255, 255, 0), "inside the strip's glow area"},
                  {1, 9, 7, RGB(255, 255, 0), "inside the strip's glow area"},
                  {0, 1, 7, kBlack, "outside it"}});
  RECT box;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(sides_.left, region);
  GetRgnBox(region, &box);
  // A region box excludes its right edge: 20 means that columns 0..19 are covered.
  EXPECT_EQ(box.right, 20) << "strip shape " << ct::rectText(box);
  EXPECT_TRUE(PtInRegion(region, 10, 12)) << "strip shape " << ct::rectText(box);
  EXPECT_FALSE(PtInRegion(region, 0, 0)) << "strip shape " << ct::rectText(box);

  // This goes straight from the strip to the doubled tall layout, changing shape and scale in one
  // step. The box then ends at 102, twice the 51 columns of the normal window.
  placePlayer(ct::kPlayerX, ct::kPlayerY, 550, 232);
  EXPECT_EQ(render(), 0);
  GetWindowRgn(sides_.left, region);
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, 102) << "doubled tall shape " << ct::rectText(box);
  EXPECT_TRUE(PtInRegion(region, 2, 116)) << "doubled tall shape " << ct::rectText(box);
  EXPECT_FALSE(PtInRegion(region, 2, 2)) << "doubled tall shape " << ct::rectText(box);
  check("double", {{0, 60, 116, RGB(255, 255, 0), "inside the doubled glow area"},
                   {0, 6, 116, kBlack, "left of it"}});
  DeleteObject(region);
  stop();
}

}  // namespace
