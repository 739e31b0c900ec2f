/*
 * Makes test signals, cuts them into analysis blocks and sums up how high each meter goes on them.
 * The signal builders work on double samples and turn to 16 bits in one place, stereo(), which
 * also limits them to full scale. Blocks from analyseStereo or demoBlocks can then go to
 * meterReadings, which first collects readings block by block and then takes quantiles over them.
 * The functions here keep no state between calls, so a signal can be rebuilt from its length and
 * seed.
 */
#include "levels.h"

#include <algorithm>
#include <cmath>

#include "balls/level_bars.h"
#include "barlight/bars.h"
#include "cones/meter.h"
#include "gridbox/box.h"
#include "lowthump/bass.h"
#include "needlemeter/meter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr int kBlocksPerSecond = 40;

int16_t toPcm(double value) {
  // Limiting before the conversion makes an overshoot clip instead of wrapping round. The scale is
  // 32767 both ways, so -1.0 gives -32767 and -32768 does not occur.
  return static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, value)) * 32767.0));
}

std::vector<double> sine(size_t frames, double amplitude) {
  std::vector<double> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = amplitude * std::sin(2 * kPi * 1000.0 * i / kRate);
  return out;
}

// White noise through Paul Kellet's pink filter, scaled to the RMS asked for.
std::vector<double> pink(size_t frames, double rms, uint32_t seed) {
  std::vector<double> out(frames);
  // The + 1 gives seed 0 a nonzero state; from 0 the xorshift steps below would never leave 0.
  uint32_t x = seed * 2654435761u + 1;
  double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, sumSquares = 0;
  for (size_t i = 0; i < frames; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const double white = x / 2147483648.0 - 1.0;
    b0 = 0.99886 * b0 + white * 0.0555179;
    b1 = 0.99332 * b1 + white * 0.0750759;
    b2 = 0.96900 * b2 + white * 0.1538520;
    b3 = 0.86650 * b3 + white * 0.3104856;
    b4 = 0.55000 * b4 + white * 0.5329522;
    b5 = -0.7616 * b5 - white * 0.0168980;
    out[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
    // Stored after the sum above has used the old b6, so that term carries the previous sample's
    // white noise. Moving this line up would change the filter.
    b6 = white * 0.115926;
    sumSquares += out[i] * out[i];
  }
  // The gain is taken over the whole run, so the same seed with another length is scaled a little
  // differently. Zero frames would divide by zero, hence the test.
  const double gain = frames ? rms / std::sqrt(sumSquares / frames) : 0;
  for (double& v : out) v *= gain;
  return out;
}

std::vector<int16_t> stereo(const std::vector<double>& mono) {
  std::vector<int16_t> out(2 * mono.size());
  for (size_t i = 0; i < mono.size(); ++i) out[2 * i] = out[2 * i + 1] = toPcm(mono[i]);
  return out;
}

const double kMinus12dB = std::pow(10.0, -12.0 / 20.0);

}  // namespace

std::vector<int16_t> sineAtFullScale(size_t frames) { return stereo(sine(frames, 1.0)); }

std::vector<int16_t> pinkNoiseAt12dB(size_t frames, uint32_t seed) {
  return stereo(pink(frames, kMinus12dB, seed));
}

std::vector<int16_t> sineOverNoise(size_t frames) {
  std::vector<double> tone = sine(frames, 0.5), noise = pink(frames, kMinus12dB / 2, 7);
  for (size_t i = 0; i < frames; ++i) tone[i] += noise[i];
  return stereo(tone);
}

std::vector<AnalysisBlock> analyseStereo(const std::vector<int16_t>& pcm) {
  Analyzer analyzer(kRate);
  const int64_t frames = static_cast<int64_t>(pcm.size() / 2);
  std::vector<AnalysisBlock> blocks;
  for (int64_t n = 0;; ++n) {
    // Worked out from n each time so that the 1102.5 frames a block do not drift: 0, 1102, 2205,
    // 3307, and exactly 44100 at n = 40.
    const int64_t start = n * kRate / kBlocksPerSecond;
    // A window begins leadFrames before `start`. Those reaching back before the first frame are
    // skipped, and the first to run past the last frame ends the loop, so sound shorter than one
    // window gives no blocks.
    if (start < analyzer.leadFrames()) continue;
    if (start - analyzer.leadFrames() + analyzer.fftSize() > frames) break;
    blocks.emplace_back();
    analyzer.analyze(pcm.data(), frames, 2, start, blocks.back());
  }
  return blocks;
}

std::vector<AnalysisBlock> demoBlocks(int count) {
  std::unique_ptr<BlockSource> source = makeDemoSource(kBlocksPerSecond);
  // A negative count gives no blocks instead of a huge size.
  std::vector<AnalysisBlock> blocks(static_cast<size_t>(std::max(count, 0)));
  for (AnalysisBlock& block : blocks) source->next(block);
  return blocks;
}

const char* meterName(Meter meter) {
  switch (meter) {
    case kBandValue: return "band value (fullscope, voxwave, glcoil)";
    case kBarlightColumn: return "barlight column (the median column)";
    case kLowthumpBass: return "lowthump bass segments";
    case kConesLevel: return "cones meter level";
    case kNeedleDeflection: return "needlemeter deflection";
    case kBallsLevel: return "balls spectrum level";
    case kGridboxBass: return "gridbox bass level";
    case kMeterCount: break;
  }
  return "?";
}

namespace {

// The reading at `share` of the way up the sorted readings (0.5 the median).
double quantile(std::vector<double> readings, double share) {
  if (readings.empty()) return 0;
  // Of 40 readings, 0.5 picks index 20, the upper of the middle two, and 0.9 picks 36; 1.0 would
  // pick 40 and is held at 39. The vector is a copy because nth_element reorders it.
  const size_t at = std::min(readings.size() - 1, static_cast<size_t>(share * readings.size()));
  std::nth_element(readings.begin(), readings.begin() + static_cast<ptrdiff_t>(at), readings.end());
  return readings[at];
}

}  // namespace

MeterReadings meterReadings(const std::vector<AnalysisBlock>& blocks) {
  // Per meter (barlight: per column) the block's reading; a meter of two
  // channels reads its louder one, as the eye does.
  std::vector<std::vector<double>> per(kMeterCount);
  std::vector<std::vector<double>> columns(kBarColumns);
  for (const AnalysisBlock& b : blocks) {
    double band = 0, bass = 0, needleLevel = 0, ballsLevel = 0;
    for (int c = 0; c < 2; ++c) {
      const uint8_t* row = b.spectrum[c];
      band = std::max(band, *std::max_element(row, row + 288) / 255.0);
      bass = std::max(bass, bassLitSegments(bassMeasure(row)) / double(kBassSegments));
      needleLevel = std::max(needleLevel, std::min(1.0, needle::rowSum(row) / double(needle::kDefaultFullScale)));
      ballsLevel = std::max(ballsLevel, double(balls::levelOf(balls::spectrumSum(row), balls::Settings().scales)) /
                                            balls::kFullLevel);
    }
    per[kBandValue].push_back(band);
    per[kLowthumpBass].push_back(bass);
    per[kNeedleDeflection].push_back(needleLevel);
    per[kBallsLevel].push_back(ballsLevel);
    for (int column = 0; column < kBarColumns; ++column)
      columns[column].push_back(
          std::min<int>(kBarSegments, barColumnSum(b.spectrum, column) / kBarSumPerSegment) / double(kBarSegments));
    float levels[2];
    meterLevels(b.spectrum, 2, kAmplitudeDefault, kLogDefault, levels);
    per[kConesLevel].push_back(std::max(levels[0], levels[1]));
    per[kGridboxBass].push_back(double(boxBassLevel(b.spectrum, 2)) / 4.0);
  }
  MeterReadings out;
  out.peak.assign(kMeterCount, 0.0);
  out.beat.assign(kMeterCount, 0.0);
  out.typical.assign(kMeterCount, 0.0);
  for (int m = 0; m < kMeterCount; ++m) {
    // Its list in `per` stays empty and would read 0; the columns are handled below.
    if (m == kBarlightColumn) continue;
    out.peak[m] = quantile(per[m], 1.0);
    out.beat[m] = quantile(per[m], kBeatShare);
    out.typical[m] = quantile(per[m], 0.5);
  }
  // barlight: the median column.
  std::vector<double> peak, beat, typical;
  for (const std::vector<double>& column : columns) {
    peak.push_back(quantile(column, 1.0));
    beat.push_back(quantile(column, kBeatShare));
    typical.push_back(quantile(column, 0.5));
  }
  // Quantiles are taken over the blocks within each column first, and the median over the columns
  // after that, so the figure stands for a middling column and not the loudest one.
  out.peak[kBarlightColumn] = quantile(peak, 0.5);
  out.beat[kBarlightColumn] = quantile(beat, 0.5);
  out.typical[kBarlightColumn] = quantile(typical, 0.5);
  return out;
}
