/*
 * Turns encoded audio bytes into interleaved float samples through libsndfile, and maps audio
 * types to and from names and file extensions. DecodeAudioFile reads the file, takes the type from
 * the extension when the caller gives none, and hands the bytes to DecodeAudio. That rejects types
 * outside the decodable set, opens the bytes through the MemoryReader callbacks and appends chunks
 * of frames until the decoder returns none. A failure gives a null clip, with the reason stored
 * only if the caller passed an error string.
 */
#include "engine/media/AudioClip.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "engine/media/ReadFile.hpp"

namespace Engine {
namespace {

struct NamedType {
  AudioType type;
  const char* name;
};
// Both lookups scan this table, so a type left out of it prints as "UNKNOWN" and cannot be found
// by name.
constexpr NamedType kTypes[] = {
    {AudioType::UNKNOWN, "UNKNOWN"}, {AudioType::ACC, "ACC"},   {AudioType::AIFF, "AIFF"},
    {AudioType::IT, "IT"},           {AudioType::MOD, "MOD"},   {AudioType::MPEG, "MPEG"},
    {AudioType::OGGVORBIS, "OGGVORBIS"}, {AudioType::S3M, "S3M"}, {AudioType::WAV, "WAV"},
    {AudioType::XM, "XM"},           {AudioType::XMA, "XMA"},   {AudioType::VAG, "VAG"},
    {AudioType::AUDIOQUEUE, "AUDIOQUEUE"},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, so a char that may be signed
           // goes through unsigned char first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// libsndfile reads the clip straight from the caller's buffer.
struct MemoryReader {
  // Not owned: the bytes must outlive the SNDFILE opened over this reader.
  std::span<const std::uint8_t> data;
  sf_count_t pos = 0;

  static sf_count_t Length(void* self) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(self)->data.size()); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
    auto* r = static_cast<MemoryReader*>(self);
    sf_count_t size = static_cast<sf_count_t>(r->data.size());
    // Any whence other than SEEK_SET and SEEK_CUR counts from the end: with 100 bytes, an offset
    // of -10 gives 90.
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->pos : size;
    sf_count_t target = base + offset;
    // A target equal to size is valid and means end of data; a refused seek leaves pos unchanged.
    if (target < 0 || target > size) return -1;
    r->pos = target;
    return target;
  }
  static sf_count_t Read(void* dst, sf_count_t count, void* self) {
    auto* r = static_cast<MemoryReader*>(self);
    // Cuts the request to what is left: with 100 bytes, pos 90 and count 50, n is 10. At the end,
    // or for a negative count, it is 0.
    sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(r->data.size()) - r->pos, 0, std::max<sf_count_t>(count, 0));
    if (n > 0) std::memcpy(dst, r->data.data() + r->pos, static_cast<size_t>(n));
    r->pos += n;
    return n;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return static_cast<MemoryReader*>(self)->pos; }
};

AudioClipPtr Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

}  // namespace

const char* AudioTypeName(AudioType type) {
  for (const auto& t : kTypes)
    if (t.type == type) return t.name;
  return "UNKNOWN";
}

std::optional<AudioType> AudioTypeFromName(std::string_view name) {
  for (const auto& t : kTypes)
    if (EqualsIgnoreCase(name, t.name)) return t.type;
  return std::nullopt;
}

AudioType AudioTypeFromExtension(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  if (EqualsIgnoreCase(ext, "wav") || EqualsIgnoreCase(ext, "wave")) return AudioType::WAV;
  if (EqualsIgnoreCase(ext, "ogg") || EqualsIgnoreCase(ext, "oga")) return AudioType::OGGVORBIS;
  if (EqualsIgnoreCase(ext, "mp3") || EqualsIgnoreCase(ext, "mp2") || EqualsIgnoreCase(ext, "mpeg")) return AudioType::MPEG;
  if (EqualsIgnoreCase(ext, "aif") || EqualsIgnoreCase(ext, "aiff")) return AudioType::AIFF;
  return AudioType::UNKNOWN;
}

bool IsAudioTypeDecodable(AudioType type) {
  switch (type) {
    case AudioType::UNKNOWN:
    case AudioType::WAV:
    case AudioType::AIFF:
    case AudioType::OGGVORBIS:
    case AudioType::MPEG:
      return true;
    default:
      return false;
  }
}

AudioClipPtr DecodeAudio(std::span<const std::uint8_t> bytes, AudioType type, std::string* error) {
  if (!IsAudioTypeDecodable(type))
    return Fail(error, std::string("Audio type ") + AudioTypeName(type) + " cannot be decoded");
  if (bytes.empty()) return Fail(error, "The audio data is empty");

  MemoryReader reader{bytes};
  SF_VIRTUAL_IO io{&MemoryReader::Length, &MemoryReader::Seek, &MemoryReader::Read, &MemoryReader::Write,
                   &MemoryReader::Tell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
  if (!file) return Fail(error, std::string("Cannot decode the audio data: ") + sf_strerror(nullptr));
  // Closes the handle on each return below. Being declared after reader, it is destroyed first, so
  // the callbacks still have a live reader during sf_close.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{file};
  if (info.channels <= 0 || info.samplerate <= 0)
    return Fail(error, "The audio data has no channels or no sample rate");

  auto clip = std::make_shared<AudioClip>();
  clip->channels = info.channels;
  clip->frequency = info.samplerate;
  // The frame count in the header only sizes the first allocation; what is decoded is what counts,
  // so a header that lies cannot make us allocate more than the data holds.
  constexpr sf_count_t kReserveLimit = 64 * 1024 * 1024;  // samples
  // Dividing the limit avoids overflowing frames * channels; for stereo the bound is 33,554,432
  // frames. Beyond it the vector simply grows as chunks arrive.
  if (info.frames > 0 && info.frames < kReserveLimit / info.channels)
    clip->samples.reserve(static_cast<size_t>(info.frames * info.channels));

  constexpr sf_count_t kChunkFrames = 16 * 1024;
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames * info.channels));
  sf_count_t got;
  // got counts frames, not floats: 100 stereo frames append 200 values.
  while ((got = sf_readf_float(file, chunk.data(), kChunkFrames)) > 0)
    clip->samples.insert(clip->samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
  // The loop also ends on a decoding error, so this check discards a partly decoded clip instead
  // of returning it shortened.
  if (sf_error(file) != SF_ERR_NO_ERROR)
    return Fail(error, std::string("Cannot decode the audio data: ") + sf_strerror(file));
  if (clip->samples.empty()) return Fail(error, "The audio data holds no samples");
  return clip;
}

AudioClipPtr DecodeAudio(std::string_view bytes, AudioType type, std::string* error) {
  return DecodeAudio(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), type, error);
}

AudioClipPtr DecodeAudioFile(const std::filesystem::path& path, AudioType type, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, data, error)) return nullptr;
  // An unrecognised extension leaves the type UNKNOWN, which DecodeAudio still accepts.
  if (type == AudioType::UNKNOWN) type = AudioTypeFromExtension(path.extension().string());
  std::string why;
  AudioClipPtr clip = DecodeAudio(data, type, &why);
  if (!clip) return Fail(error, why + " (" + path.string() + ")");
  clip->name = path.stem().string();
  return clip;
}

}  // namespace Engine
