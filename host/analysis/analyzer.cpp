#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Plug-ins read the bands as fixed audio frequencies, so files above 44.1 kHz
// are not stretched across them: the top stays at 22050 Hz.
constexpr double kTopHz = 22050.0;

// At least this many FFT bins per band, so a band never falls between bins
// and noise looks even across the bands.
constexpr double kMinBinsPerBand = 1.5;

int8_t toInt8(int sample) {
  // Floor division (an arithmetic shift by 8), written so it does not lean
  // on how the compiler shifts negative numbers.
  return static_cast<int8_t>((sample + 32768) / 256 - 128);
}

}  // namespace

Analyzer::Analyzer(int sampleRate) {
  sampleRate_ = std::min(192000, std::max(8000, sampleRate));
  const double topHz = std::min(kTopHz, sampleRate_ / 2.0);

  fftSize_ = 2048;
  while (fftSize_ * topHz / sampleRate_ < kMinBinsPerBand * kAnalysisBands) fftSize_ *= 2;
  const int n = fftSize_;
  binsPerBand_ = topHz * n / (static_cast<double>(sampleRate_) * kAnalysisBands);

  window_.resize(n);
  double windowPower = 0;
  for (int i = 0; i < n; ++i) {
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / n));
    windowPower += static_cast<double>(window_[i]) * window_[i];
  }
  // By Parseval, the bins 0..n/2 of a windowed sine of amplitude A hold
  // n * A^2 * windowPower / 4 between them; dividing that out (and full
  // scale) makes a band's summed power its squared amplitude.
  powerScale_ = 4.0 / (n * windowPower * 32768.0 * 32768.0);

  cos_.resize(n / 2);
  sin_.resize(n / 2);
  for (int k = 0; k < n / 2; ++k) {
    cos_[k] = static_cast<float>(std::cos(2 * kPi * k / n));
    sin_[k] = static_cast<float>(std::sin(2 * kPi * k / n));
  }
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  bitReverse_.resize(n);
  for (int i = 0; i < n; ++i) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b) r |= ((static_cast<uint32_t>(i) >> b) & 1u) << (bits - 1 - b);
    bitReverse_[i] = r;
  }

  // Each bin owns the frequencies within half a bin of its centre and gives
  // its power to the bands in proportion to the overlap, so the bands share
  // out exactly the power the bins hold.
  bandFirst_.resize(kAnalysisBands + 1);
  for (int band = 0; band < kAnalysisBands; ++band) {
    bandFirst_[band] = static_cast<uint32_t>(weights_.size());
    const double lo = band * binsPerBand_;
    const double hi = (band + 1) * binsPerBand_;
    const int firstBin = static_cast<int>(std::floor(lo + 0.5));
    const int lastBin = std::min(n / 2, static_cast<int>(std::floor(hi + 0.5)));
    for (int bin = firstBin; bin <= lastBin; ++bin) {
      const double overlap = std::min(hi, bin + 0.5) - std::max(lo, bin - 0.5);
      if (overlap > 1e-9) weights_.push_back(BandWeight{bin, static_cast<float>(overlap)});
    }
  }
  bandFirst_[kAnalysisBands] = static_cast<uint32_t>(weights_.size());

  re_.resize(n);
  im_.resize(n);
  power_[0].resize(n / 2 + 1);
  power_[1].resize(n / 2 + 1);
}

double Analyzer::bandCentreHz(int band) const {
  return (band + 0.5) * binsPerBand_ * sampleRate_ / fftSize_;
}

void Analyzer::transform() {
  const int n = fftSize_;
  float* re = re_.data();
  float* im = im_.data();
  for (int i = 0; i < n; ++i) {
    const int j = static_cast<int>(bitReverse_[i]);
    if (j > i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (int len = 2; len <= n; len <<= 1) {
    const int half = len / 2;
    const int step = n / len;
    for (int start = 0; start < n; start += len) {
      for (int k = 0; k < half; ++k) {
        const float wr = cos_[k * step];
        const float wi = -sin_[k * step];
        const int a = start + k;
        const int b = a + half;
        const float tr = re[b] * wr - im[b] * wi;
        const float ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

void Analyzer::analyze(const int16_t* pcm, int64_t frameCount, int channels, int64_t blockStart,
                       AnalysisBlock& out) {
  const int n = fftSize_;
  const bool stereo = channels == 2;
  auto sampleAt = [&](int64_t frame, int channel) -> int {
    if (frame < 0 || frame >= frameCount) return 0;
    return pcm[frame * channels + channel];
  };

  for (int i = 0; i < kAnalysisBands; ++i) {
    out.waveform[0][i] = toInt8(sampleAt(blockStart + i, 0));
    out.waveform[1][i] = stereo ? toInt8(sampleAt(blockStart + i, 1)) : 0;
  }

  // Both channels go through one complex transform: left as the real part,
  // right as the imaginary part; the conjugate symmetry of real signals
  // separates them again afterwards.
  const int64_t first = blockStart - leadFrames();
  double sumLeft = 0, sumRight = 0, sumWindow = 0;
  for (int i = 0; i < n; ++i) {
    const float left = static_cast<float>(sampleAt(first + i, 0));
    const float right = stereo ? static_cast<float>(sampleAt(first + i, 1)) : 0.0f;
    re_[i] = left;
    im_[i] = right;
    sumLeft += window_[i] * left;
    sumRight += window_[i] * right;
    sumWindow += window_[i];
  }
  // Taking out the window-weighted mean removes a DC offset together with
  // its leakage, so an offset in a recording does not light the bass band.
  const float meanLeft = static_cast<float>(sumLeft / sumWindow);
  const float meanRight = static_cast<float>(sumRight / sumWindow);
  for (int i = 0; i < n; ++i) {
    re_[i] = window_[i] * (re_[i] - meanLeft);
    im_[i] = window_[i] * (im_[i] - meanRight);
  }

  transform();

  for (int k = 0; k <= n / 2; ++k) {
    const int m = (n - k) & (n - 1);
    // Z[k] and the conjugate of Z[n-k]: left = (Z + Zc) / 2, right = (Z - Zc) / 2i.
    const float zr = re_[k], zi = im_[k];
    const float cr = re_[m], ci = -im_[m];
    const float leftRe = 0.5f * (zr + cr), leftIm = 0.5f * (zi + ci);
    const float rightRe = 0.5f * (zi - ci), rightIm = -0.5f * (zr - cr);
    power_[0][k] = leftRe * leftRe + leftIm * leftIm;
    power_[1][k] = rightRe * rightRe + rightIm * rightIm;
  }

  for (int row = 0; row < 2; ++row) {
    if (row == 1 && !stereo) {
      std::fill(out.spectrum[1], out.spectrum[1] + kAnalysisBands, uint8_t{0});
      break;
    }
    const float* power = power_[row].data();
    for (int band = 0; band < kAnalysisBands; ++band) {
      double sum = 0;
      for (uint32_t w = bandFirst_[band]; w < bandFirst_[band + 1]; ++w)
        sum += weights_[w].weight * power[weights_[w].bin];
      // The square root of the amplitude: loud and quiet passages both stay
      // readable in 0..255 without the log's flat floor of noise.
      const double value = kSpectrumScale * std::sqrt(std::sqrt(sum * powerScale_)) + 0.5;
      out.spectrum[row][band] = static_cast<uint8_t>(std::min(255.0, value));
    }
  }
}
