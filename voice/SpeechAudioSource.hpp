#pragma once
// Where the recogniser's sound comes from: the default microphone, or a sound file (for tests and
// tools). Samples are mono 16-bit at 16 kHz. A source is used by the decoding thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MicrophoneCapture.hpp"

namespace QuendalVoiceRecognise {

class ISpeechAudioSource {
 public:
  static constexpr int kSampleRate = 16000;
  virtual ~ISpeechAudioSource() = default;
  // False with the reason when the source cannot deliver sound.
  virtual bool Open(std::string* error) = 0;
  // Up to maxSamples samples: the count, 0 when none are waiting yet, -1 when the source ended.
  virtual int Read(std::int16_t* out, int maxSamples) = 0;
  // Recognition starts again with a new grammar: a file plays again from its beginning.
  virtual void Restart() {}
};

using AudioSourceFactory = std::function<std::unique_ptr<ISpeechAudioSource>()>;

class MicrophoneSource : public ISpeechAudioSource {
 public:
  bool Open(std::string* error) override { return capture_.Open(kSampleRate, error); }
  int Read(std::int16_t* out, int maxSamples) override { return capture_.Read(out, maxSamples); }

 private:
  Engine::MicrophoneCapture capture_;
};

// A sound file (WAV, Ogg ...), mixed to mono and resampled to 16 kHz when it is not already.
class SoundFileSource : public ISpeechAudioSource {
 public:
  explicit SoundFileSource(std::string path) : path_(std::move(path)) {}
  bool Open(std::string* error) override;
  int Read(std::int16_t* out, int maxSamples) override;
  void Restart() override { position_ = 0; }

 private:
  std::string path_;
  std::vector<std::int16_t> samples_;
  std::size_t position_ = 0;
};

}  // namespace QuendalVoiceRecognise
