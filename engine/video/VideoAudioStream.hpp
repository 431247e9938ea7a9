#pragma once
// The sound of one opened video: the decoding thread writes decoded samples into it, an audio
// thread reads them. Both hold it through a shared_ptr, so the stream stays valid for the audio
// thread after the player (or its decoder) is gone; from then on it reads what is left and then
// reports ended().
//
// Samples are interleaved floats. Four channels are first-order ambisonics in the order and
// scaling of OpenAL's B-format (W, X, Y, Z, with W at -3 dB); the decoder converts the AmbiX
// (ACN/SN3D) tracks of 360-degree videos to it.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/audio/AudioStream.hpp"

namespace Engine {

class VideoAudioStream final : public AudioStream {
 public:
  // Keeps up to bufferSeconds of sound; when the reader falls behind, the oldest samples go.
  VideoAudioStream(int sampleRate, int channels, double bufferSeconds);

  int sampleRate() const override { return sampleRate_; }
  int channels() const override { return channels_; }
  // Copies what is buffered, scaled by the gain; never waits for more.
  int Read(float* out, int frames) override;
  bool ended() const override { return ended_.load(std::memory_order_acquire); }

  int framesAvailable() const;
  // The player's volume (0 when muted), applied as samples are read.
  void SetGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
  float gain() const { return gain_.load(std::memory_order_relaxed); }

  // Producer side (the decoding thread; Finish also from the main thread).
  void Push(const float* samples, size_t frames);
  // Drops what is buffered (a seek); a stream that had ended goes on.
  void Clear();
  // No more samples will come: the track ended or the medium was closed.
  void Finish() { ended_.store(true, std::memory_order_release); }

 private:
  const int sampleRate_;
  const int channels_;
  mutable std::mutex mutex_;  // held only to copy samples, never while waiting
  std::vector<float> ring_;
  size_t head_ = 0, count_ = 0;  // in samples
  std::atomic<float> gain_{1.f};
  std::atomic<bool> ended_{false};
};

}  // namespace Engine
