#pragma once
// A long sound file played as a stream: decoded a block at a time with libsndfile (WAV, AIFF,
// FLAC, Ogg Vorbis, MP3) as the audio device pulls it, so the whole file is never in memory.
//
// Mono and stereo files stream as they are; four-channel files are first-order ambisonics and are
// delivered as B-format W, X, Y, Z (FuMa), converted from the AmbiX order (ACN W, Y, Z, X with
// SN3D weights) when the file uses it; other channel counts deliver their first two channels.
//
// Read runs on the audio thread, the rest on the main thread; a mutex keeps them apart. To jump
// while playing: stop the source, Seek, play again (what was queued is dropped on stop).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioStream.hpp"

namespace Engine {

enum class AmbisonicOrder { AmbiX, FuMa };

class SoundFileStream : public AudioStream {
 public:
  // Opens a file; nullptr and the reason in *error when it cannot be read.
  static std::shared_ptr<SoundFileStream> Open(const std::filesystem::path& path, std::string* error = nullptr,
                                               AmbisonicOrder order = AmbisonicOrder::AmbiX);
  ~SoundFileStream() override;

  int sampleRate() const override { return rate_; }
  int channels() const override { return outChannels_; }
  int Read(float* out, int frames) override;
  bool ended() const override;

  // Frames in the file, and its length in seconds.
  std::int64_t frameCount() const { return frames_; }
  double length() const { return rate_ > 0 ? static_cast<double>(frames_) / rate_ : 0; }
  // The next frame Read delivers.
  std::int64_t position() const;
  void Seek(std::int64_t frame);
  // Start over at the end instead of ending.
  void SetLoop(bool loop);

 private:
  SoundFileStream() = default;
  mutable std::mutex mutex_;
  void* file_ = nullptr;  // SNDFILE*
  int rate_ = 0;
  int fileChannels_ = 0;
  int outChannels_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t position_ = 0;
  bool loop_ = false;
  AmbisonicOrder order_ = AmbisonicOrder::AmbiX;
  std::vector<float> scratch_;
};

}  // namespace Engine
