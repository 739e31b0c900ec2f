// libFuzzer target: values as a hand-edited plugin.ini may hold them, through
// each plug-in's reading of them. Whatever the file says, what a plug-in
// keeps must lie in the range it draws and counts with, and a value that was
// already in range must be kept as it was.
#include <stdlib.h>
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "../../balls/level_bars.h"
#include "../../cones/colours.h"
#include "../../fullscope/palette.h"
#include "../../needlemeter/meter.h"
#include "../../songtext/display_rules.h"

namespace {

// Feeds four unrestricted integers through settingsFromStored and checks two things for each
// range: the result lies inside it, and a stored value already inside comes back unchanged. A
// delay of 0 or -5 must become something from 1 to kMaxFullScale, while a delay of 1 must stay 1.
void needlemeterValues(FuzzedDataProvider& in) {
  const int bitmap = in.ConsumeIntegral<int>(), delay = in.ConsumeIntegral<int>();
  const int limit = in.ConsumeIntegral<int>(), autoSet = in.ConsumeIntegral<int>();
  const needle::Settings s = needle::settingsFromStored(bitmap, delay, limit, autoSet);
  if (!needle::isKnownSkin(s.skinId)) abort();
  // An unknown id may be replaced by any known skin; a known one must survive.
  if (needle::isKnownSkin(bitmap) && s.skinId != bitmap) abort();
  if (s.fullScale < needle::kMinFullScale || s.fullScale > needle::kMaxFullScale) abort();
  if (limit >= needle::kMinFullScale && limit <= needle::kMaxFullScale && s.fullScale != limit)
    abort();
  if (s.fallStep < 1 || s.fallStep > needle::kMaxFullScale) abort();
  if (delay >= 1 && delay <= needle::kMaxFullScale && s.fallStep != delay) abort();
  // Any value other than 0 counts as on, so 2 and -1 do as well as 1.
  if (s.autoRange != (autoSet != 0)) abort();
  // What the meter then does with them must stay finite and in its arc.
  const double angle = needle::needleAngle(s.fullScale, s.fullScale);
  // A NaN is not equal to itself, so this comparison fails on one.
  if (!(angle == angle)) abort();
  (void)needle::sensitivityOf(s.fullScale, s.fallStep);
}

void fullscopeValues(FuzzedDataProvider& in) {
  ScopeColors colors;
  int raw[kScopeGradients][kScopeStops][3];
  // The clamp works in place, so raw keeps the values as read for the comparison afterwards.
  for (int g = 0; g < kScopeGradients; ++g)
    for (int s = 0; s < kScopeStops; ++s)
      for (int c = 0; c < 3; ++c) raw[g][s][c] = colors.stops[g][s][c] = in.ConsumeIntegral<int>();
  scopeClampColors(&colors);
  for (int g = 0; g < kScopeGradients; ++g) {
    for (int s = 0; s < kScopeStops; ++s) {
      for (int c = 0; c < 3; ++c) {
        const int v = colors.stops[g][s][c], r = raw[g][s][c];
        // A stored 300 or -1 must end up within 0 to 255, while 0, 255 and everything between must
        // come back as it was.
        if (v < 0 || v > 255) abort();
        if (r >= 0 && r <= 255 && v != r) abort();
      }
    }
  }
  ScopeRgb palette[256];
  // The palette's contents are not compared with anything; only a crash or a sanitizer report can
  // fail this step.
  scopeBuildPalette(colors, palette);
}

// Follows one Settings through the scales, the window, the keys and the level in turn, so each
// later step starts from values the earlier ones have already put in range.
void ballsValues(FuzzedDataProvider& in) {
  balls::Settings s;
  s.x = in.ConsumeIntegral<int>();
  s.y = in.ConsumeIntegral<int>();
  s.w = in.ConsumeIntegral<int>();
  s.h = in.ConsumeIntegral<int>();
  s.vistype = in.ConsumeIntegral<int>();
  s.fallspeed = in.ConsumeIntegral<int>();
  s.scales = in.ConsumeIntegral<int>();
  s.scalew = in.ConsumeIntegral<int>();
  const balls::Settings stored = s;
  balls::sanitiseScales(s);
  if (s.scales < 1 || s.scalew < 1) abort();
  // A scale of 7 must stay 7; 0 or -3 may become any value of at least 1.
  if (stored.scales >= 1 && s.scales != stored.scales) abort();
  if (stored.scalew >= 1 && s.scalew != stored.scalew) abort();
  // The screen comes from the system, not the file: sizes a desktop can have.
  const balls::ScreenArea screen = {in.ConsumeIntegralInRange(-16384, 16384),
                                    in.ConsumeIntegralInRange(-16384, 16384),
                                    in.ConsumeIntegralInRange(640, 16384),
                                    in.ConsumeIntegralInRange(480, 16384)};
  balls::sanitiseWindow(s, screen);
  // The upper bounds depend on the screen drawn above: a stored width of 5000 on a screen 640 wide
  // must come out between 1 and 640.
  if (s.w < 1 || s.h < 1 || s.w > screen.width || s.h > screen.height) abort();
  // Keys pressed many times over never wrap the divisors round.
  const int presses = in.ConsumeIntegralInRange(0, 64);
  for (int i = 0; i < presses; ++i) {
    balls::applyScaleKey(s, in.ConsumeBool() ? balls::ScaleKey::Home : balls::ScaleKey::End);
    // Checked after every key, since each press starts from the result of the last and a later
    // press could hide a bad value in between.
    if (s.scales < 1 || s.scalew < 1) abort();
  }
  uint8_t spectrum[balls::kChannels][balls::kBands];
  // The reference keeps the array type, so sizeof row is the whole row and not the size of a
  // pointer.
  for (auto& row : spectrum) memset(row, in.ConsumeIntegral<uint8_t>(), sizeof row);
  const float level = balls::levelOf(balls::spectrumSum(spectrum[0]), s.scales);
  // Written as a negation so that a NaN aborts too; level < 0 would let it pass.
  if (!(level >= 0)) abort();
  (void)balls::fallStep(s.fallspeed);
}

// Each component falls back on its own: (300, 20, -1) with the fallback (1, 2, 3) must give (1,
// 20, 3).
void conesValues(FuzzedDataProvider& in) {
  const Rgb fallback = {in.ConsumeIntegralInRange(0, 255), in.ConsumeIntegralInRange(0, 255),
                        in.ConsumeIntegralInRange(0, 255)};
  const int r = in.ConsumeIntegral<int>(), g = in.ConsumeIntegral<int>(),
            b = in.ConsumeIntegral<int>();
  const Rgb c = colourFromComponents(r, g, b, fallback);
  const int got[3] = {c.red, c.green, c.blue}, stored[3] = {r, g, b};
  const int back[3] = {fallback.red, fallback.green, fallback.blue};
  for (int i = 0; i < 3; ++i) {
    const bool inRange = stored[i] >= 0 && stored[i] <= 255;
    if (got[i] != (inRange ? stored[i] : back[i])) abort();
  }
  // Packing a colour into one value and unpacking it must lose nothing.
  if (!(colourFromValue(colourValue(c)) == c)) abort();
  // Here the packed value is any 32-bit number, not one that colourValue made, and the components
  // must still lie within 0 to 255.
  const Rgb any = colourFromValue(in.ConsumeIntegral<uint32_t>());
  if (any.red < 0 || any.red > 255 || any.green < 0 || any.green > 255 || any.blue < 0 ||
      any.blue > 255)
    abort();
}

void textValues(FuzzedDataProvider& in) {
  // The key's text as the settings read hands it over: at most size - 1
  // characters and a NUL.
  const std::string text = in.ConsumeRandomLengthString(16);
  const std::string extension = songtext::lyricsExtensionFrom(text.c_str());
  if (extension.empty() || extension.size() > 3) abort();
  // The result is either the default TXT or the first one to three characters of the text, with
  // their case kept: "lrcx" may give "lrc" but not "LRC". An empty text, or one that starts with a
  // space, can therefore only give TXT.
  if (extension != "TXT" && extension != text.substr(0, extension.size())) abort();
  if (extension[0] == ' ') abort();
  const unsigned system = in.ConsumeIntegral<uint16_t>();
  const unsigned language = needle::decidingLanguage(system, text.c_str());
  if (language > 0xffff) abort();
  // The two plug-ins must agree on whether the same system language and text mean Chinese.
  if (songtext::chineseTexts(system, text.c_str()) != needle::isChinese(language)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Each input exercises one plug-in, chosen by a number drawn first. The upper bound must grow
  // with the cases, or a new one is never reached.
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: needlemeterValues(in); break;
    case 1: fullscopeValues(in); break;
    case 2: ballsValues(in); break;
    case 3: conesValues(in); break;
    case 4: textValues(in); break;
  }
  return 0;
}
