// What the host feeds a visualisation plug-in: per block, 576 spectrum bands
// and 576 waveform samples for each channel, made from 16-bit PCM (a WAV file
// or the built-in demo) or taken from a fixed feed for the validator.
//
// Platform-free and quiet: nothing here opens files, prints or touches the
// clock. The caller hands in bytes and gets blocks back; a file we cannot
// play comes back as a null source plus a sentence saying why.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

enum { kAnalysisBands = 576 };

// One block as a plug-in receives it. Row 0 is the left (or only) channel,
// row 1 the right; for mono sound row 1 is all zero.
struct AnalysisBlock {
  uint8_t spectrum[2][kAnalysisBands];  // 0..255; index 0 the lowest band
  int8_t waveform[2][kAnalysisBands];   // -128..127 successive samples; 0 is the centre line
};

// ---------------------------------------------------------------------------
// Block sources: the stream the host plays to a plug-in, about 40 blocks a
// second. A source owns everything it reads from.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Fills `block` with the next block; false (block untouched) once the sound
  // has ended. Endless sources never return false.
  virtual bool next(AnalysisBlock& block) = 0;
  // Playing position of the last block returned: its first frame, in ms,
  // rounded. 0 before the first block.
  virtual int positionMs() const = 0;
  virtual int channels() const = 0;    // 1 or 2
  virtual int sampleRate() const = 0;  // Hz
};

// The demo signal, analysed. Endless: the signal loops, and so does the
// position (it stays within one loop). Null when blocksPerSecond is outside
// 1..1000.
std::unique_ptr<BlockSource> makeDemoSource(int blocksPerSecond = 40);

// A 16-bit PCM WAV file held in memory (the source keeps its samples, the
// bytes are not needed afterwards). Block n starts at frame
// floor(n * sampleRate / blocksPerSecond); the stream ends after the last
// block that starts inside the file, and frames past the end read as silence.
// On a file we cannot play, or blocksPerSecond outside 1..1000: null, and
// `error` (when given) says why.
std::unique_ptr<BlockSource> makeWavSource(std::vector<uint8_t> fileBytes, std::string* error,
                                           int blocksPerSecond = 40);

// The validator's fixed feeds: endless, 44100 Hz, positions 25 ms apart.
// `channels` must be 1 or 2 (null otherwise); with 1, row 1 stays all zero.
std::unique_ptr<BlockSource> makeSilenceSource(int channels);    // every value 0
std::unique_ptr<BlockSource> makeFullScaleSource(int channels);  // spectrum 255, waveform 127, -128, 127, ...
// Every byte of the used rows pseudo-random; the same seed gives the same
// stream, different seeds different ones.
std::unique_ptr<BlockSource> makeNoiseSource(int channels, uint32_t seed);

// ---------------------------------------------------------------------------
// WAV files.
struct WavInfo {
  int sampleRate = 0;     // 8000..192000
  int channels = 0;       // 1 or 2
  size_t dataOffset = 0;  // byte offset of the first frame in the file
  size_t frameCount = 0;  // whole frames present (a data chunk cut short by
                          // the end of the file counts what is there)
};

// Reads the RIFF/WAVE header of `size` bytes at `bytes` (any alignment):
// 16-bit PCM (format 1, or extensible with the PCM sub-format), 1 or 2
// channels. The frames are interleaved little-endian int16 at
// bytes + dataOffset. Returns false, with a sentence in `error` (when given),
// for anything else. Reads nothing outside the buffer.
bool parseWav(const uint8_t* bytes, size_t size, WavInfo* info, std::string* error);

// The frames of a file that parseWav accepted, as interleaved native int16
// (frameCount * channels values); empty if `info` does not fit the buffer.
std::vector<int16_t> decodeWavFrames(const uint8_t* bytes, size_t size, const WavInfo& info);

// ---------------------------------------------------------------------------
// The demo signal: music made up to exercise a visualiser. 44100 Hz stereo,
// a pure function of the frame number, looping every kDemoLoopFrames (24 s):
// a 120 bpm bass drum with a snare on 2 and 4, off-beat open hi-hats and a shaker,
// a chord per bar under a lead melody, a 100 Hz..10 kHz sweep
// (8..12 s) and one second of digital silence (21..22 s).
enum {
  kDemoSampleRate = 44100,
  kDemoLoopFrames = 24 * kDemoSampleRate,
};
// Writes `frameCount` interleaved stereo frames (left, right) starting at
// frame `firstFrame` of the endless loop into `out` (2 * frameCount values).
// Any firstFrame is allowed, negative ones too: the loop extends both ways.
void renderDemo(int64_t firstFrame, int16_t* out, size_t frameCount);

// ---------------------------------------------------------------------------
// Turns the PCM around a block position into one AnalysisBlock.
//
// Waveform: the 576 frames from the block start, each int16 sample scaled to
// int8 by flooring division by 256.
// Spectrum: a Hann-windowed FFT of fftSize() frames centred on those 576,
// DC removed, mapped onto 576 equal bands from 0 Hz to min(Nyquist, 22050 Hz).
// A band's value is kSpectrumScale * sqrt(a), where a is the band's amplitude
// as a fraction of full scale (a full-scale sine wholly inside one band has
// a = 1), rounded and capped at 255. So a band gets 255 at 0 dBFS, ~180 at
// -6 dB, ~81 at -20 dB, ~25 at -40 dB and rounds to 0 below about -108 dB;
// a sine spreads over about three bands, the middle one getting nearly that.
// Flat noise at full scale gives every band about 48. Full scale reads as
// the top of the range, as in players whose loud music pins the low bands:
// with a smaller scale no sound could lift one band, or lowthump's five,
// past a third of the range.
//
// Everything is sized in the constructor; analyze() does not allocate.
class Analyzer {
 public:
  static constexpr double kSpectrumScale = 255.0;

  explicit Analyzer(int sampleRate);  // 8000..192000 (clamped)

  int sampleRate() const { return sampleRate_; }
  int fftSize() const { return fftSize_; }
  // Frames the FFT window reaches back before the block start.
  int leadFrames() const { return fftSize_ / 2 - kAnalysisBands / 2; }
  // Centre frequency of a band, in Hz.
  double bandCentreHz(int band) const;

  // `pcm` holds `frameCount` interleaved frames of `channels` (1 or 2) int16
  // samples; it is only read during the call. `blockStart` is the block's
  // first frame counted in pcm; frames outside 0..frameCount-1 are silence,
  // so a block may hang over either end. With one channel row 1 of `out` is
  // zeroed.
  void analyze(const int16_t* pcm, int64_t frameCount, int channels, int64_t blockStart,
               AnalysisBlock& out);

 private:
  struct BandWeight {
    int bin;
    float weight;
  };

  void transform();  // in place on re_/im_, length fftSize_

  int sampleRate_;
  int fftSize_;
  double binsPerBand_;
  double powerScale_;  // |X|^2 -> squared amplitude as a fraction of full scale
  std::vector<float> window_;
  std::vector<float> cos_, sin_;           // twiddles, fftSize_/2 each
  std::vector<uint32_t> bitReverse_;
  std::vector<BandWeight> weights_;        // every band's bins, band after band
  std::vector<uint32_t> bandFirst_;        // kAnalysisBands + 1 offsets into weights_
  std::vector<float> re_, im_;             // work: left in re_, right in im_
  std::vector<float> power_[2];            // per channel, bins 0..fftSize_/2
};
