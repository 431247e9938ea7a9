/*
 * A mutex-guarded ring of interleaved samples between a writer and a reader, where head_ is the
 * oldest sample and count_ how many are held. Push makes room by dropping the oldest sound, and
 * Read takes what is there and returns at once.
 */
#include "engine/video/VideoAudioStream.hpp"

#include <algorithm>
#include <cstring>

namespace Engine {

VideoAudioStream::VideoAudioStream(int sampleRate, int channels, double bufferSeconds)
    : sampleRate_(sampleRate), channels_(std::max(1, channels)) {
  const size_t frames = static_cast<size_t>(std::max(1.0, bufferSeconds * sampleRate));
  ring_.assign(frames * channels_, 0.f);
}

void VideoAudioStream::Push(const float* samples, size_t frames) {
  size_t count = frames * channels_;
  std::lock_guard lk(mutex_);
  const size_t cap = ring_.size();
  if (count > cap) {  // keep only the newest
    samples += count - cap;
    count = cap;
  }
  // The count stays a whole number of frames, so dropping whole frames keeps the channels aligned.
  const size_t overflow = std::min(count_, count_ + count > cap ? count_ + count - cap : 0);
  // Moving the head forward drops the oldest sound: with cap 8, count_ 6 and 4 new samples,
  // overflow is 2, so the head advances by 2 and the ring ends up full.
  head_ = (head_ + overflow) % cap;
  count_ -= overflow;
  const size_t tail = (head_ + count_) % cap;
  const size_t first = std::min(count, cap - tail);
  std::memcpy(ring_.data() + tail, samples, first * sizeof(float));
  std::memcpy(ring_.data(), samples + first, (count - first) * sizeof(float));
  count_ += count;
}

void VideoAudioStream::Clear() {
  std::lock_guard lk(mutex_);
  head_ = count_ = 0;
  ended_.store(false, std::memory_order_release);
}

int VideoAudioStream::Read(float* out, int frames) {
  if (frames <= 0) return 0;
  size_t want = 0;
  {
    std::lock_guard lk(mutex_);
    const size_t cap = ring_.size();
    want = std::min(static_cast<size_t>(frames) * channels_, count_);
    const size_t first = std::min(want, cap - head_);
    std::memcpy(out, ring_.data() + head_, first * sizeof(float));
    std::memcpy(out + first, ring_.data(), (want - first) * sizeof(float));
    head_ = (head_ + want) % cap;
    count_ -= want;
  }
  // The gain is applied to the caller's copy, outside the lock, so a volume change also affects
  // sound that was buffered before it.
  const float g = gain();
  if (g != 1.f)
    for (size_t i = 0; i < want; ++i) out[i] *= g;
  return static_cast<int>(want / channels_);
}

int VideoAudioStream::framesAvailable() const {
  std::lock_guard lk(mutex_);
  return static_cast<int>(count_ / channels_);
}

}  // namespace Engine
