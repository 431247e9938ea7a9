/*
 * Turns a whole sound file into 16-bit samples in memory when opened, then hands them out piece by
 * piece. Open has to succeed before Read has anything to give; the two share the sample buffer and
 * a read position that Read moves forward.
 */
#include "voice/SpeechAudioSource.hpp"

#include <algorithm>
#include <cmath>

#include "engine/media/AudioClip.hpp"

namespace QuendalVoiceRecognise {

bool SoundFileSource::Open(std::string* error) {
  std::string why;
  Engine::AudioClipPtr clip = Engine::DecodeAudioFile(path_, Engine::AudioType::UNKNOWN, &why);
  // The mix divides by the channel count, and a rate of zero would make the resampling step zero.
  if (!clip || clip->channels <= 0 || clip->frequency <= 0) {
    if (error) *error = "cannot read the sound file " + path_ + (why.empty() ? "" : ": " + why);
    return false;
  }
  const std::int64_t frames = clip->frameCount();
  std::vector<float> mono(static_cast<std::size_t>(frames));
  for (std::int64_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < clip->channels; ++c) sum += clip->samples[static_cast<std::size_t>(f * clip->channels + c)];
    mono[static_cast<std::size_t>(f)] = sum / static_cast<float>(clip->channels);
  }
  // Source frames per output sample: 44100 Hz gives 2.75625, so output 1 lies 0.75625 of the way
  // from frame 2 to frame 3.
  const double step = static_cast<double>(clip->frequency) / kSampleRate;
  const auto outCount = static_cast<std::size_t>(std::floor(static_cast<double>(frames) / step));
  samples_.resize(outCount);
  for (std::size_t i = 0; i < outCount; ++i) {
    const double at = static_cast<double>(i) * step;
    const auto k = static_cast<std::size_t>(at);
    const double t = at - static_cast<double>(k);
    const float a = mono[k];
    // The last frame has no next one to blend with, so its value is held.
    const float b = k + 1 < mono.size() ? mono[k + 1] : a;
    const double v = std::clamp(a + (b - a) * t, -1.0, 1.0);
    samples_[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
  }
  position_ = 0;
  return true;
}

int SoundFileSource::Read(std::int16_t* out, int maxSamples) {
  // Tested before the count, so a finished file gives -1 even when maxSamples is 0.
  if (position_ >= samples_.size()) return -1;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(maxSamples, 0)), samples_.size() - position_);
  std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), n, out);
  position_ += n;
  return static_cast<int>(n);
}

}  // namespace QuendalVoiceRecognise
