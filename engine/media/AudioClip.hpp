#pragma once
// Decoded sound: interleaved float samples with their channel count and frequency, and the decoder
// that makes them from WAV, AIFF, Ogg Vorbis or MP3 data (libsndfile).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Audio file types as the HTTP client names them (values as the engine numbers them).
enum class AudioType {
  UNKNOWN = 0,
  ACC = 1,
  AIFF = 2,
  IT = 10,
  MOD = 12,
  MPEG = 13,
  OGGVORBIS = 14,
  S3M = 17,
  WAV = 20,
  XM = 21,
  XMA = 22,
  VAG = 23,
  AUDIOQUEUE = 24,
};

const char* AudioTypeName(AudioType type);
// By value name, ignoring case ("OGGVORBIS", "wav"); nothing for an unknown name.
std::optional<AudioType> AudioTypeFromName(std::string_view name);
// By file extension with or without the dot (".ogg" gives OGGVORBIS); UNKNOWN when not an audio file.
AudioType AudioTypeFromExtension(std::string_view extension);
// Whether DecodeAudio reads data of this type (UNKNOWN: whatever the data turns out to be).
bool IsAudioTypeDecodable(AudioType type);

class AudioClip {
 public:
  std::string name;
  int channels = 0;
  int frequency = 0;           // frames per second
  std::vector<float> samples;  // interleaved, channels values per frame, in [-1, 1]

  // Frames (samples per channel).
  std::int64_t frameCount() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
  // Length in seconds.
  float length() const { return frequency > 0 ? static_cast<float>(frameCount()) / frequency : 0.f; }
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

// Decodes a whole file held in memory. The container is recognised from the data; `type` must be
// one that can be decoded (IsAudioTypeDecodable). On failure: nullptr and the reason in *error.
AudioClipPtr DecodeAudio(std::span<const std::uint8_t> bytes, AudioType type, std::string* error = nullptr);
AudioClipPtr DecodeAudio(std::string_view bytes, AudioType type, std::string* error = nullptr);
// Reads and decodes a file; the clip is named after the file's stem.
AudioClipPtr DecodeAudioFile(const std::filesystem::path& path, AudioType type = AudioType::UNKNOWN,
                             std::string* error = nullptr);

}  // namespace Engine
