/*
 * Tests the block sources through their factories: how many blocks they give, what position each
 * reports, and what the blocks contain. WAV sources are built from in-memory files made by pcmWav
 * and drained with next() until it returns false. The fixed feeds run through a shared helper that
 * checks their common behaviour and returns the blocks for closer inspection. Bad arguments must
 * yield a null source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "analysis.h"
#include "wav_builder.h"

namespace {

using wavtest::pcmWav;

// The expected count is frames * blocksPerSecond / rate rounded up: 44101 * 40 / 44100 is just
// over 40, so the one extra frame earns block 41.
struct Pacing {
  int rate;
  int frames;
  int blocksPerSecond;
  int expectedBlocks;  // blocks whose start frame floor(n * rate / bps) < frames
};

void PrintTo(const Pacing& c, std::ostream* os) {
  *os << c.frames << " frames at " << c.rate << " Hz, " << c.blocksPerSecond << " blocks/s";
}

class WavPacingTest : public ::testing::TestWithParam<Pacing> {};

TEST_P(WavPacingTest, EndsAfterTheLastBlockStartingInsideTheFile) {
  const Pacing& c = GetParam();
  // Every sample 5 * 256, so the waveform shows 5 inside the file, 0 past it.
  const std::vector<int16_t> samples(static_cast<size_t>(c.frames), 5 * 256);
  std::string error;
  std::unique_ptr<BlockSource> source = makeWavSource(pcmWav(1, c.rate, samples), &error, c.blocksPerSecond);
  ASSERT_TRUE(source) << error;
  // Before the first next() the position is already 0.
  EXPECT_EQ(source->positionMs(), 0);

  AnalysisBlock block;
  int blocks = 0;
  while (source->next(block)) {
    // Worked out from the block number alone, not from frames. The two agree because flooring the
    // start loses less than one frame: block 1 starts at 1102 of 1102.5 and still rounds to 25 ms.
    EXPECT_EQ(source->positionMs(), (blocks * 1000 + c.blocksPerSecond / 2) / c.blocksPerSecond);
    const int64_t start = static_cast<int64_t>(blocks) * c.rate / c.blocksPerSecond;
    for (int i = 0; i < kAnalysisBands; ++i)
      ASSERT_EQ(block.waveform[0][i], start + i < c.frames ? 5 : 0) << "block " << blocks << " sample " << i;
    ++blocks;
    // Stops the loop soon after the expected end, so a source that never finishes fails instead of
    // hanging the test.
    ASSERT_LE(blocks, c.expectedBlocks + 1);
  }
  EXPECT_EQ(blocks, c.expectedBlocks);
  EXPECT_FALSE(source->next(block));  // stays ended
}

// The cases sit on both sides of a boundary: block 1 starts at frame 1102, which exists in a file
// of 1103 frames but not in one of 1102. A file without frames still gives a valid source, whose
// first next() returns false.
INSTANTIATE_TEST_SUITE_P(Files, WavPacingTest,
                         ::testing::Values(Pacing{44100, 44100, 40, 40},   // block 40 would start at 44100
                                           Pacing{44100, 44101, 40, 41},
                                           Pacing{44100, 1103, 40, 2},     // starts 0, 1102, 2205
                                           Pacing{44100, 1102, 40, 1},
                                           Pacing{8000, 8000, 40, 40},
                                           Pacing{22050, 22050, 25, 25},
                                           Pacing{44100, 1, 40, 1},
                                           Pacing{44100, 0, 40, 0}));

TEST(WavSource, PositionsAdvanceBy25MsAt40BlocksASecond) {
  // Two seconds of stereo is 88200 frames, or 80 blocks. Counting samples as frames would give
  // 160. The null error pointer is allowed, and the block rate is left at its default.
  std::unique_ptr<BlockSource> source = makeWavSource(pcmWav(2, 44100, std::vector<int16_t>(2 * 44100 * 2)), nullptr);
  ASSERT_TRUE(source);
  AnalysisBlock block;
  for (int n = 0; n < 80; ++n) {
    ASSERT_TRUE(source->next(block));
    ASSERT_EQ(source->positionMs(), 25 * n);
  }
  EXPECT_FALSE(source->next(block));
}

// Opposite constants in the two channels make a swap or a mix visible in the first sample: a swap
// would put -40 in row 0, and an even mix 0.
TEST(WavSource, StereoRowsFollowTheirChannels) {
  std::vector<int16_t> samples;
  for (int f = 0; f < 4000; ++f) {
    samples.push_back(static_cast<int16_t>(40 * 256));
    samples.push_back(static_cast<int16_t>(-40 * 256));
  }
  std::unique_ptr<BlockSource> source = makeWavSource(pcmWav(2, 44100, samples), nullptr);
  ASSERT_TRUE(source);
  AnalysisBlock block;
  ASSERT_TRUE(source->next(block));
  EXPECT_EQ(block.waveform[0][0], 40);
  EXPECT_EQ(block.waveform[1][0], -40);
}

TEST(Sources, RefuseBadArguments) {
  std::string error;
  // A valid file, so only the block rate can be the reason for refusal.
  const wavtest::Bytes wav = pcmWav(1, 44100, std::vector<int16_t>(100));
  for (int bps : {0, -40, 1001}) {
    // Cleared each time, so the message found below belongs to this call.
    error.clear();
    EXPECT_FALSE(makeWavSource(wav, &error, bps)) << bps;
    EXPECT_NE(error.find("blocks per second"), std::string::npos) << error;
    // The demo factory takes no error string; a null result is its only sign of refusal.
    EXPECT_FALSE(makeDemoSource(bps)) << bps;
  }
  for (int channels : {0, 3, -1}) {
    EXPECT_FALSE(makeSilenceSource(channels));
    EXPECT_FALSE(makeFullScaleSource(channels));
    EXPECT_FALSE(makeNoiseSource(channels, 1));
  }
}

// The validator's feeds, for mono and stereo.
class FixedFeedTest : public ::testing::TestWithParam<int> {
 protected:
  // Runs `blocks` blocks, checking the shared promises: endless, 44100 Hz,
  // 25 ms apart, row 1 empty for mono.
  std::vector<AnalysisBlock> run(BlockSource* source, int blocks) {
    const int channels = GetParam();
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value and
    // cannot be used in a function that returns one.
    EXPECT_EQ(source->channels(), channels);
    EXPECT_EQ(source->sampleRate(), 44100);
    std::vector<AnalysisBlock> out(static_cast<size_t>(blocks));
    for (int n = 0; n < blocks; ++n) {
      // Dirties the block before each call, so row 1 of a mono feed passes only if the source
      // clears it.
      memset(&out[n], 0x5A, sizeof out[n]);
      EXPECT_TRUE(source->next(out[n]));
      EXPECT_EQ(source->positionMs(), 25 * n);
      if (channels == 1)
        for (int i = 0; i < kAnalysisBands; ++i) {
          EXPECT_EQ(out[n].spectrum[1][i], 0);
          EXPECT_EQ(out[n].waveform[1][i], 0);
        }
    }
    return out;
  }
};

TEST_P(FixedFeedTest, SilenceIsAllZero) {
  auto source = makeSilenceSource(GetParam());
  ASSERT_TRUE(source);
  for (const AnalysisBlock& block : run(source.get(), 50))
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < kAnalysisBands; ++i) {
        ASSERT_EQ(block.spectrum[row][i], 0);
        ASSERT_EQ(block.waveform[row][i], 0);
      }
}

TEST_P(FixedFeedTest, FullScaleIsTopSpectrumAndAlternatingWaveform) {
  auto source = makeFullScaleSource(GetParam());
  ASSERT_TRUE(source);
  // Looks only at the rows in use; run() has already checked that row 1 is zero for mono.
  for (const AnalysisBlock& block : run(source.get(), 50))
    for (int row = 0; row < GetParam(); ++row)
      for (int i = 0; i < kAnalysisBands; ++i) {
        ASSERT_EQ(block.spectrum[row][i], 255);
        ASSERT_EQ(block.waveform[row][i], i % 2 == 0 ? 127 : -128);
      }
}

TEST_P(FixedFeedTest, NoiseCoversEveryByteAndRepeatsPerSeed) {
  const int channels = GetParam();
  auto source = makeNoiseSource(channels, 7);
  ASSERT_TRUE(source);
  // Even for mono, 40 blocks give 23040 spectrum bytes, about 90 for each of the 256 values, so a
  // missing value points to a broken generator and not to chance.
  const std::vector<AnalysisBlock> blocks = run(source.get(), 40);

  std::set<uint8_t> spectrumValues, waveformValues;
  double sum = 0;
  int count = 0;
  for (const AnalysisBlock& block : blocks)
    for (int row = 0; row < channels; ++row)
      for (int i = 0; i < kAnalysisBands; ++i) {
        spectrumValues.insert(block.spectrum[row][i]);
        waveformValues.insert(static_cast<uint8_t>(block.waveform[row][i]));
        sum += block.spectrum[row][i];
        ++count;
      }
  EXPECT_EQ(spectrumValues.size(), 256u);
  EXPECT_EQ(waveformValues.size(), 256u);
  // The mean of 0..255 is 127.5. With this many bytes, chance moves the average by about 0.5, so 3
  // is a wide margin.
  EXPECT_NEAR(sum / count, 127.5, 3);
  EXPECT_NE(memcmp(&blocks[0], &blocks[1], sizeof blocks[0]), 0);

  // New sources, because the first one has moved on by 40 blocks. The same seed must replay its
  // blocks from the start, and a neighbouring seed must differ from the first block on.
  auto again = makeNoiseSource(channels, 7);
  auto other = makeNoiseSource(channels, 8);
  for (int n = 0; n < 5; ++n) {
    AnalysisBlock a, b;
    ASSERT_TRUE(again->next(a));
    ASSERT_TRUE(other->next(b));
    EXPECT_EQ(memcmp(&a, &blocks[n], sizeof a), 0) << n;
    EXPECT_NE(memcmp(&b, &blocks[n], sizeof b), 0) << n;
  }
}

// Runs each feed test once for mono and once for stereo.
INSTANTIATE_TEST_SUITE_P(Channels, FixedFeedTest, ::testing::Values(1, 2));

}  // namespace
