/*
 * Builds PNG, JPEG and sound files in memory for tests, along with a byte pattern that can be
 * recomputed at any index. The image encoders stream their output through one callback into a
 * string, while MakeSound writes a real file in a temporary folder and reads it back with
 * ReadFile. SineAt and PatternByte give the expected value of a single frame or byte, so a test
 * can check a result without keeping the source data.
 */
#include "test_media_samples.hpp"

#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace OrvantaTest {

namespace {
// stb may call this several times for one image, so each chunk is appended; context is the output
// string passed along with the callback.
void AppendToString(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

std::string MakePng(int width, int height, const std::vector<Rgba>& pixels) {
  std::string out;
  // The last argument is the row stride in bytes: four per Rgba with no padding, so pixels must
  // hold width * height entries.
  if (!stbi_write_png_to_func(&AppendToString, &out, width, height, 4, pixels.data(), width * 4))
    throw std::runtime_error("cannot write the PNG");
  return out;
}

std::string MakeJpeg(int width, int height, const std::vector<Rgba>& pixels, int quality) {
  std::string out;
  if (!stbi_write_jpg_to_func(&AppendToString, &out, width, height, 4, pixels.data(), quality))
    throw std::runtime_error("cannot write the JPEG");
  return out;
}

std::vector<Rgba> TwoBands(int width, int height, Rgba top, Rgba bottom) {
  std::vector<Rgba> pixels;
  pixels.reserve(static_cast<size_t>(width) * height);
  // An odd middle row goes to the bottom band: height 5 gives rows 0 and 1 to the top, 2 to 4 to
  // the bottom.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(y < height / 2 ? top : bottom);
  return pixels;
}

float SineAt(const Sound& sound, int frame) {
  // At the default 22050 Hz one period is exactly 50 frames (22050 / 441).
  return 0.5f * std::sin(2.f * std::numbers::pi_v<float> * 441.f * frame / sound.frequency);
}

std::string MakeSound(SoundFormat format, const Sound& sound) {
  TempDir dir;
  const auto path = dir / "sound";
  SF_INFO info{};
  info.channels = sound.channels;
  info.samplerate = sound.frequency;
  switch (format) {
    case SoundFormat::Wav16: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case SoundFormat::OggVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case SoundFormat::Mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
  }
  // The path has no extension; the container and codec come from info, which must be filled in
  // before opening for writing.
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // There is no handle after a failed open, so the error is asked for with a null one.
  if (!file) throw std::runtime_error(std::string("cannot write the sound: ") + sf_strerror(nullptr));
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(sound.frames) * sound.channels);
  for (int i = 0; i < sound.frames; ++i)
    for (int c = 0; c < sound.channels; ++c) samples.push_back(SineAt(sound, i));
  // The count is in frames, not samples; the samples are interleaved, one per channel for each
  // frame.
  sf_writef_float(file, samples.data(), sound.frames);
  // Closing finishes the file, so it must come before the read; the folder must also last until
  // then.
  sf_close(file);
  return ReadFile(path);
}

// i * 131 alone repeats every 256 bytes in its low byte. The shifted terms break that up: byte 0
// is 0, but byte 512 is 0 ^ 1 = 1, so data read from a wrong offset shows.
std::uint8_t PatternByte(std::uint64_t i) { return static_cast<std::uint8_t>((i * 131u) ^ (i >> 9) ^ (i >> 17)); }

std::string MakePattern(std::uint64_t size) {
  std::string out(size, '\0');
  for (std::uint64_t i = 0; i < size; ++i) out[i] = static_cast<char>(PatternByte(i));
  return out;
}


std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace OrvantaTest
