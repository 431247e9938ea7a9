/*
 * Turns a block of samples into magnitudes by weighting them with a window, running an FFT and
 * keeping the lower half of the result. Compute drives the steps and rejects sizes the FFT could
 * not handle. Nothing is kept between calls.
 */
#include "engine/audio/Spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Engine::Spectrum {

// A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64.
bool IsValidSize(int n) { return n >= kMinValues && n <= kMaxValues && (n & (n - 1)) == 0; }

float WindowWeight(FFTWindow window, int i, int n) {
  if (n <= 1) return 1.f;
  // Dividing by n - 1 puts the last sample at exactly 1, so the window is symmetric: a triangle of
  // 5 samples weighs 0, 0.5, 1, 0.5, 0.
  const double x = static_cast<double>(i) / (n - 1);
  const double tau = 2.0 * std::numbers::pi;
  switch (window) {
    case FFTWindow::Rectangular: return 1.f;
    case FFTWindow::Triangle: return static_cast<float>(1.0 - std::abs(2.0 * x - 1.0));
    case FFTWindow::Hamming: return static_cast<float>(0.54 - 0.46 * std::cos(tau * x));
    case FFTWindow::Hanning: return static_cast<float>(0.5 - 0.5 * std::cos(tau * x));
    case FFTWindow::Blackman:
      return static_cast<float>(0.42 - 0.5 * std::cos(tau * x) + 0.08 * std::cos(2 * tau * x));
    case FFTWindow::BlackmanHarris:
      return static_cast<float>(0.35875 - 0.48829 * std::cos(tau * x) + 0.14128 * std::cos(2 * tau * x) -
                                0.01168 * std::cos(3 * tau * x));
  }
  return 1.f;
}

namespace {
// In-place iterative radix-2 FFT; data.size() is a power of two.
void Fft(std::vector<std::complex<double>>& data) {
  const size_t n = data.size();
  // Puts the data in bit-reversed order, which the in-place passes below rely on. j counts with
  // its bits mirrored; for n = 8, index 1 swaps with 4 and 3 with 6. The i < j test keeps a pair
  // from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t start = 0; start < n; start += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto a = data[start + k];
        const auto b = data[start + k + len / 2] * w;
        data[start + k] = a + b;
        data[start + k + len / 2] = a - b;
        w *= step;
      }
    }
  }
}
}  // namespace

void Compute(std::span<const float> samples, std::span<float> out, FFTWindow window) {
  const int n = static_cast<int>(out.size());
  if (!IsValidSize(n) || samples.size() != 2 * out.size()) {
    std::fill(out.begin(), out.end(), 0.f);
    return;
  }
  const int len = 2 * n;
  std::vector<std::complex<double>> data(static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) data[static_cast<size_t>(i)] = samples[static_cast<size_t>(i)] * WindowWeight(window, i, len);
  Fft(data);
  // Real input mirrors the upper half, so it is left out. Dividing by n, half the FFT length,
  // makes a constant input of 1.0 read 2.0 in value 0 with the rectangular window.
  for (int k = 0; k < n; ++k) out[static_cast<size_t>(k)] = static_cast<float>(std::abs(data[static_cast<size_t>(k)]) / n);
}

}  // namespace Engine::Spectrum
