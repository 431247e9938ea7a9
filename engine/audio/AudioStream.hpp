#pragma once
// A source of interleaved float samples that the audio device pulls from its own thread: a video's
// audio track, a long sound file. The producer and the audio thread share the stream through a
// shared_ptr, so either side may let go first; Read never blocks.
#include <memory>

namespace Engine {

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual int sampleRate() const = 0;
  // 1 (mono), 2 (stereo) or 4 (first-order ambisonics, B-format W, X, Y, Z).
  virtual int channels() const = 0;
  // Copies up to `frames` frames into out (frames * channels() floats) and returns how many were
  // ready; 0 when nothing is buffered yet. Callable from any one thread at a time.
  virtual int Read(float* out, int frames) = 0;
  // True once the producer has delivered its last sample (a clip or track that has ended).
  virtual bool ended() const = 0;
};
using AudioStreamPtr = std::shared_ptr<AudioStream>;

}  // namespace Engine
