// Magnitude spectra: where a tone lands, how it is scaled, the window shapes and bad sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/Spectrum.hpp"

using Engine::FFTWindow;
namespace Spectrum = Engine::Spectrum;

namespace {

// Frequency is given as a fraction of the sample rate and the phase starts at zero. Bin k of an
// N-value spectrum taken over 2N samples is k / (2N), so bin 5 of 64 is 5/128: five whole cycles
// in 128 samples.
std::vector<float> Sine(double cyclesPerSample, int n, float amplitude) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * cyclesPerSample * i));
  return v;
}

TEST(Spectrum, SineOnABinReadsItsAmplitudeThereAndNothingElsewhere) {
  for (int values : {64, 512, 8192}) {
    for (int bin : {1, 5, values / 2}) {
      SCOPED_TRACE(testing::Message() << values << " values, bin " << bin);
      // A whole number of cycles fits the signal, so even the rectangular window leaks nothing
      // into other bins.
      const auto signal = Sine(static_cast<double>(bin) / (2 * values), 2 * values, 0.8f);
      std::vector<float> out(static_cast<size_t>(values));
      Spectrum::Compute(signal, out, FFTWindow::Rectangular);
      EXPECT_NEAR(out[static_cast<size_t>(bin)], 0.8f, 1e-3f);
      float elsewhere = 0;
      for (int k = 0; k < values; ++k)
        if (k != bin) elsewhere = std::max(elsewhere, out[static_cast<size_t>(k)]);
      EXPECT_LT(elsewhere, 1e-3f);
    }
  }
  // Bin width is the sample rate over twice the value count: 48000 / 128 = 375 Hz.
  EXPECT_FLOAT_EQ(Spectrum::BinFrequency(1, 64, 48000), 375.f);
}

TEST(Spectrum, WindowsAreShapedAndTaperTheLeakageOfAnOffBinTone) {
  // Hann, Blackman and Blackman-Harris go to zero at the ends; the triangle and Hann peak at 1.
  EXPECT_NEAR(Spectrum::WindowWeight(FFTWindow::Hanning, 0, 129), 0.f, 1e-6f);
  // With 129 points the indices run 0 to 128, so 64 is the exact centre.
  EXPECT_NEAR(Spectrum::WindowWeight(FFTWindow::Hanning, 64, 129), 1.f, 1e-6f);
  EXPECT_NEAR(Spectrum::WindowWeight(FFTWindow::Triangle, 64, 129), 1.f, 1e-6f);
  EXPECT_NEAR(Spectrum::WindowWeight(FFTWindow::Hamming, 0, 129), 0.08f, 1e-6f);
  EXPECT_NEAR(Spectrum::WindowWeight(FFTWindow::Blackman, 0, 129), 0.f, 1e-6f);
  // The four terms nearly cancel at the edge: 0.35875 - 0.48829 + 0.14128 - 0.01168 = 0.00006.
  EXPECT_NEAR(Spectrum::WindowWeight(FFTWindow::BlackmanHarris, 0, 129), 6e-5f, 1e-5f);
  EXPECT_EQ(Spectrum::WindowWeight(FFTWindow::Rectangular, 0, 129), 1.f);

  // A tone between bins 10 and 11 leaks far less into bin 40 through a tapered window.
  const auto signal = Sine(10.5 / 512, 512, 1.f);
  std::vector<float> rect(256), hann(256);
  Spectrum::Compute(signal, rect, FFTWindow::Rectangular);
  Spectrum::Compute(signal, hann, FFTWindow::Hanning);
  EXPECT_LT(hann[40] * 20, rect[40]);
}

TEST(Spectrum, SizesThatAreNotSpectrumSizesGiveZeros) {
  // 32 and 16384 are powers of two but lie outside 64 to 8192; 48 and 100 are not powers of two.
  for (int n : {0, 32, 48, 100, 16384}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(Spectrum::IsValidSize(n));
    // Prefilled with 7 so that a zero proves Compute wrote it; for n = 0 the loop below checks
    // nothing.
    std::vector<float> out(static_cast<size_t>(n), 7.f);
    Spectrum::Compute(Sine(0.1, 2 * n, 1.f), out, FFTWindow::Rectangular);
    for (float v : out) EXPECT_EQ(v, 0.f);
  }
  std::vector<float> out(64, 7.f);
  Spectrum::Compute(Sine(0.1, 100, 1.f), out, FFTWindow::Rectangular);  // not 2 x 64 samples
  EXPECT_EQ(out[0], 0.f);
}

}  // namespace
