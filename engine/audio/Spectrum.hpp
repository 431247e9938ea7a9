#pragma once
// Magnitude spectra of short sample windows, as audio sources report what they play.
//
// A spectrum of N values (N a power of two from 64 to 8192) is computed from the last 2N samples
// with one real FFT of length 2N. Value k is the magnitude of frequency k * sampleRate / (2N), so
// the N values span 0 Hz up to just below the Nyquist frequency in steps of sampleRate / (2N)
// (375 Hz per value for 64 values at 48 kHz). Magnitudes are linear and scaled by 1/N: a full-scale
// sine that falls exactly on value k reads 1.0 there with the rectangular window.
#include <span>

namespace Engine {

enum class FFTWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

namespace Spectrum {

constexpr int kMinValues = 64;
constexpr int kMaxValues = 8192;

// Whether n is a spectrum size (a power of two in [kMinValues, kMaxValues]).
bool IsValidSize(int n);
// The weight of sample i of a window of n samples.
float WindowWeight(FFTWindow window, int i, int n);
// out.size() must be a valid size and samples.size() == 2 * out.size(); otherwise out is zeroed.
void Compute(std::span<const float> samples, std::span<float> out, FFTWindow window);
// The frequency (Hz) of value k of a spectrum of `values` values at the given sample rate.
inline float BinFrequency(int k, int values, int sampleRate) {
  return static_cast<float>(k) * static_cast<float>(sampleRate) / (2.f * static_cast<float>(values));
}

}  // namespace Spectrum
}  // namespace Engine
