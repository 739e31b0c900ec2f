#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis.h"

namespace {

constexpr int kBlocksPerLoop = 960;  // 24 s at 40 blocks a second

bool allZero(const AnalysisBlock& block) {
  static const AnalysisBlock zero = {};
  return memcmp(&block, &zero, sizeof block) == 0;
}

int maxOf(const uint8_t* row, int from, int to) { return *std::max_element(row + from, row + to); }

double meanOf(const uint8_t* row, int from, int to) {
  double sum = 0;
  for (int i = from; i < to; ++i) sum += row[i];
  return sum / (to - from);
}

std::vector<AnalysisBlock> demoBlocks(int count) {
  std::unique_ptr<BlockSource> source = makeDemoSource();
  std::vector<AnalysisBlock> blocks(static_cast<size_t>(count));
  for (AnalysisBlock& block : blocks) EXPECT_TRUE(source->next(block));
  return blocks;
}

// One pass over the loop, shared by the tests that only look.
const std::vector<AnalysisBlock>& oneLoop() {
  static const std::vector<AnalysisBlock> blocks = demoBlocks(kBlocksPerLoop + 40);
  return blocks;
}

TEST(DemoSignal, RendersTheSameInAnySlicesAndLoops) {
  const size_t frames = 5000;
  const int64_t from = kDemoLoopFrames - 2000;  // across the loop's seam
  std::vector<int16_t> whole(2 * frames), pieces(2 * frames), earlier(2 * frames);
  renderDemo(from, whole.data(), frames);
  renderDemo(from, pieces.data(), 1234);
  renderDemo(from + 1234, pieces.data() + 2 * 1234, frames - 1234);
  renderDemo(from - 3 * static_cast<int64_t>(kDemoLoopFrames), earlier.data(), frames);
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(whole, earlier);
}

TEST(DemoSignal, LoudButNeverClipsAndStereoDiffers) {
  std::vector<int16_t> loop(2 * static_cast<size_t>(kDemoLoopFrames));
  renderDemo(0, loop.data(), kDemoLoopFrames);
  int peak = 0;
  int64_t sideEnergy = 0;
  for (size_t f = 0; f < loop.size(); f += 2) {
    peak = std::max({peak, std::abs(loop[f]), std::abs(loop[f + 1])});
    const int side = loop[f] - loop[f + 1];
    sideEnergy += static_cast<int64_t>(side) * side;
  }
  EXPECT_GT(peak, 16000);
  EXPECT_LT(peak, 32000);
  EXPECT_GT(sideEnergy / static_cast<int64_t>(kDemoLoopFrames), 100 * 100);  // a real, if small, difference
}

TEST(DemoSignal, HasASecondOfDigitalSilence) {
  std::vector<int16_t> second(2 * kDemoSampleRate);
  renderDemo(21 * kDemoSampleRate, second.data(), kDemoSampleRate);
  EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](int16_t s) { return s == 0; }));

  // Seen as blocks: a run of all-zero ones, every other block sounding.
  const std::vector<AnalysisBlock>& blocks = oneLoop();
  int longestRun = 0, run = 0, silentBlocks = 0;
  for (int n = 0; n < kBlocksPerLoop; ++n) {
    run = allZero(blocks[n]) ? run + 1 : 0;
    silentBlocks += allZero(blocks[n]);
    longestRun = std::max(longestRun, run);
  }
  EXPECT_GE(longestRun, 35);  // 40 blocks less the FFT window's reach
  EXPECT_EQ(silentBlocks, longestRun);
}

// Each beat (every 20th block at 120 bpm) starts with the bass bands far
// above the rest, and they have fallen back before the next beat. On beats 2
// and 4 (odd multiples of 20 blocks) a snare joins the bass drum: the bass
// still leads, by less (the snare is loud enough to light the treble of
// every analyser), and the treble is well above the beat before. The
// sweep (blocks 320..479) starts in the bass itself and is left out.
TEST(DemoSource, BeatsPushTheLowBands) {
  const std::vector<AnalysisBlock>& blocks = oneLoop();
  int beats = 0, snares = 0;
  for (int n = 0; n + 20 < kBlocksPerLoop; n += 20) {
    const uint8_t* onBeat = blocks[n].spectrum[0];
    const uint8_t* late = blocks[n + 17].spectrum[0];
    if (allZero(blocks[n]) || allZero(blocks[n + 17]) || (n >= 320 && n < 480)) continue;
    ++beats;
    EXPECT_GE(maxOf(onBeat, 0, 4), 30) << "block " << n;
    EXPECT_GE(maxOf(onBeat, 0, 4), 2 * maxOf(late, 0, 4)) << "block " << n;
    if (n % 40 == 0) {
      EXPECT_GT(meanOf(onBeat, 0, 8), 10 * meanOf(onBeat, 64, kAnalysisBands)) << "block " << n;
    } else {
      ++snares;
      const uint8_t* beatBefore = blocks[n - 20].spectrum[0];
      EXPECT_GT(meanOf(onBeat, 0, 8), 3 * meanOf(onBeat, 64, kAnalysisBands)) << "block " << n;
      EXPECT_GT(meanOf(onBeat, 64, kAnalysisBands), 2 * meanOf(beatBefore, 64, kAnalysisBands)) << "block " << n;
    }
  }
  EXPECT_GE(beats, 36);
  EXPECT_GE(snares, 18);
}

// The sweep's tone climbs 100 Hz..10 kHz over 8..12 s: f = 100 * 100^((t - 8) / 4).
TEST(DemoSource, SweepClimbsThroughTheBands) {
  const std::vector<AnalysisBlock>& blocks = oneLoop();
  struct Point {
    double seconds;
    int band;  // f / 38.28 Hz
  } points[] = {{10.0, 26}, {10.5, 46}, {11.0, 83}, {11.5, 147}, {11.9, 230}};
  for (const Point& p : points) {
    for (int row = 0; row < 2; ++row) {
      const uint8_t* spectrum = blocks[static_cast<size_t>(p.seconds * 40)].spectrum[row];
      const int peak = static_cast<int>(std::max_element(spectrum + 20, spectrum + kAnalysisBands) - spectrum);
      EXPECT_NEAR(peak, p.band, p.band / 20 + 2) << p.seconds << " s, row " << row;
    }
  }
}

TEST(DemoSource, PositionsAdvance25MsAndWrapWithTheLoop) {
  std::unique_ptr<BlockSource> source = makeDemoSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->channels(), 2);
  EXPECT_EQ(source->sampleRate(), 44100);
  AnalysisBlock block;
  for (int n = 0; n < 2 * kBlocksPerLoop + 10; ++n) {
    ASSERT_TRUE(source->next(block));
    ASSERT_EQ(source->positionMs(), 25 * (n % kBlocksPerLoop)) << n;
  }
}

// The source renders only the new part of each window; that must give the
// same blocks as analysing a freshly rendered window, and the second pass
// over the loop the same blocks as the first.
TEST(DemoSource, MatchesFreshAnalysisAndRepeatsEachLoop) {
  const std::vector<AnalysisBlock>& blocks = oneLoop();
  Analyzer analyzer(kDemoSampleRate);
  std::vector<int16_t> window(2 * static_cast<size_t>(analyzer.fftSize()));
  for (int n : {0, 1, 2, 3, 39, 40, 500, 959, 960, 961, 999}) {
    const int64_t start = static_cast<int64_t>(n) * 44100 / 40;
    renderDemo(start - analyzer.leadFrames(), window.data(), static_cast<size_t>(analyzer.fftSize()));
    AnalysisBlock fresh;
    analyzer.analyze(window.data(), analyzer.fftSize(), 2, analyzer.leadFrames(), fresh);
    EXPECT_EQ(memcmp(&fresh, &blocks[n], sizeof fresh), 0) << "block " << n;
  }
  for (int n = 0; n < 40; ++n)
    EXPECT_EQ(memcmp(&blocks[n], &blocks[n + kBlocksPerLoop], sizeof blocks[n]), 0) << "block " << n;

  // Other block rates are paced from the same signal.
  std::unique_ptr<BlockSource> slow = makeDemoSource(10);
  AnalysisBlock block;
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(slow->next(block));
  EXPECT_EQ(slow->positionMs(), 200);
  EXPECT_EQ(memcmp(&block, &blocks[8], sizeof block), 0);
}

}  // namespace
