// needlemeter's platform-free part: the meter's geometry by player size and
// skin, level -> needle angle -> tip, one render's rise, fall and
// auto-ranging, the idle fall-back between renders, the Set Needle window's
// arithmetic and the rules that turn stored settings into usable values.
//
// Levels are sums of 288 spectrum values (0 .. 73440). `fullScale` is the
// level of full deflection, `fallStep` how far a needle drops per render.
#pragma once

#include <cstdint>
#include <string>

namespace needle {

// Skins, by bitmap resource id.
constexpr int kSkinBlue = 100;   // "McInTosh 7072"
constexpr int kSkinDark = 101;   // "Brellik's DorOdovaz ammeter"
constexpr int kSkinCream = 102;  // "OnKyo M-510"

constexpr int kDefaultSkin = kSkinDark;
constexpr int kDefaultFallStep = 63;
constexpr int kDefaultFullScale = 3072;

// The part of every skin bitmap that is stretched onto the meter window.
constexpr int kSourceWidth = 81;
constexpr int kSourceHeight = 22;
// Tunavo's main window at normal size.
constexpr int kPlayerWidth = 275;
constexpr int kPlayerHeight = 116;
// Where the meters sit in Tunavo's face at normal size.
constexpr int kMeterLeft = 22;
constexpr int kMeterTop = 42;
// Spectrum values per row that make a needle's level.
constexpr int kSummedBands = 288;

struct SkinStyle {
  int id;
  const char* name;       // as the skin dialog shows it
  int bitmapWidth;        // the picture's own width; all are kSourceHeight high
  bool whiteNeedle;       // else black
  int lengthPercent;      // needle length in percent of the meter height
  int endShift;           // the polyline's end point: pivot x + endShift
};

bool isKnownSkin(int skinId);
// The style of `skinId`; an unknown id draws as the default skin, so no
// lookup ever leaves the table.
const SkinStyle& skinStyle(int skinId);
// "Change Model": 100 -> 101 -> 102 -> 100; an id outside these stays.
int nextSkin(int skinId);

// Settings as kept in memory; the Set Needle thread and render share the
// tuning values, so the DLL holds them in atomics and passes copies here.
struct Settings {
  int skinId = kDefaultSkin;
  int fallStep = kDefaultFallStep;
  int fullScale = kDefaultFullScale;
  bool autoRange = false;
};

// The highest full scale the settings accept: the Set Needle slider's top.
constexpr int kMaxFullScale = 8192;
constexpr int kMinFullScale = 1;

// Stored values made usable: an unknown skin (0 included) gives 101, a fall
// step or full scale of 0, negative or beyond kMaxFullScale gives its
// default; any non-zero AutoSet is on.
Settings settingsFromStored(int bitmapId, int nDelay, int nVULimit, int autoSet);

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
};

// The meter window and its needles for one width of Tunavo's client area.
struct Geometry {
  int scale = 0;          // client width div 275; 0 below 275
  int width = 0;          // 81 x scale
  int height = 0;         // 22 x scale
  int needleLength = 0;
  Point pivotA, pivotB;   // A (right, row 0) at 3w/4, B (left, row 1) at w/4; y = h
  int endShift = 0;
};
Geometry meterGeometry(int clientWidth, int skinId);

// The meter window's top-left in Tunavo's client area: at init from the
// client size, at a timer tick from the scale.
Point meterPlaceAtInit(int clientLeft, int clientTop, int clientWidth, int clientHeight);
Point meterPlaceOnTick(int clientLeft, int clientTop, int scale);

// Radians: 160 degrees at level 0, 20 degrees at fullScale. A full scale
// below 1 counts as 1, and the result stays within 0 .. pi so that a level
// far beyond either stop still draws the needle above its pivot.
double needleAngle(int level, int fullScale);
Point needleTip(Point pivot, int length, int meterHeight, double angle);

// The three points of one needle's polyline: pivot, tip, end.
struct Needle {
  Point points[3];
};
Needle needleFor(const Geometry& g, bool meterA, int level, int fullScale);

// What render and the timer share about the needles.
struct MeterState {
  int level[2] = {0, 0};      // [0] meter A (spectrum row 0), [1] meter B (row 1)
  int restLevel = 0;          // -fallStep as it was at init
  int rendered[2] = {0, 0};   // the pair the last render left
  int seenAtTick[2] = {0, 0}; // the pair taken at the previous tick
};
void startMeters(MeterState& state, int fallStep);

// Values the render step reads and, when auto-ranging, writes back.
struct Tuning {
  int fullScale = kDefaultFullScale;
  int fallStep = kDefaultFallStep;
  bool autoRange = false;
};

int rowSum(const std::uint8_t* row);  // the first 288 values

// One render's arithmetic: rise at once, otherwise fall by fallStep; then
// auto-ranging when on. `tuning` may change.
void renderStep(MeterState& state, const std::uint8_t spectrum[2][576], Tuning& tuning);

// Auto-ranging on the two rows' sums: full scale walks by 10 towards 3.5
// times the louder sum (not from below 1024 downwards, not from 8000
// upwards) and the fall step follows it.
void autoRangeStep(int sum0, int sum1, Tuning& tuning);

// The 100 ms timer's idle check. True when no render changed the needles
// since the previous tick and they fell back one step (3 x fallStep, not
// below -fallStep): the caller then redraws.
bool idleTick(MeterState& state, int fallStep);

// The Set Needle window.
constexpr int kMinSensitivity = 1, kMaxSensitivity = 60;
constexpr int kSliderFullScaleMin = 1024, kSliderFullScaleMax = 8192;
double sensitivityOf(int fullScale, int fallStep);  // fall per render in 1/1000 of full scale
int fallStepFor(int fullScale, double sensitivity);
bool sensitivityAccepted(int value);
bool fullScaleAccepted(int value);
enum class Preset { Low, High, Middle };  // "L<<", ">>H", "|"
Tuning applyPreset(Preset preset, bool autoRange);

// Language: the Chinese resources when the language id is 0x0404.
constexpr unsigned kChineseTraditional = 0x0404;
constexpr int kChineseIdOffset = 1;  // Chinese dialog or menu id: English id + 1
// The language id that decides: `systemLanguage`, unless `override` holds
// a hexadecimal id (tests only; see the DLL).
unsigned decidingLanguage(unsigned systemLanguage, const char* override);
bool isChinese(unsigned languageId);

// The help page beside the library at `libraryPath`: its folder (up to and
// including the last backslash) and the page name. Empty when the path has
// no folder, so the shell is never handed a bare name to look up elsewhere,
// or when the result would not fit in `limit` characters.
std::string helpPagePath(const std::string& libraryPath, bool chinese, std::size_t limit);

}  // namespace needle
