/*
 * Hands out analysis blocks one at a time from a synthesised demo signal, a decoded WAV held in
 * memory, or fixed test patterns. The factories at the end check their arguments and return null
 * on refusal; the caller then pulls blocks with next() and reads positionMs() for the one just
 * delivered. A running block index gives each start frame, so timing follows the number of calls,
 * not a wall clock. The demo and WAV sources pass PCM through an Analyzer, while the fixed
 * patterns write the block directly.
 */
#include <string.h>

#include <algorithm>

#include "analysis.h"

namespace {

constexpr int kMinBlocksPerSecond = 1;
constexpr int kMaxBlocksPerSecond = 1000;
constexpr int kFixedFeedRate = 44100;
constexpr int kFixedFeedBlocksPerSecond = 40;

// Zero has to be refused because blockStartFrame divides by this value.
bool blocksPerSecondOk(int blocksPerSecond) {
  return blocksPerSecond >= kMinBlocksPerSecond && blocksPerSecond <= kMaxBlocksPerSecond;
}

// Block n starts at floor(n * rate / blocksPerSecond): the hop alternates
// between neighbouring whole frame counts (1102 and 1103 at 44100 Hz and 40
// blocks a second), so the blocks never drift from the clock.
int64_t blockStartFrame(int64_t index, int rate, int blocksPerSecond) {
  // Multiplying first keeps the fraction: block 3 starts at 132300 / 40 = 3307, where three hops
  // of 1102 would give 3306.
  return index * rate / blocksPerSecond;
}

// Rounds to the nearest millisecond: frame 1102 at 44100 Hz gives (1102000 + 22050) / 44100 = 25,
// where truncation would give 24.
int framesToMs(int64_t frame, int rate) { return static_cast<int>((frame * 1000 + rate / 2) / rate); }

// Never ends. The window is tracked by an absolute frame number that does not wrap, so its overlap
// can be reused across the loop's seam too; only the reported position wraps.
class DemoSource : public BlockSource {
 public:
  explicit DemoSource(int blocksPerSecond)
      : analyzer_(kDemoSampleRate),
        blocksPerSecond_(blocksPerSecond),
        window_(2 * static_cast<size_t>(analyzer_.fftSize())) {}

  bool next(AnalysisBlock& block) override {
    const int64_t start = blockStartFrame(index_++, kDemoSampleRate, blocksPerSecond_);
    const int64_t first = start - analyzer_.leadFrames();
    const int64_t size = analyzer_.fftSize();
    // Consecutive windows overlap: keep what was rendered, make only the rest.
    const int64_t shift = first - windowFirst_;
    // A slow block rate gives a large shift (44100 frames at 1 block a second). Once it reaches
    // the window size, no overlap is left and the whole window is rendered.
    if (haveWindow_ && shift >= 0 && shift < size) {
      memmove(window_.data(), window_.data() + 2 * shift,
              static_cast<size_t>(2 * (size - shift)) * sizeof(int16_t));
      renderDemo(windowFirst_ + size, window_.data() + 2 * (size - shift), static_cast<size_t>(shift));
    } else {
      renderDemo(first, window_.data(), static_cast<size_t>(size));
    }
    // Set only after rendering, because the tail above is placed from the old windowFirst_.
    windowFirst_ = first;
    haveWindow_ = true;
    analyzer_.analyze(window_.data(), size, 2, start - first, block);
    positionMs_ = framesToMs(start % kDemoLoopFrames, kDemoSampleRate);
    return true;
  }
  int positionMs() const override { return positionMs_; }
  int channels() const override { return 2; }
  int sampleRate() const override { return kDemoSampleRate; }

 private:
  // Must stay declared before window_, whose size comes from analyzer_.fftSize(): members are
  // initialised in declaration order.
  Analyzer analyzer_;
  int blocksPerSecond_;
  std::vector<int16_t> window_;  // fftSize frames of stereo from windowFirst_
  int64_t windowFirst_ = 0;
  bool haveWindow_ = false;
  int64_t index_ = 0;
  int positionMs_ = 0;
};

class WavSource : public BlockSource {
 public:
  WavSource(const WavInfo& info, std::vector<int16_t> samples, int blocksPerSecond)
      : analyzer_(info.sampleRate),
        samples_(std::move(samples)),
        frameCount_(static_cast<int64_t>(info.frameCount)),
        channels_(info.channels),
        rate_(info.sampleRate),
        blocksPerSecond_(blocksPerSecond) {}

  bool next(AnalysisBlock& block) override {
    const int64_t start = blockStartFrame(index_, rate_, blocksPerSecond_);
    // Returning before the increment keeps the end permanent: later calls return false as well,
    // and positionMs() stays at the last block delivered.
    if (start >= frameCount_) return false;
    ++index_;
    analyzer_.analyze(samples_.data(), frameCount_, channels_, start, block);
    positionMs_ = framesToMs(start, rate_);
    return true;
  }
  int positionMs() const override { return positionMs_; }
  int channels() const override { return channels_; }
  int sampleRate() const override { return rate_; }

 private:
  Analyzer analyzer_;
  std::vector<int16_t> samples_;
  int64_t frameCount_;
  int channels_;
  int rate_;
  int blocksPerSecond_;
  int64_t index_ = 0;
  int positionMs_ = 0;
};

enum class Feed { Silence, FullScale, Noise };

class FixedSource : public BlockSource {
 public:
  FixedSource(Feed feed, int channels, uint32_t seed) : feed_(feed), channels_(channels), state_(seed) {}

  bool next(AnalysisBlock& block) override {
    // Clears both rows, which leaves row 1 zero for mono and is all that Silence needs.
    memset(&block, 0, sizeof block);
    for (int row = 0; row < channels_; ++row) {
      switch (feed_) {
        case Feed::Silence:
          break;
        case Feed::FullScale:
          memset(block.spectrum[row], 255, kAnalysisBands);
          for (int i = 0; i < kAnalysisBands; ++i) block.waveform[row][i] = (i % 2 == 0) ? 127 : -128;
          break;
        case Feed::Noise:
          // The draw order (spectrum, then waveform, row by row) decides which blocks a seed
          // produces, so changing it changes the feed.
          fillRandom(block.spectrum[row], kAnalysisBands);
          fillRandom(reinterpret_cast<uint8_t*>(block.waveform[row]), kAnalysisBands);
          break;
      }
    }
    positionMs_ = framesToMs(blockStartFrame(index_++, kFixedFeedRate, kFixedFeedBlocksPerSecond),
                             kFixedFeedRate);
    return true;
  }
  int positionMs() const override { return positionMs_; }
  int channels() const override { return channels_; }
  int sampleRate() const override { return kFixedFeedRate; }

 private:
  // SplitMix64: cheap, fine for test data, and defined for every seed (0 too).
  uint64_t nextWord() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  void fillRandom(uint8_t* out, int count) {
    // Each word supplies eight bytes, lowest first. The inner bound on i + b stops a count that is
    // not a multiple of 8 from writing past out.
    for (int i = 0; i < count; i += 8) {
      uint64_t word = nextWord();
      for (int b = 0; b < 8 && i + b < count; ++b, word >>= 8) out[i + b] = static_cast<uint8_t>(word);
    }
  }

  Feed feed_;
  int channels_;
  uint64_t state_;
  int64_t index_ = 0;
  int positionMs_ = 0;
};

std::unique_ptr<BlockSource> makeFixed(Feed feed, int channels, uint32_t seed) {
  // FixedSource::next writes one row per channel, and a block has two rows.
  if (channels != 1 && channels != 2) return nullptr;
  return std::unique_ptr<BlockSource>(new FixedSource(feed, channels, seed));
}

}  // namespace

std::unique_ptr<BlockSource> makeDemoSource(int blocksPerSecond) {
  if (!blocksPerSecondOk(blocksPerSecond)) return nullptr;
  return std::unique_ptr<BlockSource>(new DemoSource(blocksPerSecond));
}

std::unique_ptr<BlockSource> makeWavSource(std::vector<uint8_t> fileBytes, std::string* error,
                                           int blocksPerSecond) {
  if (!blocksPerSecondOk(blocksPerSecond)) {
    if (error) *error = "blocks per second must be 1..1000, not " + std::to_string(blocksPerSecond);
    return nullptr;
  }
  WavInfo info;
  if (!parseWav(fileBytes.data(), fileBytes.size(), &info, error)) return nullptr;
  // The source keeps only these decoded samples, so the file's bytes can go when this function
  // returns.
  std::vector<int16_t> samples = decodeWavFrames(fileBytes.data(), fileBytes.size(), info);
  return std::unique_ptr<BlockSource>(new WavSource(info, std::move(samples), blocksPerSecond));
}

std::unique_ptr<BlockSource> makeSilenceSource(int channels) { return makeFixed(Feed::Silence, channels, 0); }
std::unique_ptr<BlockSource> makeFullScaleSource(int channels) {
  return makeFixed(Feed::FullScale, channels, 0);
}
std::unique_ptr<BlockSource> makeNoiseSource(int channels, uint32_t seed) {
  return makeFixed(Feed::Noise, channels, seed);
}
