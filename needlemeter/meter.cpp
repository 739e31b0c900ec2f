/*
 * Turns spectrum rows into needle positions by plain arithmetic, keeping no changing state of its
 * own: levels live in the caller's MeterState and the range in its Tuning. startMeters sets the
 * levels to rest, renderStep and idleTick then move them, and needleFor turns a level and a
 * Geometry into three points to draw. The remaining functions check stored or typed values,
 * convert between sensitivity and fall step, and pick the language and help page.
 */
#include "meter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace needle {

namespace {

// skinStyle falls back to the second row by position, so the row of kDefaultSkin must stay there.
const SkinStyle kSkins[] = {
    {kSkinBlue, "McInTosh 7072", 82, false, 85, 0},
    {kSkinDark, "Brellik's DorOdovaz ammeter", 81, true, 85, -1},  // two pixels wide
    {kSkinCream, "OnKyo M-510", 81, false, 80, 0},
};

constexpr double kAngleAtZero = 2.79253;  // 160 degrees
constexpr double kSweep = 2.44346;        // 140 degrees
constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool isKnownSkin(int skinId) {
  for (const SkinStyle& s : kSkins)
    if (s.id == skinId) return true;
  return false;
}

const SkinStyle& skinStyle(int skinId) {
  for (const SkinStyle& s : kSkins)
    if (s.id == skinId) return s;
  return kSkins[1];
}

int nextSkin(int skinId) {
  switch (skinId) {
    case kSkinBlue: return kSkinDark;
    case kSkinDark: return kSkinCream;
    case kSkinCream: return kSkinBlue;
  }
  return skinId;
}

// Each value is checked separately, so one bad entry does not discard the others.
Settings settingsFromStored(int bitmapId, int nDelay, int nVULimit, int autoSet) {
  Settings s;
  s.skinId = isKnownSkin(bitmapId) ? bitmapId : kDefaultSkin;
  s.fullScale = nVULimit >= kMinFullScale && nVULimit <= kMaxFullScale ? nVULimit : kDefaultFullScale;
  s.fallStep = nDelay >= 1 && nDelay <= kMaxFullScale ? nDelay : kDefaultFallStep;
  s.autoRange = autoSet != 0;
  return s;
}

Geometry meterGeometry(int clientWidth, int skinId) {
  const SkinStyle& style = skinStyle(skinId);
  Geometry g;
  // Whole steps only: a width of 549 gives scale 1, 550 gives 2. At scale 1 skin 101 gets a needle
  // of 22 * 85 / 100 = 18 and pivots at x 60 and 20.
  g.scale = std::max(clientWidth, 0) / kPlayerWidth;
  g.width = kSourceWidth * g.scale;
  g.height = kSourceHeight * g.scale;
  g.needleLength = g.height * style.lengthPercent / 100;
  g.pivotA = {3 * g.width / 4, g.height};
  g.pivotB = {g.width / 4, g.height};
  g.endShift = style.endShift;
  return g;
}

Point meterPlaceAtInit(int clientLeft, int clientTop, int clientWidth, int clientHeight) {
  return {clientLeft + clientWidth * kMeterLeft / kPlayerWidth,
          clientTop + clientHeight * kMeterTop / kPlayerHeight};
}

Point meterPlaceOnTick(int clientLeft, int clientTop, int scale) {
  return {clientLeft + kMeterLeft * scale, clientTop + kMeterTop * scale};
}

double needleAngle(int level, int fullScale) {
  // Half of full scale stands upright: 1536 of 3072 gives 2.79253 - 1.22173, about 90 degrees. A
  // negative resting level leans a little beyond 160 degrees.
  double angle = kAngleAtZero - level * kSweep / std::max(fullScale, 1);
  return std::clamp(angle, 0.0, kPi);
}

Point needleTip(Point pivot, int length, int meterHeight, double angle) {
  // Conversions cut toward zero, as the meters always have.
  return {pivot.x + static_cast<int>(length * std::cos(angle)),
          meterHeight - static_cast<int>(length * std::sin(angle))};
}

Needle needleFor(const Geometry& g, bool meterA, int level, int fullScale) {
  Point pivot = meterA ? g.pivotA : g.pivotB;
  Needle n;
  n.points[0] = pivot;
  n.points[1] = needleTip(pivot, g.needleLength, g.height, needleAngle(level, fullScale));
  n.points[2] = {pivot.x + g.endShift, pivot.y};
  return n;
}

void startMeters(MeterState& state, int fallStep) {
  state.restLevel = -fallStep;
  for (int m = 0; m < 2; ++m) {
    state.level[m] = state.restLevel;
    state.rendered[m] = state.seenAtTick[m] = state.restLevel;
  }
}

int rowSum(const std::uint8_t* row) {
  int sum = 0;
  for (int i = 0; i < kSummedBands; ++i) sum += row[i];
  return sum;
}

void autoRangeStep(int sum0, int sum1, Tuning& tuning) {
  // The limits are tested before the step, so the scale can stop just past them: 7995 becomes
  // 8005.
  int loudest = std::max(sum0 * 350 / 100, sum1 * 350 / 100);
  if (tuning.fullScale < loudest && tuning.fullScale < 8000) {
    tuning.fullScale += 10;
  } else if (tuning.fullScale > loudest && tuning.fullScale > 1024) {
    tuning.fullScale -= 10;
  }
  // Recomputed even when the scale stands still, so it replaces a fall step set by hand.
  tuning.fallStep = tuning.fullScale * 63 / 3072;
}

void renderStep(MeterState& state, const std::uint8_t spectrum[2][576], Tuning& tuning) {
  int sums[2];
  for (int m = 0; m < 2; ++m) {
    sums[m] = rowSum(spectrum[m]);
    int v = std::min(sums[m], tuning.fullScale);
    if (v > state.level[m]) {
      state.level[m] = v;
    } else {
      // An equal sum also falls, so a steady sound makes the needle dip and rise again. Sums are
      // never negative, so a fall starts at 0 or above and ends no lower than -fallStep.
      state.level[m] -= tuning.fallStep;
    }
  }
  // Runs after the levels have moved, so a new range first counts in the next render.
  if (tuning.autoRange) autoRangeStep(sums[0], sums[1], tuning);
  state.rendered[0] = state.level[0];
  state.rendered[1] = state.level[1];
}

bool idleTick(MeterState& state, int fallStep) {
  bool renderedSince = state.rendered[0] != state.seenAtTick[0] ||
                       state.rendered[1] != state.seenAtTick[1];
  // Stored before the early returns, so the next tick compares against this one. Falls made below
  // change only level, and so are not mistaken for a render.
  state.seenAtTick[0] = state.rendered[0];
  state.seenAtTick[1] = state.rendered[1];
  if (renderedSince) return false;
  if (state.level[0] == state.restLevel && state.level[1] == state.restLevel) return false;
  for (int& level : state.level) level = std::max(level - 3 * fallStep, -fallStep);
  return true;
}

double sensitivityOf(int fullScale, int fallStep) {
  return fallStep * 1000.0 / std::max(fullScale, 1);
}

int fallStepFor(int fullScale, double sensitivity) {
  // Cuts toward zero: 3072 at sensitivity 20 gives 61. Within the accepted ranges the result is at
  // least 1, from 1024 at sensitivity 1.
  return static_cast<int>(fullScale * sensitivity * 0.001);
}

bool sensitivityAccepted(int value) { return value >= kMinSensitivity && value <= kMaxSensitivity; }

bool fullScaleAccepted(int value) {
  return value >= kSliderFullScaleMin && value <= kSliderFullScaleMax;
}

// The three pairs share one ratio, 63 / 3072, which autoRangeStep also uses, so each preset shows
// a sensitivity of about 20.5.
Tuning applyPreset(Preset preset, bool autoRange) {
  Tuning t;
  t.autoRange = autoRange;
  switch (preset) {
    case Preset::Low: t.fullScale = 1024; t.fallStep = 21; break;
    case Preset::High: t.fullScale = 6000; t.fallStep = 123; break;
    case Preset::Middle: t.fullScale = 3072; t.fallStep = 63; break;
  }
  return t;
}

unsigned decidingLanguage(unsigned systemLanguage, const char* override) {
  if (!override || !*override) return systemLanguage;
  char* end = nullptr;
  unsigned long id = std::strtoul(override, &end, 16);
  // The whole text must parse: trailing characters or an id above 0xffff fall back to the system
  // language.
  return (*end == '\0' && id <= 0xffff) ? static_cast<unsigned>(id) : systemLanguage;
}

bool isChinese(unsigned languageId) { return languageId == kChineseTraditional; }

std::string helpPagePath(const std::string& libraryPath, bool chinese, std::size_t limit) {
  std::size_t slash = libraryPath.find_last_of('\\');
  if (slash == std::string::npos) return std::string();
  std::string path = libraryPath.substr(0, slash + 1) + (chinese ? "cvis_dk.htm" : "vis_dk.htm");
  // Strictly less than the limit, which leaves room for the terminating null in a buffer of that
  // size.
  return path.size() < limit ? path : std::string();
}

}  // namespace needle
